#include "SmallBlocks.h"

#include <algorithm>
#include <cstdlib>

namespace rotamint::cli {

SmallBlocks::~SmallBlocks() {
    for (std::size_t i = 0; i < pieceCount_.load(std::memory_order_acquire); ++i)
        std::free(reinterpret_cast<void*>(pieces_[i].begin));
}

void SmallBlocks::start() noexcept {
    const char* none = nullptr;
    if (owner_.compare_exchange_strong(none, &threadMark_, std::memory_order_acq_rel)) addPiece();
}

std::size_t SmallBlocks::reservedBytes() const noexcept {
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < pieceCount_.load(std::memory_order_acquire); ++i)
        bytes += pieces_[i].end - pieces_[i].begin;
    return bytes;
}

void* SmallBlocks::carve(std::size_t c) noexcept {
    if (handedBack_.load(std::memory_order_relaxed)) {
        takeBack();
        if (Block* b = free_[c]) {
            free_[c] = b->next;
            return b;
        }
    }
    if (nextRun_ == lastRun_ && !addPiece()) return nullptr;
    const Piece& piece = pieces_[pieceCount_.load(std::memory_order_relaxed) - 1];
    char* run = nextRun_;
    nextRun_ += kRunBytes;
    reinterpret_cast<std::uint8_t*>(piece.begin)[(reinterpret_cast<std::uintptr_t>(run) - piece.runs) / kRunBytes] =
        static_cast<std::uint8_t>(c);
    // What is left of the class's run before (less than one block) is let go.
    runs_[c] = {run + (c + 1) * kStep, run + kRunBytes};
    return run;
}

bool SmallBlocks::addPiece() noexcept {
    const std::size_t count = pieceCount_.load(std::memory_order_relaxed);
    if (count == kMaxPieces) return false;
    // Eight pieces of the first size, then each twice the one before: few pieces to search on
    // every free, and a long command's unused tail stays small.
    const std::size_t bytes = kPieceBytes << (count < 8 ? 0 : std::min<std::size_t>(count - 7, 10));
    auto* p = static_cast<char*>(std::malloc(bytes));
    if (!p) return false;
    const std::size_t tableBytes = (bytes / kRunBytes + kStep - 1) / kStep * kStep;
    const std::size_t runCount = (bytes - tableBytes) / kRunBytes;
    const auto begin = reinterpret_cast<std::uintptr_t>(p);
    pieces_[count] = {begin, begin + bytes, begin + tableBytes};
    nextRun_ = p + tableBytes;
    lastRun_ = nextRun_ + runCount * kRunBytes;
    pieceCount_.store(count + 1, std::memory_order_release);
    return true;
}

void SmallBlocks::handBack(void* p) noexcept {
    auto* b = static_cast<Block*>(p);
    b->next = handedBack_.load(std::memory_order_relaxed);
    while (!handedBack_.compare_exchange_weak(b->next, b, std::memory_order_release, std::memory_order_relaxed)) {
    }
}

void SmallBlocks::takeBack() noexcept {
    // The whole list at once: no other thread takes from it, so a block cannot come and go
    // between the read of the head and its exchange.
    for (Block* b = handedBack_.exchange(nullptr, std::memory_order_acquire); b;) {
        Block* next = b->next;
        keep(runClass(*pieceOf(b), b), b);
        b = next;
    }
}

}  // namespace rotamint::cli
