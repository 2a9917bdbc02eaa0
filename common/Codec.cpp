#include "Codec.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <stdexcept>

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

Converter& toCp932Converter() {
    thread_local Converter c("CP932", "UTF-8");
    return c;
}
Converter& toUtf8Converter() {
    thread_local Converter c("UTF-8", "CP932");
    return c;
}
// CP932 -> UTF-8 by table: one lookup per character instead of a pass through iconv's
// character-by-character machinery. The tables are filled from iconv itself, a lead byte's row
// the first time that lead byte is met, so the output is iconv's, byte for byte, including
// U+FFFD for what it refuses (an invalid pair yields U+FFFD and the second byte is read anew).
class Cp932Table {
public:
    struct Entry {
        char bytes[3];
        uint8_t size;  // 0: not valid CP932
    };

    Cp932Table() {
        for (int b = 0; b < 256; ++b) {
            const char in[1] = {static_cast<char>(b)};
            single_[static_cast<size_t>(b)] = convert(std::string_view(in, 1));
            lead_[static_cast<size_t>(b)] = single_[static_cast<size_t>(b)].size == 0 && isLead(b);
        }
    }
    bool isLeadByte(unsigned char b) const { return lead_[b]; }
    const Entry& single(unsigned char b) const { return single_[b]; }
    const Entry& pair(unsigned char lead, unsigned char trail) {
        auto& row = rows_[lead];
        if (!row) {
            row = std::make_unique<std::array<Entry, 256>>();
            for (int t = 0; t < 256; ++t) {
                const char in[2] = {static_cast<char>(lead), static_cast<char>(t)};
                (*row)[static_cast<size_t>(t)] = convert(std::string_view(in, 2));
            }
        }
        return (*row)[trail];
    }

private:
    static bool isLead(int b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
    static Entry convert(std::string_view in) {
        std::string out;
        Entry e{{0, 0, 0}, 0};
        if (!toUtf8Converter().run(in, out, [](std::string&) { return false; }) || out.empty() || out.size() > 3)
            return e;
        for (size_t i = 0; i < out.size(); ++i) e.bytes[i] = out[i];
        e.size = static_cast<uint8_t>(out.size());
        return e;
    }
    std::array<Entry, 256> single_{};
    std::array<bool, 256> lead_{};
    std::array<std::unique_ptr<std::array<Entry, 256>>, 256> rows_;
};

Cp932Table& cp932Table() {
    thread_local Cp932Table t;
    return t;
}

}  // namespace

namespace detail {
size_t utf8Chunk(std::string_view in, std::string& out, size_t budget, bool crToLf) {
    Cp932Table& table = cp932Table();
    // Every input byte gives at most three output bytes (U+FFFD for a lone bad byte, three for a
    // pair of two), so the room is made once and filled through a pointer.
    size_t n = std::min(in.size(), std::max<size_t>(budget / 3, 4));
    const size_t start = out.size();
    out.resize(start + 3 * n + 3);
    char* w = out.data() + start;
    const auto* src = reinterpret_cast<const unsigned char*>(in.data());
    size_t i = 0;
    while (i < n) {
        const unsigned char b = src[i];
        if (b < 0x80) {
            if (b == '\r' && crToLf) {
                *w++ = '\n';
                i += (i + 1 < in.size() && src[i + 1] == '\n') ? 2 : 1;
            } else {
                *w++ = static_cast<char>(b);
                ++i;
            }
            continue;
        }
        const Cp932Table::Entry* e = nullptr;
        size_t used = 1;
        if (table.isLeadByte(b)) {
            // A pair is never split between two chunks.
            if (i + 1 < in.size()) e = &table.pair(b, src[i + 1]);
            if (e && e->size) used = 2;
            else e = nullptr;
        } else if (table.single(b).size) {
            e = &table.single(b);
        }
        if (e) {
            for (uint8_t k = 0; k < e->size; ++k) *w++ = e->bytes[k];
        } else {
            *w++ = '\xEF', *w++ = '\xBF', *w++ = '\xBD';
        }
        i += used;
        if (i > n) n = i;  // a pair that straddled the planned end (the room covers it)
    }
    out.resize(static_cast<size_t>(w - out.data()));
    return i;
}
}  // namespace detail

std::optional<std::string> toCp932(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    if (!toCp932Converter().run(utf8, out, [](std::string&) { return false; })) return std::nullopt;
    return out;
}

void appendUtf8(std::string& out, std::string_view cp932) {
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
