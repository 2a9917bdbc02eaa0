/*
 * Drives the small-block pool directly, on pools local to each test, instead of through operator
 * new. A pool has to be started before it gives blocks; allocate then returns null for what it
 * does not serve, which is a size past kLargest or a request from another thread. release says
 * whether the block was the pool's and takes it back from other threads too. The checks work from
 * outside: the bytes written into blocks, the addresses that come back, and whether reservedBytes
 * grows.
 */
#include "SmallBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <thread>
#include <vector>

using rotamint::cli::SmallBlocks;

namespace {

bool aligned(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t) == 0; }

TEST(SmallBlocks, EverySizeUpToTheLargestGetsItsOwnAlignedBlockOfTheRoomAsked) {
    SmallBlocks pool;
    pool.start();
    std::vector<unsigned char*> held;
    for (std::size_t size = 0; size <= SmallBlocks::kLargest; ++size) {
        auto* p = static_cast<unsigned char*>(pool.allocate(size));
        ASSERT_NE(p, nullptr) << size;
        EXPECT_TRUE(pool.owns(p)) << size;
        EXPECT_TRUE(aligned(p)) << size;
        // Each size writes a value of its own. It wraps at 256, which writes 0 like size 0, but
        // size 0 has no byte to compare.
        std::memset(p, static_cast<int>(size & 0xFF), size);
        held.push_back(p);
    }
    // Every block kept its bytes while all the others were written: none overlaps another.
    for (std::size_t size = 0; size < held.size(); ++size)
        for (std::size_t i = 0; i < size; ++i) ASSERT_EQ(held[size][i], size & 0xFF) << size << " at " << i;
    for (auto* p : held) EXPECT_TRUE(pool.release(p));
}

TEST(SmallBlocks, AFreedBlockServesTheNextRequestOfItsClassAlone) {
    struct Case {
        std::size_t freed, asked;
        bool same;
    } const cases[] = {
        {1, 16, true},     {0, 1, true},      {16, 17, false},  {17, 32, true},  {32, 33, false},
        {40, 48, true},    {48, 49, false},   {240, 241, false}, {241, 256, true}, {256, 255, true},
    };
    // A new pool for each row, so that the block just freed is the only one given back: 40 then 48
    // gets it again, as both fall in one class, while 48 then 49 does not.
    for (const auto& c : cases) {
        SmallBlocks pool;
        pool.start();
        void* p = pool.allocate(c.freed);
        ASSERT_TRUE(pool.release(p));
        void* q = pool.allocate(c.asked);
        EXPECT_EQ(q == p, c.same) << c.freed << " then " << c.asked;
        EXPECT_GE(SmallBlocks::blockBytes(c.asked), c.asked);
        pool.release(q);
    }
}

TEST(SmallBlocks, LargeRequestsAndAnyPointerNotItsOwnAreLeftToMalloc) {
    SmallBlocks idle;  // never started: serves nothing
    EXPECT_EQ(idle.allocate(16), nullptr);

    SmallBlocks pool;
    pool.start();
    for (std::size_t size : {SmallBlocks::kLargest + 1, std::size_t{4096}, std::size_t{1} << 20})
        EXPECT_EQ(pool.allocate(size), nullptr) << size;
    void* small = pool.allocate(24);
    void* fromMalloc = std::malloc(24);
    EXPECT_FALSE(pool.owns(fromMalloc));
    EXPECT_FALSE(pool.release(fromMalloc));  // the caller frees it: a leak checker sees it otherwise
    std::free(fromMalloc);
    EXPECT_FALSE(pool.release(nullptr));
    // Refused by a pool that owns nothing, the block stays out and can still go back to its own
    // pool.
    EXPECT_FALSE(idle.release(small));
    EXPECT_TRUE(pool.release(small));
}

TEST(SmallBlocks, OtherThreadsGetNothingAndTheBlocksTheyFreeComeBackToTheOwner) {
    SmallBlocks pool;
    pool.start();
    constexpr int kThreads = 4, kEach = 500;
    std::vector<void*> blocks;
    for (int i = 0; i < kThreads * kEach; ++i) blocks.push_back(pool.allocate(40));
    const std::set<void*> given(blocks.begin(), blocks.end());
    const std::size_t reserved = pool.reservedBytes();

    std::vector<std::thread> threads;
    std::vector<int> servedElsewhere(kThreads, 0);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Thread 1 frees blocks 500 to 999, and so on: each block goes back once, and each
            // thread counts in its own element.
            for (int i = 0; i < kEach; ++i) {
                if (pool.allocate(40)) ++servedElsewhere[static_cast<std::size_t>(t)];
                EXPECT_TRUE(pool.release(blocks[static_cast<std::size_t>(t * kEach + i)]));
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(servedElsewhere, std::vector<int>(kThreads, 0));

    // They are taken up when the class's run is used up: within one run's blocks of new ones.
    std::set<void*> again;
    const std::size_t oneRun = SmallBlocks::kPieceBytes / SmallBlocks::kRuns / SmallBlocks::blockBytes(40);
    std::size_t back = 0;
    // One run of new blocks may come first, so the loop allows that many requests over the 2000
    // freed.
    for (std::size_t i = 0; i < given.size() + oneRun && back < given.size(); ++i) {
        // 33 bytes fall in the class of 40. Nothing is released inside this loop, so the old
        // blocks found here are those the threads freed.
        void* p = pool.allocate(33);
        again.insert(p);
        back += given.count(p);
    }
    EXPECT_EQ(back, given.size());
    EXPECT_EQ(pool.reservedBytes(), reserved);
    for (void* p : again) pool.release(p);
}

TEST(SmallBlocks, RoundsOfTheSameWorkReuseTheFirstRoundsMemory) {
    SmallBlocks pool;
    pool.start();
    // Enough blocks for several pieces, also past the ones that double in size.
    std::mt19937 random(7);
    std::vector<std::size_t> sizes(40000);
    // Drawn once, from 0 to kLargest inclusive, so every round asks for the same sizes and its
    // memory can be compared.
    for (auto& s : sizes) s = random() % (SmallBlocks::kLargest + 1);
    std::vector<void*> held(sizes.size());
    std::size_t afterFirst = 0;
    for (int round = 0; round < 20; ++round) {
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            held[i] = pool.allocate(sizes[i]);
            ASSERT_NE(held[i], nullptr);
            // The value moves with the round: block 5 holds 5, then 6, so bytes left over from the
            // round before do not pass.
            std::memset(held[i], static_cast<int>((i + round) & 0xFF), sizes[i]);
        }
        // Each block still holds its own bytes (a block handed out twice, or one too small for
        // its class, would not), and goes back in an order of its own each round.
        std::vector<std::size_t> order(sizes.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::shuffle(order.begin(), order.end(), random);
        for (std::size_t i : order) {
            const auto* bytes = static_cast<const unsigned char*>(held[i]);
            ASSERT_TRUE(std::all_of(bytes, bytes + sizes[i], [&](unsigned char b) { return b == ((i + round) & 0xFF); })) << i;
            ASSERT_TRUE(pool.release(held[i]));
        }
        if (round == 0) afterFirst = pool.reservedBytes();
    }
    // The first round must reach past the pieces of even size, or the equality below would say
    // nothing about the larger ones.
    EXPECT_GT(afterFirst, SmallBlocks::kEvenPieces * SmallBlocks::kPieceBytes);
    EXPECT_EQ(pool.reservedBytes(), afterFirst);
}

}  // namespace
