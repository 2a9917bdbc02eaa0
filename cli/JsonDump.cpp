#include "JsonDump.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

#include "text/Codec.h"

namespace rotamint::cli {
namespace {

size_t at(int i) { return static_cast<size_t>(i); }

class JsonWriter {
public:
    // The size is tested only after a token is appended, so the buffer can pass kOutputPiece; the
    // extra 4096 bytes take a usual overshoot without reallocating. The sink is held by reference
    // and must outlive the writer.
    explicit JsonWriter(const std::function<void(std::string_view)>& sink) : sink_(sink) { out_.reserve(kOutputPiece + 4096); }
    ~JsonWriter() = default;
    // Must follow the last token, because the destructor does not flush. An empty buffer is not
    // passed on.
    void finish() {
        if (!out_.empty()) sink_(out_);
        out_.clear();
    }

    void raw(std::string_view s) {
        out_ += s;
        flushIfFull();
    }
    void indent(int level) { out_.append(static_cast<size_t>(2 * level), ' '); }
    void number(int64_t v) {
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        out_.append(buf, static_cast<size_t>(r.ptr - buf));
    }
    // A stored Shift_JIS text as a JSON string: converted, then escaped the way the JSON library
    // escapes (short forms for the usual controls, \u00xx for the others).
    // Plain ASCII (every member list, most numbers) is its own UTF-8 and is not converted.
    void text(std::string_view cp932) {
        // Nearly every text is either plain ASCII with nothing to escape (the member lists) or
        // a short name: the first is copied as it stands after one look at its bytes, the second
        // converted on the stack and looked at once for escapes.
        const size_t plain = plainRunEnd(cp932, 0, kHigh);
        if (plain == cp932.size()) return quoted(cp932);
        if (isAscii(cp932.substr(plain))) return utf8Text(cp932);
        if (cp932.size() <= kStackInput) {
            char utf8[detail::utf8Room(kStackInput)];
            size_t written = 0;
            detail::utf8Into(cp932, cp932.size(), utf8, false, written);
            const std::string_view converted(utf8, written);
            if (plainRunEnd(converted, 0) == converted.size()) return quoted(converted);
            return utf8Text(converted);
        }
        utf8_.clear();
        appendUtf8(utf8_, cp932);
        utf8Text(utf8_);
    }
    void utf8Text(std::string_view utf8) {
        out_ += '"';
        // Runs of bytes that need no escape (nearly all of every text) are appended whole.
        size_t i = 0;
        while (i < utf8.size()) {
            const size_t j = plainRunEnd(utf8, i);
            out_.append(utf8.data() + i, j - i);
            if (j == utf8.size()) break;
            i = j + 1;
            const char c = utf8[j];
            switch (c) {
                case '"': out_ += "\\\""; break;
                case '\\': out_ += "\\\\"; break;
                case '\b': out_ += "\\b"; break;
                case '\f': out_ += "\\f"; break;
                case '\n': out_ += "\\n"; break;
                case '\r': out_ += "\\r"; break;
                case '\t': out_ += "\\t"; break;
                default: {
                    static constexpr char kHex[] = "0123456789abcdef";
                    out_ += "\\u00";
                    out_ += kHex[(c >> 4) & 0xF];
                    out_ += kHex[c & 0xF];
                }
            }
        }
        out_ += '"';
        flushIfFull();
    }
    // A text that needs no escape, in quotes.
    void quoted(std::string_view utf8) {
        out_ += '"';
        out_ += utf8;
        out_ += '"';
        flushIfFull();
    }
    // "key": at the given level.
    void key(int level, std::string_view k) {
        indent(level);
        out_ += '"';
        out_ += k;
        out_ += "\": ";
    }
    // The same, made once (a row's three keys come 10 000 times each).
    struct Key {
        Key(int level, std::string_view k) : text(static_cast<size_t>(2 * level), ' ') { text.append("\"").append(k).append("\": "); }
        std::string text;
    };
    void key(const Key& k) { out_ += k.text; }

    // Whether a text has no byte above 0x7F, eight bytes at a time.
    static bool isAscii(std::string_view s) {
        size_t i = 0;
        for (; i + 8 <= s.size(); i += 8) {
            uint64_t w;
            std::memcpy(&w, s.data() + i, 8);
            if (w & 0x8080808080808080ull) return false;
        }
        for (; i < s.size(); ++i)
            if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
        return true;
    }
    // The end of the run from i of bytes that JSON takes as they are: not a control byte, not '"'
    // nor '\\'. Eight bytes a step: a byte's high bit is set where it is below 0x20 or equal to
    // either (a mark above a true one may be false, so the lowest mark is the first such byte;
    // bytes from 0x80 on are never marked). Pinned by DumpJson.TextsAreEscapedAsTheJsonLibraryEscapesThem.
    // With alsoHigh = kHigh, bytes from 0x80 on end the run too (a text that needs converting).
    static constexpr uint64_t kHigh = 0x8080808080808080ull;
    static size_t plainRunEnd(std::string_view s, size_t i, uint64_t alsoHigh = 0) {
        constexpr uint64_t kOnes = 0x0101010101010101ull;
        for (; i + 8 <= s.size(); i += 8) {
            uint64_t w;
            std::memcpy(&w, s.data() + i, 8);
            const uint64_t q = w ^ (kOnes * '"'), b = w ^ (kOnes * '\\');
            const uint64_t m = (((w - kOnes * 0x20) | (q - kOnes) | (b - kOnes)) & ~w & kHigh) | (w & alsoHigh);
            if (m) return i + static_cast<size_t>(std::countr_zero(m) >> 3);
        }
        while (i < s.size() && static_cast<unsigned char>(s[i]) >= 0x20 && s[i] != '"' && s[i] != '\\' &&
               (!alsoHigh || static_cast<unsigned char>(s[i]) < 0x80))
            ++i;
        return i;
    }

private:
    // Texts up to this many bytes (every duty, team and member name, and titles) are converted
    // on the stack.
    static constexpr size_t kStackInput = 1024;
    void flushIfFull() {
        // Reached only after a whole token or string, so a UTF-8 character is not split between
        // two pieces.
        if (out_.size() >= kOutputPiece) {
            sink_(out_);
            out_.clear();
        }
    }
    const std::function<void(std::string_view)>& sink_;
    std::string out_, utf8_;
};

}  // namespace

void writeDumpJson(const Store& s, const std::function<void(std::string_view)>& sink) {
    JsonWriter w(sink);
    w.raw("{\n");
    w.key(1, "calendar");
    w.raw("{\n");
    w.key(2, "first"), w.number(s.CalFirstYmd), w.raw(",\n");
    w.key(2, "last"), w.number(s.CalLastYmd), w.raw(",\n");
    w.key(2, "count"), w.number(s.CalMax + 1), w.raw(",\n");
    w.key(2, "holidays");
    bool any = false;
    for (int i = 0; i <= s.CalMax; ++i) {
        if (s.CalTable[at(i)].Holiday == 0) continue;
        w.raw(any ? ",\n" : "[\n");
        any = true;
        w.indent(3), w.number(s.CalTable[at(i)].Ymd);
    }
    w.raw(any ? "\n    ]\n" : "[]\n");
    w.raw("  },\n");
    w.key(1, "members");
    for (int i = 0; i < s.MemCount; ++i) {
        w.raw(i ? ",\n" : "[\n");
        w.indent(2), w.text(s.MemTable[at(i)]);
    }
    w.raw(s.MemCount ? "\n  ],\n" : "[],\n");
    w.key(1, "groups");
    for (int k = 0; k < s.TobCount; ++k) {
        const TobData& g = s.TobTable[at(k)];
        w.raw(k ? ",\n" : "[\n");
        w.indent(2), w.raw("{\n");
        w.key(3, "title"), w.text(g.Title), w.raw(",\n");
        w.key(3, "start"), w.utf8Text(g.StartDate.text('-')), w.raw(",\n");
        w.key(3, "interval"), w.number(g.Interval), w.raw(",\n");
        w.key(3, "unit"), w.number(g.CycleUnit), w.raw(",\n");
        w.key(3, "holiday_rule"), w.number(g.HolidayRule), w.raw(",\n");
        w.key(3, "rows");
        static const JsonWriter::Key duty(5, "duty"), team(5, "team"), members(5, "members");
        for (int r = 0; r < g.RowCount; ++r) {
            const auto ri = at(r);
            w.raw(r ? ",\n        {\n" : "[\n        {\n");
            w.key(duty), w.text(g.TobanNames[ri]), w.raw(",\n");
            w.key(team), w.text(g.HanNames[ri]), w.raw(",\n");
            w.key(members), w.text(g.HanMembers[ri]), w.raw("\n        }");
        }
        w.raw(g.RowCount ? "\n      ]\n" : "[]\n");
        w.indent(2), w.raw("}");
    }
    // The substitutes only when the folder has their file: without it the text is as it was.
    w.raw(s.TobCount ? "\n  ]" : "[]");
    if (s.Subs.present) {
        w.raw(",\n");
        w.key(1, "substitutes");
        for (size_t i = 0; i < s.Subs.entries.size(); ++i) {
            const Substitute& e = s.Subs.entries[i];
            w.raw(i ? ",\n" : "[\n");
            w.indent(2), w.raw("{\n");
            w.key(3, "group"), w.text(e.group), w.raw(",\n");
            w.key(3, "from"), w.utf8Text(e.from.text('-')), w.raw(",\n");
            w.key(3, "to"), w.utf8Text(e.to.text('-')), w.raw(",\n");
            w.key(3, "absent"), w.number(e.absent), w.raw(",\n");
            w.key(3, "cover"), w.number(e.cover), w.raw(",\n");
            w.key(3, "note"), w.text(e.note);
            // A day of a swap names the swap (its partner has the same number); others as before.
            if (e.swap > 0) w.raw(",\n"), w.key(3, "swap"), w.number(e.swap);
            w.raw("\n");
            w.indent(2), w.raw("}");
        }
        w.raw(s.Subs.entries.empty() ? "[]" : "\n  ]");
    }
    w.raw("\n}\n");
    w.finish();
}

}  // namespace rotamint::cli
