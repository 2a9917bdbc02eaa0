#pragma once
// The one place where text crosses between UTF-8 (widgets, terminal, source literals) and the
// Shift_JIS (code page 932) bytes that the data files and the tables hold.
#include <algorithm>
#include <cstddef>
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
// written is set to the bytes written.
size_t utf8Into(std::string_view in, size_t n, char* dst, bool crToLf, size_t& written);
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
