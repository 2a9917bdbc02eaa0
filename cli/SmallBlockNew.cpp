/*
 * Routes the whole program's new and delete through one shared pool, with malloc behind it. Plain
 * requests try the pool first and fall back to malloc whenever it declines, while over-aligned
 * ones go straight to posix_memalign. Each delete form asks the pool whether the address is its
 * own and otherwise calls free, so a block may be freed without knowing where it came from. Under
 * a sanitizer only stubs are built and the standard operators remain.
 */
#include "SmallBlockNew.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ROTAMINT_STANDARD_NEW 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// A compiler may satisfy both tests; defining the macro twice is allowed because the two
// definitions are identical.
#define ROTAMINT_STANDARD_NEW 1
#endif

#ifdef ROTAMINT_STANDARD_NEW

namespace rotamint::cli {
bool smallBlocksReplaceNew() noexcept { return false; }
void startSmallBlocks() noexcept {}
bool isSmallBlock(const void*) noexcept { return false; }
}  // namespace rotamint::cli

#else

#include <algorithm>
#include <cstdlib>
#include <new>

#include "SmallBlocks.h"

namespace {

// Never destroyed: blocks are freed up to the process's very end (static destructors, other
// threads), and each must still be told from malloc's.
union Everlasting {
    // As a union member the pool isn't destroyed implicitly, so the empty destructor below keeps
    // its pieces from being freed at exit.
    rotamint::cli::SmallBlocks pool;
    constexpr Everlasting() : pool() {}
    ~Everlasting() {}
};
// Initialized at compile time, so a static constructor that calls new before main finds a valid,
// unstarted pool and gets malloc's memory.
constinit Everlasting blocks;

void* systemBlock(std::size_t bytes) {
    for (;;) {
        // malloc(0) may return null without having failed, so zero bytes are asked for as one.
        if (void* p = std::malloc(bytes ? bytes : 1)) return p;
        // Read again on each round: a handler may free memory, install another, or remove itself,
        // which ends the loop in bad_alloc.
        const std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void* alignedBlock(std::size_t bytes, std::align_val_t alignment) {
    // posix_memalign refuses alignments below a pointer's size, so 4 becomes 8 on a 64-bit system.
    const std::size_t align = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
    for (;;) {
        void* p = nullptr;
        if (posix_memalign(&p, align, bytes ? bytes : 1) == 0) return p;
        const std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

inline void* block(std::size_t bytes) {
    // With a 16-byte step, 40 bytes get a 48-byte block, while 300 exceed the limit of 256 and go
    // to malloc.
    if (void* p = blocks.pool.allocate(bytes)) return p;
    return systemBlock(bytes);
}

// Any pointer: the pool's, malloc's (made before the start, on another thread, large or
// aligned), or a null.
inline void freeBlock(void* p) noexcept {
    if (!blocks.pool.release(p)) std::free(p);
}

}  // namespace

namespace rotamint::cli {
bool smallBlocksReplaceNew() noexcept { return true; }
void startSmallBlocks() noexcept { blocks.pool.start(); }
bool isSmallBlock(const void* p) noexcept { return blocks.pool.owns(p); }
}  // namespace rotamint::cli

void* operator new(std::size_t bytes) { return block(bytes); }
void* operator new[](std::size_t bytes) { return block(bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
    try {
        return block(bytes);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
    try {
        return block(bytes);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t bytes, std::align_val_t alignment) { return alignedBlock(bytes, alignment); }
void* operator new[](std::size_t bytes, std::align_val_t alignment) { return alignedBlock(bytes, alignment); }
void* operator new(std::size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try {
        return alignedBlock(bytes, alignment);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try {
        return alignedBlock(bytes, alignment);
    } catch (...) {
        return nullptr;
    }
}

void operator delete(void* p) noexcept { freeBlock(p); }
void operator delete[](void* p) noexcept { freeBlock(p); }
void operator delete(void* p, std::size_t) noexcept { freeBlock(p); }
void operator delete[](void* p, std::size_t) noexcept { freeBlock(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { freeBlock(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { freeBlock(p); }
// An aligned block is never the pool's; the same path frees it all the same.
void operator delete(void* p, std::align_val_t) noexcept { freeBlock(p); }
void operator delete[](void* p, std::align_val_t) noexcept { freeBlock(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { freeBlock(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { freeBlock(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { freeBlock(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { freeBlock(p); }

#endif
