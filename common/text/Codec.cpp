#include "text/Codec.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>

namespace rotamint {
namespace {

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv: CP932 is not available");
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts in; on an invalid or unmappable sequence calls onBad(out) and skips one byte,
    // or stops when onBad returns false.
    template <class OnBad>
    bool run(std::string_view in, std::string& out, OnBad onBad) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        size_t left = in.size();
        char buf[4096];
        while (left > 0) {
            char* dst = buf;
            size_t room = sizeof buf;
            const size_t r = iconv(cd_, &src, &left, &dst, &room);
            out.append(buf, static_cast<size_t>(dst - buf));
            if (r == static_cast<size_t>(-1)) {
                if (errno == E2BIG) continue;
                if (!onBad(out)) return false;
                ++src;
                --left;
            }
        }
        return true;
    }

private:
    iconv_t cd_;
};

}  // namespace

bool cp932Available(std::string& reason) {
    for (const auto& [to, from] : {std::pair{"CP932", "UTF-8"}, std::pair{"UTF-8", "CP932"}}) {
        const iconv_t cd = iconv_open(to, from);
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            reason = std::string("iconv_open ") + from + " -> " + to + ": " + std::strerror(errno);
            return false;
        }
        iconv_close(cd);
    }
    return true;
}

std::string cp932MissingText(const std::string& reason) {
    return "カレンダーデータが正しく読み取れませんでした\n"
           "理由: この環境では Shift_JIS（CP932）の文字コード変換が使えません（" + reason + "）\n";
}

namespace {

Converter& toCp932Converter() {
    thread_local Converter c("CP932", "UTF-8");
    return c;
}
Converter& toUtf8Converter() {
    thread_local Converter c("UTF-8", "CP932");
    return c;
}
// CP932 -> UTF-8 by table (detail::Cp932Entry in the header): one lookup per character instead
// of a pass through iconv's character-by-character machinery. What iconv refuses is stored as
// U+FFFD using one byte, so the converting loop has no case of its own for it.
constexpr std::uint32_t packEntry(const char* bytes, size_t size, size_t used) {
    std::uint32_t e = 0;
    for (size_t k = 0; k < size; ++k) e |= std::uint32_t{static_cast<unsigned char>(bytes[k])} << (8 * k);
    return e | static_cast<std::uint32_t>(size) << 24 | static_cast<std::uint32_t>(used) << 28;
}

//
// Every byte has a row, indexed by the byte after it, so a character is one lookup whatever it
// is: a lead byte's row holds its pairs, any other byte's row holds that byte alone (used: 1) in
// every column. A CR's row turns it into LF (CR LF used together) when line ends are converted.
// Rows are made the first time their byte is met.
class Cp932Table {
public:
    using Entry = std::uint32_t;
    static constexpr Entry kBad = packEntry("\xEF\xBF\xBD", 3, 1);
    static_assert(packEntry("", 0, 1) != 0, "an entry is never 0, which marks a pair not yet made");
    using Row = std::array<Entry, 256>;

    Cp932Table() {
        for (int b = 0; b < 256; ++b) {
            const auto u = static_cast<size_t>(b);
            if (b < 0x80) {
                const char c = static_cast<char>(b);
                single_[u] = packEntry(&c, 1, 1);
            } else {
                const char in[1] = {static_cast<char>(b)};
                single_[u] = convert(std::string_view(in, 1), 1);
            }
            lead_[u] = (single_[u] == kBad) && isLead(b);
        }
        crRow_.fill(packEntry("\n", 1, 1));
        crRow_['\n'] = packEntry("\n", 1, 2);
        // A row not made yet reads as all 0, so that the converting loop meets it as a pair not
        // yet made and has no test of its own for the row.
        rows_.fill(unmade_.data());
        rowsCr_.fill(unmade_.data());
        rowsCr_['\r'] = crRow_.data();
    }
    // The entry of a byte met alone, at the end of the text: a lead byte there is not valid.
    Entry single(unsigned char b, bool crToLf) const { return crToLf && b == '\r' ? crRow_[0] : single_[b]; }
    // The rows by first byte; a row not made yet is all 0 (see makeEntry).
    const Entry* const* rows(bool crToLf) const { return crToLf ? rowsCr_.data() : rows_.data(); }
    // Out of line: it runs once per byte value, and inlined it would crowd the converting loop.
    // A lead byte's row starts empty (0, which no entry is: every entry uses a byte or two) and
    // its pairs are asked of iconv one by one as they are met (makeEntry): a text uses a few
    // dozen of a row's 256, and a call of iconv per pair was most of a short command's time.
    [[gnu::noinline]] const Entry* makeRow(unsigned char b) {
        auto& r = owned_[b];
        r = std::make_unique<Row>();
        if (lead_[b]) r->fill(0);
        else r->fill(single_[b]);
        rows_[b] = r->data();
        rowsCr_[b] = b == '\r' ? crRow_.data() : r->data();
        return r->data();
    }

    // The entry of pair (b, t) where the row read 0: the row is made first if it was not, and
    // a lead byte's pair is asked of iconv.
    [[gnu::noinline]] Entry makeEntry(unsigned char b, unsigned char t) {
        if (!owned_[b]) {
            makeRow(b);
            if (!lead_[b]) return (*owned_[b])[t];
        }
        const char in[2] = {static_cast<char>(b), static_cast<char>(t)};
        return (*owned_[b])[t] = convert(std::string_view(in, 2), 2);
    }

private:
    static bool isLead(int b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
    static Entry convert(std::string_view in, size_t used) {
        std::string out;
        if (!toUtf8Converter().run(in, out, [](std::string&) { return false; }) || out.empty() || out.size() > 3)
            return kBad;
        return packEntry(out.data(), out.size(), used);
    }
    Row single_{};
    Row crRow_{};
    Row unmade_{};
    std::array<bool, 256> lead_{};
    std::array<std::unique_ptr<Row>, 256> owned_;
    std::array<const Entry*, 256> rows_{};
    std::array<const Entry*, 256> rowsCr_{};
};

Cp932Table& cp932Table() {
    thread_local Cp932Table t;
    return t;
}

}  // namespace

namespace detail {
const Cp932Entry* const* cp932Rows(bool crToLf) { return tCp932Rows[crToLf] = cp932Table().rows(crToLf); }
Cp932Entry cp932Pair(unsigned char b, unsigned char t) { return cp932Table().makeEntry(b, t); }
Cp932Entry cp932Single(unsigned char b, bool crToLf) { return cp932Table().single(b, crToLf); }

size_t utf8Chunk(std::string_view in, std::string& out, size_t budget, bool crToLf) {
    const size_t n = std::min(in.size(), std::max<size_t>(budget / 3, 4));
    const size_t start = out.size();
    out.resize(start + utf8Room(n));
    size_t written = 0;
    const size_t used = utf8Into(in, n, out.data() + start, crToLf, written);
    out.resize(start + written);
    return used;
}
}  // namespace detail

std::optional<std::string> toCp932(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    if (!toCp932Converter().run(utf8, out, [](std::string&) { return false; })) return std::nullopt;
    return out;
}

void appendUtf8(std::string& out, std::string_view cp932) {
    // A name or a title (nearly every call) is converted on the stack and appended once: the
    // string's room for the longest output would be zero-filled first, and cut back after.
    constexpr size_t kShort = detail::utf8InputFor(512);
    if (cp932.size() <= kShort) {
        char buf[detail::utf8Room(kShort)];
        size_t written = 0;
        detail::utf8Into(cp932, cp932.size(), buf, false, written);
        out.append(buf, written);
        return;
    }
    while (!cp932.empty()) cp932.remove_prefix(detail::utf8Chunk(cp932, out, 3 * cp932.size(), false));
}

std::string toUtf8(std::string_view cp932) {
    std::string out;
    appendUtf8(out, cp932);
    return out;
}

std::string sj(std::string_view utf8) {
    auto r = toCp932(utf8);
    if (!r) throw std::logic_error("text without a Shift_JIS form");
    return *r;
}

}  // namespace rotamint
