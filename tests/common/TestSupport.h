#pragma once
// Helpers for the core's tests: a private data folder, Shift_JIS literals, a heap Store.
#include <filesystem>
#include <memory>
#include <string>

#include "text/Codec.h"
#include "files/Store.h"

namespace rotamint::test {

// A fresh, empty folder under the system's temporary folder, removed at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;

private:
    std::filesystem::path path_;
};

// A store ready for loading: the blank group starts on 2026-12-01.
std::unique_ptr<Store> newStore();

inline std::string S(const char* utf8) { return sj(utf8); }

// The folder of the checked-in fixture files.
inline std::filesystem::path fixtureDir() { return ROTAMINT_TEST_DATA; }

}  // namespace rotamint::test
