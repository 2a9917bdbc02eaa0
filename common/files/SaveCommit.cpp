/*
 * Replaces several data files of one folder as a unit, and finishes such a replacement when it was
 * cut short. commitFiles prepares a temporary for each file, writes a record of their names, sizes
 * and hashes, renames them over their targets and removes the record. completeInterruptedSave
 * works from the record alone: parseRecord checks its form, entryFault checks each entry against
 * the folder, and only then do renames start. commitFiles calls it too when one of its own renames
 * fails. The order carries the guarantee: temporaries before the record, the record before the
 * renames, its removal last.
 */
#include "files/SaveCommit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>

#include "store/Store.h"
#include "text/Codec.h"

namespace rotamint {
namespace {

constexpr std::string_view kRecordHeading = "rotamint save commit 1";
// A record names at most the four data files: a few hundred bytes.
constexpr std::uintmax_t kMaxRecordBytes = 64 * 1024;

struct RecordEntry {
    std::string temp, target;  // bare names in the data folder
    std::uintmax_t size = 0;
    std::uint64_t hash = 0;
};

// Writes what parseRecord reads, so the two must change together. An entry takes five lines (the
// word file, temporary, target, size, hash), so a record of two files has 1 + 10 + 1 = 12 lines.
std::string recordBytes(const std::vector<RecordEntry>& entries) {
    std::string out(kRecordHeading);
    out += '\n';
    for (const auto& e : entries) {
        // Sixteen hex digits and the terminating NUL. The zero padding matters, as parseRecord
        // refuses a hash of any other length: 0x1f is written as 000000000000001f.
        char hash[17];
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(e.hash));
        out += "file\n" + e.temp + "\n" + e.target + "\n" + std::to_string(e.size) + "\n" + hash + "\n";
    }
    return out + "end\n";
}

bool isDataFileName(std::string_view name) {
    return std::find(kDataFileNames.begin(), kDataFileNames.end(), name) != kDataFileNames.end();
}

// The entries, or nullopt with the reason (Shift_JIS) in why.
std::optional<std::vector<RecordEntry>> parseRecord(std::string_view bytes, std::string& why) {
    std::vector<std::string_view> lines;
    while (!bytes.empty()) {
        // Each line must end in LF, the last one included, so a record cut off in mid-line is
        // refused here before its fields are looked at.
        const size_t lf = bytes.find('\n');
        if (lf == std::string_view::npos) {
            why = sj("最後の行が終わっていません（書きかけの記録です）");
            return std::nullopt;
        }
        lines.push_back(bytes.substr(0, lf));
        bytes.remove_prefix(lf + 1);
    }
    if (lines.size() < 2 || lines.front() != kRecordHeading || lines.back() != "end") {
        why = sj("保存の記録の形をしていません");
        return std::nullopt;
    }
    std::vector<RecordEntry> entries;
    size_t i = 1;
    // Stops at the closing end line. With one entry there are 7 lines: i = 1 passes since 1 + 5 <
    // 7, then i = 6 ends the loop. With a field missing there are 6, and 1 + 5 >= 6 refuses it
    // before any field is read out of range.
    while (i + 1 < lines.size()) {
        if (lines[i] != "file" || i + 5 >= lines.size()) {
            why = sj("保存の記録の形をしていません");
            return std::nullopt;
        }
        RecordEntry e{std::string(lines[i + 1]), std::string(lines[i + 2])};
        const auto size = lines[i + 3], hash = lines[i + 4];
        // An empty size needs its own test: from_chars would stop where it began, which is also
        // the end, and so look like a full match. Comparing the end pointers refuses trailing
        // characters, such as 12x.
        if (size.empty() || hash.size() != 16 ||
            std::from_chars(size.data(), size.data() + size.size(), e.size).ptr != size.data() + size.size() ||
            std::from_chars(hash.data(), hash.data() + hash.size(), e.hash, 16).ptr != hash.data() + hash.size()) {
            why = sj("大きさかハッシュが読めません");
            return std::nullopt;
        }
        // Only the folder's own data files, by bare name, and their own temporaries beside them.
        const std::string shown = toCp932(e.target).value_or("?") + " / " + toCp932(e.temp).value_or("?");
        if (!isDataFileName(e.target)) {
            why = sj("データファイルでないものを置き換えようとしています: ") + shown;
            return std::nullopt;
        }
        // Not the form earlier builds made either: a person may have a "member.txt.backup".
        if (!isTemporaryOf(e.temp, e.target)) {
            why = sj("一時ファイルでないものを使おうとしています: ") + shown;
            return std::nullopt;
        }
        // Two entries sharing a temporary or a target could not both be carried out: the first
        // rename takes the temporary away, or the second overwrites the first one's result.
        for (const auto& other : entries)
            if (other.target == e.target || other.temp == e.temp) {
                why = sj("同じファイルを二度挙げています: ") + shown;
                return std::nullopt;
            }
        entries.push_back(std::move(e));
        i += 5;
    }
    // A heading followed directly by end passes the shape test above with its two lines, but names
    // nothing to complete.
    if (entries.empty()) {
        why = sj("保存の記録の形をしていません");
        return std::nullopt;
    }
    return entries;
}

std::string nameText(std::string_view name) { return toCp932(name).value_or(std::string(name)); }

// Whether the entry holds exactly the recorded bytes.
bool holdsRecorded(const FolderHandle& dir, std::string_view name, const RecordEntry& e, int& err) {
    // Lets the caller tell the two kinds of false apart: err still 0 means the entry was read but
    // differs, anything else is why it could not be read.
    err = 0;
    const auto bytes = readEntry(dir, name, kMaxDataFileBytes, err);
    return bytes && bytes->size() == e.size && contentHash(*bytes) == e.hash;
}

// Why an entry cannot be completed as recorded, or empty when it can (its temporary waits and
// checks out, or it was renamed already).
// A target in the way that is no link (a folder) is waited for, as a rename that fails is: fails.
std::string entryFault(const FolderHandle& dir, const RecordEntry& e, bool& renamedAlready, bool& inTheWay) {
    // The target is looked at before the temporary, since a link or a folder there rules out the
    // rename whatever the temporary holds. A missing target passes both tests.
    renamedAlready = inTheWay = false;
    struct stat st {};
    if (dir.stat(e.target, st) && S_ISLNK(st.st_mode))
        return nameText(e.target) + sj(" がリンクです（リンクは置き換えません）");
    if (dir.stat(e.target, st) && !S_ISREG(st.st_mode)) {
        inTheWay = true;
        return nameText(e.target) + sj(" が通常のファイルではないため置き換えられません");
    }
    int err = 0;
    if (holdsRecorded(dir, e.temp, e, err)) return {};
    if (err == ENOENT) {
        // The temporary is gone, which is fine only if its bytes already sit at the target, as
        // after a crash between two renames. Otherwise the new contents are lost and the record
        // cannot be honoured.
        if (holdsRecorded(dir, e.target, e, err)) {
            renamedAlready = true;
            return {};
        }
        return sj("一時ファイル ") + nameText(e.temp) + sj(" がありません（") + nameText(e.target) +
               sj(" は保存前の内容のままの可能性があります）");
    }
    if (err == ELOOP || err == EINVAL) return sj("一時ファイル ") + nameText(e.temp) + sj(" が通常のファイルではありません");
    if (err != 0) return sj("一時ファイル ") + nameText(e.temp) + sj(" を読めません (") + std::strerror(err) + ")";
    return sj("一時ファイル ") + nameText(e.temp) + sj(" の内容が記録と合いません");
}

std::string recordText(const FolderHandle& dir) { return toCp932((dir.path() / kCommitRecordName).string()).value_or("save.commit"); }

// For a record that does not check out; unlike failed, trying again does not help until someone
// has dealt with the entry.
RecordCheck broken(const FolderHandle& dir, const std::string& why) {
    return {RecordCheck::Kind::Broken, recordText(dir) + sj(" は保存の記録として使えません: ") + why +
                                           sj("。何も置き換えていません。中身を確かめてから削除するまで、このフォルダには保存できません")};
}

RecordCheck failed(const FolderHandle& dir, const std::string& why) {
    return {RecordCheck::Kind::Failed, recordText(dir) + sj(": 中断された保存を完了できません: ") + why};
}

}  // namespace

bool hasCommitRecord(const FolderHandle& dir) {
    struct stat st {};
    // Any error but ENOENT counts as a record being there, so a folder that cannot be examined is
    // not taken for one without an interrupted save.
    return dir.stat(kCommitRecordName, st) || errno != ENOENT;
}

// Works in two passes: every entry is checked before the first rename, so a fault in the last one
// leaves the earlier targets untouched. It can be run again after a crash, as entries already
// renamed are recognised and skipped.
RecordCheck completeInterruptedSave(const FolderHandle& dir) {
    int err = 0;
    const auto bytes = readEntry(dir, kCommitRecordName, kMaxRecordBytes, err);
    if (!bytes) {
        if (err == ENOENT || err == ENOTDIR) return {};  // the common case: no record
        if (err == ELOOP) return broken(dir, sj("リンクです"));
        if (err == EINVAL) return broken(dir, sj("通常のファイルではありません"));
        if (err == EFBIG) return broken(dir, sj("大きすぎます"));
        return failed(dir, sj("読めません (") + std::strerror(err) + ")");
    }
    std::string why;
    const auto entries = parseRecord(*bytes, why);
    if (!entries) return broken(dir, why);
    std::vector<bool> done(entries->size());
    for (size_t k = 0; k < entries->size(); ++k) {
        bool renamed = false, inTheWay = false;
        if (auto fault = entryFault(dir, (*entries)[k], renamed, inTheWay); !fault.empty()) {
            // Another program may have completed this record meanwhile.
            if (!hasCommitRecord(dir)) return {RecordCheck::Kind::Completed, {}};
            return inTheWay ? failed(dir, fault) : broken(dir, fault);
        }
        done[k] = renamed;
    }
    for (size_t k = 0; k < entries->size(); ++k) {
        const RecordEntry& e = (*entries)[k];
        if (done[k]) continue;
        if (dir.rename(e.temp, e.target)) {
            saveStep("complete rename");
            continue;
        }
        // Kept at once, because holdsRecorded makes further system calls that may change errno
        // before the message is built.
        const int renameErr = errno;
        int readErr = 0;
        // Renamed by another program completing the same record.
        if (renameErr == ENOENT && holdsRecorded(dir, e.target, e, readErr)) continue;
        return failed(dir, nameText(e.target) + " (" + std::strerror(renameErr) + ")");
    }
    // The renames must reach the disk before the record goes; otherwise a crash could leave some
    // old files and no record to finish them by. The second sync does the same for the removal.
    dir.sync();
    // ENOENT means another program finished the same record and removed it first, which is success
    // here too.
    if (!dir.remove(kCommitRecordName) && errno != ENOENT)
        return failed(dir, sj("記録ファイルを削除できません (") + std::strerror(errno) + ")");
    saveStep("remove record");
    dir.sync();
    return {RecordCheck::Kind::Completed, {}};
}

CommitOutcome commitFiles(const std::filesystem::path& dataDir, std::span<const CommitFile> files) {
    CommitOutcome out;
    // Takes error by value because callers pass out.error itself, which is then assigned from the
    // copy.
    auto notWritten = [&](size_t k, std::string error) {
        out.kind = CommitOutcome::Kind::NotWritten;
        out.failedFile = k;
        out.error = std::move(error);
        return out;
    };
    const FolderHandle dir(dataDir);
    if (!dir.ok()) return notWritten(files.size(), std::strerror(dir.error()));
    std::vector<AtomicWrite> writes(files.size());
    std::vector<bool> linked(files.size());
    for (size_t k = 0; k < files.size(); ++k) {
        const std::string name = files[k].target.filename().string();
        // The target must be spelled exactly as dataDir / name, since the record keeps only bare
        // names and parseRecord would refuse any other file later.
        if (files[k].target != dataDir / name || !isDataFileName(name)) return notWritten(k, std::strerror(EINVAL));
        struct stat st {};
        linked[k] = dir.stat(name, st) && S_ISLNK(st.st_mode);
        // A linked file goes where its link points (the caller asked the user, see checkBeforeSave).
        const CommitFile& f = files[k];
        const bool prepared = f.pieces ? (linked[k] ? writes[k].prepare(f.target, f.pieces, out.error)
                                                    : writes[k].prepareIn(dir, name, f.pieces, out.error))
                                       : (linked[k] ? writes[k].prepare(f.target, f.bytes, out.error)
                                                    : writes[k].prepareIn(dir, name, f.bytes, out.error));
        if (!prepared) return notWritten(k, out.error);  // the prepared temporaries go with writes
    }
    for (size_t k = 0; k < files.size(); ++k)
        if (linked[k] && !writes[k].commit(out.error)) return notWritten(k, out.error);
    std::vector<RecordEntry> entries;
    for (size_t k = 0; k < files.size(); ++k)
        if (!linked[k]) entries.push_back({writes[k].temporaryName(), writes[k].targetName(), writes[k].stamp().size, writes[k].stamp().hash});
    // When every file is a link there is nothing left to rename, so no record is written.
    if (!entries.empty()) {
        AtomicWrite record;
        if (!record.prepareIn(dir, kCommitRecordName, recordBytes(entries), out.error) || !record.commit(out.error))
            return notWritten(files.size(), out.error);
    }
    // Committed: from here the record, not this process, owns the temporaries.
    for (size_t k = 0; k < files.size(); ++k)
        if (!linked[k]) writes[k].keepTemporary();
    for (size_t k = 0; k < files.size(); ++k) {
        if (linked[k] || writes[k].commit(out.error)) continue;
        // The renames left are the next load's; one more try now, through the same record.
        if (!completeInterruptedSave(dir).ok()) {
            // The record stays in the folder with the temporaries it names, and the stamps are
            // still returned, as they describe the contents the files will have once it is
            // completed.
            out.kind = CommitOutcome::Kind::Pending;
            out.failedFile = k;
            for (const auto& w : writes) out.stamps.push_back(w.stamp());
            return out;
        }
        // The call above carried out all the remaining entries, so the failed rename's error no
        // longer applies and the loop must not try them again.
        out.error.clear();
        break;
    }
    for (const auto& w : writes) out.stamps.push_back(w.stamp());
    // A failed removal does not change the outcome. After the retry above the record is already
    // gone; if it stays for another reason, the next completeInterruptedSave finds the targets
    // holding the recorded bytes and only has to remove it.
    if (!entries.empty() && dir.remove(kCommitRecordName)) {
        saveStep("remove record");
        dir.sync();
    }
    return out;
}

}  // namespace rotamint
