#pragma once
// What every rotamint-cli command shares: the data folder, the output encoding, the store, and
// the loading rule (calendar, members, groups, stopping at the first failure).
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "Store.h"

namespace rotamint::cli {

// Exit codes.
inline constexpr int kOk = 0;
inline constexpr int kFailure = 1;
inline constexpr int kUsage = 2;

struct Context {
    std::filesystem::path data = "TobanData";
    bool cp932 = false;  // print the stored Shift_JIS bytes instead of UTF-8
    std::unique_ptr<Store> store = std::make_unique<Store>();
    std::ostream* out;
    std::ostream* err;

    // Loads the three files. On failure prints the store's message on standard error and
    // returns false.
    bool loadAll();
    // Writes Shift_JIS text in the chosen encoding, CR as well as CR LF turned into LF.
    void printText(std::ostream& os, std::string_view cp932, bool crToLf = true) const;
    // Writes UTF-8 text (JSON) in the chosen encoding.
    void printUtf8(std::ostream& os, std::string_view utf8) const;
};

// A usage error found after parsing (a bad date, an unknown group): one line, exit 2.
struct UsageError {
    std::string text;
};

}  // namespace rotamint::cli
