// rotamint-cli's operator new and delete, as the program links them.
#include "SmallBlockNew.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <new>
#include <string>
#include <thread>

using rotamint::cli::isSmallBlock;

namespace {

void* earlyBlock = nullptr;  // made before the start, freed after it
// Starts as true, the value the first test rejects, so that test passes only if main has really
// asked before the start.
bool earlyWasSmall = true;

bool alignedTo(const void* p, std::size_t alignment) { return reinterpret_cast<std::uintptr_t>(p) % alignment == 0; }

TEST(SmallBlockNew, SmallBlocksComeFromThePoolOnceStartedAndOnlyOnItsThread) {
    ASSERT_TRUE(rotamint::cli::smallBlocksReplaceNew());
    // The early block is not the pool's, yet it is freed with the pool running: delete must tell
    // from the pointer alone whose it is.
    EXPECT_FALSE(earlyWasSmall);
    ::operator delete(earlyBlock);

    // In libstdc++ 40 characters and the NUL ask operator new for 41 bytes; the 300 below ask for
    // 301, past the limit of 256.
    const std::string list(40, '1');  // a member list's length: past the string's own room
    EXPECT_TRUE(isSmallBlock(list.data()));
    const std::string longer(300, '1');
    EXPECT_FALSE(isSmallBlock(longer.data()));

    // The string object and its text are two blocks, and the other thread's delete hands back
    // both.
    auto* mine = new std::string(40, '2');
    bool smallElsewhere = true;
    std::thread other([&] {
        const std::string theirs(40, '3');
        smallElsewhere = isSmallBlock(theirs.data());
        delete mine;  // a pool block freed on another thread
    });
    other.join();
    EXPECT_FALSE(smallElsewhere);
    for (int i = 0; i < 1000; ++i) {  // the pool goes on as before
        // Reading back through a volatile pointer keeps the new and delete, which a compiler may
        // otherwise leave out as a pair.
        std::string* volatile again = new std::string(40, '4');
        EXPECT_TRUE(isSmallBlock(again->data()));
        delete again;
    }
}

TEST(SmallBlockNew, EveryFormGivesABlockOfItsAlignmentAndTakesItBack) {
    constexpr auto al32 = std::align_val_t{32};
    constexpr auto al64 = std::align_val_t{64};
    const std::nothrow_t& nt = std::nothrow;
    // unmake must pass the size and alignment that make was given, or the pair is undefined
    // behaviour.
    struct Form {
        const char* name;
        std::function<void*()> make;
        std::function<void(void*)> unmake;
        bool small;
        std::size_t alignment;
    };
    // 256 bytes are still small and 257 are not; 0 bytes still give a block. The forms with an
    // alignment go past the pool whatever the size: even 8 bytes at 32.
    const Form forms[] = {
        {"new, delete", [] { return ::operator new(40); }, [](void* p) { ::operator delete(p); }, true, 16},
        {"new, sized delete", [] { return ::operator new(40); }, [](void* p) { ::operator delete(p, 40); }, true, 16},
        {"new[], delete[]", [] { return ::operator new[](40); }, [](void* p) { ::operator delete[](p); }, true, 16},
        {"new[], sized delete[]", [] { return ::operator new[](256); }, [](void* p) { ::operator delete[](p, 256); }, true, 16},
        {"nothrow new", [&] { return ::operator new(1, nt); }, [&](void* p) { ::operator delete(p, nt); }, true, 16},
        {"nothrow new[]", [&] { return ::operator new[](0, nt); }, [&](void* p) { ::operator delete[](p, nt); }, true, 16},
        {"new of 257", [] { return ::operator new(257); }, [](void* p) { ::operator delete(p, 257); }, false, 16},
        {"new[] of 1 MiB", [] { return ::operator new[](1 << 20); }, [](void* p) { ::operator delete[](p); }, false, 16},
        {"aligned new", [] { return ::operator new(40, al64); }, [](void* p) { ::operator delete(p, al64); }, false, 64},
        {"aligned new, sized delete", [] { return ::operator new(40, al32); }, [](void* p) { ::operator delete(p, 40, al32); }, false, 32},
        {"aligned new[]", [] { return ::operator new[](4096, al64); }, [](void* p) { ::operator delete[](p, al64); }, false, 64},
        {"aligned new[], sized delete[]", [] { return ::operator new[](8, al32); }, [](void* p) { ::operator delete[](p, 8, al32); }, false, 32},
        {"aligned nothrow new", [&] { return ::operator new(40, al64, nt); }, [&](void* p) { ::operator delete(p, al64, nt); }, false, 64},
        {"aligned nothrow new[]", [&] { return ::operator new[](40, al32, nt); }, [&](void* p) { ::operator delete[](p, al32, nt); }, false, 32},
    };
    for (const auto& form : forms) {
        void* p = form.make();
        // Both blocks are out at once, so equal pointers would mean one block given twice.
        void* q = form.make();
        ASSERT_NE(p, nullptr) << form.name;
        EXPECT_NE(p, q) << form.name;
        EXPECT_EQ(isSmallBlock(p), form.small) << form.name;
        EXPECT_TRUE(alignedTo(p, form.alignment) && alignedTo(q, form.alignment)) << form.name;
        form.unmake(q);
        form.unmake(p);
    }
}

TEST(SmallBlockNew, ARequestNoOneCanServeCallsTheHandlerThenThrowsOrGivesNull) {
    // More than any system gives, yet with room to add an alignment without wrapping round to a
    // small size.
    constexpr std::size_t kHuge = std::numeric_limits<std::size_t>::max() / 2;
    static int calls = 0;
    // operator new calls the handler and tries again until it succeeds or finds none. This one
    // takes itself away, so the second failure throws; left in place, it would be called without
    // end.
    std::set_new_handler([] {
        ++calls;
        std::set_new_handler(nullptr);
    });
    EXPECT_THROW(::operator delete(::operator new(kHuge)), std::bad_alloc);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(::operator new(kHuge, std::nothrow), nullptr);
    EXPECT_EQ(::operator new[](kHuge, std::align_val_t{64}, std::nothrow), nullptr);
    EXPECT_THROW(::operator delete(::operator new(kHuge, std::align_val_t{64})), std::bad_alloc);
}

}  // namespace

int main(int argc, char** argv) {
    // Made and asked about before startSmallBlocks, then kept for the first test to free. The
    // start is made on the thread that runs the tests, as the pool serves its own thread only.
    earlyBlock = ::operator new(40);
    earlyWasSmall = isSmallBlock(earlyBlock);
    rotamint::cli::startSmallBlocks();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
