#pragma once
// The board's HTML pages: server-rendered, Japanese, no script and nothing from outside (styles
// and the QR code are in the page). Every stored text is escaped for HTML on its way in.
//
//   PageContext ctx{store, today, "/t/TOKEN", "http://rota.local:8080"};
//   std::string html = dayPage(ctx, date, -1);
#include <string>
#include <string_view>
#include <vector>

#include "store/Date.h"
#include "store/Store.h"

namespace rotamint::board {

struct PageContext {
    const Store& store;
    Date today;
    std::string prefix;  // what every link begins with: "" or "/t/TOKEN"
    std::string origin;  // "http://host:port" as the client reached the board (the feed's address)
};

// Text for HTML content and attribute values: & < > " ' as entities.
std::string escapeHtml(std::string_view utf8);
// A path segment percent-encoded (everything but unreserved characters).
std::string urlSegment(std::string_view utf8);
// The QR code of text as an inline SVG element (dark modules as one path); empty when the text
// is too long for a code.
std::string qrSvg(const std::string& text, const std::string& label);

// Rows the day page shows at most before it asks for a group instead (a phone cannot hold the
// full folder's 9801 rows).
inline constexpr int kDayPageRows = 300;

// "/" : the view by duty for date, of one group or (group -1) of all.
std::string dayPage(const PageContext& ctx, Date date, int group);
std::string memberListPage(const PageContext& ctx);
// The member's next eight weeks from `from`, the feed's link and its QR code.
std::string memberPage(const PageContext& ctx, int member, Date from);
std::string groupListPage(const PageContext& ctx);
// The month's duty table of group g; allDays: holidays too (shaded).
std::string monthPage(const PageContext& ctx, int g, int year, int month, bool allDays);
// The wall screen: today's duties of the groups, large, reloaded every `refresh` seconds.
std::string wallPage(const PageContext& ctx, const std::vector<int>& groups, int refresh);

}  // namespace rotamint::board
