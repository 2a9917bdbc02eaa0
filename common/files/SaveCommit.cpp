/*
 * Replaces a set of files together by way of a small text record on disk. commitFiles prepares one
 * temporary per file, turns the paths, sizes and hashes into RecordEntry values, writes them as
 * the record, and only then renames. completeInterruptedSave reads that record back and repeats
 * the renames through completeEntry, which recognizes those already done. commitFiles calls it too
 * when one of its own renames fails, so both routes finish a save by the same rules. The record
 * may be removed only once every target is in place.
 */
#include "files/SaveCommit.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "text/Codec.h"

namespace rotamint {
namespace {

constexpr std::string_view kRecordHeading = "rotamint save commit 1";

// Inside the data folder a path is kept as a bare name, so that a folder moved or mounted
// elsewhere after the crash is still completed; a file linked from elsewhere keeps its full path.
std::string recordedPath(const std::filesystem::path& p, const std::filesystem::path& dataDir) {
    std::error_code ec;
    // The paths are compared as written, without asking the disk. A data folder spelled
    // differently falls through to the absolute form, which still finds the file as long as the
    // folder stays where it is.
    if (p.parent_path() == dataDir) return p.filename().string();
    return std::filesystem::absolute(p, ec).string();
}

// The inverse of recordedPath: a bare name is joined to the data folder in use now, and an
// absolute path is taken as it is.
std::filesystem::path resolvedPath(const std::string& recorded, const std::filesystem::path& dataDir) {
    const std::filesystem::path p(recorded);
    return p.is_absolute() ? p : dataDir / p;
}

// Size and hash describe the new content, so that a target can be recognized as already replaced
// once its temporary is gone.
struct RecordEntry {
    std::filesystem::path temp, target;
    std::uintmax_t size = 0;
    std::uint64_t hash = 0;
};

// Each entry takes five lines, so a save of two files gives 1 + 2 * 5 + 1 = 12 lines. parseRecord
// depends on this order; change both together.
std::string recordBytes(const std::vector<RecordEntry>& entries, const std::filesystem::path& dataDir) {
    std::string out(kRecordHeading);
    out += '\n';
    for (const auto& e : entries) {
        // Sixteen hex digits and the terminating zero.
        char hash[17];
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(e.hash));
        out += "file\n" + recordedPath(e.temp, dataDir) + "\n" + recordedPath(e.target, dataDir) + "\n" +
               std::to_string(e.size) + "\n" + hash + "\n";
    }
    return out + "end\n";
}

bool parseRecord(std::string_view bytes, const std::filesystem::path& dataDir, std::vector<RecordEntry>& entries) {
    std::vector<std::string_view> lines;
    while (!bytes.empty()) {
        const size_t lf = bytes.find('\n');
        if (lf == std::string_view::npos) return false;  // every line ends, "end" included
        lines.push_back(bytes.substr(0, lf));
        bytes.remove_prefix(lf + 1);
    }
    if (lines.size() < 2 || lines.front() != kRecordHeading || lines.back() != "end") return false;
    size_t i = 1;
    while (i + 1 < lines.size()) {
        // An entry fills lines i to i+4, and "end" must still follow at i+5 or later. With one
        // entry there are 7 lines: i = 1 passes since 6 < 7, then i = 6 ends the loop.
        if (lines[i] != "file" || i + 5 >= lines.size()) return false;
        RecordEntry e;
        e.temp = resolvedPath(std::string(lines[i + 1]), dataDir);
        e.target = resolvedPath(std::string(lines[i + 2]), dataDir);
        const auto size = lines[i + 3], hash = lines[i + 4];
        // The number must reach to the end of its line; "12x" stops at the x and refuses the
        // record.
        if (std::from_chars(size.data(), size.data() + size.size(), e.size).ptr != size.data() + size.size() ||
            std::from_chars(hash.data(), hash.data() + hash.size(), e.hash, 16).ptr != hash.data() + hash.size())
            return false;
        entries.push_back(std::move(e));
        i += 5;
    }
    return i + 1 == lines.size();
}

// Puts one recorded file in place. A temporary file that is gone was renamed already (by the
// save itself, or by another program completing the same record): the target must then hold
// the recorded bytes.
bool completeEntry(const RecordEntry& e, const std::filesystem::path& record, std::string& error) {
    if (::rename(e.temp.c_str(), e.target.c_str()) == 0) {
        saveStep("complete rename");
        return true;
    }
    const int err = errno;
    if (err == ENOENT) {
        std::string readError;
        const auto bytes = readWholeFile(e.target, readError);
        if (bytes && bytes->size() == e.size && contentHash(*bytes) == e.hash) return true;
        std::error_code ec;
        // Checked only after the content failed to match: with the record gone, the other
        // program's save is finished and the target may since have been saved again.
        if (!std::filesystem::exists(record, ec)) return true;  // someone else finished it meanwhile
        error = sj("中断された保存を完了できません: 一時ファイル ") + toCp932(e.temp.string()).value_or(e.temp.string()) +
                sj(" がありません（") + toCp932(e.target.string()).value_or(e.target.string()) +
                sj(" は保存前の内容のままの可能性があります。記録ファイルを確かめてから削除してください）");
        return false;
    }
    error = sj("中断された保存を完了できません: ") + toCp932(e.target.string()).value_or(e.target.string()) + " (" +
            std::strerror(err) + ")";
    return false;
}

}  // namespace

bool completeInterruptedSave(const std::filesystem::path& dataDir, std::string& error) {
    const auto record = commitRecordFile(dataDir);
    // The common case, a folder without a record, costs one failed open.
    const int fd = ::open(record.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;
    ::close(fd);
    std::string readError;
    const auto bytes = readWholeFile(record, readError);
    if (!bytes) {
        // No bytes and no error text is taken as no record. With an error text, the record may
        // have vanished since the open above, so its existence is asked again.
        if (readError.empty()) return true;
        std::error_code ec;
        if (!std::filesystem::exists(record, ec)) return true;
        error = sj("中断された保存の記録 save.commit を読めません: ") + readError;
        return false;
    }
    std::vector<RecordEntry> entries;
    if (!parseRecord(*bytes, dataDir, entries)) {
        error = sj("中断された保存の記録 save.commit が壊れています");
        return false;
    }
    // Stopping at the first failure leaves the record in place; a later run passes over the
    // entries already renamed.
    for (const auto& e : entries)
        if (!completeEntry(e, record, error)) return false;
    std::string ignored;
    // The folders are synced before the record goes, since a crash could otherwise lose a rename
    // along with the only note of it.
    for (const auto& e : entries)
        if (e.target.parent_path() != dataDir) syncFolder(e.target.parent_path(), ignored);
    syncFolder(dataDir, ignored);
    // ENOENT means another program completed the same record and removed it first.
    if (::unlink(record.c_str()) != 0 && errno != ENOENT) {
        error = sj("中断された保存の記録 save.commit を削除できません: ") + std::strerror(errno);
        return false;
    }
    saveStep("remove record");
    syncFolder(dataDir, ignored);
    return true;
}

// Writing the record divides the outcomes: a failure before it gives NotWritten, one after it
// Pending at worst. Stamps come back in the order of files, and MemSaveConsented picks them by
// index.
CommitOutcome commitFiles(const std::filesystem::path& dataDir, std::span<const CommitFile> files) {
    CommitOutcome out;
    std::vector<AtomicWrite> writes(files.size());
    for (size_t k = 0; k < files.size(); ++k) {
        if (!writes[k].prepare(files[k].target, files[k].bytes, out.error)) {
            out.kind = CommitOutcome::Kind::NotWritten;
            out.failedFile = k;
            return out;  // the prepared temporaries go with writes
        }
    }
    std::vector<RecordEntry> entries;
    for (const auto& w : writes) {
        const std::string t = w.temporary().string();
        // The record is read line by line, so a line break inside a path would shift every field
        // after it.
        if (t.find('\n') != std::string::npos || w.target().string().find('\n') != std::string::npos) {
            out.kind = CommitOutcome::Kind::NotWritten;
            out.failedFile = files.size();
            out.error = "a path holds a line break";
            return out;
        }
        entries.push_back({w.temporary(), w.target(), w.stamp().size, w.stamp().hash});
    }
    const auto record = commitRecordFile(dataDir);
    // If this fails, writes still owns the temporaries and no target has been touched.
    if (!writeFileAtomically(record, recordBytes(entries, dataDir), out.error)) {
        out.kind = CommitOutcome::Kind::NotWritten;
        out.failedFile = files.size();
        return out;
    }
    // Committed: from here the record, not this process, owns the temporaries.
    for (auto& w : writes) w.keepTemporary();
    for (size_t k = 0; k < files.size(); ++k) {
        if (!writes[k].commit(out.error)) {
            // The renames left are the next load's; one more try now, through the same path.
            std::string again;
            // If the second of two renames failed, this pass finds the first temporary gone,
            // accepts its target by size and hash, and tries the second again.
            if (!completeInterruptedSave(dataDir, again)) {
                out.kind = CommitOutcome::Kind::Pending;
                out.failedFile = k;
                for (const auto& w : writes) out.stamps.push_back(w.stamp());
                return out;
            }
            // The retry put all the files in place, so the outcome stays Done and carries no
            // error.
            out.error.clear();
            break;
        }
    }
    for (const auto& w : writes) out.stamps.push_back(w.stamp());
    // After a successful retry the record is already gone and this fails harmlessly. A record that
    // could not be removed does not fail the save either: the next completion finds the targets
    // matching and removes it.
    if (::unlink(record.c_str()) == 0) {
        saveStep("remove record");
        std::string ignored;
        syncFolder(dataDir, ignored);
    }
    return out;
}

}  // namespace rotamint
