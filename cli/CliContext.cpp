/*
 * Loads the data folder into the shared store and turns stored Shift_JIS text into the bytes a
 * command prints. A command calls loadAll first, with the store already made, and the checks and
 * warnings then read what the load left there. One flag, cp932, decides for every printing method
 * whether stored bytes go out as they are or are converted to UTF-8.
 */
#include "CliContext.h"

#include <ostream>

#include "files/CalendarFile.h"
#include "files/FolderLoad.h"
#include "calendar/Clock.h"
#include "text/Codec.h"
#include "files/GroupFile.h"
#include "files/MemberFile.h"
#include "files/SubstituteFile.h"

namespace rotamint::cli {

bool Context::loadAll(bool reportNotKept) {
    store->InitBlank(Clock::today());
    if (const StoreResult r = loadFolder(*store, data, LoadMode::Repair, nullptr, nullptr, stamps); !r.ok()) {
        printResult(r);
        return false;
    }
    // Warnings do not change the outcome: a load that had to leave something out still returns
    // true.
    if (reportNotKept)
        for (const auto& w : notKeptWarnings()) {
            printText(*err, w);
            *err << '\n';
        }
    return true;
}

void Context::printResult(const StoreResult& r) const {
    printText(*err, r.message);
    *err << '\n';
    if (r.detail.empty()) return;
    printText(*err, r.detail);
    *err << '\n';
}

std::vector<std::string> Context::notKeptWarnings() const {
    std::vector<std::string> lines;
    const std::pair<const StoreFile*, const char*> files[] = {
        {&store->CalFile, "calender.txt"}, {&store->MemFile, "member.txt"}, {&store->TobFile, "toban.txt"},
        {&store->SubFile, "daiko.txt"}};
    // With two files blocked by the broken record, one holding a single note and the other two,
    // the result is two lines: the record's finding once, then the second file's other note under
    // its name.
    bool recordSaid = false;
    for (const auto& [file, name] : files)
        for (size_t k = 0; k < file->notKept.size(); ++k) {
            // A broken commit record is the folder's finding, noted first with every file it
            // blocks: said once, without a file's name.
            if (k == 0 && file->recordBroken) {
                if (!recordSaid) lines.push_back(sj("警告: ") + file->notKept[0]);
                recordSaid = true;
                continue;
            }
            lines.push_back(sj("警告: ") + name + ": " + file->notKept[k]);
        }
    return lines;
}

void Context::printText(std::ostream& os, std::string_view text, bool crToLf) const {
    auto write = [&](std::string_view piece) { os.write(piece.data(), static_cast<std::streamsize>(piece.size())); };
    if (!cp932) {
        // One pass: line ends and the encoding converted together, in pieces.
        toUtf8Stream(text, write, crToLf);
        return;
    }
    if (!crToLf) {
        write(text);
        return;
    }
    // Searching for the single byte 0x0D cannot split a character, because the second byte of a
    // Shift_JIS pair is 0x40 or higher. "a\r\nb\rc" comes out as "a\nb\nc".
    size_t p = 0;
    while (p < text.size()) {
        const size_t cr = text.find('\r', p);
        if (cr == std::string_view::npos) {
            write(text.substr(p));
            break;
        }
        write(text.substr(p, cr - p));
        os.put('\n');
        p = cr + 1;
        // The size test matters when CR is the last byte: p then equals the size and must not be
        // read.
        if (p < text.size() && text[p] == '\n') ++p;
    }
}

std::string Context::outputText(std::string_view cp932Text) const {
    return cp932 ? std::string(cp932Text) : toUtf8(cp932Text);
}

bool Context::calendarInOrder() const {
    const auto fault = calendarOrderFault(*store);
    if (!fault) return true;
    *err << "rotamint-cli: " << (data / "calender.txt").string() << ":" << fault->line << ": " << ymdText(fault->ymd)
         << (fault->ymd == fault->previousYmd ? " repeats the date of the line before"
                                              : " comes before " + ymdText(fault->previousYmd) + " of the line before")
         << "; a calendar runs forwards, one line a day (rotamint-cli check lists it; calendar-init makes a new one)\n";
    return false;
}

void Context::printUtf8(std::ostream& os, std::string_view utf8) const {
    if (!cp932) {
        os << utf8;
        return;
    }
    // Text that CP932 cannot hold is written whole as UTF-8, so in this mode the output's encoding
    // can differ from one call to the next.
    if (auto b = toCp932(utf8)) os << *b;
    else os << utf8;
}

}  // namespace rotamint::cli
