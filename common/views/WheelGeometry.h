#pragma once
// The duty wheel of the viewer as plain data: from the drawing size, the rows of one group (see
// WheelRows.h) and a text-width measure, the lines, circles and placed texts to paint. Any
// painter (screen, printer, file) turns the list into pixels; nothing here knows a toolkit.
//
//   auto measure = [&](const std::string& sjText, int fontHeight) { return widthInPixels; };
//   WheelDrawing d = wheelGeometry(w, h, group.RowCount, rows, store.MemTable, measure);
//   paint d.items in order, then d.rim, then d.hub.
//
// Angles run counterclockwise on the screen from straight down; text rotations are in tenths of
// a degree, counterclockwise. Round is to the nearest integer with halves to even.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "store/Store.h"
#include "views/WheelRows.h"

namespace rotamint {

struct WheelColor {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const WheelColor&) const = default;
};
inline constexpr WheelColor kWheelBlack{0, 0, 0};
inline constexpr WheelColor kWheelRed{255, 0, 0};
inline constexpr WheelColor kWheelGrey{128, 128, 128};
inline constexpr WheelColor kWheelSilver{192, 192, 192};
inline constexpr WheelColor kWheelOlive{128, 128, 0};
inline constexpr WheelColor kWheelYellow{255, 255, 0};

struct WheelLine {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    WheelColor color;
    int penWidth = 1;
};

// The largest circle that fits the box, centred in it (diameter = the box's smaller side).
struct WheelCircle {
    int left = 0, top = 0, width = 0, height = 0;
    WheelColor outline;
    int penWidth = 1;
    bool filled = false;
    WheelColor fill;
};

struct WheelText {
    enum class Kind { Arrow, Member, Duty };
    Kind kind = Kind::Arrow;
    int row = 0;              // spoke k for an arrow, the sector's row otherwise
    std::string text;         // Shift_JIS
    int fontHeight = 0;       // character cell height in pixels, internal leading included
    int rotation = 0;         // tenths of a degree, counterclockwise
    double radius = 0;        // where the text's baseline centre sits, before rounding
    int x = 0, y = 0;         // the text's top-left reference corner
    WheelColor color;
};

using WheelItem = std::variant<WheelLine, WheelText>;

struct WheelDrawing {
    double centerX = 0, centerY = 0;  // W / 2, H / 2
    int cx = 0, cy = 0;               // the rounded centre
    int radius = 0;                   // R
    WheelCircle rim, hub;
    std::vector<WheelItem> items;     // spokes, ticks and texts in drawing order, under rim and hub
};

// Width in pixels of a Shift_JIS text along its baseline, in the wheel's font of that height.
using WheelTextWidth = std::function<int(const std::string& sjText, int fontHeight)>;

// rowCount is clamped to 0..101; rows and member names are read for rows 0..rowCount-1 only.
WheelDrawing wheelGeometry(int width, int height, int rowCount, const WheelRows& rows,
                           const std::array<std::string, kMemberSlots>& memTable, const WheelTextWidth& measure);

// Nearest integer, halves to the even neighbour (291.5 -> 292, 292.5 -> 292).
int roundHalfEven(double x);

}  // namespace rotamint
