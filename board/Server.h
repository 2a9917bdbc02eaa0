#pragma once
// The HTTP side: Boost.Beast parses each request, a few event loops carry the connections, and
// this class only bounds what a client may cost (time and bytes per request head, open
// connections) and hands the parsed request to the Board. No thread waits on one client: a
// connection costs a buffer and a few handlers, so a busy or slow client never keeps another
// waiting for a thread.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace rotamint::board {

class Board;

struct ConnectionLimits {
    std::chrono::milliseconds requestHead{10000};  // the whole request line and headers
    std::chrono::milliseconds response{30000};     // the whole answer, to a slow reader too
    std::chrono::milliseconds idle{5000};          // keep-alive wait for the next request
    std::chrono::milliseconds logFlush{100};       // log lines wait at most this long in memory
    std::chrono::milliseconds stopGrace{200};      // after stop(): answers already sent finish
    size_t headBytes = 1 << 20;                    // beyond this: 431 (414 while still in the request line)
    size_t maxHeaders = 100;                       // beyond this: 431
    size_t headerLine = 8192;                      // a longer header line: 431
    size_t targetBytes = 8192;                     // a longer target: 414
    size_t requestsPerConnection = 1000;
    // Event loops, one thread each. Two keep up with a client fetching year-long feeds over 50
    // connections; more raise the rate of large answers a little but let some of them wait far
    // longer, for the client then reads its connections unevenly.
    int loops = 2;
    int maxOpen = 512;
};

class BoardServer {
public:
    BoardServer(Board& board, ConnectionLimits limits);
    ~BoardServer();
    BoardServer(const BoardServer&) = delete;
    BoardServer& operator=(const BoardServer&) = delete;

    // Binds and listens; the port bound (the system's choice for port 0), or -1 with the reason.
    int listen(const std::string& host, int port, std::string& error);
    // Serves until stop(); then writes out what is left of the log.
    void run();
    // From any thread: no new connection is taken; after stopGrace the loops end and the open
    // connections are dropped.
    void stop();

    struct Impl;  // the loops, the acceptor and the log: the connections reach into it

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace rotamint::board
