#include "files/SubstituteFile.h"

#include "files/StoreIo.h"
#include "text/Codec.h"
#include "text/Messages.h"
#include "text/SjisText.h"
#include "text/TextFile.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cstring>

namespace rotamint {
namespace {

#define ROTAMINT_SUB_KEY(name, text) \
    const std::string& name() {      \
        static const std::string s = sj(text); \
        return s;                    \
    }
ROTAMINT_SUB_KEY(keyFrom, "[日付]:")
ROTAMINT_SUB_KEY(keyTo, "[まで]:")
ROTAMINT_SUB_KEY(keyAbsent, "[本人]:")
ROTAMINT_SUB_KEY(keyCover, "[代理]:")
ROTAMINT_SUB_KEY(keySwap, "[交代]:")
ROTAMINT_SUB_KEY(keyNote, "[メモ]:")
ROTAMINT_SUB_KEY(keyGroup, "[グループ]:")
#undef ROTAMINT_SUB_KEY

constexpr size_t kDateBytes = 10;  // YYYY/MM/DD; the separators are not examined

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The value of a run of digits (checked by the caller; at most 6, so no overflow).
int digitsValue(std::string_view digits) {
    int v = 0;
    for (const char c : digits) v = v * 10 + (c - '0');
    return v;
}

std::optional<Date> readDate(std::string_view text) {
    if (text.size() != kDateBytes) return std::nullopt;
    auto digit = [&](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(text[i])) - unsigned{'0'}; };
    const unsigned y0 = digit(0), y1 = digit(1), y2 = digit(2), y3 = digit(3), m0 = digit(5), m1 = digit(6), d0 = digit(8),
                   d1 = digit(9);
    // A byte below '0' wraps to a large value, so one comparison per digit refuses it too.
    if (y0 > 9 || y1 > 9 || y2 > 9 || y3 > 9 || m0 > 9 || m1 > 9 || d0 > 9 || d1 > 9) return std::nullopt;
    return Date::fromCivilChecked(static_cast<int>(((y0 * 10 + y1) * 10 + y2) * 10 + y3), static_cast<int>(m0 * 10 + m1),
                                  static_cast<int>(d0 * 10 + d1));
}

// A member number: 1 to 6 digits, not 0.
std::optional<int32_t> readMember(std::string_view text) {
    if (text.empty() || text.size() > 6) return std::nullopt;
    for (const char c : text)
        if (!isDigit(c)) return std::nullopt;
    const int v = digitsValue(text);
    if (v < 1) return std::nullopt;
    return v;
}

// Where `key` first stands in the line from `from` on, at a character's start. A line as the
// program writes it has the key right after the member number's digits, which is looked at first.
size_t digitsEnd(std::string_view line, size_t from) {
    while (from < line.size() && isDigit(line[from])) ++from;
    return from;
}

size_t keyAfterDigits(std::string_view line, const std::string& key, size_t from) {
    const size_t q = digitsEnd(line, from);
    if (line.substr(q, key.size()) == key) return q;  // digits hold no key, so this is the first
    return sjFind(line, key, from);
}

// The keys, looked up once per file rather than at each use.
struct Keys {
    const std::string &from = keyFrom(), &to = keyTo(), &absent = keyAbsent(), &cover = keyCover(), &swap = keySwap(),
                      &note = keyNote(), &group = keyGroup();
};

// The entry of one line into s, or false and the reason it cannot be read (Shift_JIS). The
// entry is read in place (10 000 lines: no entry moved twice).
bool readLine(std::string_view line, std::string& why, const Keys& k, Substitute& s) {
    auto fail = [&](const char* reason) {
        why = sj(reason);
        return false;
    };
    if (line.substr(0, k.from.size()) != k.from) return fail("[日付]: で始まっていません");
    size_t p = k.from.size();
    const auto from = readDate(line.substr(p, kDateBytes));
    if (!from) return fail("日付が YYYY/MM/DD の形の実在する日付ではありません");
    p += kDateBytes;
    if (line.substr(p, k.to.size()) != k.to) return fail("日付の後に [まで]: がありません");
    p += k.to.size();
    const auto to = readDate(line.substr(p, kDateBytes));
    if (!to) return fail("[まで]: が YYYY/MM/DD の形の実在する日付ではありません");
    if (*to < *from) return fail("[まで]: の日付が [日付]: より前です");
    p += kDateBytes;
    if (line.substr(p, k.absent.size()) != k.absent) return fail("[本人]: がありません");
    p += k.absent.size();
    const size_t pc = keyAfterDigits(line, k.cover, p);
    if (pc == std::string_view::npos) return fail("[代理]: がありません");
    const auto absent = readMember(line.substr(p, pc - p));
    if (!absent) return fail("[本人]: がメンバー番号ではありません");
    p = pc + k.cover.size();
    // A swap's number follows the cover's digits at once; it is looked for nowhere else, so a
    // title holding the key stays a title.
    std::optional<int32_t> swap;
    std::optional<int32_t> cover;
    const size_t coverDigitsEnd = digitsEnd(line, p);
    if (line.substr(coverDigitsEnd, k.swap.size()) == k.swap) {
        cover = readMember(line.substr(p, coverDigitsEnd - p));
        if (!cover) return fail("[代理]: がメンバー番号ではありません");
        const size_t s0 = coverDigitsEnd + k.swap.size(), s1 = digitsEnd(line, s0);
        swap = readMember(line.substr(s0, s1 - s0));
        if (!swap) return fail("[交代]: が番号ではありません");
        p = s1;
    }
    // Without a note the group follows the number at once, and any note key after it is part of
    // the title.
    size_t pn = std::string_view::npos, pg = digitsEnd(line, p);
    if (line.substr(pg, k.group.size()) != k.group) {
        pn = sjFind(line, k.note, p);
        pg = sjFind(line, k.group, p);
    }
    if (pg == std::string_view::npos) return fail("[グループ]: がありません");
    if (!cover) {
        const size_t coverEnd = std::min(pn, pg);
        cover = readMember(line.substr(p, coverEnd - p));
        if (!cover) return fail("[代理]: がメンバー番号ではありません");
    } else if (std::min(pn, pg) != p) {
        return fail("[交代]: の後に [メモ]: か [グループ]: がありません");
    }
    if (*cover == *absent) return fail("[本人]: と [代理]: が同じメンバーです");
    s.from = *from;
    s.to = *to;
    s.absent = *absent;
    s.cover = *cover;
    s.swap = swap.value_or(0);
    if (pn != std::string_view::npos && pn < pg) {
        s.note = std::string(line.substr(pn + k.note.size(), pg - pn - k.note.size()));
        if (auto refusal = noteRefusal(s.note)) {
            why = *refusal;
            return false;
        }
    }
    s.group = line.substr(pg + k.group.size());
    return true;
}

// The keys' Shift_JIS bytes, for the compares of a known size of writtenHead. Spelt out here;
// a byte that differed from the converted key would only send every line to readLine
// (SubstituteFile.AWrittenLineReadsAsTheFullReaderReadsIt fails then).
constexpr char kFromBytes[] = {'[', '\x93', '\xfa', '\x95', '\x74', ']', ':'};
constexpr char kToBytes[] = {'[', '\x82', '\xdc', '\x82', '\xc5', ']', ':'};
constexpr char kAbsentBytes[] = {'[', '\x96', '\x7b', '\x90', '\x6c', ']', ':'};
constexpr char kCoverBytes[] = {'[', '\x91', '\xe3', '\x97', '\x9d', ']', ':'};
constexpr char kSwapBytes[] = {'[', '\x8c', '\xf0', '\x91', '\xe3', ']', ':'};
constexpr char kGroupBytes[] = {'[', '\x83', '\x4f', '\x83', '\x8b', '\x81', '\x5b', '\x83', '\x76', ']', ':'};

// The months met so far, by their "YYYY/MM/" bytes (64 slots, the slot chosen by a hash of the
// eight bytes): a file's entries fall in a few dozen months, and a month met again reads only
// its day. A slot holds a month whose digits read; a fresh one holds eight zero bytes and no
// day, so such bytes refuse every day, as readDate refuses them.
class MonthTable {
public:
    // readDate of the ten bytes at t1 and at t2 (the dates of a line) without the calendar
    // library's checks and conversions: the same digits, the same days, the same serial (the
    // separators are not examined either). The second falls mostly in the first one's month.
    bool dates(const char* t1, const char* t2, Date& first, Date& last) {
        const Month* m = month(t1);
        if (m == nullptr || !day(t1, *m, first)) return false;
        if (std::memcmp(t1, t2, 8) != 0 && (m = month(t2)) == nullptr) return false;
        return day(t2, *m, last);
    }

private:
    struct Month {
        uint64_t prefix = 0;
        int32_t dayZero = 0;  // the serial of the month's day 0
        unsigned days = 0;
    };
    // A byte below '0' wraps to a large value, so one comparison per digit refuses it too.
    static unsigned digit(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - unsigned{'0'}; }
    const Month* month(const char* t) {
        uint64_t prefix;
        std::memcpy(&prefix, t, sizeof prefix);
        Month& m = months_[(prefix * 0x9E3779B97F4A7C15ull) >> 58];
        return m.prefix == prefix || fill(prefix, t, m) ? &m : nullptr;
    }
    static bool day(const char* t, const Month& m, Date& out) {
        const unsigned d0 = digit(t[8]), d1 = digit(t[9]);
        if ((d0 > 9) | (d1 > 9)) return false;
        const unsigned d = d0 * 10 + d1;
        if (d < 1 || d > m.days) return false;
        out = Date(m.dayZero + static_cast<int32_t>(d));
        return true;
    }
    static bool fill(uint64_t prefix, const char* t, Month& out) {
        const unsigned y0 = digit(t[0]), y1 = digit(t[1]), y2 = digit(t[2]), y3 = digit(t[3]), m0 = digit(t[5]),
                       m1 = digit(t[6]);
        if ((y0 > 9) | (y1 > 9) | (y2 > 9) | (y3 > 9) | (m0 > 9) | (m1 > 9)) return false;
        const unsigned y = ((y0 * 10 + y1) * 10 + y2) * 10 + y3, m = m0 * 10 + m1;
        if (y < 1 || m < 1 || m > 12) return false;
        // Days from 1970-01-01 to the month's first by eras of 400 years (y >= 1, so no negative
        // division), then from the serial's epoch 1899-12-30, 25 569 days before.
        const unsigned ys = y - (m <= 2 ? 1u : 0u), era = ys / 400, yoe = ys - era * 400;
        const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5;
        const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        out = {prefix, static_cast<int32_t>(era * 146097 + doe) - 719468 + 25569 - 1,
               static_cast<unsigned>(daysInMonth(static_cast<int>(y), static_cast<int>(m)))};
        return true;
    }
    std::array<Month, 64> months_{};
};

// The bytes key[at, at + 8) (fewer at its end) as the word a little-endian load reads.
template <size_t N>
consteval uint64_t keyWord(const char (&key)[N], size_t at) {
    uint64_t w = 0;
    for (size_t i = std::min(N, at + 8); i-- > at;) w = w << 8 | static_cast<unsigned char>(key[i]);
    return w;
}

// Whether the key stands at p, within size: a key of 7 to 16 bytes is compared as two words
// (its first eight bytes, or seven under a mask, and its last eight), with no call of memcmp.
template <const auto& key>
[[gnu::always_inline]] inline bool keyAt(const char* b, size_t size, size_t p) {
    constexpr size_t n = sizeof key;
    static_assert(n >= 7 && n <= 16);
    if (size - p < std::max<size_t>(8, n)) return false;  // p <= size always
    uint64_t first;
    std::memcpy(&first, b + p, 8);
    if constexpr (n == 7) {
        constexpr uint64_t word = keyWord(key, 0);
        return (first & 0x00FFFFFFFFFFFFFFull) == word;
    } else {
        constexpr uint64_t head = keyWord(key, 0), tail = keyWord(key, n - 8);
        uint64_t last;
        std::memcpy(&last, b + p + n - 8, 8);
        return first == head && last == tail;
    }
}

// A member number (1 to 6 digits, not 0, as readMember reads it) at p, within size; p is left
// after it.
[[gnu::always_inline]] inline bool memberAt(const char* b, size_t size, size_t& p, int32_t& v) {
    if (size - p >= 8) {
        // Eight bytes are there (a written line's key follows the number), so the digits are
        // read without a check of the size at each: two thirds of the reading of a number.
        const char* d = b + p;
        unsigned x = static_cast<unsigned>(static_cast<unsigned char>(d[0])) - unsigned{'0'};
        if (x > 9) return false;
        size_t n = 1;
        for (;; ++n) {
            const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(d[n])) - unsigned{'0'};
            if (digit > 9) break;
            x = x * 10 + digit;
            if (n == 6) return false;  // a seventh digit
        }
        p += n;
        v = static_cast<int32_t>(x);
        return v >= 1;
    }
    const size_t first = p, stop = std::min(size, p + 7);
    unsigned x = 0;
    for (; p < stop; ++p) {
        const unsigned d = static_cast<unsigned>(static_cast<unsigned char>(b[p])) - unsigned{'0'};
        if (d > 9) break;
        x = x * 10 + d;
    }
    v = static_cast<int32_t>(x);
    return p > first && p - first <= 6 && x >= 1;
}

// The fields before the title of a line exactly as substituteBytes writes it without a note
// (nearly every line of a file), from the bytes b[0, size) that hold at least the line: every
// key where the writer puts it, so no search. Returns where the title starts, or 0 for anything
// else, which readLine then reads (or refuses with the reason); where this accepts, readLine
// reads the same entry of the line.
[[gnu::always_inline]] inline size_t writtenHead(const char* b, size_t size, Substitute& s, MonthTable& months) {
    constexpr size_t kFromAt = sizeof kFromBytes, kToAt = kFromAt + kDateBytes + sizeof kToBytes,
                     kAbsentAt = kToAt + kDateBytes + sizeof kAbsentBytes;
    // A written line is at least 61 bytes: with the word after the third key inside it, the
    // three keys' own checks of the size fall away.
    if (size < kAbsentAt + 8 || !keyAt<kFromBytes>(b, size, 0) || !keyAt<kToBytes>(b, size, kFromAt + kDateBytes) ||
        !keyAt<kAbsentBytes>(b, size, kToAt + kDateBytes))
        return 0;
    if (!months.dates(b + kFromAt, b + kToAt, s.from, s.to) || s.to < s.from) return 0;
    size_t q = kAbsentAt;
    if (!memberAt(b, size, q, s.absent) || !keyAt<kCoverBytes>(b, size, q)) return 0;
    q += sizeof kCoverBytes;
    if (!memberAt(b, size, q, s.cover) || s.cover == s.absent) return 0;
    if (keyAt<kSwapBytes>(b, size, q)) {
        q += sizeof kSwapBytes;
        if (!memberAt(b, size, q, s.swap)) return 0;
    }
    if (!keyAt<kGroupBytes>(b, size, q)) return 0;
    return q + sizeof kGroupBytes;
}

// A whole line (without its line end) as written.
bool writtenLine(std::string_view line, Substitute& s, MonthTable& months) {
    const size_t title = writtenHead(line.data(), line.size(), s, months);
    if (title == 0) return false;
    s.group.append(line.data() + title, line.size() - title);  // s is fresh: its title is empty
    return true;
}

// A written line at the start of the bytes held by PieceLines, up to its CR: the title runs to
// the first CR (the fields before it hold none). Where the CR stands, or npos.
size_t writtenLineHeld(std::string_view held, Substitute& s, MonthTable& months) {
    const size_t title = writtenHead(held.data(), held.size(), s, months);
    if (title == 0) return std::string_view::npos;
    const size_t cr = nextCarriageReturn(held, title);
    if (cr == std::string_view::npos) return cr;
    s.group.append(held.data() + title, cr - title);
    return cr;
}

}  // namespace

namespace detail {
bool readWrittenSubstituteLine(std::string_view line, Substitute& s) {
    MonthTable months;
    return writtenLine(line, s, months);
}
bool readAnySubstituteLine(std::string_view line, Substitute& s) {
    std::string why;
    return readLine(line, why, Keys{}, s);
}
}  // namespace detail

std::optional<std::string> noteRefusal(std::string_view note) {
    for (const char ch : note) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) return sj("メモに改行やタブなどの制御文字は使えません");
    }
    if (sjContains(note, "[") || sjContains(note, "]")) return sj("メモに半角の [ と ] は使えません");
    return std::nullopt;
}

namespace {

// The lines of daiko.txt one by one into the table, in the file's order (from its text whole or
// in pieces).
class SubstituteLines {
public:
    SubstituteLines(SubTable& table, StoreFile& state, std::uintmax_t fileBytes) : table_(table), state_(state) {
        table.entries.clear();
        table.present = true;
        // A line as written is 60 bytes and more.
        table.entries.reserve(std::min(static_cast<size_t>(fileBytes / 64), kMaxSubstitutes));
    }
    // The next line of `lines` when it is written as the program writes it (no note), read
    // straight from the bytes held: no search for its end before it is read. False, with nothing
    // read, for any other line (then operator() takes it).
    bool take(PieceLines& lines) {
        if (full_ || table_.entries.size() >= kMaxSubstitutes) return false;
        Substitute& s = table_.entries.emplace_back();
        // A written line is about 80 bytes: holding this many lets nearly every title end in view.
        constexpr size_t kHold = 512;
        if (lines.nextTaken(kHold, [&](std::string_view held) { return writtenLineHeld(held, s, months_); })) {
            ++l_;
            return true;
        }
        table_.entries.pop_back();
        return false;
    }
    void operator()(std::string_view line) {
        ++l_;
        if (full_) return;
        if (table_.entries.size() < kMaxSubstitutes) {
            if (writtenLine(line, table_.entries.emplace_back(), months_)) return;
            table_.entries.pop_back();
        }
        if (isBlank(line)) return;
        if (table_.entries.size() == kMaxSubstitutes) {
            noteNotKept(state_, sj("100000件を超える代理（") + std::to_string(l_) + sj("行目以降）は読み込まれていません"));
            full_ = true;
            return;
        }
        std::string why;
        if (readLine(line, why, keys_, table_.entries.emplace_back())) return;
        table_.entries.pop_back();
        noteNotKept(state_, lineDetail(l_, line) + sj(" は読み取れない行です（") + why + sj("。保存すると失われます）"));
    }

private:
    SubTable& table_;
    StoreFile& state_;
    size_t l_ = 0;
    bool full_ = false;
    const Keys keys_;
    MonthTable months_;
};

}  // namespace

void readSubstituteBytes(std::string_view bytes, SubTable& table, StoreFile& state) {
    SubstituteLines read(table, state, bytes.size());
    forEachLine(bytes, read);
}

StoreResult SubLoad(Store& store, const std::filesystem::path& dataDir, LoadMode mode, StampHash hash) {
    store.Subs = SubTable{};
    store.Subs.loaded = true;
    const auto file = substituteFile(dataDir);
    StoreResult failure;
    PieceLines lines;
    if (!openStoreFile(file, store.SubFile, msg::substituteLoad(), failure, mode, lines, hash)) {
        // No file is no substitutes; the stamp says it was missing, so one made meanwhile by
        // someone else is not overwritten unasked.
        if (store.SubFile.stamp.taken && !store.SubFile.stamp.exists) return StoreResult::success();
        return failure;
    }
    SubstituteLines read(store.Subs, store.SubFile, lines.statSize());
    while (lines.more())
        if (!read.take(lines)) read(lines.next());
    if (!finishStoreFile(lines, store.SubFile, msg::substituteLoad(), file, failure)) {
        store.Subs = SubTable{};
        store.Subs.loaded = true;
        return failure;
    }
    return loadResult(store.SubFile, file);
}

namespace {

// The "YYYY/MM/" of the month a date written last fell in: the other date of an entry and many
// of the next entries fall in it, and then only the day is written. The bytes are Date::text's
// (pinned by SubstituteFile.TheWriterWritesWhatTheTextsOfItsFieldsSay).
struct MonthText {
    int32_t dayZero = 0;  // the serial of the month's day 0
    int32_t days = 0;     // none yet
    char prefix[8] = {};
};

// Date::text('/') at p (10 bytes), or false for a year it writes otherwise (outside 0..9999).
bool putDate(char*& p, Date d, MonthText& memo) {
    int32_t day = d.serial() - memo.dayZero;
    if (day < 1 || day > memo.days) {
        const auto c = d.civil();
        const int y = static_cast<int>(c.year());
        if (y < 0 || y > 9999) return false;
        const auto yy = static_cast<unsigned>(y), m = static_cast<unsigned>(c.month());
        day = static_cast<int32_t>(static_cast<unsigned>(c.day()));
        const auto last = std::chrono::year_month_day_last(c.year(), std::chrono::month_day_last(c.month())).day();
        memo.dayZero = d.serial() - day;
        memo.days = static_cast<int32_t>(static_cast<unsigned>(last));
        const char prefix[8] = {static_cast<char>('0' + yy / 1000), static_cast<char>('0' + yy / 100 % 10),
                                static_cast<char>('0' + yy / 10 % 10), static_cast<char>('0' + yy % 10), '/',
                                static_cast<char>('0' + m / 10), static_cast<char>('0' + m % 10), '/'};
        std::memcpy(memo.prefix, prefix, sizeof prefix);
    }
    std::memcpy(p, memo.prefix, sizeof memo.prefix);
    p[8] = static_cast<char>('0' + day / 10);
    p[9] = static_cast<char>('0' + day % 10);
    p += 10;
    return true;
}

template <size_t N>
void putBytes(char*& p, const char (&bytes)[N]) {
    std::memcpy(p, bytes, N);
    p += N;
}

// std::to_string's digits.
void putNumber(char*& p, int32_t v) { p = std::to_chars(p, p + 11, v).ptr; }  // 11 bytes hold any int32_t

}  // namespace

void substitutePieces(const SubTable& table, const PieceSink& put) {
    PieceBuffer out(put);
    const Keys k;
    MonthText month;
    // The fixed part of a line is written into a buffer and appended at once (a piece at a time,
    // with a text of its own per date and number, it cost three times as much).
    constexpr size_t kNumberMax = 11;  // "-2147483648"
    char line[sizeof kFromBytes + sizeof kToBytes + sizeof kAbsentBytes + sizeof kCoverBytes + sizeof kSwapBytes +
              2 * kDateBytes + 3 * kNumberMax];
    for (const Substitute& s : table.entries) {
        char* p = line;
        putBytes(p, kFromBytes);
        if (!putDate(p, s.from, month)) {
            out.add(std::string_view(line, static_cast<size_t>(p - line)));
            out.add(s.from.text('/'));
            p = line;
        }
        putBytes(p, kToBytes);
        if (!putDate(p, s.to, month)) {
            out.add(std::string_view(line, static_cast<size_t>(p - line)));
            out.add(s.to.text('/'));
            p = line;
        }
        putBytes(p, kAbsentBytes);
        putNumber(p, s.absent);
        putBytes(p, kCoverBytes);
        putNumber(p, s.cover);
        if (s.swap > 0) {
            putBytes(p, kSwapBytes);
            putNumber(p, s.swap);
        }
        out.add(std::string_view(line, static_cast<size_t>(p - line)));
        if (!s.note.empty()) {
            out.add(k.note);
            out.add(s.note);
        }
        out.add(k.group);
        out.add(s.group);
        out.add("\r\n");
    }
    out.flush();
}

std::string substituteBytes(const SubTable& table) {
    std::string out;
    out.reserve(table.entries.size() * 96);
    substitutePieces(table, [&out](std::string_view piece) { out += piece; });
    return out;
}

StoreResult SubSaveConsented(Store& store, const std::filesystem::path& dataDir, SaveConsent consent) {
    const auto file = substituteFile(dataDir);
    if (auto refused = checkBeforeSave(store.SubFile, file, consent); !refused.ok()) return refused;
    std::string error;
    FileStamp written;
    const TextPieces text = [&store](const PieceSink& put) { substitutePieces(store.Subs, put); };
    if (!writeDataFile(file, text, error, &written))
        return writeFailed(msg::substituteSave(), file, error);
    store.SubFile = StoreFile{written, {}};
    store.Subs.present = true;
    return StoreResult::success();
}

}  // namespace rotamint
