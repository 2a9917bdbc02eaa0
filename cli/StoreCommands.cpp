#include "StoreCommands.h"

#include <nlohmann/json.hpp>
#include <ostream>

#include "CalendarFile.h"
#include "Codec.h"
#include "GroupFile.h"
#include "MemberFile.h"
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
    if (!ctx.loadAll()) return kFailure;
    if (auto errors = TobCheck(*ctx.store)) {
        ctx.printText(*ctx.out, *errors);
        return kFailure;
    }
    return kOk;
}

int runResave(Context& ctx) {
    if (!ctx.loadAll()) return kFailure;
    if (auto errors = MemSaveCheck(*ctx.store)) {
        ctx.printText(*ctx.out, *errors);
        return kFailure;
    }
    StoreResult r = CalSave(*ctx.store, ctx.data);
    if (r.ok()) r = MemSave(*ctx.store, ctx.data);
    if (r.ok()) return kOk;
    ctx.printText(*ctx.err, r.message);
    *ctx.err << '\n';
    return kFailure;
}

}  // namespace rotamint::cli
