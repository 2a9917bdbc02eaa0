#pragma once
// What every rotamint-cli command shares: the data folder, the output encoding, the store, and
// the loading rule (calendar, members, groups, stopping at the first failure).
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/Store.h"
#include "store/StoreResult.h"

namespace rotamint::cli {

// Exit codes.
inline constexpr int kOk = 0;
inline constexpr int kFailure = 1;
inline constexpr int kUsage = 2;

struct Context {
    std::filesystem::path data = "TobanData";
    bool cp932 = false;  // print the stored Shift_JIS bytes instead of UTF-8
    // Made by main once the command line is parsed (help and usage errors never touch its 1 MB),
    // without the zero fill of value-initialization: every member of a Store has its own
    // initializer (Store.h).
    std::unique_ptr<Store> store;
    // Skipped for the commands that never save what they load (main.cpp lists them): their load
    // takes no hash of the files, which only a save compares.
    StampHash stamps = StampHash::Taken;
    std::ostream* out;
    std::ostream* err;

    // Loads the three files, and the substitutes when the folder has them. On failure prints the store's message and its detail (path,
    // reason, line) on standard error and returns false. What a load did not keep is printed on
    // standard error as warnings unless reportNotKept is false (check prints them itself).
    bool loadAll(bool reportNotKept = true);
    // Prints a result's message and detail on standard error, each line prefixed as an error.
    void printResult(const StoreResult& r) const;
    // "警告: <file>: <note>" lines for what the loads did not keep.
    std::vector<std::string> notKeptWarnings() const;
    // Writes Shift_JIS text in the chosen encoding, CR as well as CR LF turned into LF.
    void printText(std::ostream& os, std::string_view cp932, bool crToLf = true) const;
    // Shift_JIS text (a core message, a stored name) in the chosen encoding, to put into a
    // message of the command line's own.
    std::string outputText(std::string_view cp932) const;
    // Whether the loaded calendar runs forwards; if not, says where it does not on standard
    // error (the commands over a range of days would count and print a range backwards).
    bool calendarInOrder() const;
    // Writes UTF-8 text (JSON) in the chosen encoding.
    void printUtf8(std::ostream& os, std::string_view utf8) const;
};

// A usage error found after parsing (a bad date, an unknown group): one line, exit 2.
struct UsageError {
    std::string text;
    // A name that fits several: a usage error for every command, also where a name that fits
    // none is a refusal of the data.
    bool ambiguous = false;
};

}  // namespace rotamint::cli
