#include "files/CalendarFile.h"

#include <charconv>
#include <chrono>
#include <cstdio>

#include "text/Codec.h"
#include "text/Messages.h"
#include "text/SjisText.h"
#include "files/StoreIo.h"
#include "text/TextFile.h"

namespace rotamint {
namespace {

// Bytes 1 to 8 as a real date YYYYMMDD: eight digits, no sign, a day that exists. Anything else
// would be written back in a form that no load accepts.
std::optional<int32_t> readYmd(std::string_view text) {
    int32_t v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    const std::chrono::year_month_day day{std::chrono::year{v / 10000}, std::chrono::month{static_cast<unsigned>(v / 100 % 100)},
                                          std::chrono::day{static_cast<unsigned>(v % 100)}};
    if (text.size() != 8 || v / 10000 < 1 || !day.ok()) return std::nullopt;
    return v;
}

}  // namespace

StoreResult CalLoad(Store& store, const std::filesystem::path& dataDir, LoadMode mode) {
    store.CalTable.fill(CalDay{});
    store.CalMax = -1;
    const auto file = calendarFile(dataDir);
    StoreResult failure;
    const auto bytes = readStoreFile(file, store.CalFile, msg::calendarLoad(), failure, mode);
    if (!bytes) return failure;
    const auto lines = splitLines(*bytes);
    int count = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (count == kCalendarSize) {
            noteNotKept(store.CalFile, sj("15000日を超える ") + std::to_string(lines.size() - i) + sj(" 行（") +
                                           std::to_string(i + 1) + sj("行目以降）は読み込まれていません"));
            break;
        }
        if (line.size() < 10) return malformedLine(msg::calendarLoad(), file, i + 1, line);
        const auto ymd = readYmd(line.substr(0, 8));
        const char mark = line[9];  // one digit
        const auto holiday = mark >= '0' && mark <= '9' ? std::optional<int32_t>(mark - '0') : std::nullopt;
        if (!ymd || !holiday) return malformedLine(msg::calendarLoad(), file, i + 1, line);
        if (line.size() > 10)
            noteNotKept(store.CalFile, std::to_string(i + 1) + sj("行目: 11バイト目以降は保持されません"));
        store.CalTable[static_cast<size_t>(count)] = CalDay{*ymd, *holiday};
        store.CalMax = count++;
    }
    store.CalFirstYmd = count ? store.CalTable[0].Ymd : 0;
    store.CalLastYmd = count ? store.CalTable[static_cast<size_t>(store.CalMax)].Ymd : 0;
    return loadResult(store.CalFile, file);
}

std::optional<CalendarOrderFault> calendarOrderFault(const Store& store) {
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

std::string calendarBytes(const Store& store) {
    std::string out;
    out.reserve(static_cast<size_t>(store.CalMax + 1) * 12);
    for (int i = 0; i <= store.CalMax; ++i) {
        const CalDay& d = store.CalTable[static_cast<size_t>(i)];
        // Eight digits always, so that a year below 1000 reads back as the same date.
        char line[48];
        char* w = line;
        if (d.Ymd >= 0 && d.Ymd <= 99999999) {
            for (int k = 7, v = d.Ymd; k >= 0; --k, v /= 10) w[k] = static_cast<char>('0' + v % 10);
            w += 8;
        } else {
            w += std::snprintf(w, 16, "%08d", static_cast<int>(d.Ymd));
        }
        *w++ = ',';
        w = std::to_chars(w, line + sizeof line - 2, d.Holiday).ptr;
        *w++ = '\r';
        *w++ = '\n';
        out.append(line, static_cast<size_t>(w - line));
    }
    return out;
}

StoreResult CalSaveConsented(Store& store, const std::filesystem::path& dataDir, SaveConsent consent) {
    return saveStoreFile(store.CalFile, calendarFile(dataDir), calendarBytes(store), msg::calendarSave(), consent);
}

}  // namespace rotamint
