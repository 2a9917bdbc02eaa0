// rotamint-board: the data folder, read-only, as calendar feeds and JSON for the office network.
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <thread>

#include "Server.h"
#include "core/Board.h"
#include "core/HttpRules.h"

namespace {

using namespace rotamint::board;

// Makes a token of 16 random bytes, written as 32 lowercase hex digits and a newline, and returns
// the program's exit code. The result passes readToken's checks: 32 characters are more than its
// minimum of 16, and hex digits are in its allowed set.
int newToken(const std::string& path) {
    unsigned char bytes[16];
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        std::cerr << "rotamint-board: no random bytes from the system: " << std::strerror(errno) << '\n';
        return 1;
    }
    std::string line;
    for (const unsigned char b : bytes) {
        // The high half of the byte comes first: 0xA7 gives "a", then "7".
        line += "0123456789abcdef"[b >> 4];
        line += "0123456789abcdef"[b & 15];
    }
    line += '\n';
    // A new file only, readable by its owner alone; an old token is not replaced by mistake.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::cerr << "rotamint-board: cannot create " << path << ": " << std::strerror(errno)
                  << (errno == EEXIST ? " (remove the old token file first)" : "") << '\n';
        return 1;
    }
    // A short write counts as a failure too, and fsync runs only after the whole line was written,
    // so success is reported only once the system has flushed the file.
    const bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
    ::close(fd);
    // The partial file is removed, since O_EXCL would make the next try fail on it.
    if (!ok) {
        std::cerr << "rotamint-board: cannot write " << path << '\n';
        ::unlink(path.c_str());
        return 1;
    }
    std::cerr << "rotamint-board: wrote a new token to " << path << '\n';
    return 0;
}

// The token file's one line; empty with a message on failure.
std::string readToken(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    // Only the first line is read. A file with no bytes fails here; a blank first line gets as far
    // as the length test below.
    if (!in || !std::getline(in, line)) {
        std::cerr << "rotamint-board: cannot read the token file " << path << '\n';
        return {};
    }
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    // The token becomes a segment of every path, so only characters that need no percent-encoding
    // in a URL are accepted.
    const bool urlSafe = line.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~") ==
                         std::string::npos;
    if (line.size() < 16 || !urlSafe) {
        std::cerr << "rotamint-board: " << path
                  << ": the token must be one line of at least 16 letters, digits or -._~ (rotamint-board --new-token FILE "
                     "makes one)\n";
        return {};
    }
    return line;
}

// The local time of this second. localtime_r takes the C library's zone lock on every call: a
// thread asks it once a second, not once per request.
const std::tm& localNow() {
    // Each thread has its own pair, so no lock is needed; -1 differs from the current time, which
    // makes the first call fill tm.
    thread_local std::time_t known = -1;
    thread_local std::tm tm{};
    const std::time_t t = std::time(nullptr);
    if (t != known) {
        localtime_r(&t, &tm);
        known = t;
    }
    return tm;
}

// The clock handed to Board. tm counts years from 1900 and months from 0, so tm_year 126 and
// tm_mon 3 become April 2026.
rotamint::DateTime clockNow() {
    const std::tm& tm = localNow();
    return {rotamint::Date::fromCivil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace

// Checks the options, loads the folder, listens, then serves until a signal comes. Returns 2 for a
// malformed --listen or --feed-days, 1 when a token, the address or the port stops the start, and
// 0 after a normal stop.
int main(int argc, char** argv) {
    CLI::App app{"rotamint-board: the data folder, read-only, as calendar feeds and JSON"};
    std::string data = "TobanData", listen = "127.0.0.1:8080", tokenFile, feedDays = "31:400", newTokenFile;
    app.add_option("--data", data, "the data folder (default: ./TobanData)");
    app.add_option("--listen", listen, "ADDR:PORT to listen on (default: 127.0.0.1:8080; port 0: any free one)");
    app.add_option("--token-file", tokenFile, "file of one line: every path then begins with /t/TOKEN/");
    app.add_option("--feed-days", feedDays, "days before and after today the feeds hold, PAST:AHEAD (default 31:400)");
    app.add_option("--new-token", newTokenFile, "write a new random token to FILE (mode 0600) and exit");
    app.footer("Serves GET and HEAD of /feeds/members/NAME.ics, /feeds/groups/TITLE.ics, /feeds/all.ics,\n"
               "/api/on-duty?date=, /api/members/NAME?from=&to=, /api/groups and /api/status. It never writes to\n"
               "the folder. A token file is needed when the address is not a loopback address.");
    CLI11_PARSE(app, argc, argv);
    // Handled before the other values are parsed, so making a token needs neither a data folder
    // nor a usable address.
    if (!newTokenFile.empty()) return newToken(newTokenFile);

    const auto address = parseListen(listen);
    if (!address) {
        std::cerr << "rotamint-board: --listen " << listen << ": write ADDR:PORT, for example 127.0.0.1:8080\n";
        return 2;
    }
    const auto days = parseFeedDays(feedDays);
    if (!days) {
        std::cerr << "rotamint-board: --feed-days " << feedDays << ": write PAST:AHEAD in days, for example 31:400\n";
        return 2;
    }
    BoardOptions options{data, {}, *days};
    if (!tokenFile.empty()) {
        options.token = readToken(tokenFile);
        // readToken has already told the user why, so nothing more is printed. Going on with an
        // empty token would serve without the one that was asked for.
        if (options.token.empty()) return 1;
    } else if (!isLoopbackHost(address->host)) {
        std::cerr << "rotamint-board: " << address->host
                  << " is not a loopback address: give --token-file FILE (rotamint-board --new-token FILE makes one), "
                     "so that only those who know the token read the rotation\n";
        return 1;
    }

    // SIGTERM and Ctrl+C are taken by one thread that stops the server; the others never see them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // New threads inherit this mask, so it has to be set before any is started. A thread without
    // it could take the signal and end the process at once.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed then fails with an error instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);

    Board board(options, clockNow);
    // The first load is done before the port opens. Its result is not tested: with an unreadable
    // folder the board still starts, and later requests look at the folder again.
    board.snapshots().checkNow();
    BoardServer server(board, ConnectionLimits{});
    std::string why;
    // The port returned is the one to show, since with port 0 the system picks it; a negative
    // value means failure, with the reason in why.
    const int port = server.listen(address->host, address->port, why);
    if (port < 0) {
        std::cerr << "rotamint-board: cannot listen on " << listen << ": " << why
                  << " (is another program using the port? choose another with --listen)\n";
        return 1;
    }
    const bool v6 = address->host.find(':') != std::string::npos;
    std::cerr << "rotamint-board: serving " << data << " on http://" << (v6 ? "[" : "") << address->host
              << (v6 ? "]" : "") << ":" << port << "/" << (options.token.empty() ? "" : " (paths begin with /t/TOKEN/)")
              << std::endl;

    std::thread stopper([&] {
        int sig = 0;
        // A signal that arrived before this thread got here is still pending, because it is
        // blocked, and is taken at once.
        sigwait(&stopSignals, &sig);
        server.stop();
    });
    server.run();
    // The server stopped by itself (it cannot, short of a failure): the waiting thread is woken.
    pthread_kill(stopper.native_handle(), SIGTERM);
    // The thread uses server and stopSignals by reference, so it must end before main's locals are
    // destroyed.
    stopper.join();
    std::cerr << "rotamint-board: stopped\n";
    return 0;
}
