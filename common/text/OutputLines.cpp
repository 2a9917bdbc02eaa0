/*
 * Collects converted text in buf_ and hands it to the sink. A text gets there straight through
 * putConverted, or from arena_, where keep stored its converted form. Room for the largest
 * possible result is claimed first, and the size then grows by the bytes really written. The
 * sink's view points into buf_, which is filled anew afterwards, so it holds only during the call.
 */
#include "text/OutputLines.h"

#include <algorithm>
#include <cstring>

#include "text/Codec.h"

namespace rotamint {
namespace {

// The piece in Shift_JIS as printing writes it: CR LF and a lone CR as LF. dst has room for
// sj.size() bytes; returns the bytes written.
size_t crAsLf(std::string_view sj, char* dst) {
    char* w = dst;
    for (size_t i = 0; i < sj.size(); ++i) {
        if (sj[i] != '\r') {
            *w++ = sj[i];
            continue;
        }
        *w++ = '\n';
        if (i + 1 < sj.size() && sj[i + 1] == '\n') ++i;
    }
    return static_cast<size_t>(w - dst);
}

}  // namespace

OutputLines::OutputLines(bool utf8, std::function<void(std::string_view)> sink) : utf8_(utf8), sink_(std::move(sink)) {
    capacity_ = kOutputPiece + 4096;
    buf_ = std::make_unique_for_overwrite<char[]>(capacity_);
}

// Writes nothing: text still in the buffer goes out only if finish was called before.
OutputLines::~OutputLines() = default;

size_t OutputLines::keep(std::string_view sj) {
    Kept k;
    k.endsInCr = !sj.empty() && sj.back() == '\r';
    // The new piece starts over the padding of the last one: after a first piece of 5 bytes the
    // arena holds 37, so the next begins at 5. The min keeps an empty arena at 0.
    k.off = arena_.size() - std::min(arena_.size(), kPadding);
    arena_.resize(k.off + (utf8_ ? detail::utf8Room(sj.size()) : sj.size()) + kPadding);
    if (utf8_) {
        if (!sj.empty()) detail::utf8Into(sj, sj.size(), arena_.data() + k.off, true, k.size);
    } else {
        k.size = crAsLf(sj, arena_.data() + k.off);
    }
    arena_.resize(k.off + k.size + kPadding);
    kept_.push_back(k);
    return kept_.size() - 1;
}

void OutputLines::putConverted(std::string_view sj) {
    if (utf8_) {
        size_t written = 0;
        detail::utf8Into(sj, sj.size(), room(detail::utf8Room(sj.size())), true, written);
        size_ += written;
    } else {
        size_ += crAsLf(sj, room(sj.size()));
    }
}

void OutputLines::finish() {
    if (size_) sink_(std::string_view(buf_.get(), size_));
    size_ = 0;
}

char* OutputLines::grow(size_t n) {
    // Pointers taken from room before this are invalid afterwards, as the old buffer is freed.
    const size_t capacity = std::max(2 * capacity_, size_ + n);
    auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_) std::memcpy(bigger.get(), buf_.get(), size_);
    buf_ = std::move(bigger);
    capacity_ = capacity;
    return buf_.get() + size_;
}

}  // namespace rotamint
