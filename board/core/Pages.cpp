/*
 * Builds the HTML pages from the store and the date in a PageContext. Each page function gathers
 * its rows, writes a body as one UTF-8 string and hands it to page, which adds the head, the style
 * sheet and the navigation. Store texts pass through h on their way into the markup, while page
 * and dayLink insert what they get as it stands, so escaping is the caller's duty. Errors found by
 * the views leave as UserError, and no partial page is returned.
 */
#include "Pages.h"

#include <qrencode.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "calendar/CalendarLookup.h"
#include "rotation/TeamMembers.h"
#include "text/Codec.h"
#include "text/UserError.h"
#include "views/MonthTable.h"
#include "views/ViewRows.h"
#include "views/ViewTexts.h"

namespace rotamint::board {
namespace {

// For indexes already known not to be negative: -1 would turn into a huge index.
size_t at(int i) { return static_cast<size_t>(i); }

// Converts first and escapes second; the result fits both element text and a quoted attribute. It
// is for store and view texts in CP932, not for the UTF-8 literals of the pages.
std::string h(std::string_view cp932) { return escapeHtml(toUtf8(cp932)); }

// Begins with Sunday: the lookups subtract one, so weekday() 1 gives 日 and 7 gives 土.
const char* const kWeekdays[] = {"日", "月", "火", "水", "木", "金", "土"};

// The result is UTF-8 with nothing in it to escape, so callers use it directly in the title and
// the heading.
std::string dateHeading(Date d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d年%d月%d日（%s）", d.year(), d.month(), d.day(), kWeekdays[(d.weekday() - 1) % 7]);
    return buf;
}

// Readable on phones and desktops alike: the faces that come with each system, then any.
constexpr const char* kStyle = R"(
:root{color-scheme:light}
*{box-sizing:border-box}
body{margin:0;font-family:"Hiragino Kaku Gothic ProN","Hiragino Sans","Noto Sans JP","Noto Sans CJK JP","Yu Gothic UI","Yu Gothic","Meiryo","IPAPGothic",sans-serif;color:#1a1a1a;background:#fff;line-height:1.6;font-size:16px;overflow-wrap:anywhere}
header,main,footer{max-width:72rem;margin:0 auto;padding:0 .75rem}
header nav{display:flex;flex-wrap:wrap;gap:.25rem 1rem;padding:.5rem 0;border-bottom:1px solid #767676}
a{color:#0b4f9c}
a:focus,input:focus,button:focus{outline:3px solid #b35c00;outline-offset:2px}
h1{font-size:1.4rem;margin:.75rem 0 .5rem}
h2{font-size:1.15rem;margin:1.25rem 0 .4rem}
table{border-collapse:collapse;width:100%;margin:.25rem 0 1rem}
th,td{border:1px solid #767676;padding:.3rem .45rem;text-align:left;vertical-align:top}
thead th{background:#e8eef5}
tbody th{font-weight:normal;background:#f6f6f6}
.holiday{background:#fde8e8}
.note{color:#3d3d3d}
.days{display:flex;flex-wrap:wrap;gap:.5rem 1rem;align-items:center;margin:.5rem 0}
.qr svg{width:12rem;height:12rem}
.wall{font-size:2rem}
.wall h1{font-size:2.6rem}
.wall h2{font-size:1.2em}
.wall header,.wall main{max-width:none}
td.team{white-space:nowrap}
.wall th,.wall td{padding:.5rem .8rem}
.month tbody th{white-space:nowrap}
@media print{header nav,.days,form,footer{display:none}body{font-size:10pt}@page{size:A4;margin:10mm}
table{page-break-inside:auto}tr{page-break-inside:avoid}
h1{font-size:13pt;margin:0 0 4pt}.month{font-size:7.5pt;line-height:1.25;margin:0}.month th,.month td{padding:1pt 3pt}}
)";

// title, body, head and bodyClass are inserted unescaped. A title made from store text must
// therefore have gone through h, as in memberPage and monthPage.
std::string page(const PageContext& ctx, const std::string& title, const std::string& body,
                 const std::string& head = {}, const std::string& bodyClass = {}) {
    std::string out;
    // The extra room is for the style sheet and the frame around the body, to spare repeated
    // growing.
    out.reserve(body.size() + 4096);
    out += "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
    out += title;
    out += " - Rotamint</title>\n";
    out += head;
    out += "<style>";
    out += kStyle;
    out += "</style>\n</head>\n<body";
    if (!bodyClass.empty()) out += " class=\"" + bodyClass + "\"";
    out += ">\n<header><nav aria-label=\"サイト\"><a href=\"" + ctx.prefix + "/\">今日の当番</a><a href=\"" + ctx.prefix +
           "/members\">メンバー</a><a href=\"" + ctx.prefix + "/groups\">当番グループ</a></nav></header>\n<main>\n";
    out += body;
    out += "</main>\n</body>\n</html>\n";
    return out;
}

// The index that KhnLink gives counts only if the entry there carries exactly this date; otherwise
// the result is -1.
int CalIndexOf(const Store& s, Date d) {
    const auto i = KhnLink(s, d);
    return i && s.CalTable[at(*i)].Ymd == d.ymd() ? *i : -1;
}

// A date without an entry of its own in the calendar counts as no holiday.
bool holiday(const Store& s, Date d) {
    const int i = CalIndexOf(s, d);
    return i >= 0 && s.CalTable[at(i)].Holiday == 1;
}

// Who serves in a row: the team's members, a substitute as "B（A の代理）".
std::string servingText(const Store& s, const DutyViewRow& row) {
    // Without a team there is nobody to list; leaving here also keeps a negative team away from
    // the member lookup.
    if (row.team < 0) return {};
    const TobData& g = s.TobTable[at(row.group)];
    std::vector<int64_t> numbers = teamMemberNumbers(g, row.team);
    std::string out;
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i) out += "、";
        // A substitute is tied to a place in the team, not to a person: position 1 replaces the
        // second name of the list. The cover is printed in bold, followed by the absent member.
        const auto place = std::find_if(row.substitutes.begin(), row.substitutes.end(),
                                        [&](const DutyViewRow::Place& p) { return at(p.position) == i; });
        if (place == row.substitutes.end()) {
            out += h(memberNameText(s, numbers[i]));
        } else {
            out += "<strong>" + h(memberNameText(s, place->cover)) + "</strong>（" + h(memberNameText(s, place->absent)) +
                   " の代理）";
        }
    }
    return out;
}

// Writes the rows from first up to but not including end, so callers can pass one group's run
// without copying it.
std::string dutyTable(const Store& s, const std::vector<DutyViewRow>& rows, size_t first, size_t end) {
    std::string out = "<table>\n<thead><tr><th scope=\"col\">当番</th><th scope=\"col\">班</th><th "
                      "scope=\"col\">メンバー</th></tr></thead>\n<tbody>\n";
    for (size_t i = first; i < end; ++i) {
        const DutyViewRow& r = rows[i];
        out += "<tr><th scope=\"row\">" + h(r.duty) + "</th><td class=\"team\">" + h(dutyTeamText(r)) + "</td><td>" +
               servingText(s, r) + "</td></tr>\n";
    }
    out += "</tbody>\n</table>\n";
    return out;
}

// Turns the error field of the view into an exception, so callers can use the rows without testing
// them.
ViewResult<DutyViewRow> rowsOf(const Store& s, Date date) {
    ViewResult<DutyViewRow> rows = dutyViewRows(s, date);
    if (rows.error) throw UserError(*rows.error);
    return rows;
}

std::string dayLink(const PageContext& ctx, Date d, int group, const char* text) {
    std::string href = ctx.prefix + "/?date=" + d.text('-');
    // The ampersand is written as an entity because it stands inside an attribute; the browser
    // reads "&group=2". A negative group means no choice and is left out.
    if (group >= 0) href += "&amp;group=" + std::to_string(group);
    return "<a href=\"" + href + "\">" + text + "</a>";
}

}  // namespace

// Both kinds of quotes are covered, so the result may stand in either form of attribute. Working
// byte by byte is sound for UTF-8, where the bytes of longer characters are 0x80 or above. Text
// must pass once only: a second pass turns "&amp;" into "&amp;amp;".
std::string escapeHtml(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 16);
    for (const char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

// Keeps the unreserved characters of a URL and encodes each other byte. A slash becomes "%2F", so
// a name stays one path segment; 山 becomes "%E5%B1%B1". percentDecode reverses this.
std::string urlSegment(std::string_view s) {
    std::string out;
    for (const char c : s) {
        // Unsigned matters for the printing below: a negative char would come out as "FFFFFFE5"
        // and be cut to fit buf.
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += c;
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", u);
            out += buf;
        }
    }
    return out;
}

std::string qrSvg(const std::string& text, const std::string& label) {
    struct Free {
        void operator()(QRcode* q) const { QRcode_free(q); }
    };
    // Version 0 lets the library choose the smallest symbol that holds the text at error
    // correction level M. The pointer frees the code on every way out.
    const std::unique_ptr<QRcode, Free> code(QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1));
    // A text that cannot be encoded gives an empty string, and the page then shows no code.
    if (!code) return {};
    // Scanners need the blank margin of four modules on each side: a symbol 25 modules wide gives
    // a view box of 33.
    const int w = code->width, quiet = 4, size = w + 2 * quiet;
    std::string path;
    // The lowest bit of a module's byte says whether it is dark. Each dark one becomes a unit
    // square moved by the margin: the one at 0, 0 is "M4 4h1v1h-1z".
    for (int y = 0; y < w; ++y)
        for (int x = 0; x < w; ++x)
            if (code->data[at(y * w + x)] & 1)
                path += "M" + std::to_string(x + quiet) + " " + std::to_string(y + quiet) + "h1v1h-1z";
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + std::to_string(size) + " " +
           std::to_string(size) + "\" role=\"img\" aria-label=\"" + escapeHtml(label) +
           "\" shape-rendering=\"crispEdges\"><rect width=\"100%\" height=\"100%\" fill=\"#fff\"/><path fill=\"#000\" d=\"" +
           path + "\"/></svg>";
}

// group -1 shows all groups. The rows are always made for the whole day and filtered while
// writing, so a number that matches no group gives a page without tables.
std::string dayPage(const PageContext& ctx, Date date, int group) {
    const Store& s = ctx.store;
    const ViewResult<DutyViewRow> rows = rowsOf(s, date);
    const bool off = holiday(s, date);
    std::string body = "<h1>" + dateHeading(date) + (off ? " <span class=\"holiday\">休日</span>" : "") + " の当番</h1>\n";
    // Submitting a GET form replaces the query of its address, so the chosen group travels in a
    // hidden field; without it a new date would fall back to all groups.
    body += "<nav class=\"days\" aria-label=\"日付\">" + dayLink(ctx, date.addDays(-1), group, "← 前の日") +
            dayLink(ctx, ctx.today, group, "今日") + dayLink(ctx, date.addDays(1), group, "次の日 →") +
            "<form method=\"get\" action=\"" + ctx.prefix + "/\"><label>日付 <input type=\"date\" name=\"date\" value=\"" +
            date.text('-') + "\"></label>" +
            (group >= 0 ? "<input type=\"hidden\" name=\"group\" value=\"" + std::to_string(group) + "\">" : "") +
            " <button type=\"submit\">表示</button></form></nav>\n";
    // The list of groups replaces the tables only while no group is chosen. Its links carry a
    // group, so following one leads to the tables and not back here.
    const bool picker = group < 0 && rows.rows.size() > static_cast<size_t>(kDayPageRows);
    if (picker) {
        body += "<p class=\"note\">当番が多いため、グループを選んでください。</p>\n<ul>\n";
        for (int g = 0; g < s.TobCount; ++g)
            body += "<li>" + dayLink(ctx, date, g, h(s.TobTable[at(g)].Title).c_str()) + "</li>\n";
        body += "</ul>\n";
        return page(ctx, dateHeading(date), body);
    }
    size_t i = 0;
    // Takes one group at a time, relying on the rows of a group being adjacent. For groups 0, 0, 1
    // the runs are 0 to 2 and 2 to 3.
    while (i < rows.rows.size()) {
        size_t j = i;
        while (j < rows.rows.size() && rows.rows[j].group == rows.rows[i].group) ++j;
        const int g = rows.rows[i].group;
        if (group < 0 || g == group) {
            body += "<section aria-labelledby=\"g" + std::to_string(g) + "\"><h2 id=\"g" + std::to_string(g) + "\">" +
                    h(rows.rows[i].title) + "</h2>\n";
            // The first row of the run answers for the whole group. The table still follows the
            // note.
            if (rows.rows[i].beforeStart)
                body += "<p class=\"note\">このグループの当番は " + s.TobTable[at(g)].StartDate.text('/') +
                        " から始まります。</p>\n";
            body += dutyTable(s, rows.rows, i, j) + "</section>\n";
        }
        // Moves on for skipped groups too; otherwise the loop would not end.
        i = j;
    }
    return page(ctx, dateHeading(date), body);
}

// The addresses count members from 1 while the table counts from 0: the first member is
// "/members/1". memberPage takes the index from 0.
std::string memberListPage(const PageContext& ctx) {
    const Store& s = ctx.store;
    std::string body = "<h1>メンバー</h1>\n<ul>\n";
    for (int m = 0; m < s.MemCount; ++m)
        body += "<li><a href=\"" + ctx.prefix + "/members/" + std::to_string(m + 1) + "\">" + h(s.MemTable[at(m)]) +
                "</a></li>\n";
    body += "</ul>\n";
    return page(ctx, "メンバー", body);
}

// member must be a valid index into MemTable, as it is used without a test. The page offers the
// member's feed and then lists eight weeks of duties beginning with from.
std::string memberPage(const PageContext& ctx, int member, Date from) {
    const Store& s = ctx.store;
    const std::string name = h(s.MemTable[at(member)]);
    // The feed is addressed by name and not by number; the name is made UTF-8 before it is
    // encoded.
    const std::string feedPath = ctx.prefix + "/feeds/members/" + urlSegment(toUtf8(s.MemTable[at(member)])) + ".ics";
    const std::string http = ctx.origin + feedPath;
    std::string webcal = http;
    webcal.replace(0, webcal.find("://"), "webcal");
    std::string body = "<h1>" + name + " さんの当番</h1>\n";
    // The QR code holds the http address and not the webcal one.
    body += "<section aria-labelledby=\"feed\"><h2 id=\"feed\">カレンダーに登録</h2>\n<p><a href=\"" + escapeHtml(webcal) +
            "\">カレンダーに登録</a>（" + "<a href=\"" + escapeHtml(http) + "\">" + escapeHtml(http) +
            "</a>）</p>\n<div class=\"qr\">" + qrSvg(http, "カレンダーのアドレスのQRコード") + "</div>\n</section>\n";
    body += "<section aria-labelledby=\"days\"><h2 id=\"days\">" + from.text('/') + " から8週間</h2>\n";
    body += "<table>\n<thead><tr><th scope=\"col\">日付</th><th scope=\"col\">グループ</th><th scope=\"col\">当番</th><th "
            "scope=\"col\">班</th><th scope=\"col\">印</th></tr></thead>\n<tbody>\n";
    int shown = 0;
    // 56 days are the eight weeks of the heading, the last being from plus 55.
    for (int k = 0; k < 56; ++k) {
        const Date d = from.addDays(k);
        // A holiday is no duty day, as in the feed and the personal table.
        if (holiday(s, d)) continue;
        const ViewResult<PersonViewRow> marks = personViewRows(s, d, member);
        if (marks.error) throw UserError(*marks.error);
        std::vector<DutyViewRow> duty;
        for (const PersonViewRow& r : marks.rows) {
            if (r.mark == PersonMark::None || r.mark == PersonMark::NotStarted) continue;
            // The day's duty rows serve only to fill the team column, so they are made at the
            // first mark of the day and shared by the later ones. Days without a mark skip that
            // work.
            if (duty.empty()) duty = rowsOf(s, d).rows;
            // Group and row together identify a duty. If no duty row matches, the team cell stays
            // empty.
            const auto row = std::find_if(duty.begin(), duty.end(),
                                          [&](const DutyViewRow& v) { return v.group == r.group && v.row == r.row; });
            std::string mark = h(personMarkText(r));
            if (const std::string detail = personMarkDetail(s, r); !detail.empty()) mark += "（" + h(detail) + "）";
            body += std::string("<tr><th scope=\"row\">") +
                    d.text('/') + "（" + kWeekdays[(d.weekday() - 1) % 7] + "）</th><td>" + h(r.title) + "</td><td>" +
                    h(r.duty) + "</td><td>" + (row != duty.end() ? h(dutyTeamText(*row)) : std::string()) + "</td><td>" +
                    mark + "</td></tr>\n";
            ++shown;
        }
    }
    body += "</tbody>\n</table>\n";
    // Says in words that nothing was found, since the table would otherwise be a bare header.
    if (shown == 0) body += "<p>この期間の当番はありません。</p>\n";
    body += "</section>\n";
    return page(ctx, name + " さんの当番", body);
}

// Links each group by its index from 0, unlike members, and to the month that holds today.
std::string groupListPage(const PageContext& ctx) {
    const Store& s = ctx.store;
    char month[16];
    std::snprintf(month, sizeof month, "%04d-%02d", ctx.today.year(), ctx.today.month());
    std::string body = "<h1>当番グループ</h1>\n<ul>\n";
    for (int g = 0; g < s.TobCount; ++g)
        body += "<li><a href=\"" + ctx.prefix + "/groups/" + std::to_string(g) + "/" + month + "\">" +
                h(s.TobTable[at(g)].Title) + "</a>（今月の当番表）</li>\n";
    body += "</ul>\n";
    return page(ctx, "当番グループ", body);
}

// The table comes ready from monthTable; this function adds the links and the markup. allDays
// chooses between all days and working days.
std::string monthPage(const PageContext& ctx, int g, int year, int month, bool allDays) {
    const Store& s = ctx.store;
    const MonthTable t = monthTable(s, g, year, month, allDays ? MonthDays::All : MonthDays::Working, ctx.today);
    auto monthLink = [&](int y, int m, const char* text) {
        // Callers pass month - 1 or month + 1 unchecked, and the year is carried here: January
        // 2024 asks for month 0 and gets 2023-12. One step past either end is all this handles.
        if (m < 1) --y, m = 12;
        if (m > 12) ++y, m = 1;
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d-%02d", y, m);
        // The choice of all days is kept when moving to another month.
        return "<a href=\"" + ctx.prefix + "/groups/" + std::to_string(g) + "/" + buf + (allDays ? "?all=1" : "") + "\">" +
               text + "</a>";
    };
    std::string body = "<h1>" + h(monthTableHeading(t)) + "</h1>\n<nav class=\"days\" aria-label=\"月\">" +
                       monthLink(year, month - 1, "← 前の月") + monthLink(year, month + 1, "次の月 →") +
                       (allDays ? monthLink(year, month, "") : std::string()) + "</nav>\n";
    // The print style sheet fits one group's month on one A4 page.
    body += "<table class=\"month\">\n<thead><tr><th scope=\"col\">日付</th>";
    for (const MonthColumn& c : t.columns) body += "<th scope=\"col\">" + h(c.duty) + "</th>";
    body += "</tr></thead>\n<tbody>\n";
    for (const MonthLine& line : t.lines) {
        // A holiday is marked by the word as well as the colour, so it can still be told where
        // backgrounds are not printed.
        body += std::string("<tr") + (line.holiday ? " class=\"holiday\"" : "") + "><th scope=\"row\">" +
                h(monthLineDayText(line)) + "（" + h(monthLineWeekday(line)) + "）" + (line.holiday ? " 休日" : "") + "</th>";
        // Cells follow the order of t.columns, as the header does, so the two stay aligned.
        for (size_t c = 0; c < t.columns.size(); ++c) body += "<td>" + h(monthCellText(t, line, c)) + "</td>";
        body += "</tr>\n";
    }
    body += "</tbody>\n</table>\n";
    for (const std::string& note : monthTableNotes(t)) body += "<p class=\"note\">" + h(note) + "</p>\n";
    // The heading is escaped again here because page inserts titles as they are.
    return page(ctx, h(monthTableHeading(t)), body);
}

// Shows today's tables in large type for a screen nobody operates. An empty list of groups means
// all of them, and numbers that match no group are ignored.
std::string wallPage(const PageContext& ctx, const std::vector<int>& groups, int refresh) {
    const Store& s = ctx.store;
    const ViewResult<DutyViewRow> rows = rowsOf(s, ctx.today);
    std::string body = "<h1>" + dateHeading(ctx.today) + (holiday(s, ctx.today) ? " 休日" : "") + "</h1>\n";
    size_t i = 0;
    // The same walk over adjacent rows as in dayPage, but without the note on a group's start.
    while (i < rows.rows.size()) {
        size_t j = i;
        while (j < rows.rows.size() && rows.rows[j].group == rows.rows[i].group) ++j;
        const int g = rows.rows[i].group;
        if (groups.empty() || std::find(groups.begin(), groups.end(), g) != groups.end())
            body += "<section><h2>" + h(rows.rows[i].title) + "</h2>\n" + dutyTable(s, rows.rows, i, j) + "</section>\n";
        i = j;
    }
    // The browser loads the page again after refresh seconds, which is how the display reaches the
    // next day. The class selects the large type of the style sheet.
    return page(ctx, "今日の当番", body, "<meta http-equiv=\"refresh\" content=\"" + std::to_string(refresh) + "\">\n",
                "wall");
}

}  // namespace rotamint::board
