// rotamint-cli month-table GROUP... YYYY-MM [--all-days] -o FILE.xlsx|FILE.pdf
//
// The workbook is made with libxlsxwriter, loaded when the command runs (linked into the program,
// it and the crypto library it needs would cost every command start-up time). The PDF is drawn by
// rotamint-print, the windows' page painter on Qt's offscreen platform, run by its path beside
// this program: the command line itself links no Qt. Either way the bytes are written to the
// target as one atomic write, so a failure never leaves half a file.
#include "Arguments.h"
#include "Commands.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <ostream>

#include "calendar/Clock.h"
#include "text/Codec.h"
#include "text/TextFile.h"
#include "text/UserError.h"
#include "views/MonthTable.h"

// POSIX leaves this declaration to the program; runPrinter copies the environment from it.
extern char** environ;

namespace rotamint::cli {
namespace {

namespace fs = std::filesystem;

struct MonthTableArgs {
    std::vector<std::string> words;  // GROUP... YYYY-MM
    bool allDays = false;
    std::string output;
    std::string today;
};

// ---- libxlsxwriter, loaded on use -----------------------------------------------------------

struct Xlsx {
#define ROTAMINT_XLSX_FUNCTIONS(X)                                                                              \
    X(workbook_new_opt) X(workbook_set_properties) X(workbook_add_worksheet) X(workbook_add_format) X(workbook_close) X(format_set_bold)       \
    X(format_set_font_size) X(format_set_border) X(format_set_top) X(format_set_bottom) X(format_set_bg_color) X(format_set_pattern) \
    X(format_set_num_format) X(format_set_text_wrap) X(format_set_align) X(format_set_font_color)               \
    X(worksheet_write_string) X(worksheet_write_datetime) X(worksheet_set_column) X(worksheet_set_paper)       \
    X(worksheet_set_landscape) X(worksheet_fit_to_pages) X(worksheet_repeat_rows) X(worksheet_set_margins)     \
    X(worksheet_center_horizontally) X(worksheet_freeze_panes) X(worksheet_set_footer) X(lxw_strerror)
#define ROTAMINT_XLSX_POINTER(name) decltype(&::name) name = nullptr;
    ROTAMINT_XLSX_FUNCTIONS(ROTAMINT_XLSX_POINTER)
#undef ROTAMINT_XLSX_POINTER
    void* handle = nullptr;

    // Empty when every function was found.
    std::string load() {
        if (handle) return {};
        // RTLD_LOCAL keeps the library's symbols out of the lookup of other libraries; they are
        // reached only through the pointers above.
        handle = ::dlopen(ROTAMINT_XLSXWRITER_SONAME, RTLD_LAZY | RTLD_LOCAL);
        if (!handle) return ::dlerror();
// The expansion holds a return, so the first name that is not found ends load with that name in
// the message.
#define ROTAMINT_XLSX_LOOKUP(name)                                               \
    name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));          \
    if (!name) return std::string(#name) + " is missing from " ROTAMINT_XLSXWRITER_SONAME;
        ROTAMINT_XLSX_FUNCTIONS(ROTAMINT_XLSX_LOOKUP)
#undef ROTAMINT_XLSX_LOOKUP
        return {};
    }
};

// Shared by the whole file. Its pointers are null until load succeeds, so writeWorkbook calls load
// before anything else.
Xlsx xlsx;

// The width a text takes in a sheet's columns: a full-width character takes two.
double displayWidth(const std::string& utf8) {
    // Counts by the lead byte of each UTF-8 sequence: "A班" gives 1 + 2 = 3 and "日付" gives 4. The
    // look at byte i + 2 stays in bounds, because i + 1 is inside the string and std::string lets
    // the position at its size be read as a null.
    double w = 0;
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // Half-width katakana (U+FF61..U+FF9F: EF BD A1..EF BE 9F) are narrow too.
        const bool halfKana = len == 3 && c == 0xEF && i + 1 < utf8.size() &&
                              ((static_cast<unsigned char>(utf8[i + 1]) == 0xBD && static_cast<unsigned char>(utf8[i + 2]) >= 0xA1) ||
                               static_cast<unsigned char>(utf8[i + 1]) == 0xBE);
        w += len == 1 || halfKana ? 1 : 2;
        i += len;
    }
    return w;
}

// A sheet name Excel accepts: at most 31 characters, none of []:*?/\, not empty, unique.
std::string sheetName(const std::string& title, std::vector<std::string>& used) {
    std::string base;
    size_t chars = 0;
    for (size_t i = 0; i < title.size() && chars < 28;) {
        const auto c = static_cast<unsigned char>(title[i]);
        const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        std::string ch = title.substr(i, len);
        // The apostrophe and control characters are replaced as well. A multi-byte character
        // cannot match, as only one-byte pieces are tested.
        if (ch.size() == 1 && (std::strchr("[]:*?/\\'", ch[0]) || c < 0x20)) ch = "_";
        base += ch;
        ++chars;
        i += len;
    }
    // Only an empty title gets here, since forbidden characters become underscores and are not
    // dropped.
    if (base.empty()) base = "Sheet";
    std::string name = base;
    for (int k = 2; std::find(used.begin(), used.end(), name) != used.end(); ++k) name = base + "(" + std::to_string(k) + ")";
    used.push_back(name);
    return name;
}

// The first failure of a step of the writing, in words; the later steps are skipped.
class Steps {
public:
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    bool check(lxw_error e, const char* what) {
        if (ok() && e != LXW_NO_ERROR) error_ = std::string(what) + ": " + xlsx.lxw_strerror(e);
        return ok();
    }
    template <class T>
    T* check(T* made, const char* what) {
        if (ok() && !made) error_ = std::string("cannot ") + what;
        return ok() ? made : nullptr;
    }

private:
    std::string error_;
};

// The workbook written to `file`, its scratch files in `scratch`; an error in words otherwise.
// `created` is the time the properties give, so that two writings make the same bytes.
std::optional<std::string> writeWorkbook(const std::vector<MonthTable>& tables, const fs::path& file,
                                         const fs::path& scratch, std::time_t created) {
    // The library is loaded by its soname, which later releases keep while they append fields to
    // these structs: zeroed room behind each reads as those options left off.
    std::string tmpdir = scratch.string();
    struct {
        lxw_workbook_options fields;
        std::array<void*, 16> appended;
    } options{};
    options.fields.tmpdir = tmpdir.data();
    lxw_workbook* wb = xlsx.workbook_new_opt(file.c_str(), &options.fields);
    if (!wb) return "cannot create the workbook";
    Steps steps;
    struct {
        lxw_doc_properties fields;
        std::array<void*, 16> appended;
    } properties{};
    properties.fields.created = created;
    steps.check(xlsx.workbook_set_properties(wb, &properties.fields), "cannot set the workbook's date");

    // Formats by kind of cell, holiday and period start.
    enum Kind { kDate, kWeekday, kCell, kMark, kKinds };
    std::array<std::array<std::array<lxw_format*, 2>, 2>, kKinds> body{};
    for (int k = 0; k < kKinds && steps.ok(); ++k)
        for (int holiday = 0; holiday < 2 && steps.ok(); ++holiday)
            for (int start = 0; start < 2; ++start) {
                lxw_format* f = steps.check(xlsx.workbook_add_format(wb), "add a cell format");
                if (!f) break;
                xlsx.format_set_border(f, LXW_BORDER_THIN);
                if (start) xlsx.format_set_top(f, LXW_BORDER_MEDIUM);
                if (holiday) {
                    xlsx.format_set_pattern(f, LXW_PATTERN_SOLID);
                    xlsx.format_set_bg_color(f, 0xE4E4E4);
                }
                xlsx.format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
                if (k == kDate) xlsx.format_set_num_format(f, "m/d");
                if (k == kDate || k == kWeekday || k == kMark) xlsx.format_set_align(f, LXW_ALIGN_CENTER);
                if (holiday && (k == kDate || k == kWeekday)) xlsx.format_set_font_color(f, 0xA00000);
                if (k == kMark) xlsx.format_set_font_color(f, 0x707070);
                if (k == kCell) xlsx.format_set_text_wrap(f);
                body[static_cast<size_t>(k)][static_cast<size_t>(holiday)][static_cast<size_t>(start)] = f;
            }
    lxw_format* titleFormat = steps.check(xlsx.workbook_add_format(wb), "add a cell format");
    if (titleFormat) {
        xlsx.format_set_bold(titleFormat);
        xlsx.format_set_font_size(titleFormat, 14);
    }
    lxw_format* header = steps.check(xlsx.workbook_add_format(wb), "add a cell format");
    if (header) {
        xlsx.format_set_bold(header);
        xlsx.format_set_border(header, LXW_BORDER_THIN);
        xlsx.format_set_bottom(header, LXW_BORDER_MEDIUM);
        xlsx.format_set_pattern(header, LXW_PATTERN_SOLID);
        xlsx.format_set_bg_color(header, 0xD9D9D9);
        xlsx.format_set_align(header, LXW_ALIGN_CENTER);
        xlsx.format_set_align(header, LXW_ALIGN_VERTICAL_CENTER);
        xlsx.format_set_text_wrap(header);
    }

    std::vector<std::string> names;
    for (const MonthTable& t : tables) {
        if (!steps.ok()) break;
        lxw_worksheet* ws = xlsx.workbook_add_worksheet(wb, sheetName(toUtf8(t.title), names).c_str());
        if (!ws) {
            steps.check(ws, ("add a sheet for " + toUtf8(t.title)).c_str());
            break;
        }
        // A cell the library refuses (a text past Excel's 32 767 characters) fails the workbook
        // rather than leave the cell empty.
        const std::string where = "the sheet of " + toUtf8(t.title);
        auto text = [&](lxw_row_t r, lxw_col_t c, const std::string& utf8, lxw_format* f) {
            steps.check(xlsx.worksheet_write_string(ws, r, c, utf8.c_str(), f), where.c_str());
        };
        lxw_row_t row = 0;
        text(row++, 0, toUtf8(monthTableHeading(t)), titleFormat);
        text(row++, 0, toUtf8(monthTableMadeText(t)), nullptr);
        for (const std::string& note : monthTableNotes(t)) text(row++, 0, toUtf8(note), nullptr);
        ++row;
        const lxw_row_t headerRow = row++;
        std::vector<double> widths(t.columns.size() + 2, 4);
        widths[0] = 7;
        text(headerRow, 0, "日付", header);
        text(headerRow, 1, "曜日", header);
        for (size_t c = 0; c < t.columns.size(); ++c) {
            const std::string duty = toUtf8(t.columns[c].duty);
            widths[c + 2] = std::max(widths[c + 2], displayWidth(duty));
            text(headerRow, static_cast<lxw_col_t>(c + 2), duty, header);
        }
        for (const MonthLine& line : t.lines) {
            if (!steps.ok()) break;
            const size_t h = line.holiday ? 1 : 0, s = line.periodStart ? 1 : 0;
            if (line.date.year() >= 1900) {
                lxw_datetime dt{line.date.year(), line.date.month(), line.date.day(), 0, 0, 0};
                steps.check(xlsx.worksheet_write_datetime(ws, row, 0, &dt, body[kDate][h][s]), where.c_str());
            } else {
                text(row, 0, line.date.text(), body[kWeekday][h][s]);
            }
            text(row, 1, toUtf8(monthLineWeekday(line)), body[kWeekday][h][s]);
            for (size_t c = 0; c < t.columns.size(); ++c) {
                const std::string cell = toUtf8(monthCellText(t, line, c));
                widths[c + 2] = std::max(widths[c + 2], displayWidth(cell));
                text(row, static_cast<lxw_col_t>(c + 2), cell, body[line.state == MonthLineState::Duty ? kCell : kMark][h][s]);
            }
            ++row;
        }
        double total = 0;
        for (size_t c = 0; c < widths.size(); ++c) {
            // A little room beside the text; a very long team wraps instead of widening the page.
            widths[c] = std::min(widths[c] + 2, 60.0);
            total += widths[c];
            steps.check(xlsx.worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), widths[c], nullptr),
                        where.c_str());
        }
        // Printed on A4 (paper 9), one page wide, the header row on every page.
        xlsx.worksheet_set_paper(ws, 9);
        if (total > 90) xlsx.worksheet_set_landscape(ws);
        xlsx.worksheet_fit_to_pages(ws, 1, 0);
        steps.check(xlsx.worksheet_repeat_rows(ws, headerRow, headerRow), where.c_str());
        xlsx.worksheet_set_margins(ws, 0.4, 0.4, 0.5, 0.5);
        xlsx.worksheet_center_horizontally(ws);
        xlsx.worksheet_freeze_panes(ws, headerRow + 1, 2);
        steps.check(xlsx.worksheet_set_footer(ws, "&C&P / &N"), where.c_str());
    }
    // Closed also after a failure: the close frees the workbook (what it writes is thrown away).
    const lxw_error closed = xlsx.workbook_close(wb);
    if (!steps.ok()) return steps.error();
    if (closed != LXW_NO_ERROR) return std::string("cannot write the workbook (") + xlsx.lxw_strerror(closed) + ")";
    return std::nullopt;
}

// A private folder for the workbook's making: libxlsxwriter's scratch files and the workbook it
// writes by path. Made beside the output, so that nothing of the writing lands in a shared
// temporary folder, and removed with everything in it, whatever the library left there.
class ScratchFolder {
public:
    // Beside `target`, or in the temporary folder when the target is no file of a folder
    // (standard output, a device, a FIFO). Empty path() with error set when it cannot be made.
    explicit ScratchFolder(const fs::path& target) {
        struct stat st {};
        const bool file = target != "-" && (::stat(target.c_str(), &st) != 0 || S_ISREG(st.st_mode));
        std::error_code ec;
        const fs::path parent = !file ? fs::temp_directory_path(ec)
                                : target.has_parent_path() ? target.parent_path()
                                                           : fs::path(".");
        // A hidden name no person types and no sweep of temporaries takes for its own.
        std::string pattern = (parent / ("." + target.filename().string() + ".rotamint-scratch-XXXXXX")).string();
        if (!file) pattern = (parent / "rotamint-scratch-XXXXXX").string();
        if (::mkdtemp(pattern.data())) {
            path_ = pattern;
        } else {
            error_ = "cannot write in " + parent.string() + " (" + std::strerror(errno) + ")";
        }
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() { remove(); }

    const fs::path& path() const { return path_; }
    const std::string& error() const { return error_; }

    // True when the folder is gone. A failed removal is tried once more: a passing fault of the
    // file system should not leave the files behind.
    bool remove() {
        if (path_.empty()) return true;
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::error_code ec;
            fs::remove_all(path_, ec);
            if (!ec && !fs::exists(fs::symlink_status(path_, ec))) {
                path_.clear();
                return true;
            }
        }
        return false;
    }

private:
    fs::path path_;
    std::string error_;
};

// A whole file of the scratch folder, or nullopt with the reason.
std::optional<std::string> readScratchFile(const fs::path& file, std::string& error) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    std::string bytes;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            bytes.append(buf, static_cast<size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            error = std::strerror(errno);
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return bytes;
}

// TMPDIR set for a scope, then put back: where libxlsxwriter cannot make a scratch file in the
// folder it is given, it tries $TMPDIR next, which then is the same folder.
class TmpdirFor {
public:
    explicit TmpdirFor(const fs::path& dir) {
        if (const char* old = std::getenv("TMPDIR")) old_ = old;
        ::setenv("TMPDIR", dir.c_str(), 1);
    }
    TmpdirFor(const TmpdirFor&) = delete;
    TmpdirFor& operator=(const TmpdirFor&) = delete;
    ~TmpdirFor() {
        if (old_) ::setenv("TMPDIR", old_->c_str(), 1);
        else ::unsetenv("TMPDIR");
    }

private:
    std::optional<std::string> old_;
};

// The workbook's bytes, or an error in words. libxlsxwriter (1.1) does not report a failed
// write or read of its scratch files: the workbook then lacks part of a sheet and its close
// still succeeds. So it is made twice from the same tables and kept only when both come out
// byte for byte the same; a fault of the file system does not strike both alike.
std::optional<std::string> workbookBytes(const std::vector<MonthTable>& tables, const fs::path& target, std::string& bytes) {
    if (std::string e = xlsx.load(); !e.empty()) return "cannot load libxlsxwriter (" + e + ")";
    ScratchFolder scratch(target);
    if (scratch.path().empty()) return scratch.error();
    const std::time_t created = std::time(nullptr);
    std::string made[2];
    {
        const TmpdirFor tmpdir(scratch.path());
        for (int i = 0; i < 2; ++i) {
            const fs::path file = scratch.path() / ("workbook" + std::to_string(i) + ".xlsx");
            if (auto error = writeWorkbook(tables, file, scratch.path(), created)) return error;
            std::string readError;
            auto read = readScratchFile(file, readError);
            if (!read) return "cannot read the workbook back (" + readError + ")";
            made[i] = std::move(*read);
        }
    }
    if (made[0].empty() || made[0] != made[1])
        return std::string("the workbook came out damaged (a write or read of its scratch files failed)");
    if (!scratch.remove()) return "cannot remove the scratch folder " + scratch.path().string();
    bytes = std::move(made[0]);
    return std::nullopt;
}

// ---- the PDF, by rotamint-print ----------------------------------------------------------------

fs::path ownFolder() {
    std::error_code ec;
    // The link names the running binary itself, so the folder is right even when the program was
    // started through PATH or a symbolic link. An empty path tells the caller that it could not be
    // read.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self.parent_path();
}

// rotamint-print's standard output, or an error in words. Its own messages go to our standard
// error as they come.
std::optional<std::string> runPrinter(const std::vector<std::string>& args, std::string& pdf) {
    const fs::path printer = ownFolder() / "rotamint-print";
    // The empty folder is tested first: joined to it, the name would be relative and could pick up
    // a program from the current directory.
    if (ownFolder().empty() || ::access(printer.c_str(), X_OK) != 0)
        return "PDF output needs rotamint-print beside rotamint-cli (" + printer.string() + " is missing)";
    std::vector<std::string> argvText{printer.string()};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of argvText, which must neither grow nor go away before
    // posix_spawn has returned. The same holds for envText and envp.
    for (std::string& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The printing program draws without a display, whatever display this terminal has.
    std::vector<std::string> envText{"QT_QPA_PLATFORM=offscreen"};
    // An inherited QT_QPA_PLATFORM is left out, since with two entries of the same name it would
    // be open which one the child sees.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0) envText.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2];
    // O_CLOEXEC keeps both pipe ends out of the child. The copy that adddup2 makes on standard
    // output does not carry the flag, so that one stays open there.
    if (::pipe2(out, O_CLOEXEC) != 0) return std::string("cannot make a pipe: ") + std::strerror(errno);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, printer.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // posix_spawn returns the error number itself and need not set errno, so strerror gets the
    // return value.
    if (spawned != 0) {
        ::close(out[0]);
        return "cannot run " + printer.string() + ": " + std::strerror(spawned);
    }
    char buf[65536];
    // Reads to the end before waiting: a PDF larger than the pipe's buffer would otherwise block
    // the child in its write while this side waits for its exit. The end is seen only because our
    // own write end was closed after the spawn.
    for (;;) {
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n > 0) pdf.append(buf, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR) break;
    }
    ::close(out[0]);
    int status = 0;
    // Collects the child so that no zombie is left, again retrying after a signal.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Exit code 0 with no output counts as a failure too, so an empty PDF is not written to the
    // target.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || pdf.empty())
        return "rotamint-print did not make the PDF" +
               (WIFEXITED(status) ? " (exit " + std::to_string(WEXITSTATUS(status)) + ")" : std::string(" (killed)"));
    return std::nullopt;
}

// ---- the command --------------------------------------------------------------------------------

int fail(Context& ctx, const std::string& utf8) {
    *ctx.err << "rotamint-cli: " << utf8 << '\n';
    return kFailure;
}

std::string lower(std::string s) {
    // Changes ASCII letters only and does not depend on the locale; the bytes of a UTF-8 name pass
    // unchanged.
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
}

int runMonthTable(Context& ctx, const MonthTableArgs& args) {
    if (args.words.size() < 2) throw UsageError{"month-table needs GROUP and YYYY-MM"};
    const std::string& monthText = args.words.back();
    const auto first = parseIsoDate(monthText + "-01");
    if (!first || monthText.size() != 7) throw UsageError{"not a month (YYYY-MM): " + monthText};
    const std::string ext = lower(fs::path(args.output).extension().string());
    if (ext != ".xlsx" && ext != ".pdf") throw UsageError{"-o must name a .xlsx or .pdf file: " + args.output};
    Date today = Clock::today();
    if (!args.today.empty()) {
        const auto d = parseIsoDate(args.today);
        if (!d) throw UsageError{"--today is not a date (YYYY-MM-DD): " + args.today};
        today = *d;
    }
    if (!ctx.loadAll()) return kFailure;

    std::vector<int> groups;
    for (size_t i = 0; i + 1 < args.words.size(); ++i) groups.push_back(groupArgument(ctx, args.words[i]));
    const MonthDays days = args.allDays ? MonthDays::All : MonthDays::Working;
    std::vector<MonthTable> tables;
    try {
        tables = monthTables(*ctx.store, groups, first->year(), first->month(), days, today);
    } catch (const UserError& e) {
        ctx.printText(*ctx.err, e.text());
        *ctx.err << '\n';
        return kFailure;
    }
    // What a table could not show is said; a table with nothing to show is not made at all.
    bool any = false;
    for (const MonthTable& t : tables) {
        for (const std::string& note : monthTableNotes(t)) {
            ctx.printText(*ctx.err, sj("警告: ") + t.title + ": " + note);
            *ctx.err << '\n';
        }
        if (!t.hasDuties()) {
            ctx.printText(*ctx.err, sj("警告: ") + t.title + sj(": この月に載せる当番がありません。"));
            *ctx.err << '\n';
        }
        any = any || t.hasDuties();
    }
    if (!any) return fail(ctx, "nothing to write: no table has a duty in " + monthText + " (" + args.output + " not written)");

    std::string bytes;
    if (ext == ".xlsx") {
        if (const auto error = workbookBytes(tables, writeTarget(args.output), bytes))
            return fail(ctx, *error + " (" + args.output + " not written)");
    } else {
        std::vector<std::string> printArgs{"--data", ctx.data.string(), "--month", monthText.substr(0, 4) + "-" + monthText.substr(5, 2),
                                           "--today", today.text('-')};
        if (args.allDays) printArgs.push_back("--all-days");
        for (size_t i = 0; i < tables.size(); ++i)
            if (tables[i].hasDuties()) printArgs.push_back(std::to_string(tables[i].group));
        if (const auto error = runPrinter(printArgs, bytes)) return fail(ctx, *error + " (" + args.output + " not written)");
    }
    return writeOutputOption(ctx, "-o", args.output, bytes) ? kOk : kFailure;
}

}  // namespace

void addMonthTableCommand(CLI::App& app, CommandSlot& command) {
    // Static because CLI11 fills it while parsing and the command reads it later, both after this
    // function has returned. The lambdas can use it without capturing it for the same reason.
    static MonthTableArgs args;
    auto* sub = app.add_subcommand("month-table", "the duty table of a month as an Excel workbook or a PDF page");
    sub->add_option("GROUP... YYYY-MM", args.words,
                    "duty groups (0-based index or the title, spaces of either width ignored; one sheet or page each), then the month")
        ->required()
        ->expected(2, -1);
    sub->add_flag("--all-days", args.allDays, "a line for every day, holidays shaded (default: working days only)");
    sub->add_option("-o,--output", args.output, "FILE.xlsx or FILE.pdf")->required();
    sub->add_option("--today", args.today, "the date in the heading, YYYY-MM-DD (default: today)");
    sub->footer("Example: rotamint-cli month-table 掃除当番 2026-04 -o souji-2026-04.xlsx");
    // Parsing only stores the command in the slot; the work starts when the caller runs it with a
    // Context. The slot is captured by reference and must outlive the parse.
    sub->callback([&command] { command = [](Context& c) { return runMonthTable(c, args); }; });
}

}  // namespace rotamint::cli
