#include "files/CalendarFile.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "text/Codec.h"
#include "text/Messages.h"
#include "text/SjisText.h"
#include "files/StoreIo.h"
#include "text/TextFile.h"

namespace rotamint {
namespace {

// Bytes 1 to 8 as a real date YYYYMMDD: eight digits, no sign, a day that exists. Anything else
// would be written back in a form that no load accepts. A calendar is 15 000 such lines, so the
// digits are checked and read eight at a time (CalendarFile.EightDigitsReadAsTheyAreWritten).
std::optional<int32_t> readYmd(std::string_view text) {
    if (text.size() != 8) return std::nullopt;
    uint64_t w;
    std::memcpy(&w, text.data(), 8);
    // A byte is a digit when its high half is 3 and stays 3 with 6 added (a carry out of a byte
    // that is no digit spoils only bytes above one that fails already).
    constexpr uint64_t kHalf = 0xF0F0F0F0F0F0F0F0ull, kThrees = 0x3030303030303030ull;
    if ((w & kHalf) != kThrees || ((w + 0x0606060606060606ull) & kHalf) != kThrees) return std::nullopt;
    // The first character is the lowest byte: pairs, then fours, then the eight combined.
    uint64_t v = w - kThrees;
    // Pairs: the century, the year in it, the month and the day, one per 16 bits; no division.
    v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFull;
    const auto y = static_cast<int32_t>((v & 0xFF) * 100 + (v >> 16 & 0xFF));
    const auto m = static_cast<unsigned>(v >> 32 & 0xFF), d = static_cast<unsigned>(v >> 48);
    const int32_t ymd = y * 10000 + static_cast<int32_t>(m * 100 + d);
    if (y < 1 || m < 1 || m > 12 || d < 1) return std::nullopt;
    if (d > static_cast<unsigned>(daysInMonth(y, static_cast<int>(m)))) return std::nullopt;
    return ymd;
}

// The eight bytes of the line that holds the day after the last one taken. A calendar's days
// follow each other, so nearly every line's date bytes equal this word: that line holds a real
// date, the one readYmd would read, and its digits need not be read
// (CalendarFile.TheNextDaysTextReadsAsItsDigitsDo against reading every line).
class NextDayText {
    static_assert(std::endian::native == std::endian::little, "a line's first byte is the word's lowest");

public:
    // The date the line's eight bytes hold when they are the expected day's text, else 0.
    int32_t match(uint64_t word) const { return word == word_ ? ymd_ : 0; }
    // After the day match() found: the day after it.
    void advance() {
        if (d_ < inMonth_) {
            ++d_;
            ++ymd_;
            // The day's ones digit is the highest byte, its tens digit the one below.
            if ((word_ >> 56) != '9') word_ += uint64_t{1} << 56;
            else word_ += (uint64_t{1} << 48) - (uint64_t{9} << 56);
            return;
        }
        if (++m_ > 12) m_ = 1, ++y_;
        d_ = 1;
        make();
    }
    // After a day read from its digits (a real date): the day after it.
    void restart(int32_t ymd) {
        y_ = ymd / 10000;
        m_ = ymd / 100 % 100;
        d_ = ymd % 100;
        make();
        advance();
    }

private:
    // Once a month: out of the line of advance, which every line runs.
    [[gnu::noinline]] void make() {
        inMonth_ = daysInMonth(y_, m_);
        ymd_ = y_ * 10000 + m_ * 100 + d_;
        word_ = 0;  // no line's bytes: a zero byte is no digit
        if (y_ > 9999) return;
        const int digits[8] = {y_ / 1000, y_ / 100 % 10, y_ / 10 % 10, y_ % 10, m_ / 10, m_ % 10, d_ / 10, d_ % 10};
        for (int k = 7; k >= 0; --k) word_ = word_ << 8 | static_cast<uint64_t>('0' + digits[k]);
    }

    uint64_t word_ = 0;
    int32_t ymd_ = 0;
    int y_ = 0, m_ = 1, d_ = 0, inMonth_ = 0;
};

}  // namespace

StoreResult CalLoad(Store& store, const std::filesystem::path& dataDir, LoadMode mode, StampHash hash) {
    store.CalTable.fill(CalDay{});
    store.CalMax = -1;
    const auto file = calendarFile(dataDir);
    StoreResult failure;
    // Line by line as the file is read in pieces, without the text whole or a list of lines:
    // the days go straight into the table, and a line of the usual "YYYYMMDD,H" CR LF is told
    // without a search for its end.
    PieceLines lines;
    if (!openStoreFile(file, store.CalFile, msg::calendarLoad(), failure, mode, lines, hash)) return failure;
    int count = 0;
    size_t lineCount = 0, firstLeft = 0;
    std::optional<StoreResult> malformed;
    NextDayText nextDay;
    CalDay* const days = store.CalTable.data();
    // A line of the usual form read whole: its digits and comma hold no CR, so it is the line.
    // Inline in the reader's loop, so that the count and the next day's text stay in registers.
    auto takeUsual = [&](std::string_view line) __attribute__((always_inline)) {
        if (line[8] != ',' || line[9] < '0' || line[9] > '9') return false;
        uint64_t word;
        std::memcpy(&word, line.data(), 8);
        int32_t ymd = nextDay.match(word);
        if (ymd) nextDay.advance();
        else {
            const auto read = readYmd(line.substr(0, 8));
            if (!read) return false;
            ymd = *read;
            nextDay.restart(ymd);
        }
        days[count++] = CalDay{ymd, line[9] - '0'};
        return true;
    };
    while (lines.more()) {
        if (count < kCalendarSize) {
            // The lines of the usual form held in a row, then one that may cross into the next piece.
            if (lines.takeRunOfLength(10, static_cast<size_t>(kCalendarSize - count), takeUsual)) continue;
            if (lines.nextOfLengthTaken(10, takeUsual)) continue;
        }
        const size_t n = lines.count();
        std::string_view line;
        if (!lines.nextOfLength(10, line)) line = lines.next();
        if (count == kCalendarSize) {
            if (lineCount++ == 0) firstLeft = n;
            continue;
        }
        if (line.size() < 10) {
            malformed = malformedLine(msg::calendarLoad(), file, n + 1, line);
            break;
        }
        const auto ymd = readYmd(line.substr(0, 8));
        const char mark = line[9];  // one digit
        if (!ymd || mark < '0' || mark > '9') {
            malformed = malformedLine(msg::calendarLoad(), file, n + 1, line);
            break;
        }
        if (line.size() > 10) noteNotKept(store.CalFile, std::to_string(n + 1) + sj("行目: 11バイト目以降は保持されません"));
        nextDay.restart(*ymd);
        days[count++] = CalDay{*ymd, mark - '0'};
    }
    store.CalMax = count - 1;
    if (!finishStoreFile(lines, store.CalFile, msg::calendarLoad(), file, failure)) {
        // As a file that cannot be read at all: no day of it is kept.
        store.CalTable.fill(CalDay{});
        store.CalMax = -1;
        return failure;
    }
    if (malformed) return *malformed;
    if (lineCount)
        noteNotKept(store.CalFile, sj("15000日を超える ") + std::to_string(lineCount) + sj(" 行（") +
                                       std::to_string(firstLeft + 1) + sj("行目以降）は読み込まれていません"));
    store.CalFirstYmd = count ? store.CalTable[0].Ymd : 0;
    store.CalLastYmd = count ? store.CalTable[static_cast<size_t>(store.CalMax)].Ymd : 0;
    return loadResult(store.CalFile, file);
}

std::optional<CalendarOrderFault> calendarOrderFault(const Store& store) {
    // Starts at the second entry, so a calendar of none or one has no fault.
    for (int i = 1; i <= store.CalMax; ++i) {
        const int32_t ymd = store.CalTable[static_cast<size_t>(i)].Ymd;
        const int32_t previous = store.CalTable[static_cast<size_t>(i - 1)].Ymd;
        if (ymd <= previous) return CalendarOrderFault{i + 1, ymd, previous};
    }
    return std::nullopt;
}

std::string calendarOrderMessage(const CalendarOrderFault& f) {
    const std::string where = sj("カレンダーの ") + std::to_string(f.line) + sj("行目: ");
    if (f.ymd == f.previousYmd) return where + ymdText(f.ymd) + sj(" が前の行と同じ日付です（1日は1行だけにしてください）");
    return where + ymdText(f.ymd) + sj(" が前の行の ") + ymdText(f.previousYmd) +
           sj(" より前の日付です（日付は古い順に並べてください）");
}

void calendarPieces(const Store& store, const PieceSink& put) {
    // Each line written straight into the buffer of pieces ("YYYYMMDD,H" CR LF is 12 bytes, the
    // longest possible line 25). Consecutive days share their year and month: those six digits
    // are made once a month and copied.
    PieceBuffer out(put);
    int32_t month = -1;
    char head[6];
    for (int i = 0; i <= store.CalMax; ++i) {
        const CalDay& d = store.CalTable[static_cast<size_t>(i)];
        char* const begin = out.room(32);
        char* w = begin;
        // Eight digits always, so that a year below 1000 reads back as the same date.
        if (d.Ymd >= 0 && d.Ymd <= 99999999) {
            const int32_t m = d.Ymd / 100, day = d.Ymd - m * 100;
            if (m != month) {
                month = m;
                for (int k = 5, v = m; k >= 0; --k, v /= 10) head[k] = static_cast<char>('0' + v % 10);
            }
            std::memcpy(w, head, 6);
            w[6] = static_cast<char>('0' + day / 10);
            w[7] = static_cast<char>('0' + day % 10);
            w += 8;
        } else {
            char b[16];
            const int n = std::snprintf(b, sizeof b, "%08d", static_cast<int>(d.Ymd));
            std::memcpy(w, b, static_cast<size_t>(n));
            w += n;
        }
        *w++ = ',';
        if (d.Holiday >= 0 && d.Holiday <= 9) *w++ = static_cast<char>('0' + d.Holiday);
        else w = std::to_chars(w, begin + 32, d.Holiday).ptr;
        *w++ = '\r';
        *w++ = '\n';
        out.wrote(static_cast<size_t>(w - begin));
    }
    out.flush();
}

std::string calendarBytes(const Store& store) {
    std::string out;
    out.reserve(static_cast<size_t>(store.CalMax + 1) * 12);
    calendarPieces(store, [&out](std::string_view piece) { out += piece; });
    return out;
}

StoreResult CalSaveConsented(Store& store, const std::filesystem::path& dataDir, SaveConsent consent) {
    const TextPieces text = [&store](const PieceSink& put) { calendarPieces(store, put); };
    return saveStoreFile(store.CalFile, calendarFile(dataDir), text, msg::calendarSave(), consent);
}


}  // namespace rotamint
