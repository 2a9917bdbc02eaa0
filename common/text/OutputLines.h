#pragma once
// Lines made of Shift_JIS pieces, written in the output encoding byte for byte as printing the
// whole text would write them (UTF-8 as toUtf8Stream(text, sink, true) gives it, or Shift_JIS with
// CR and CR LF as LF), handed to a sink in pieces of whole lines of about kOutputPiece bytes. Long
// listings repeat few texts (names, titles) many times: each is converted once and copied after.
//
//   OutputLines out(utf8, [&](std::string_view piece) { os.write(piece.data(), piece.size()); });
//   const size_t name = out.keep(sjName);
//   out.ascii("12\t"); out.putKept(name); out.endLine();
//   out.finish();
//
// A piece converted on its own gives the bytes it gives inside the whole text as long as the byte
// after it is below 0x40 (a tab, LF, digit or space): no Shift_JIS pair takes such a byte as its
// second, so a lead byte at a piece's end is U+FFFD either way. The one place where pieces meet
// inside a reading, a CR ending the line's last piece before its LF, is kept apart: CR LF is one
// LF. Callers keep to that: every piece is followed by a tab or the line's end, or ends in a
// space or in a byte that no pair begins with (its reading then ends with it, whatever follows:
// check keeps each name with the "→" that follows it).
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/Codec.h"

namespace rotamint {

class OutputLines {
public:
    OutputLines(bool utf8, std::function<void(std::string_view)> sink);
    ~OutputLines();
    OutputLines(const OutputLines&) = delete;
    OutputLines& operator=(const OutputLines&) = delete;

    // A text to be written many times, converted once: keep() gives the number putKept() takes.
    size_t keep(std::string_view sj);
    void putKept(size_t kept) {
        const Kept& k = kept_[kept];
        char* w = room(k.size + kPadding);
        // Short pieces are copied by one move of a fixed size: the arena holds kPadding bytes past
        // its last piece, and the bytes past a piece here are overwritten by the next.
        if (k.size <= kPadding) std::memcpy(w, arena_.data() + k.off, kPadding);
        else std::memcpy(w, arena_.data() + k.off, k.size);
        size_ += k.size;
        endsInCr_ = k.endsInCr;
    }
    // Converted as it is written: for a text met once.
    void put(std::string_view sj) {
        endsInCr_ = !sj.empty() && sj.back() == '\r';
        if (!sj.empty()) putConverted(sj);
    }
    // Bytes below 0x80 other than CR, the same in both encodings (numbers, dates, tabs).
    void ascii(std::string_view text) {
        std::memcpy(room(text.size()), text.data(), text.size());
        size_ += text.size();
        endsInCr_ = false;
    }
    void ascii(char c) {
        *room(1) = c;
        ++size_;
        endsInCr_ = false;
    }
    // LF, unless the line's last piece ended in CR; the text so far goes out once it fills a piece.
    void endLine() {
        // The LF of a stored CR LF is the CR's own: it was written as one already.
        if (!endsInCr_) ascii('\n');
        endsInCr_ = false;
        if (size_ >= kOutputPiece) finish();
    }
    // Hands over what is left.
    void finish();

private:
    char* room(size_t n) { return capacity_ - size_ >= n ? buf_.get() + size_ : grow(n); }
    char* grow(size_t n);
    void putConverted(std::string_view sj);

    static constexpr size_t kPadding = 32;
    struct Kept {
        size_t off = 0, size = 0;
        bool endsInCr = false;  // its stored text ended in CR (written as LF already)
    };

    bool utf8_;
    std::string arena_;  // the kept pieces end to end, then kPadding bytes
    std::vector<Kept> kept_;
    std::function<void(std::string_view)> sink_;
    std::unique_ptr<char[]> buf_;
    size_t size_ = 0, capacity_ = 0;
    bool endsInCr_ = false;
};

}  // namespace rotamint
