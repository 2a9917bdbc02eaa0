#pragma once
// The line discipline shared by the three data files, and whole-file reads and atomic writes.
#include <algorithm>
#include <bit>
#include <cstring>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/FolderHandle.h"
#include "text/TemporaryFiles.h"

namespace rotamint {

// The position of the first CR at or after p (npos when there is none). The data files' lines are
// 10 to 80 bytes; such lines cost less looked at in line than by a call to find, which takes over
// past the first 96 bytes (sixteen a step with SSE2; else eight a step up to 16).
[[gnu::always_inline]] inline size_t nextCarriageReturn(std::string_view bytes, size_t p) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
#if defined(__SSE2__)
    const size_t inLine = std::min(bytes.size(), p + 96);
    const __m128i cr = _mm_set1_epi8('\r');
    for (; p + 16 <= inLine; p += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + p));
        if (const int m = _mm_movemask_epi8(_mm_cmpeq_epi8(x, cr))) return p + static_cast<size_t>(std::countr_zero(static_cast<unsigned>(m)));
    }
    const size_t stop = std::min(inLine, p + 16);
#else
    const size_t stop = std::min(bytes.size(), p + 16);
#endif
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
    bool hashed = true;  // false: hash was not taken (a load for reading only); compares as changed
};

std::uint64_t contentHash(std::string_view bytes);

// contentHash of bytes handed over in pieces of any size: the value of the bytes joined.
//   ContentHasher h; h.add("ab"); h.add("c");  // h.value() == contentHash("abc")
class ContentHasher {
public:
    void add(std::string_view bytes);
    std::uint64_t value() const;

private:
    std::uint64_t h_ = 14695981039346656037ull;
    std::uint64_t size_ = 0;
    char tail_[8] = {};  // the bytes of the word not yet whole
    size_t tailSize_ = 0;
};

// formatNotes of bytes handed over in pieces (the bytes before the end mark, which the caller
// cuts off): the notes of the bytes joined.
class FormatScan {
public:
    void add(std::string_view bytes);
    std::vector<std::string> notes() const;

private:
    bool cr_ = false, lf_ = false;
    char head_[3] = {};
    size_t size_ = 0;
    // UTF-8: the continuation bytes still due, and whether any character took more than one byte.
    bool notUtf8_ = false, multibyte_ = false;
    int due_ = 0;
};

// Whole file, or nullopt with a description in error (Shift_JIS: the reason in words, then the
// system's own text). Only a regular file of at most kMaxDataFileBytes is read: a FIFO, a device
// or a folder is refused without blocking. When stamp is given it receives the file's stamp, also
// for a missing file (exists false).
std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::string& error,
                                         FileStamp* stamp = nullptr);

// The lines of a data file (as LineReader reads them) read from the file in pieces through one
// buffer, so that a file is never held whole: a line longer than a piece grows the buffer, a
// line end split between two pieces is joined first. The whole file is read as readWholeFile
// reads it (the same checks, the same stamp, the bytes after the end mark too), and its format
// notes are gathered on the way.
//   PieceLines lines;
//   if (!lines.open(path, error, &stamp)) fail(error);
//   while (lines.more()) use(lines.next());  // a line's bytes last until the next call
//   if (!lines.finish(error)) fail(error);   // a read that failed on the way
class PieceLines {
public:
    static constexpr size_t kPieceBytes = size_t{128} << 10;
    explicit PieceLines(size_t pieceBytes = kPieceBytes);
    ~PieceLines();
    PieceLines(const PieceLines&) = delete;
    PieceLines& operator=(const PieceLines&) = delete;

    // false with readWholeFile's description in error; stamp as readWholeFile takes it (its
    // size and hash once finish has read the whole file).
    // hash false: the stamp is taken without its hash (hashed false), which saves a pass.
    bool open(const std::filesystem::path& path, std::string& error, FileStamp* stamp = nullptr, bool hash = true);
    // LineReader's calls; the view a call gives lasts until the next call of any of them. A read
    // that fails ends the lines (finish tells).
    // The usual case, a whole line held, is told here in line; the rest is in the .cpp.
    bool more() { return p_ < end_ || moreAfterRefill(); }
    std::string_view next() {
        const size_t e = lineEnd();
        const std::string_view line(buf_.get() + p_, e - p_);
        p_ = e;
        if (p_ < end_) {  // the line's CR: lineEnd holds the byte after it too, or nothing follows
            ++p_;
            ++crs_;
            if (p_ < end_ && buf_[p_] == '\n') ++p_;
        }
        ++count_;
        return line;
    }
    bool nextOfLength(size_t n, std::string_view& line) {
        if (end_ - p_ < n + 2 && !holdAtLeast(n + 2)) return false;
        const char* b = buf_.get();
        if (b[p_ + n] != '\r' || b[p_ + n + 1] != '\n') return false;
        // The CR at p + n is the first exactly when the search from p meets it there.
        if (nextCarriageReturn(std::string_view(b, p_ + n + 1), p_) != p_ + n) return false;
        line = std::string_view(b + p_, n);
        passLine(n);
        return true;
    }
    // nextOfLength for a reader that can tell from the n bytes themselves that none of them is a
    // CR (a calendar line of digits and a comma): take(bytes) reads them and says so; only then
    // is the line consumed, and the search for an earlier CR is spared. take must change nothing
    // when it says no (the caller reads the line the usual way then).
    template <class Take>
    bool nextOfLengthTaken(size_t n, Take&& take) {
        if (end_ - p_ < n + 2 && !holdAtLeast(n + 2)) return false;
        const char* b = buf_.get();
        if (b[p_ + n] != '\r' || b[p_ + n + 1] != '\n') return false;
        if (!take(std::string_view(b + p_, n))) return false;
        passLine(n);
        return true;
    }
    // For a reader that reads a line of its own form straight from the bytes held, finding its
    // end as it goes (a line of keys and numbers whose last field runs to the CR): take(held)
    // gets the bytes held from the line's start (at least `hold` of them where the file has as
    // many) and returns where the line's CR stands, having met no CR before it, or npos. The line
    // is consumed only when a LF follows that CR within what is held; otherwise nothing is, and
    // the caller undoes what take did and reads the line the usual way.
    template <class Take>
    bool nextTaken(size_t hold, Take&& take) {
        if (end_ - p_ < hold) holdAtLeast(hold);
        const std::string_view held(buf_.get() + p_, end_ - p_);
        const size_t n = take(held);
        if (n == std::string_view::npos || n + 2 > held.size() || held[n] != '\r' || held[n + 1] != '\n') return false;
        passLine(n);
        return true;
    }
    // nextOfLengthTaken for as many such lines in a row as the text held has (at most `most`),
    // with the position kept in a register instead of the reader's fields: a calendar is 15 000
    // of them. Returns how many were taken; 0 tells nothing (the caller reads the next line
    // the usual way, which also reads the next piece).
    template <class Take>
    size_t takeRunOfLength(size_t n, size_t most, Take&& take) {
        const char* const b = buf_.get();
        size_t p = p_, taken = 0;
        while (taken < most && end_ - p >= n + 2 && b[p + n] == '\r' && b[p + n + 1] == '\n' &&
               take(std::string_view(b + p, n))) {
            p += n + 2;
            ++taken;
        }
        p_ = p;
        crs_ += taken;
        count_ += taken;
        return taken;
    }
    std::string_view peek() {
        const size_t e = lineEnd();
        return std::string_view(buf_.get() + p_, e - p_);
    }
    size_t count() const { return count_; }
    // Reads the rest of the file (the lines not asked for, the bytes after an end mark) and
    // completes the stamp. false with a description in error when a read failed, here or before.
    bool finish(std::string& error);

    // After finish: the file's size, where its end mark (0x1A) stands (npos: none), the line that
    // holds it (1-based), and the format notes of the bytes before it.
    std::uintmax_t size() const { return size_; }
    // The size the system gave when the file was opened (for a reservation; the file may grow).
    std::uintmax_t statSize() const { return statSize_; }
    std::uintmax_t markAt() const { return markAt_; }
    size_t markLine() const { return crs_ + 1; }
    std::vector<std::string> formatNotes() const { return format_.notes(); }

private:
    // Past a line of n bytes at p_ and its CR LF.
    void passLine(size_t n) {
        p_ += n + 2;
        ++crs_;
        ++count_;
    }
    // The end of the line at p_: its CR, or end_ when the line runs to the end of the text; the
    // CR is never the last byte held unless nothing follows it.
    size_t lineEnd() {
        const size_t cr = nextCarriageReturn(std::string_view(buf_.get(), end_), p_);
        if (cr != std::string_view::npos && cr + 1 < end_) return cr;
        return lineEndAfterRefill();
    }
    size_t lineEndAfterRefill();
    bool moreAfterRefill();
    // Whether n bytes from p_ are held, after reading as far as needed.
    bool holdAtLeast(size_t n);
    // Reads the next piece after what is held (moved to the buffer's start first); false at the
    // end of the file, past the end mark, or on a failed read.
    bool refill();
    bool readPiece();

    std::unique_ptr<char[]> buf_;
    size_t cap_ = 0;
    size_t p_ = 0, end_ = 0;  // the text held: buf_[p_, end_)
    bool final_ = false;      // nothing follows end_ (end of file or the end mark)
    bool eof_ = false;        // the file is read to its end
    int fd_ = -1;
    bool hashing_ = true;
    size_t count_ = 0, crs_ = 0;
    std::uintmax_t size_ = 0, markAt_ = std::uintmax_t(-1), statSize_ = 0;
    std::int64_t mtimeNs_ = 0;
    FileStamp* stamp_ = nullptr;
    std::filesystem::path path_;
    std::string error_;
    ContentHasher hash_;
    FormatScan format_;
};

// Frees the buffer PieceLines keeps for the next file this thread reads (loadFolder, at its end:
// what the program allocates next takes its place instead of fresh memory).
void releasePieceBuffer();

// The stamp of a file as readWholeFile would take it, its bytes read in pieces and never held
// whole; false (stamp->exists telling whether the file is there) when it cannot be read.
bool takeStamp(const std::filesystem::path& path, FileStamp& stamp);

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
// A text made and handed over in pieces, in order, so that a large file is never held whole:
// the maker calls put with each piece (of any size); the pieces joined are the text.
using PieceSink = std::function<void(std::string_view piece)>;
using TextPieces = std::function<void(const PieceSink& put)>;

// Gathers a text made in many small parts into pieces of up to kBytes for a PieceSink, so that
// the maker copies each part once and the sink sees a few large pieces. The parts come out in
// order; flush() hands on what is left (the destructor does not).
class PieceBuffer {
public:
    static constexpr size_t kBytes = 64 * 1024;
    explicit PieceBuffer(const PieceSink& put) : put_(put), buf_(std::make_unique_for_overwrite<char[]>(kBytes)) {}
    void add(std::string_view part) {
        if (part.size() > kBytes - used_) return spill(part);
        std::memcpy(buf_.get() + used_, part.data(), part.size());
        used_ += part.size();
    }
    // Room for n bytes written in place (n at most kBytes), then taken with wrote(n).
    char* room(size_t n) {
        if (n > kBytes - used_) flush();
        return buf_.get() + used_;
    }
    void wrote(size_t n) { used_ += n; }
    void flush() {
        if (used_ > 0) put_(std::string_view(buf_.get(), used_));
        used_ = 0;
    }

private:
    void spill(std::string_view part) {
        flush();
        if (part.size() > kBytes) return put_(part);
        std::memcpy(buf_.get(), part.data(), part.size());
        used_ = part.size();
    }

    const PieceSink& put_;
    std::unique_ptr<char[]> buf_;
    size_t used_ = 0;
};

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
    // The same with a text made as it is written (the stamp is of the pieces joined).
    bool prepare(const std::filesystem::path& target, const TextPieces& text, std::string& error);
    bool prepareIn(const FolderHandle& dir, std::string_view name, const TextPieces& text, std::string& error);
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

    FolderHandle dir_;
    std::filesystem::path target_;
    std::string targetName_, tempName_;
    FileStamp stamp_;
    bool keep_ = false;
};

// prepare + commit.
bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes, std::string& error,
                         FileStamp* stamp = nullptr);
bool writeFileAtomically(const std::filesystem::path& target, const TextPieces& text, std::string& error,
                         FileStamp* stamp = nullptr);

// Flushes a folder's entries (renames) to disk.
bool syncFolder(const std::filesystem::path& dir, std::string& error);

// Reads the whole regular file `name` of an open folder, never through a link (ELOOP), a FIFO or
// a device; at most maxBytes. nullopt with the errno in err (EINVAL: not a regular file, EFBIG: too large).
std::optional<std::string> readEntry(const FolderHandle& dir, std::string_view name, std::uintmax_t maxBytes, int& err);

}  // namespace rotamint
