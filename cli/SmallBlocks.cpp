#include "SmallBlocks.h"

#include <algorithm>
#include <bit>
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
    if (nextRun_ == kRuns && !addPiece()) return nullptr;
    Piece& piece = pieces_[pieceCount_.load(std::memory_order_relaxed) - 1];
    piece.classes[nextRun_] = static_cast<std::uint8_t>(c);
    char* run = reinterpret_cast<char*>(piece.begin + (nextRun_ << piece.runShift));
    ++nextRun_;
    // What is left of the class's run before (less than one block) is let go.
    runs_[c] = {run + (c + 1) * kStep, run + (std::size_t{1} << piece.runShift)};
    return run;
}

bool SmallBlocks::addPiece() noexcept {
    const std::size_t count = pieceCount_.load(std::memory_order_relaxed);
    if (count == kMaxPieces) return false;
    // Pieces of one size first, then each twice the one before: few pieces to search on every
    // free, however many blocks a long command holds.
    const unsigned growth = count < kEvenPieces ? 0 : static_cast<unsigned>(std::min<std::size_t>(count - kEvenPieces + 1, 10));
    const std::size_t bytes = kPieceBytes << growth;
    auto* p = static_cast<char*>(std::malloc(bytes));
    if (!p) return false;
    Piece& piece = pieces_[count];
    piece.begin = reinterpret_cast<std::uintptr_t>(p);
    piece.end = piece.begin + bytes;
    piece.runShift = static_cast<unsigned>(std::countr_zero(kPieceBytes / kRuns)) + growth;
    nextRun_ = 0;
    // Written before the count, which another thread reads before the piece.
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
