/*
 * Gathers one date's duty view rows into a DayReminder and turns that value into text. dayReminder
 * reads the store and the view and refuses a rotation that cannot be told; the text functions work
 * from its result, so the team's message and the members' mails tell the same roster.
 * dutiesByMember regroups that result by member number and goes back to the store for plain names.
 * Store and view text passes through toUtf8 before it is joined with the literals here.
 */
#include "reminders/Reminder.h"

#include <algorithm>
#include <map>

#include "calendar/CalendarLookup.h"
#include "rotation/TeamMembers.h"
#include "text/Codec.h"
#include "text/UserError.h"
#include "views/ViewRows.h"
#include "views/ViewTexts.h"

namespace rotamint {

Date nextWorkingDay(const Store& store, Date today) {
    const CalendarIndex calendar(store);
    // A date the calendar lacks ends the search, even after holidays have been passed, and the
    // answer is then tomorrow: from a Friday with Saturday a holiday and no entry for Sunday, it
    // is Saturday.
    for (Date d = today.addDays(1); d <= today.addDays(366); d = d.addDays(1)) {
        const auto e = calendar.entryOf(d);
        if (!e) break;
        if (store.CalTable[static_cast<size_t>(*e)].Holiday == 0) return d;
    }
    return today.addDays(1);
}

DayReminder dayReminder(const Store& store, Date date, const std::vector<int>& groups) {
    DayReminder day;
    day.date = date;
    const CalendarIndex calendar(store);
    if (const auto e = calendar.entryOf(date)) day.holiday = store.CalTable[static_cast<size_t>(*e)].Holiday != 0;

    // The view's own rows: who serves, and how a substitute's place reads, are the view's.
    const ViewResult<DutyViewRow> view = dutyViewRows(store, date, MemberNames::Now);
    std::vector<int> order;
    for (const int g : groups)
        if (std::find(order.begin(), order.end(), g) == order.end()) order.push_back(g);
    if (order.empty())
        for (int g = 0; g < store.TobCount; ++g) order.push_back(g);
    // The view stops at the first group it cannot tell; the groups before it are whole.
    if (view.error) {
        // An error without a stopped group counts as group 0, so it refuses any selection. With a
        // stop at group 2, a request for {0, 1} still goes through and {0, 3} throws.
        const int stoppedAt = view.stopped ? view.stopped->group : 0;
        if (std::any_of(order.begin(), order.end(), [&](int g) { return g >= stoppedAt; })) throw UserError(*view.error);
    }
    for (const int g : order) {
        ReminderGroup out;
        out.group = g;
        out.title = toUtf8(store.TobTable[static_cast<size_t>(g)].Title);
        for (const DutyViewRow& row : view.rows) {
            if (row.group != g || row.beforeStart || row.outsideCalendar || row.team < 0) continue;
            ReminderDuty duty;
            duty.duty = toUtf8(row.duty);
            duty.team = toUtf8(row.teamName);
            const std::vector<int64_t> listed = teamMemberNumbers(store.TobTable[static_cast<size_t>(g)], row.team);
            // Numbers and names are paired by position, so teamMemberNumbers must list a team in
            // the order of the row's names; the shorter list ends the pairing.
            for (size_t i = 0; i < listed.size() && i < row.memberNames.size(); ++i)
                duty.serving.push_back({listed[i], toUtf8(row.memberNames[i]), std::nullopt});
            for (const DutyViewRow::Place& p : row.substitutes) {
                const auto at = static_cast<size_t>(p.position);
                if (at >= duty.serving.size()) continue;
                // Only the number changes: the text already holds the view's wording for the
                // place. Grouping by number then gives the duty to the cover, not to the member
                // away.
                duty.serving[at].number = p.cover;
                duty.serving[at].inPlaceOf = p.absent;
            }
            out.duties.push_back(std::move(duty));
        }
        // A group with no duty left is dropped, which lets empty() tell a day with nothing on
        // duty.
        if (!out.duties.empty()) day.groups.push_back(std::move(out));
    }
    return day;
}

std::string reminderDayText(const DayReminder& day) {
    return day.date.text('/') + "（" + toUtf8(text::weekdayName(day.date.weekday())) + (day.holiday ? "・休日" : "") + "）";
}

std::string reminderSubject(const DayReminder& day) { return "当番のお知らせ " + reminderDayText(day); }

namespace {

std::string joined(const std::vector<ServingMember>& serving) {
    std::string out;
    for (const ServingMember& m : serving) {
        if (!out.empty()) out += "、";
        out += m.text;
    }
    return out;
}

}  // namespace

std::string reminderText(const DayReminder& day) {
    std::string out = reminderDayText(day) + "の当番\n";
    if (day.empty()) return out + "\n当番はありません。\n";
    for (const ReminderGroup& g : day.groups) {
        out += "\n【" + g.title + "】\n";
        for (const ReminderDuty& d : g.duties) {
            out += "・" + d.duty + ": " + d.team;
            if (!d.serving.empty()) out += " — " + joined(d.serving);
            out += '\n';
        }
    }
    return out;
}

std::vector<MemberDuties> dutiesByMember(const Store& store, const DayReminder& day) {
    std::vector<MemberDuties> out;
    std::map<int64_t, size_t> at;
    for (const ReminderGroup& g : day.groups)
        for (const ReminderDuty& d : g.duties)
            for (const ServingMember& m : d.serving) {
                // The map holds indexes into out, which stay good when push_back moves the
                // elements. For serving numbers 7, 3, 7 it gives 0, 1 and again 0, so both lines
                // of member 7 land in one entry.
                auto [it, added] = at.try_emplace(m.number, out.size());
                if (added) out.push_back({m.number, toUtf8(memberNameText(store, m.number)), {}});
                // The place's own text only where it says more than the member's name: a substitute.
                std::string line = "【" + g.title + "】" + d.duty + "（" + d.team + "）";
                if (m.inPlaceOf) line += ": " + m.text;
                out[it->second].lines.push_back(std::move(line));
            }
    return out;
}

std::string memberSubject(const DayReminder& day) { return "あなたの当番 " + reminderDayText(day); }

std::string memberText(const DayReminder& day, const MemberDuties& m) {
    std::string out = m.name + " さん\n\n" + reminderDayText(day) + "のあなたの当番です。\n\n";
    for (const std::string& line : m.lines) out += "・" + line + '\n';
    return out;
}

}  // namespace rotamint
