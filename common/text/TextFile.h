#pragma once
// The line discipline shared by the three data files, and whole-file reads and atomic writes.
#include <algorithm>
#include <bit>
#include <cstring>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/FolderHandle.h"
#include "text/TemporaryFiles.h"

namespace rotamint {

// The position of the first CR at or after p (npos when there is none). The data files' lines are
// 10 to 80 bytes; the short ones (calendar days, member names) cost less looked at eight bytes at a
// time in line than by a call to find, which takes over past the first 16.
inline size_t nextCarriageReturn(std::string_view bytes, size_t p) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    const size_t stop = std::min(bytes.size(), p + 16);
    for (; p + 8 <= stop; p += 8) {
        uint64_t w;
        std::memcpy(&w, bytes.data() + p, 8);
        const uint64_t x = w ^ (kOnes * '\r');
        // The lowest byte marked is the first CR (marks above it may be false).
        if (const uint64_t m = (x - kOnes) & ~x & kHigh) return p + static_cast<size_t>(std::countr_zero(m) >> 3);
    }
    if (stop == bytes.size()) {
        // The last few bytes of the text.
        for (; p < stop; ++p)
            if (bytes[p] == '\r') return p;
        return std::string_view::npos;
    }
    return bytes.find('\r', p);
}

// The lines of splitLines read one at a time, for a reader that wants neither the list nor a
// callback (the group file, whose groups span lines):
//   LineReader lines(bytes);
//   while (lines.more()) use(lines.next());
class LineReader {
public:
    explicit LineReader(std::string_view bytes) : bytes_(bytes), eof_(std::min(bytes.find('\x1A'), bytes.size())) {}
    bool more() const { return p_ < eof_; }
    // The lines read so far.
    size_t count() const { return count_; }
    std::string_view next() {
        const size_t end = std::min(nextCarriageReturn(bytes_, p_), eof_);
        const std::string_view line = bytes_.substr(p_, end - p_);
        p_ = end;
        if (p_ < eof_ && bytes_[p_] == '\r') {
            ++p_;
            if (p_ < eof_ && bytes_[p_] == '\n') ++p_;
        }
        ++count_;
        return line;
    }
    // next() for a line of exactly n bytes ended by CR LF, the usual shape of a calendar's lines,
    // told without a search; false (nothing read) for any other line.
    bool nextOfLength(size_t n, std::string_view& line) {
        if (p_ + n + 2 > eof_ || bytes_[p_ + n] != '\r' || bytes_[p_ + n + 1] != '\n') return false;
        // The CR at p + n is the first exactly when the search from p meets it there.
        if (nextCarriageReturn(bytes_.substr(0, p_ + n + 1), p_) != p_ + n) return false;
        line = bytes_.substr(p_, n);
        p_ += n + 2;
        ++count_;
        return true;
    }
    // The line next() would give, without reading it.
    std::string_view peek() const { return LineReader(*this).next(); }

private:
    std::string_view bytes_;
    size_t eof_;
    size_t p_ = 0;
    size_t count_ = 0;
};

// Splits file bytes into lines: a line ends at CR, and one LF right after the CR is skipped; a
// lone LF stays inside the line; a byte 0x1A ends the file; the last line needs no line end.
//   splitLines("a\r\nb\nc\rd") == {"a", "b\nc", "d"}
std::vector<std::string_view> splitLines(std::string_view bytes);
// The same lines handed one by one to f(std::string_view), without the vector.
template <class F>
void forEachLine(std::string_view bytes, F&& f) {
    const size_t eof = std::min(bytes.find('\x1A'), bytes.size());
    size_t p = 0;
    while (p < eof) {
        const size_t end = std::min(nextCarriageReturn(bytes, p), eof);
        f(bytes.substr(p, end - p));
        p = end;
        if (p < eof && bytes[p] == '\r') {
            ++p;
            if (p < eof && bytes[p] == '\n') ++p;
        }
    }
}

// No real data file comes near this (the largest, a full calendar, is about 180 KB); a larger
// "file" is a mistake such as a link to a device, and is refused rather than read.
inline constexpr std::uintmax_t kMaxDataFileBytes = std::uintmax_t{64} << 20;

// What a file was when it was read or written: enough to tell later whether someone else has
// replaced it. A stamp that was never taken, or taken of another path (a save elsewhere),
// compares as unchanged.
struct FileStamp {
    bool taken = false;
    std::filesystem::path path;  // as the reader or writer was given it
    bool exists = false;
    std::uintmax_t size = 0;
    std::int64_t mtimeNs = 0;
    std::uint64_t hash = 0;
};

std::uint64_t contentHash(std::string_view bytes);

// Whole file, or nullopt with a description in error (Shift_JIS: the reason in words, then the
// system's own text). Only a regular file of at most kMaxDataFileBytes is read: a FIFO, a device
// or a folder is refused without blocking. When stamp is given it receives the file's stamp, also
// for a missing file (exists false).
std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::string& error,
                                         FileStamp* stamp = nullptr);

// Whether the file now differs from the stamp: it appeared, vanished, or holds other bytes (the
// bytes decide: a shared drive's clock or a copy that keeps the time must not hide a change).
// Only a stamp taken of this same path is compared, and only while the file's folder exists.
// A file that cannot be read counts as changed.
bool changedSince(const FileStamp& stamp, const std::filesystem::path& path);

// Notes on bytes that are not the Shift_JIS CR LF text the files should be (Shift_JIS text, one
// note per finding): LF-only line ends, UTF-8 text. Empty for a proper file.
std::vector<std::string> formatNotes(std::string_view bytes);

// Where a write of path really goes: a symbolic link is followed to its target (a shared file
// linked into the folder is updated, not replaced by a private copy). Only for paths a person
// chose (an output file, a data file whose link the user agreed to write through).
std::filesystem::path writeTarget(const std::filesystem::path& path);

// Called after each system call of a save with the name of the step just done. Tests stop a
// save there, as a crash or a kill -9 would, to show what every instant leaves on disk. Null
// (no call) in the programs.
using SaveStepHook = void (*)(const char* step);
void setSaveStepHook(SaveStepHook hook);
void saveStep(const char* step);

// Writes a file so that the target is never left half-written: the bytes go to a temporary
// file beside the target, are flushed to disk, and only then replace the target by a rename.
// The new file keeps the mode (and, where the system allows, the owner) of the file it
// replaces. Destroying a prepared write that was not committed removes its temporary file.
class AtomicWrite {
public:
    AtomicWrite() = default;
    ~AtomicWrite();
    AtomicWrite(const AtomicWrite&) = delete;
    AtomicWrite& operator=(const AtomicWrite&) = delete;

    // Writes the temporary file beside the target; a target that is a symbolic link is followed
    // to the file it names (see writeTarget). false with a description in error.
    bool prepare(const std::filesystem::path& target, std::string_view bytes, std::string& error);
    // The same for the entry `name` of an open folder, never through a link: an entry that is a
    // link is replaced by the new file.
    bool prepareIn(const FolderHandle& dir, std::string_view name, std::string_view bytes, std::string& error);
    // Renames the temporary file over the target and flushes the folder, so that a power loss
    // keeps the rename. false with a description in error.
    bool commit(std::string& error);
    // The stamp of the file as written (valid after commit).
    const FileStamp& stamp() const { return stamp_; }
    // Leaves the temporary file in place when this write is destroyed uncommitted: a commit
    // record names it, and the next load completes the rename.
    void keepTemporary() { keep_ = true; }
    // Where the bytes wait (the bare name in the target's folder; valid after prepare, until
    // commit), where they go (the bare name), and the target's full path.
    const std::string& temporaryName() const { return tempName_; }
    const std::string& targetName() const { return targetName_; }
    const std::filesystem::path& target() const { return target_; }

private:
    bool write(std::string_view bytes, std::string& error);

    FolderHandle dir_;
    std::filesystem::path target_;
    std::string targetName_, tempName_;
    FileStamp stamp_;
    bool keep_ = false;
};

// prepare + commit.
bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes, std::string& error,
                         FileStamp* stamp = nullptr);

// Flushes a folder's entries (renames) to disk.
bool syncFolder(const std::filesystem::path& dir, std::string& error);

// Reads the whole regular file `name` of an open folder, never through a link (ELOOP), a FIFO or
// a device; at most maxBytes. nullopt with the errno in err (EINVAL: not a regular file, EFBIG: too large).
std::optional<std::string> readEntry(const FolderHandle& dir, std::string_view name, std::uintmax_t maxBytes, int& err);

}  // namespace rotamint
