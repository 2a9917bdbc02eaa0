#pragma once
// The one place where text crosses between UTF-8 (widgets, terminal, source literals) and the
// Shift_JIS (code page 932) bytes that the data files and the tables hold.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace rotamint {

// The size of the pieces in which long texts are converted and written out: large enough that a
// write costs little, small enough that no text needs a buffer of its own size.
inline constexpr size_t kOutputPiece = 64 * 1024;

// Whether this system converts between UTF-8 and CP932 (a minimal installation may lack glibc's
// converter module, or fail to load it). Every program asks first: without it no data file can be
// read, and no text shown. false with the system's reason.
bool cp932Available(std::string& reason);
// What a program says then: the first load's message and the reason, in UTF-8 (nothing else
// can be shown), lines ended by LF.
std::string cp932MissingText(const std::string& reason);

// UTF-8 -> CP932. nullopt when the text holds a character CP932 cannot hold (or bad UTF-8):
// such text is refused, never silently replaced.
std::optional<std::string> toCp932(std::string_view utf8);

// CP932 -> UTF-8 for display. Bytes that are not valid CP932 show as U+FFFD.
std::string toUtf8(std::string_view cp932);
// The same, appended to out.
void appendUtf8(std::string& out, std::string_view cp932);

// CP932 -> UTF-8 in one pass over text of any size, handed to sink(std::string_view) in pieces
// of about 64 KiB so that no copy of the whole text is ever made. With crToLf, CR and CR LF
// become LF on the way.
//   toUtf8Stream(text, [&](std::string_view piece) { os.write(piece.data(), piece.size()); });
template <class Sink>
void toUtf8Stream(std::string_view cp932, Sink&& sink, bool crToLf = false);

// A fixed text of the program (a UTF-8 literal) as CP932 bytes. Throws std::logic_error when the
// literal has no CP932 form, which is a programming error.
std::string sj(std::string_view utf8);

namespace detail {
// The room utf8Into needs for n input bytes: each byte gives at most three output bytes (U+FFFD
// for a lone bad byte, three for a pair of two), and the last character may store its whole
// table entry (four bytes) even when fewer count.
constexpr size_t utf8Room(size_t n) { return 3 * n + 3; }
// The most input bytes whose output always fits in `room` bytes.
constexpr size_t utf8InputFor(size_t room) { return room < 3 ? 0 : (room - 3) / 3; }

// Converts from the start of in, stopping at its end or once out has grown by about `budget`
// bytes; returns the number of input bytes used (never half a character).
size_t utf8Chunk(std::string_view in, std::string& out, size_t budget, bool crToLf);
// The same into dst, which has room for utf8Room(n) bytes, from about the first n bytes of in;
// written is set to the bytes written. Inline (below): the texts it is asked for are mostly a
// name of a few characters, for which a call cost as much as the conversion.
inline size_t utf8Into(std::string_view in, size_t n, char* dst, bool crToLf, size_t& written);

// The conversion table of this thread, filled from iconv as its pairs are met, so that the output
// is iconv's byte for byte (U+FFFD for what it refuses; an invalid pair yields U+FFFD and its
// second byte is read anew). An entry packs what one lookup must say: the UTF-8 bytes (at most
// three) in its low three bytes, first byte lowest, their count in bits 24-27 and the input
// bytes used in bits 28-31. Every byte has a row, indexed by the byte after it: a lead byte's
// row holds its pairs, any other byte's row that byte alone (used: 1) in every column; CR's row
// turns it into LF (CR LF used together) when line ends are converted. A pair or row not made
// yet reads 0, which no entry is.
using Cp932Entry = std::uint32_t;
const Cp932Entry* const* cp932Rows(bool crToLf);
// cp932Rows kept by this thread once asked for (by crToLf): constant-initialized, so reading it
// is one load, where the table's own thread_local costs a test of its construction each time.
inline thread_local const Cp932Entry* const* tCp932Rows[2] = {nullptr, nullptr};
// The entry of pair (b, t) where the row read 0 (made now).
[[gnu::cold]] Cp932Entry cp932Pair(unsigned char b, unsigned char t);
// The entry of a byte met alone, at the end of the text: a lead byte there is not valid.
Cp932Entry cp932Single(unsigned char b, bool crToLf);

// Stores an entry whole as one word, its three bytes and the count byte after them, even when
// fewer count (the next character overwrites them; the room allows for the fourth byte), and
// returns the end of those that count.
inline char* putEntry(char* w, Cp932Entry e) {
    static_assert(std::endian::native == std::endian::little, "an entry's first byte is its lowest");
    std::memcpy(w, &e, 4);
    return w + ((e >> 24) & 0xF);
}

inline size_t utf8Into(std::string_view in, size_t n, char* w, bool crToLf, size_t& written) {
    // The room is utf8Room(n). A character's table entry (four bytes) is stored whole even when
    // fewer count, which the room covers: before each character at most 3 * i bytes are written,
    // and i < n; so are the eight bytes stored for an ASCII run, which happens only while i + 8 <= n.
    char* const start = w;
    const auto* src = reinterpret_cast<const unsigned char*>(in.data());
    size_t i = 0;
    const Cp932Entry* const* rows = tCp932Rows[crToLf];
    if (!rows) [[unlikely]] rows = cp932Rows(crToLf);
    // The byte that leaves the ASCII path though below 0x80: CR when line ends are turned, else
    // none (no byte is 0x100).
    const unsigned cr = crToLf ? '\r' : 0x100;
    // Branches here follow the text's shape (ASCII or not, a valid pair or not) and predict well,
    // so the next character's position is known before the tables are read.
    while (i < n) {
        const unsigned char b = src[i];
        if (b < 0x80 && b != cr) {
            // The plain ASCII bytes (no CR to turn) among the next eight are copied as they are:
            // all eight are stored, and as many count as come before the first byte that is not
            // plain (the room covers the rest, which later bytes overwrite).
            if (i + 8 <= n) {
                std::uint64_t v;
                std::memcpy(&v, src + i, 8);
                std::uint64_t stop = v & 0x8080808080808080ull;
                if (crToLf) {
                    // The lowest marked byte equal to CR is exact (marks above it may be false).
                    const std::uint64_t x = v ^ 0x0D0D0D0D0D0D0D0Dull;
                    stop |= (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
                }
                std::memcpy(w, &v, 8);
                const size_t plain = stop ? static_cast<size_t>(std::countr_zero(stop) >> 3) : 8;
                w += plain;
                i += plain;
                continue;
            }
            *w++ = static_cast<char>(b);
            ++i;
            continue;
        }
        if (i + 1 >= in.size()) break;  // the text's last byte, below
        Cp932Entry e = rows[b][src[i + 1]];
        if (e == 0) [[unlikely]] e = cp932Pair(b, src[i + 1]);
        w = putEntry(w, e);
        // A pair or a CR LF that straddled the planned end ends the loop: the room covers it.
        i += e >> 28;
    }
    if (i < n) {
        const Cp932Entry e = cp932Single(src[i], crToLf);
        w = putEntry(w, e);
        i += e >> 28;
    }
    written = static_cast<size_t>(w - start);
    return i;
}
}  // namespace detail

template <class Sink>
void toUtf8Stream(std::string_view cp932, Sink&& sink, bool crToLf) {
    constexpr size_t kPieceInput = detail::utf8InputFor(kOutputPiece);
    static_assert(kPieceInput > 0 && detail::utf8Room(kPieceInput) <= kOutputPiece);
    // Sized once: the pieces are written through a pointer, with no fill of the room first.
    std::string buf(kOutputPiece, '\0');
    while (!cp932.empty()) {
        size_t written = 0;
        cp932.remove_prefix(detail::utf8Into(cp932, std::min(cp932.size(), kPieceInput), buf.data(), crToLf, written));
        sink(std::string_view(buf.data(), written));
    }
}

}  // namespace rotamint
