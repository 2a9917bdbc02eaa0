#pragma once
// The HTTP side: the server library's server with the board's limits on every connection. The
// library parses each request; this class only bounds what a client may cost (time and bytes
// per request head, open connections) and hands the parsed request to the Board.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>

namespace rotamint::board {

struct ConnectionLimits {
    std::chrono::milliseconds requestHead{10000};  // the whole request line and headers
    std::chrono::milliseconds response{30000};     // the whole answer, to a slow reader too
    std::chrono::milliseconds idle{5000};          // keep-alive wait for the next request
    size_t headBytes = 1 << 20;                    // beyond this the connection is dropped
    size_t maxHeaders = 100;                       // beyond this: 431
    size_t headerLine = 8192;                      // the library refuses longer lines; said as 431
    size_t requestsPerConnection = 1000;
    int threads = 64;
    int maxOpen = 512;
};

class BoardServer : public httplib::Server {
public:
    explicit BoardServer(ConnectionLimits limits);
    const ConnectionLimits& limits() const { return limits_; }
    // Whether the request now being handled on this thread had a header line over the library's
    // limit or more head bytes than allowed (then a 400 of the library is a 431).
    static bool headTooLarge();
    // After an answer to a request the library could not read: the connection is closed then, for
    // what follows in it cannot be told apart from a next request.
    static void closeAfterAnswer();
    // When the request now being handled on this thread began to arrive.
    static std::chrono::steady_clock::time_point requestStarted();

private:
    bool process_and_close_socket(socket_t sock) override;

    const ConnectionLimits limits_;
    std::atomic<int> pending_{0};
};

}  // namespace rotamint::board
