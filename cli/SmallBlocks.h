// Small heap blocks of one thread, served from size classes without malloc's bookkeeping.
//
// rotamint-cli loads about ten thousand texts a little longer than std::string holds in itself
// (the teams' member lists, ~40 bytes) and keeps them to its end. Each one through malloc cost
// about 190 instructions (most in carving a new chunk); from here about 25, a pointer's bump or a
// free list's pop, in blocks as large as malloc's.
//
//   SmallBlocks pool;                      // serves nothing until started
//   pool.start();                          // the calling thread is its owner from now on
//   void* p = pool.allocate(40);           // a block of 48 bytes, or nullptr: ask malloc
//   if (!pool.release(p)) std::free(p);    // false: not the pool's (malloc's, a null)
//
// The rules every caller must keep:
// - allocate gives nullptr for a size above kLargest, on any thread but the owner, before start,
//   and when its own pieces cannot be had (malloc fails, or kMaxPieces are taken). The caller
//   then takes the block from malloc, so every pointer goes to release first and to free only
//   when release says it is not the pool's.
// - Blocks are kLargest bytes at most and aligned to alignof(std::max_align_t); aligned requests
//   of more are the caller's to send elsewhere.
// - A block freed on another thread is handed back to the owner, who takes it up for reuse when
//   one of its classes runs dry. The owner must outlive the pool's use (the program's first
//   thread does).
// - Nothing is given back to the system: a freed block waits on its class's list for the next
//   request of that class. Memory grows only to the most blocks of each class held at once.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace rotamint::cli {

class SmallBlocks {
public:
    static constexpr std::size_t kStep = alignof(std::max_align_t);
    static constexpr std::size_t kLargest = 256;
    static constexpr std::size_t kClasses = kLargest / kStep;
    // The pieces come from malloc, each cut into kRuns runs of one class each. Small pieces and
    // runs keep what is taken close to what is used, and so the heap's end (where malloc writes
    // its next header): pieces of 256 KiB in runs of 4 KiB pushed it past the end of the large
    // page that holds the store and made the kernel zero a second 2 MiB page.
    static constexpr std::size_t kPieceBytes = 32 * 1024;
    static constexpr std::size_t kRuns = 32;
    static constexpr std::size_t kEvenPieces = 32;  // of kPieceBytes; each one after is twice the one before
    static constexpr std::size_t kMaxPieces = 48;
    static_assert(kLargest % kStep == 0 && kPieceBytes % (kRuns * kStep) == 0 && kPieceBytes / kRuns >= 4 * kLargest);
    static_assert(kClasses <= 255, "a run's class is kept in one byte");

    constexpr SmallBlocks() = default;
    SmallBlocks(const SmallBlocks&) = delete;
    SmallBlocks& operator=(const SmallBlocks&) = delete;
    ~SmallBlocks();  // the pieces go back to malloc

    // Makes the calling thread the owner and takes the first piece (so that it lies where the
    // heap stands now). Only the first call counts.
    void start() noexcept;

    void* allocate(std::size_t bytes) noexcept {
        if (bytes > kLargest || !onOwnerThread()) return nullptr;
        const std::size_t c = classOf(bytes);
        if (Block* b = free_[c]) {
            free_[c] = b->next;
            return b;
        }
        Run& run = runs_[c];
        const std::size_t size = (c + 1) * kStep;
        if (run.end - run.next >= static_cast<std::ptrdiff_t>(size)) {
            void* p = run.next;
            run.next += size;
            return p;
        }
        return carve(c);
    }

    // True when p is the pool's (kept for reuse); false for anything else, a null among them.
    bool release(void* p) noexcept {
        const Piece* piece = pieceOf(p);
        if (!piece) return false;
        if (onOwnerThread())
            keep(runClass(*piece, p), p);
        else
            handBack(p);
        return true;
    }

    bool owns(const void* p) const noexcept { return pieceOf(p) != nullptr; }
    // The bytes of every piece taken so far.
    std::size_t reservedBytes() const noexcept;
    // The size of the block that a request of this many bytes gets (0 to kLargest).
    static constexpr std::size_t blockBytes(std::size_t bytes) noexcept { return (classOf(bytes) + 1) * kStep; }

private:
    struct Block {
        Block* next;
    };
    struct Run {
        char* next = nullptr;
        char* end = nullptr;
    };
    struct Piece {
        std::uintptr_t begin = 0;
        std::uintptr_t end = 0;
        unsigned runShift = 0;  // a run is 1 << runShift bytes
        std::uint8_t classes[kRuns] = {};
    };

    static constexpr std::size_t classOf(std::size_t bytes) noexcept { return bytes == 0 ? 0 : (bytes - 1) / kStep; }
    bool onOwnerThread() const noexcept { return owner_.load(std::memory_order_relaxed) == &threadMark_; }
    const Piece* pieceOf(const void* p) const noexcept {
        const auto at = reinterpret_cast<std::uintptr_t>(p);
        // Pieces are written before their count is raised and never change: another thread that
        // frees a block reads only what the count says is there.
        for (std::size_t i = pieceCount_.load(std::memory_order_acquire); i-- > 0;)
            if (at >= pieces_[i].begin && at < pieces_[i].end) return &pieces_[i];
        return nullptr;
    }
    static std::size_t runClass(const Piece& piece, const void* p) noexcept {
        return piece.classes[(reinterpret_cast<std::uintptr_t>(p) - piece.begin) >> piece.runShift];
    }
    void keep(std::size_t c, void* p) noexcept {
        auto* b = static_cast<Block*>(p);
        b->next = free_[c];
        free_[c] = b;
    }
    void* carve(std::size_t c) noexcept;
    bool addPiece() noexcept;
    void handBack(void* p) noexcept;
    void takeBack() noexcept;

    // One per thread; its address tells the threads apart at the cost of a register's offset.
    static inline thread_local char threadMark_ = 0;

    std::atomic<const char*> owner_{nullptr};
    Block* free_[kClasses] = {};
    Run runs_[kClasses] = {};
    std::size_t nextRun_ = kRuns;  // the newest piece's next uncarved run
    Piece pieces_[kMaxPieces] = {};
    std::atomic<std::size_t> pieceCount_{0};
    std::atomic<Block*> handedBack_{nullptr};  // freed on other threads, for the owner to take up
};

}  // namespace rotamint::cli
