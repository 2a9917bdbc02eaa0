// dump, check and resave: the stores as they load, their checks, and writing them back.
#include <ostream>

#include "Commands.h"

#include "files/CalendarFile.h"
#include "files/FolderAsWritten.h"
#include "text/Codec.h"
#include "files/GroupFile.h"
#include "files/GroupStoreFiles.h"
#include "JsonDump.h"
#include "files/MemberFile.h"
#include "files/StoreIo.h"
#include "files/SubstituteFile.h"
#include "substitutes/Substitutes.h"
#include "text/Messages.h"
#include "files/Validation.h"

namespace rotamint::cli {
namespace {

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
    if (!ctx.loadAll(false)) return kFailure;
    const auto errors = TobCheck(*ctx.store);
    if (errors) ctx.printText(*ctx.out, *errors);
    // A calendar that runs backwards loads, but every count over a range of it is wrong.
    const auto disorder = calendarOrderFault(*ctx.store);
    if (disorder) {
        ctx.printText(*ctx.out, sj("エラー: ") + calendarOrderMessage(*disorder));
        *ctx.out << '\n';
    }
    // What the load did not keep, and what a save passes but the views refuse: warnings, which
    // leave the exit status to the save's own checks.
    auto warnings = ctx.notKeptWarnings();
    for (const auto& w : TobWarnings(*ctx.store)) warnings.push_back(sj("警告: ") + w);
    for (const auto& w : warnings) {
        ctx.printText(*ctx.out, w);
        *ctx.out << '\n';
    }
    // Printed as found, in pieces: a file of many overlapping entries has a line for every pair.
    // Written in the output encoding from texts converted once, as printText would write them.
    writeSubstituteWarnings(*ctx.store, sj("警告: "), !ctx.cp932, [&](std::string_view piece) {
        ctx.out->write(piece.data(), static_cast<std::streamsize>(piece.size()));
    });
    return errors || disorder ? kFailure : kOk;
}

int runResave(Context& ctx, bool force) {
    if (!ctx.loadAll()) return kFailure;
    // Nothing is written unless every store may be: a refusal after the calendar was written
    // would leave the folder half normalised.
    if (!force) {
        const Store& s = *ctx.store;
        for (const StoreFile* f : {&s.CalFile, &s.MemFile, &s.TobFile, &s.SubFile})
            if (f->lostAtLoad()) {
                // The warnings above (printed by the load) say what was not kept.
                ctx.printText(*ctx.err, msg::lostAtLoad());
                *ctx.err << "\n";
                *ctx.err << "rotamint-cli: nothing written; --force writes what was kept\n";
                return kFailure;
            }
    }
    if (!force)
        for (const auto& file : {calendarFile(ctx.data), memberFile(ctx.data), groupFile(ctx.data), substituteFile(ctx.data)})
            if (const auto target = linkedOutside(file)) {
                *ctx.err << "rotamint-cli: " << file.string() << " is a link to " << target->string()
                         << ", outside the data folder; nothing written (--force writes through the link)\n";
                return kFailure;
            }
    // A folder already as it would be written stays untouched: the same bytes, without the
    // temporaries, the flushes and the renames.
    if (folderAsWritten(*ctx.store, ctx.data)) return kOk;
    const SaveConsent consent = force ? SaveConsent::all() : SaveConsent{};
    // The member save validates the renumbered groups before it writes anything, so a folder
    // that fails is left as it was; the calendar is written after it.
    // The substitutes go into the member save's commit, written once with the other files.
    const bool subsWithMembers = ctx.store->Subs.loaded && substitutesToWrite(ctx.store->Subs);
    StoreResult r = MemSaveWithSubstitutesConsented(*ctx.store, ctx.data, consent);
    if (r.kind == StoreResult::Kind::Invalid) {
        ctx.printText(*ctx.err, r.message);
        *ctx.err << '\n';
        return kFailure;
    }
    if (r.ok()) r = CalSaveConsented(*ctx.store, ctx.data, consent);
    // The substitutes only when the folder has them (the member save has renumbered them).
    if (r.ok() && ctx.store->Subs.present && !subsWithMembers) r = SubSaveConsented(*ctx.store, ctx.data, consent);
    if (r.ok()) return kOk;
    ctx.printResult(r);
    return kFailure;
}

}  // namespace

void addDumpCommand(CLI::App& app, CommandSlot& command) {
    app.add_subcommand("dump", "print the loaded data as JSON")->callback([&command] { command = runDump; });
}

void addCheckCommand(CLI::App& app, CommandSlot& command) {
    app.add_subcommand("check", "validate the duty groups as a save would")->callback([&command] { command = runCheck; });
}

void addResaveCommand(CLI::App& app, CommandSlot& command) {
    auto force = std::make_shared<bool>(false);
    auto* resave = app.add_subcommand("resave", "write the data files back (with daiko.txt when there is one), renumbered and validated");
    resave->add_flag("--force", *force, "write also when a load did not keep the whole file (what was not kept is lost)");
    resave->callback([&command, force] { command = [force](Context& c) { return runResave(c, *force); }; });
}

}  // namespace rotamint::cli
