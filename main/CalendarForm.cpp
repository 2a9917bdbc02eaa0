/*
 * Builds the calendar page at fixed pixel positions: a row of step buttons round a title, a
 * seven-column grid of day cells under weekday headers, and a box of day counts. setupUi must run
 * first, since it fills the pointers that tabStops hands out; until then they are null. Each
 * widget gets the page or the count box as its Qt parent, which deletes it, so the struct owns
 * nothing. One table supplies both the drawn captions and the names spokenCount returns.
 */
#include "CalendarForm.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "AppSetup.h"
#include "DatePicker.h"
#include "DayCell.h"
#include "FramePanels.h"
#include "calendar/Clock.h"

namespace rotamint {

namespace {

// The pitch is one pixel more than the cell, which leaves a one-pixel gap: column 6 starts at 16 +
// 44 * 6 = 280 and ends at 323, short of the count box at 336.
constexpr int kLeft = 16, kPitchX = 44, kPitchY = 32, kCellW = 43, kCellH = 31;
constexpr int kHeaderTop = 48, kGridTop = 80;

const char* const kWeekdays[7] = {"日", "月", "火", "水", "木", "金", "土"};

// The captions of the six counts as they are shown, and as a screen reader names them (the last
// two repeat the year captions under the chosen date, so their spoken names say so).
struct CountRow {
    const char* shown;
    const char* spoken;
};
// The order is shared with CalD and rowTop in setupUi, so an entry moved here must move there too.
const CountRow kCounts[6] = {
    {"月間休日", "月間休日"},
    {"月間稼働日", "月間稼働日"},
    {"年間休日", "年間休日"},
    {"年間稼働日", "年間稼働日"},
    {"年間休日", "指定日から1年間の休日"},
    {"年間稼働日", "指定日から1年間の稼働日"},
};

QPushButton* stepButton(QWidget* page, const char* name, const char* text, const char* spoken, int left) {
    auto* b = new QPushButton(QString::fromUtf8(text), page);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(left, 20, 45, 25);
    b->setAccessibleName(QString::fromUtf8(spoken));
    b->setToolTip(QString::fromUtf8(spoken));
    return b;
}

QLabel* countCaption(QWidget* box, const char* text, QRect place) {
    auto* l = new QLabel(QString::fromUtf8(text), box);
    l->setGeometry(place);
    l->setFrameStyle(QFrame::Panel | QFrame::Raised);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

}  // namespace

// There is no range check: n must be 0 to 5.
QString CalendarForm::spokenCount(int n) { return QString::fromUtf8(kCounts[n].spoken); }

void CalendarForm::setupUi(QWidget* page) {
    NenMae = stepButton(page, "NenMae", "＜年", "前の年", 16);
    TukiMae = stepButton(page, "TukiMae", "＜月", "前の月", 62);
    title1 = bevelPanel(page, "title1", {109, 20, 121, 25}, 19, titleBarBackground(), titleBarText());
    TukiTugi = stepButton(page, "TukiTugi", "月＞", "次の月", 232);
    NenTugi = stepButton(page, "NenTugi", "年＞", "次の年", 278);

    for (int c = 0; c < 7; ++c) {
        auto* h = new QLabel(QString::fromUtf8(kWeekdays[c]), page);
        h->setObjectName(QStringLiteral("Week%1").arg(c + 1));
        h->setGeometry(kLeft + kPitchX * c, kHeaderTop, kCellW, kCellH);
        h->setAlignment(Qt::AlignCenter);
        h->setFont(ui::japaneseFont(21, true));
        if (c == 0) {
            QPalette pal = h->palette();
            pal.setColor(QPalette::WindowText, Qt::red);
            h->setPalette(pal);
        }
    }
    for (int i = 0; i < kMonthCells; ++i) {
        auto* cell = new DayCell(page);
        cell->setObjectName(QStringLiteral("Cal%1").arg(i + 1));
        // Cells run row by row: i = 9 is column 2, row 1, so left 16 + 88 = 104 and top 80 + 32 =
        // 112.
        cell->setGeometry(kLeft + kPitchX * (i % 7), kGridTop + kPitchY * (i / 7), kCellW, kCellH);
        Cal[static_cast<size_t>(i)] = cell;
    }

    counts = new QGroupBox(QStringLiteral("日数集計"), page);
    counts->setObjectName(QStringLiteral("GroupBox1"));
    counts->setGeometry(336, 20, 265, 281);
    QWidget* box = counts;
    auto valuePanel = [box](int n, QRect place) {
        QLabel* v = bevelPanel(box, "", place, 19, Qt::white, Qt::black);
        v->setObjectName(QStringLiteral("CalD%1").arg(n));
        // Replaces the centring that bevelPanel sets, so the digits line up at the right.
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        v->setIndent(8);
        v->setFocusPolicy(Qt::NoFocus);
        return v;
    };
    // The jump from 130 to 204 leaves room for the date row at 170.
    const int rowTop[6] = {28, 62, 96, 130, 204, 238};
    for (int n = 0; n < 6; ++n) {
        const int left = n < 4 ? 12 : 28;  // the last two belong to the chosen date
        // The width shrinks by the indent, so every caption ends at 152: 12 + 140 or 28 + 124.
        countCaption(box, kCounts[n].shown, {left, rowTop[n], 140 - (left - 12), 28});
        CalD[static_cast<size_t>(n)] = valuePanel(n + 1, {160, rowTop[n], 93, 28});
    }
    // The chosen date needs the room of a whole date: its caption gives way.
    auto* chosenCaption = countCaption(box, "指定日からの日数", {12, 170, 122, 28});
    chosenCaption->setFont(ui::japaneseFont(14));
    DateTimePicker3 = new ui::DatePicker(box);
    DateTimePicker3->setObjectName(QStringLiteral("DateTimePicker3"));
    DateTimePicker3->setGeometry(138, 170, 115, 28);
    DateTimePicker3->setAccessibleName(QStringLiteral("指定日（1年間の日数を数える最初の日）"));
    DateTimePicker3->setDate(Clock::today());
    chosenCaption->setBuddy(DateTimePicker3);
}

std::vector<QWidget*> CalendarForm::tabStops() const {
    std::vector<QWidget*> order{NenMae, TukiMae, TukiTugi, NenTugi};
    order.insert(order.end(), Cal.begin(), Cal.end());
    order.push_back(DateTimePicker3);
    return order;
}

}  // namespace rotamint
