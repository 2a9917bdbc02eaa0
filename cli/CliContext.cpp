#include "CliContext.h"

#include <ostream>

#include "CalendarFile.h"
#include "Clock.h"
#include "Codec.h"
#include "GroupFile.h"
#include "MemberFile.h"

namespace rotamint::cli {

bool Context::loadAll() {
    store->InitBlank(Clock::today());
    for (auto load : {&CalLoad, &MemLoad, &TobLoad}) {
        const StoreResult r = load(*store, data);
        if (!r.ok()) {
            printText(*err, r.message);
            *err << '\n';
            return false;
        }
    }
    return true;
}

void Context::printText(std::ostream& os, std::string_view text, bool crToLf) const {
    std::string s;
    s.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (crToLf && text[i] == '\r') {
            s += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            s += text[i];
        }
    }
    os << (cp932 ? s : toUtf8(s));
}

void Context::printUtf8(std::ostream& os, std::string_view utf8) const {
    if (!cp932) {
        os << utf8;
        return;
    }
    if (auto b = toCp932(utf8)) os << *b;
    else os << utf8;
}

}  // namespace rotamint::cli
