#include "StoreCommands.h"

#include <ostream>

#include "CalendarFile.h"
#include "Codec.h"
#include "GroupFile.h"
#include "JsonDump.h"
#include "MemberFile.h"
#include "Validation.h"

namespace rotamint::cli {

int runDump(Context& ctx) {
    if (!ctx.loadAll()) return kFailure;
    if (!ctx.cp932) {
        writeDumpJson(*ctx.store, [&](std::string_view piece) {
            ctx.out->write(piece.data(), static_cast<std::streamsize>(piece.size()));
        });
        return kOk;
    }
    // Shift_JIS output: escapes are made on the UTF-8 text, whose bytes cannot be mistaken for
    // a backslash inside a two-byte character, and the whole text converted afterwards.
    std::string doc;
    writeDumpJson(*ctx.store, [&](std::string_view piece) { doc += piece; });
    ctx.printUtf8(*ctx.out, doc);
    return kOk;
}

int runCheck(Context& ctx) {
    if (!ctx.loadAll()) return kFailure;
    if (auto errors = TobCheck(*ctx.store)) {
        ctx.printText(*ctx.out, *errors);
        return kFailure;
    }
    return kOk;
}

int runResave(Context& ctx) {
    if (!ctx.loadAll()) return kFailure;
    // The member save validates the renumbered groups before it writes anything, so a folder
    // that fails is left as it was; the calendar is written after it.
    StoreResult r = MemSave(*ctx.store, ctx.data);
    if (r.kind == StoreResult::Kind::Invalid) {
        ctx.printText(*ctx.out, r.message);
        return kFailure;
    }
    if (r.ok()) r = CalSave(*ctx.store, ctx.data);
    if (r.ok()) return kOk;
    ctx.printText(*ctx.err, r.message);
    *ctx.err << '\n';
    return kFailure;
}

}  // namespace rotamint::cli
