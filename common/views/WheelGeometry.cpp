/*
 * Turns a drawing size and one group's rows into a list of things to paint. wheelGeometry fixes
 * rim, hub, centre and radius, then walks the circle in half-sector steps: even steps give a
 * spoke, a tick and an arrow, odd steps a row's member names and duty name. Placer turns a radius
 * at the current angle into pixels; it reads the centre through a reference to the drawing, so the
 * centre must be set before anything is placed.
 */
#include "views/WheelGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "text/SjisText.h"

namespace rotamint {

int roundHalfEven(double x) {
    double f = std::floor(x);
    const double frac = x - f;  // exact for the magnitudes of a drawing
    // The parity test runs on the floor, so it holds below zero too: -2.5 has floor -3, which is
    // odd, and becomes -2.
    if (frac > 0.5 || (frac == 0.5 && std::fmod(f, 2.0) != 0.0)) f += 1.0;
    return static_cast<int>(f);
}

namespace {

// A box whose sides are size / parts * start and size / parts * span, in that order of
// operations, each rounded.
struct Box {
    int left, top, width, height;
};
Box partBox(int w, int h, double parts, double start, double span) {
    const double dw = w, dh = h;
    return {roundHalfEven(dw / parts * start), roundHalfEven(dh / parts * start), roundHalfEven(dw / parts * span),
            roundHalfEven(dh / parts * span)};
}

class Placer {
public:
    Placer(const WheelDrawing& d, const WheelTextWidth& measure) : d_(d), measure_(measure) {}

    void angle(double theta) { theta_ = theta; }
    int px(double rho) const { return d_.cx + roundHalfEven(rho * std::sin(theta_)); }
    int py(double rho) const { return d_.cy + roundHalfEven(rho * std::cos(theta_)); }

    // The text centred along its baseline on the point at radius rho, its top towards the centre.
    WheelText place(WheelText t) const {
        const int tw = t.text.empty() ? 0 : measure_(t.text, t.fontHeight);
        const double half = tw / 2.0;
        // A quarter turn past theta is the baseline's direction, so stepping back half the width
        // gives the corner. Straight down, a text 40 pixels wide starts 20 left of the point.
        t.x = px(t.radius) - roundHalfEven(std::sin(theta_ + std::numbers::pi / 2) * half);
        t.y = py(t.radius) - roundHalfEven(std::cos(theta_ + std::numbers::pi / 2) * half);
        return t;
    }

private:
    const WheelDrawing& d_;
    const WheelTextWidth& measure_;
    double theta_ = 0;
};

}  // namespace

WheelDrawing wheelGeometry(int width, int height, int rowCount, const WheelRows& rows,
                           const std::array<std::string, kMemberSlots>& memTable, const WheelTextWidth& measure) {
    WheelDrawing d;
    const int n = std::clamp(rowCount, 0, kRowSlots);
    d.centerX = width / 2.0;
    d.centerY = height / 2.0;

    const Box rim = partBox(width, height, 12, 1, 10);
    d.rim = {rim.left, rim.top, rim.width, rim.height, kWheelBlack, 2, false, {}};
    // For a width of 600 the rim box starts at 50 and is 500 wide, the hub box starts at 290 and
    // is 20 wide.
    const Box hub = partBox(width, height, 30, 14.5, 1);
    d.hub = {hub.left, hub.top, hub.width, hub.height, kWheelOlive, 1, true, kWheelYellow};

    const int b = rim.height < rim.width ? rim.height : rim.width;
    const int R = roundHalfEven(b / 2.0);
    d.radius = R;
    d.cx = roundHalfEven(d.centerX);
    d.cy = roundHalfEven(d.centerY);

    // Without rows N is 0 and the loop never runs, so nothing is divided by it. With n = 4 and i =
    // 3, theta is 135 degrees, e is 1350 and k is 1: the middle of row 1's sector.
    const int N = 2 * n;
    Placer at(d, measure);
    for (int i = 0; i < N; ++i) {
        const double theta = 2 * std::numbers::pi / N * i;
        const int e = roundHalfEven(3600.0 / N * i);
        at.angle(theta);
        const int k = i / 2;
        if (i % 2 == 0) {
            d.items.emplace_back(WheelLine{d.cx, d.cy, at.px(R), at.py(R), kWheelBlack, 1});
            d.items.emplace_back(WheelLine{at.px(1.01 * R), at.py(1.01 * R), at.px(1.1 * R), at.py(1.1 * R), kWheelSilver, 1});
            WheelText arrow{WheelText::Kind::Arrow, k, "\x81\xa9", roundHalfEven(R / (0.6 * n + 5)), e, 0.7 * R, 0, 0,
                            kWheelBlack};  // "←"
            d.items.emplace_back(at.place(std::move(arrow)));
            continue;
        }
        const std::string& duty = rows.DispToban[static_cast<size_t>(k)];
        const WheelColor memberColor = trimBlank(duty).empty() ? kWheelGrey : kWheelRed;
        const auto items = splitCommaText(rows.DispMembers[static_cast<size_t>(k)]);
        const int c = static_cast<int>(items.size());
        // Runs backwards so that the first name is painted last, over any it overlaps; it sits at
        // 0.85 R. With R = 250, n = 10 and two names of 8 bytes, fh is 14 and the second lies at
        // about 197 instead of 212.5.
        for (int j = c - 1; j >= 0; --j) {
            std::string name = wheelMemberText(items[static_cast<size_t>(j)], memTable);
            const double L = static_cast<double>(name.size());
            const int fh = roundHalfEven(R / (0.7 * c + 0.6 * L + 0.6 * n + 5.5));
            const double rho = R * (0.85 - j * (0.0002 * fh + 0.093 - 0.0026 * n - 0.003 * c));
            d.items.emplace_back(at.place({WheelText::Kind::Member, k, std::move(name), fh, e, rho, 0, 0, memberColor}));
        }
        const double L = static_cast<double>(duty.size());
        d.items.emplace_back(at.place(
            {WheelText::Kind::Duty, k, duty, roundHalfEven(R / (0.6 * n + 8 + 0.2 * L)), e, 1.01 * R, 0, 0, kWheelBlack}));
    }
    return d;
}

}  // namespace rotamint
