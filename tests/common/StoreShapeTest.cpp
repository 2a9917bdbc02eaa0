// The programs make their Store without value-initialization (it is about 1 MB, and a zero fill
// of it is paid on every start); it must start exactly as a value-initialized one does, whatever
// the memory under it held before.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>

#include "store/Store.h"

using namespace rotamint;

namespace {

void expectSameStores(const Store& a, const Store& b) {
    for (size_t k = 0; k < kGroupSlots; ++k) EXPECT_TRUE(a.TobTable[k] == b.TobTable[k]) << "group slot " << k;
    EXPECT_EQ(a.TobCount, b.TobCount);
    EXPECT_EQ(a.MemTable, b.MemTable);
    EXPECT_EQ(a.MemKeys, b.MemKeys);
    EXPECT_EQ(a.MemCount, b.MemCount);
    EXPECT_EQ(a.MemNumbered, b.MemNumbered);
    EXPECT_TRUE(a.CalTable == b.CalTable);
    EXPECT_EQ(a.CalMax, b.CalMax);
    EXPECT_EQ(a.CalFirstYmd, b.CalFirstYmd);
    EXPECT_EQ(a.CalLastYmd, b.CalLastYmd);
    auto sameFile = [](const StoreFile& x, const StoreFile& y) {
        const FileStamp &s = x.stamp, &t = y.stamp;
        EXPECT_EQ(s.taken, t.taken);
        EXPECT_EQ(s.path, t.path);
        EXPECT_EQ(s.exists, t.exists);
        EXPECT_EQ(s.size, t.size);
        EXPECT_EQ(s.mtimeNs, t.mtimeNs);
        EXPECT_EQ(s.hash, t.hash);
        EXPECT_EQ(s.hashed, t.hashed);
        EXPECT_EQ(x.notKept, y.notKept);
        EXPECT_EQ(x.recordBroken, y.recordBroken);
    };
    sameFile(a.CalFile, b.CalFile);
    sameFile(a.MemFile, b.MemFile);
    sameFile(a.TobFile, b.TobFile);
    sameFile(a.SubFile, b.SubFile);
    EXPECT_EQ(a.Subs.entries, b.Subs.entries);
    EXPECT_EQ(a.Subs.present, b.Subs.present);
    EXPECT_EQ(a.Subs.loaded, b.Subs.loaded);
}

}  // namespace

TEST(StoreShape, AFreshStoreIsTheValueInitializedOne) {
    const auto valueInitialized = std::make_unique<Store>();
    // Default-initialized over memory full of another byte pattern each time: a field left to
    // what was there shows up as a difference.
    for (const int junk : {0x00, 0x5A, 0xFF}) {
        struct Free {
            void operator()(void* p) const { ::operator delete(p, std::align_val_t{alignof(Store)}); }
        };
        std::unique_ptr<void, Free> room(::operator new(sizeof(Store), std::align_val_t{alignof(Store)}));
        std::memset(room.get(), junk, sizeof(Store));
        Store* fresh = new (room.get()) Store;
        SCOPED_TRACE(junk);
        expectSameStores(*fresh, *valueInitialized);
        fresh->~Store();
    }
}
