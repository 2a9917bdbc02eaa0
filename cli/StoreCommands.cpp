#include "StoreCommands.h"

#include <nlohmann/json.hpp>
#include <ostream>

#include "CalendarFile.h"
#include "Codec.h"
#include "GroupFile.h"
#include "MemberFile.h"
#include "Messages.h"
#include "Validation.h"

namespace rotamint::cli {

int runDump(Context& ctx) {
    if (!ctx.loadAll()) return kFailure;
    const Store& s = *ctx.store;
    using nlohmann::ordered_json;
    ordered_json holidays = ordered_json::array();
    for (int i = 0; i <= s.CalMax; ++i)
        if (s.CalTable[static_cast<size_t>(i)].Holiday != 0) holidays.push_back(s.CalTable[static_cast<size_t>(i)].Ymd);
    ordered_json members = ordered_json::array();
    for (int i = 0; i < s.MemCount; ++i) members.push_back(toUtf8(s.MemTable[static_cast<size_t>(i)]));
    ordered_json groups = ordered_json::array();
    for (int k = 0; k < s.TobCount; ++k) {
        const TobData& g = s.TobTable[static_cast<size_t>(k)];
        ordered_json rows = ordered_json::array();
        for (int r = 0; r < g.RowCount; ++r) {
            const auto ri = static_cast<size_t>(r);
            rows.push_back({{"duty", toUtf8(g.TobanNames[ri])},
                            {"team", toUtf8(g.HanNames[ri])},
                            {"members", toUtf8(g.HanMembers[ri])}});
        }
        groups.push_back({{"title", toUtf8(g.Title)},
                          {"start", g.StartDate.text('-')},
                          {"interval", g.Interval},
                          {"unit", g.CycleUnit},
                          {"holiday_rule", g.HolidayRule},
                          {"rows", std::move(rows)}});
    }
    ordered_json doc = {{"calendar",
                         {{"first", s.CalFirstYmd},
                          {"last", s.CalLastYmd},
                          {"count", s.CalMax + 1},
                          {"holidays", std::move(holidays)}}},
                        {"members", std::move(members)},
                        {"groups", std::move(groups)}};
    ctx.printUtf8(*ctx.out, doc.dump(2) + "\n");
    return kOk;
}

int runCheck(Context& ctx) {
    if (!ctx.loadAll(false)) return kFailure;
    const auto errors = TobCheck(*ctx.store);
    if (errors) ctx.printText(*ctx.out, *errors);
    // What the load did not keep, and what a save passes but the views refuse: warnings, which
    // leave the exit status to the save's own checks.
    auto warnings = ctx.notKeptWarnings();
    for (const auto& w : TobWarnings(*ctx.store)) warnings.push_back(sj("警告: ") + w);
    for (const auto& w : warnings) {
        ctx.printText(*ctx.out, w);
        *ctx.out << '\n';
    }
    return errors ? kFailure : kOk;
}

int runResave(Context& ctx, bool force) {
    if (!ctx.loadAll()) return kFailure;
    if (auto errors = MemSaveCheck(*ctx.store)) {
        ctx.printText(*ctx.err, *errors);
        return kFailure;
    }
    // Nothing is written unless every store may be: a refusal after the calendar was written
    // would leave the folder half normalised.
    if (!force) {
        const Store& s = *ctx.store;
        for (const StoreFile* f : {&s.CalFile, &s.MemFile, &s.TobFile})
            if (f->lostAtLoad()) {
                // The warnings above (printed by the load) say what was not kept.
                ctx.printText(*ctx.err, msg::lostAtLoad());
                *ctx.err << "\n";
                *ctx.err << "rotamint-cli: nothing written; --force writes what was kept\n";
                return kFailure;
            }
    }
    const SaveConsent consent = force ? SaveConsent::all() : SaveConsent{};
    StoreResult r = CalSaveConsented(*ctx.store, ctx.data, consent);
    if (r.ok()) r = MemSaveConsented(*ctx.store, ctx.data, consent);
    if (r.ok()) return kOk;
    ctx.printResult(r);
    return kFailure;
}

}  // namespace rotamint::cli
