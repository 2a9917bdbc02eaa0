#pragma once
// The line discipline shared by the three data files, and whole-file reads and atomic writes.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rotamint {

// Splits file bytes into lines: a line ends at CR, and one LF right after the CR is skipped; a
// lone LF stays inside the line; a byte 0x1A ends the file; the last line needs no line end.
//   splitLines("a\r\nb\nc\rd") == {"a", "b\nc", "d"}
std::vector<std::string_view> splitLines(std::string_view bytes);

// Whole file, or nullopt with a description in error.
std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::string& error);

// Writes a file so that the target is never left half-written: the bytes go to a temporary
// file beside the target, are flushed to disk, and only then replace the target by a rename.
// Destroying a prepared write that was not committed removes its temporary file.
class AtomicWrite {
public:
    AtomicWrite() = default;
    ~AtomicWrite();
    AtomicWrite(const AtomicWrite&) = delete;
    AtomicWrite& operator=(const AtomicWrite&) = delete;

    // Writes the temporary file. false with a description in error.
    bool prepare(const std::filesystem::path& target, std::string_view bytes, std::string& error);
    // Renames the temporary file over the target. false with a description in error.
    bool commit(std::string& error);

private:
    std::filesystem::path target_, temp_;
};

// prepare + commit.
bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes, std::string& error);

}  // namespace rotamint
