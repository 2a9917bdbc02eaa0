#include "substitutes/TallyText.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "text/Codec.h"
#include "text/Decimal.h"

namespace rotamint {
namespace {

size_t at(int i) { return static_cast<size_t>(i); }

// The output is written in its own encoding as it is made: a stored text is converted where it
// stands and the numbers need none (digits and tabs are the same bytes in both). Converting
// field by field gives the bytes of converting the whole text: every stored text is followed by
// a tab or a space, which no Shift_JIS pair takes as its second byte and which is no LF a CR
// could join (a lead byte at a field's end is U+FFFD either way). Pinned by
// TallyText.IsTheStoredTextInTheOutputEncoding.
class Out {
public:
    Out(TextEncoding encoding, const std::function<void(std::string_view)>& sink)
        : utf8_(encoding == TextEncoding::Utf8), sink_(sink) {
        grow(kOutputPiece + 4096);
    }
    // Room for n more bytes at the end.
    char* room(size_t n) {
        if (capacity_ - size_ < n) {
            flush();
            if (capacity_ < n) grow(n);
        }
        return buf_.get() + size_;
    }
    void advance(char* end) {
        size_ = static_cast<size_t>(end - buf_.get());
        if (size_ >= kOutputPiece) flush();
    }
    void flush() {
        if (size_) sink_(std::string_view(buf_.get(), size_));
        size_ = 0;
    }
    // The most bytes a stored text of n bytes takes in the output.
    size_t fieldRoom(size_t n) const { return utf8_ ? detail::utf8Room(n) : n; }
    // A stored text at w in the output encoding, tabs as spaces; returns the end.
    char* field(char* w, std::string_view sj) {
        if (sj.empty()) return w;
        if (sj.find('\t') != std::string_view::npos) {
            untabbed_.assign(sj);
            std::replace(untabbed_.begin(), untabbed_.end(), '\t', ' ');
            sj = untabbed_;
        }
        if (utf8_) {
            size_t written = 0;
            // The whole text at once: utf8Into reads its last byte alone when it ends the text.
            detail::utf8Into(sj, sj.size(), w, true, written);
            return w + written;
        }
        for (size_t i = 0; i < sj.size(); ++i) {
            if (sj[i] != '\r') {
                *w++ = sj[i];
                continue;
            }
            *w++ = '\n';
            if (i + 1 < sj.size() && sj[i + 1] == '\n') ++i;
        }
        return w;
    }
    std::string fieldText(std::string_view sj) {
        std::string text(fieldRoom(sj.size()), '\0');
        text.resize(static_cast<size_t>(field(text.data(), sj) - text.data()));
        return text;
    }

private:
    void grow(size_t capacity) {
        auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
        if (size_) std::memcpy(bigger.get(), buf_.get(), size_);
        buf_ = std::move(bigger);
        capacity_ = capacity;
    }

    bool utf8_;
    const std::function<void(std::string_view)>& sink_;
    std::unique_ptr<char[]> buf_;
    size_t size_ = 0, capacity_ = 0;
    std::string untabbed_;
};

// A group's two columns, "\tworking\tholiday", from a small table of the pairs met last: the
// members of a team share its count, and a rotation gives its teams nearly equal counts, so a
// few pairs make most of a tally's columns. A pair of numbers below 10 000 is kept by its value
// (working in the high half of the key), replaced by the next pair of its hash.
class PairTexts {
public:
    static constexpr size_t kCopy = 16;  // a kept text is copied whole: 10 bytes at most, its length in the last
    PairTexts() {
        for (Entry& e : table_) e.key = kNone;
    }
    char* put(char* w, const ColumnCount& c) {
        if (static_cast<uint32_t>(c.working) >= 10000 || static_cast<uint32_t>(c.holiday) >= 10000) [[unlikely]]
            return write(w, c);
        uint64_t key;  // the pair's eight bytes
        std::memcpy(&key, &c, sizeof key);
        Entry& e = table_[(key * 0x9E3779B97F4A7C15ull) >> (64 - kEntryBits)];
        if (e.key != key) [[unlikely]] {
            e.key = key;
            e.text[kCopy - 1] = static_cast<char>(write(e.text, c) - e.text);
        }
        std::memcpy(w, e.text, kCopy);  // the bytes past the text are overwritten next
        return w + e.text[kCopy - 1];
    }

private:
    static char* write(char* w, const ColumnCount& c) {
        *w++ = '\t', w = writeDecimal(w, c.working);
        *w++ = '\t', w = writeDecimal(w, c.holiday);
        return w;
    }
    static constexpr int kEntryBits = 8;
    static constexpr size_t kEntries = size_t{1} << kEntryBits;
    static constexpr uint64_t kNone = ~uint64_t{0};  // no pair of numbers below 10 000
    struct Entry {
        uint64_t key;
        char text[kCopy];
    };
    // A tab and four digits twice (writeDecimal stores four bytes for a number below 10 000, no
    // more), then the length in the last byte.
    static_assert(2 * (1 + 4) < kCopy, "a kept pair fits before its length");
    Entry table_[kEntries];
};

char* put(char* w, std::string_view text) {
    std::memcpy(w, text.data(), text.size());
    return w + text.size();
}

}  // namespace

void writeTallyText(const Store& s, const DutyColumns& tally, TextEncoding encoding,
                    const std::function<void(std::string_view)>& sink) {
    Out out(encoding, sink);
    std::string head = "number\tmember\tworking\tholiday\ttotal";
    for (const int g : tally.groups) {
        const std::string title = out.fieldText(s.TobTable[at(g)].Title);
        head += '\t' + title + " working\t" + title + " holiday";
    }
    // Only a folder with substitutes has their two columns.
    const bool substitutes = !tally.coveredForOthers.empty();
    if (substitutes) head += "\tcovered for others\tcovered by others";
    head += '\n';
    out.advance(put(out.room(head.size()), head));
    // Room for a line's longest form: the name and 2 x (groups + 1) + 1 numbers, each with a
    // tab or the line end, and a whole pair's copy past the last.
    const size_t numbersRoom = (kDecimalRoom + 1) * (2 * (tally.groups.size() + 1) + 3) + PairTexts::kCopy;
    PairTexts pairs;
    const size_t groups = tally.groups.size(), members = at(tally.memberCount);
    for (int m = 0; m < s.MemCount; ++m) {
        // The member's counts, one from each group's column (the second pass finds their lines
        // in the cache).
        const ColumnCount* const first = tally.counts.data() + at(m);
        // Summed in 32 bits as the counts are: every group's together still fit.
        static_assert(int64_t{kGroupSlots} * kRowSlots * kCalendarSize <= std::numeric_limits<int32_t>::max(),
                      "a member's duty-days over all groups no longer fit 32 bits");
        ColumnCount sum;
        for (size_t k = 0; k < groups; ++k) sum.working += first[k * members].working, sum.holiday += first[k * members].holiday;
        const DutyCount all{sum.working, sum.holiday};
        const std::string_view name = s.MemTable[at(m)];
        char* w = out.room(out.fieldRoom(name.size()) + numbersRoom);
        w = writeDecimal(w, m + 1);
        *w++ = '\t';
        w = out.field(w, name);
        *w++ = '\t', w = writeDecimal(w, all.working);
        *w++ = '\t', w = writeDecimal(w, all.holiday);
        *w++ = '\t', w = writeDecimal(w, all.total());
        for (size_t k = 0; k < groups; ++k) w = pairs.put(w, first[k * members]);
        if (substitutes) {
            *w++ = '\t', w = writeDecimal(w, tally.coveredForOthers[at(m)]);
            *w++ = '\t', w = writeDecimal(w, tally.coveredByOthers[at(m)]);
        }
        *w++ = '\n';
        out.advance(w);
    }
    out.flush();
}

}  // namespace rotamint
