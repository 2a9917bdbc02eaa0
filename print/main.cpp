// rotamint-print: month duty tables as one PDF, written to standard output.
//   rotamint-print --data DIR --month YYYY-MM --today YYYY-MM-DD [--all-days] GROUP...
// GROUP is a 0-based group index. rotamint-cli checks the arguments and the data first and runs
// this program by its own path; errors go to standard error (UTF-8), exit 1 (2 for arguments).
#include <QGuiApplication>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "AppSetup.h"
#include "MonthTablePainter.h"
#include "store/Date.h"
#include "files/FolderLoad.h"
#include "text/Codec.h"
#include "text/UserError.h"

using namespace rotamint;

namespace {

int usage(const std::string& text) {
    std::cerr << "rotamint-print: " << text
              << "\nusage: rotamint-print --data DIR --month YYYY-MM --today YYYY-MM-DD [--all-days] GROUP...\n";
    return 2;
}

// A Shift_JIS text of CR-joined lines as UTF-8 lines, as the command line prints them.
void printLines(const std::string& cp932) {
    toUtf8Stream(cp932, [](std::string_view piece) { std::cerr.write(piece.data(), static_cast<std::streamsize>(piece.size())); },
                 true);
    std::cerr << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    std::string data, month, today;
    bool allDays = false;
    std::vector<int> groups;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--data" || a == "--month" || a == "--today") && i + 1 < argc)
            (a == "--data" ? data : a == "--month" ? month : today) = argv[++i];
        else if (a == "--all-days")
            allDays = true;
        else if (!a.empty() && a.find_first_not_of("0123456789") == std::string::npos && a.size() < 4)
            groups.push_back(std::stoi(a));
        else
            return usage("unexpected argument: " + a);
    }
    const auto first = parseIsoDate(month + "-01");
    const auto made = parseIsoDate(today);
    if (data.empty() || !first || !made || groups.empty()) return usage("missing or malformed arguments");

    // Nothing here needs a display; Qt's own chatter (fonts, runtime folder) is not for the user.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QGuiApplication app(argc, argv);

    auto store = std::make_unique<Store>();
    store->InitBlank(*made);
    // The substitutes too: the sheet on the wall names who serves, as the screen does. A PDF
    // writes nothing into the folder; the command line that runs this has completed any save
    // a crash interrupted.
    if (const StoreResult r = loadFolder(*store, data, LoadMode::ReadOnly); !r.ok()) {
        printLines(loadFailureText(r));
        if (!r.detail.empty()) printLines(r.detail);
        return 1;
    }
    for (const int g : groups)
        if (g >= store->TobCount) return usage("no such duty group: " + std::to_string(g));

    std::vector<MonthTable> tables;
    try {
        tables = monthTables(*store, groups, first->year(), first->month(), allDays ? MonthDays::All : MonthDays::Working,
                             *made);
    } catch (const UserError& e) {
        std::cerr << toUtf8(e.text()) << '\n';
        return 1;
    }
    const QByteArray bytes = ui::MonthTablePrint(std::move(tables)).pdf();
    if (bytes.isEmpty()) {
        std::cerr << "rotamint-print: the PDF could not be drawn\n";
        return 1;
    }
    if (std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout) != static_cast<size_t>(bytes.size()) ||
        std::fflush(stdout) != 0) {
        std::cerr << "rotamint-print: cannot write the PDF to standard output\n";
        return 1;
    }
    return 0;
}
