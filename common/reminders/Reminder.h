#pragma once
// What a reminder says: one day's duties, group by group, as the view by duty shows them (the
// same rows, the same wording of a substitute), made into UTF-8 texts for a chat and for mail.
// Groups before their start and rows outside the calendar say nothing; a day with no row left
// is `empty()`, and the command sends nothing for it unless asked to.
//
//   const DayReminder day = dayReminder(store, Date::fromCivil(2026, 4, 15), {});
//   if (!day.empty()) post(reminderText(day));            // the whole team
//   for (const MemberDuties& m : dutiesByMember(day)) ... // one mail each
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/Date.h"
#include "store/Store.h"

namespace rotamint {

struct ServingMember {
    int64_t number = 0;  // 1-based member number of who serves (the cover, for a substitute)
    std::string text;    // UTF-8, as the view writes the place ("B（…A…）" for a substitute)
    std::optional<int64_t> inPlaceOf;  // the member away, for a substitute
};

struct ReminderDuty {
    std::string duty;  // UTF-8
    std::string team;  // UTF-8
    std::vector<ServingMember> serving;
};

struct ReminderGroup {
    int group = 0;
    std::string title;  // UTF-8
    std::vector<ReminderDuty> duties;
};

struct DayReminder {
    Date date;
    bool holiday = false;  // the calendar marks the day as a holiday
    std::vector<ReminderGroup> groups;
    bool empty() const { return groups.empty(); }
};

// The first day after `today` that the calendar marks as a working day, so that a reminder sent
// on a Friday names Monday's duties; the day after `today` when the calendar does not hold it
// (there is nothing to tell a working day by) or holds no working day in the year after it.
Date nextWorkingDay(const Store& store, Date today);

// The reminder of `date` for the groups given (0-based indexes, in the order given, each once;
// empty: every group in table order). Throws UserError with the view's own message when the
// rotation of one of those groups cannot be told, or of a group before it (the view stops
// there): half a roster must not read as the whole.
DayReminder dayReminder(const Store& store, Date date, const std::vector<int>& groups);

// "2026/04/15（水）", with "・休日" inside the brackets on a holiday.
std::string reminderDayText(const DayReminder& day);
// Subject of the team's message: "当番のお知らせ 2026/04/15（水）".
std::string reminderSubject(const DayReminder& day);

// The team's message as plain text, lines ended by LF:
//   2026/04/15（水）の当番
//
//   【掃除当番】
//   ・教室: A班 — 佐藤 太郎、鈴木 花子
// A day with nothing on duty reads "当番はありません。" after its first line.
std::string reminderText(const DayReminder& day);

// What one member serves that day (a row whose team lists them, or where they cover).
struct MemberDuties {
    int64_t member = 0;
    std::string name;  // UTF-8, the member's own name
    // "【掃除当番】教室（D班）"; for a cover with the view's text of the place after ": "
    std::vector<std::string> lines;
};
// Every member who serves on the day, in the order of their first duty.
std::vector<MemberDuties> dutiesByMember(const Store& store, const DayReminder& day);
// A member's own mail: subject and text.
std::string memberSubject(const DayReminder& day);
std::string memberText(const DayReminder& day, const MemberDuties& m);

}  // namespace rotamint
