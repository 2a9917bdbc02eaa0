#include "CliContext.h"

#include <ostream>

#include "CalendarFile.h"
#include "Clock.h"
#include "Codec.h"
#include "GroupFile.h"
#include "MemberFile.h"

namespace rotamint::cli {

bool Context::loadAll(bool reportNotKept) {
    store->InitBlank(Clock::today());
    for (auto load : {&CalLoad, &MemLoad, &TobLoad}) {
        const StoreResult r = load(*store, data);
        if (!r.ok()) {
            printResult(r);
            return false;
        }
    }
    if (reportNotKept)
        for (const auto& w : notKeptWarnings()) {
            printText(*err, w);
            *err << '\n';
        }
    return true;
}

void Context::printResult(const StoreResult& r) const {
    printText(*err, r.message);
    *err << '\n';
    if (r.detail.empty()) return;
    printText(*err, r.detail);
    *err << '\n';
}

std::vector<std::string> Context::notKeptWarnings() const {
    std::vector<std::string> lines;
    const std::pair<const StoreFile*, const char*> files[] = {
        {&store->CalFile, "calender.txt"}, {&store->MemFile, "member.txt"}, {&store->TobFile, "toban.txt"}};
    for (const auto& [file, name] : files)
        for (const auto& note : file->notKept) lines.push_back(sj("警告: ") + name + ": " + note);
    return lines;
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
