#include "Server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace rotamint::board {
namespace {

using Clock = std::chrono::steady_clock;

struct HeadFlags {
    bool tooLarge = false;
    bool closeAfter = false;
    Clock::time_point started;
};
thread_local HeadFlags* currentHead = nullptr;

// The socket as the library's Stream, with a deadline for each request head and each answer: a
// client that sends (or reads) one byte a second is dropped when its deadline passes, which a
// timeout per read alone would never do.
class DeadlineStream final : public httplib::Stream {
public:
    DeadlineStream(int sock, const ConnectionLimits& limits) : sock_(sock), limits_(limits) {}

    void startRequest() {
        const auto now = Clock::now();
        readDeadline_ = now + limits_.requestHead;
        writeDeadline_ = now + limits_.requestHead + limits_.response;
        headBytes_ = 0;
        lineLength_ = 0;
        headDone_ = false;
        firstLine_ = true;
        flags_ = {};
        flags_.started = now;
        currentHead = &flags_;
    }
    bool hasBuffered() const { return pos_ < end_; }
    bool waitForRequest() {
        if (hasBuffered()) return true;
        pollfd p{sock_, POLLIN, 0};
        return ::poll(&p, 1, static_cast<int>(limits_.idle.count())) > 0 && (p.revents & (POLLIN | POLLHUP)) != 0;
    }

    bool is_readable() const override { return hasBuffered() || waitFor(POLLIN, readDeadline_); }
    bool is_writable() const override { return waitFor(POLLOUT, writeDeadline_); }

    ssize_t read(char* ptr, size_t size) override {
        if (!hasBuffered()) {
            if (!waitFor(POLLIN, readDeadline_)) return -1;
            const ssize_t n = ::recv(sock_, buffer_, sizeof buffer_, 0);
            if (n <= 0) return n;
            pos_ = 0;
            end_ = static_cast<size_t>(n);
        }
        const size_t n = std::min(size, end_ - pos_);
        for (size_t i = 0; i < n && !headDone_; ++i) countHeadByte(buffer_[pos_ + i]);
        if (flags_.tooLarge) return -1;
        std::memcpy(ptr, buffer_ + pos_, n);
        pos_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) return -1;
        return ::send(sock_, ptr, size, MSG_NOSIGNAL);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { address(::getpeername, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { address(::getsockname, ip, port); }
    socket_t socket() const override { return sock_; }

private:
    // The head's size and its longest header line, counted as the bytes pass: the library reads a
    // line whole before it looks at its length.
    void countHeadByte(char c) {
        if (++headBytes_ > limits_.headBytes) flags_.tooLarge = true;
        if (c != '\n') {
            if (++lineLength_ > limits_.headerLine + 1 && !firstLine_) flags_.tooLarge = true;
            return;
        }
        if (lineLength_ == 0 || (lineLength_ == 1 && !firstLine_)) headDone_ = !firstLine_;
        firstLine_ = false;
        lineLength_ = 0;
    }

    bool waitFor(short events, Clock::time_point deadline) const {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{sock_, events, 0};
        return ::poll(&p, 1, static_cast<int>(left)) > 0 && (p.revents & (events | POLLHUP)) != 0;
    }

    template <class F>
    void address(F get, std::string& ip, int& port) const {
        sockaddr_storage a{};
        socklen_t len = sizeof a;
        if (get(sock_, reinterpret_cast<sockaddr*>(&a), &len) != 0) return;
        char text[INET6_ADDRSTRLEN] = "";
        if (a.ss_family == AF_INET) {
            const auto* v4 = reinterpret_cast<const sockaddr_in*>(&a);
            ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
            port = ntohs(v4->sin_port);
        } else if (a.ss_family == AF_INET6) {
            const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&a);
            ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
            port = ntohs(v6->sin6_port);
        }
        ip = text;
    }

public:
    bool closeAfter() const { return flags_.closeAfter; }

private:
    const int sock_;
    const ConnectionLimits& limits_;
    char buffer_[4096];
    size_t pos_ = 0, end_ = 0;
    Clock::time_point readDeadline_, writeDeadline_;
    size_t headBytes_ = 0, lineLength_ = 0;
    bool headDone_ = false, firstLine_ = true;
    HeadFlags flags_;
};

// The library's pool, with a count of the connections accepted and not yet closed.
class CountingPool final : public httplib::TaskQueue {
public:
    CountingPool(int threads, std::atomic<int>& pending) : pool_(static_cast<size_t>(threads)), pending_(pending) {}
    void enqueue(std::function<void()> fn) override {
        ++pending_;
        pool_.enqueue([this, fn = std::move(fn)] {
            fn();
            --pending_;
        });
    }
    void shutdown() override { pool_.shutdown(); }

private:
    httplib::ThreadPool pool_;
    std::atomic<int>& pending_;
};

}  // namespace

BoardServer::BoardServer(ConnectionLimits limits) : limits_(limits) {
    new_task_queue = [this] { return new CountingPool(limits_.threads, pending_); };
}

bool BoardServer::headTooLarge() { return currentHead && currentHead->tooLarge; }

void BoardServer::closeAfterAnswer() {
    if (currentHead) currentHead->closeAfter = true;
}

std::chrono::steady_clock::time_point BoardServer::requestStarted() {
    return currentHead ? currentHead->started : Clock::now();
}

bool BoardServer::process_and_close_socket(socket_t sock) {
    bool ok = true;
    if (pending_.load() <= limits_.maxOpen) {
        DeadlineStream stream(sock, limits_);
        for (size_t n = 0; n < limits_.requestsPerConnection && is_running(); ++n) {
            if (!stream.waitForRequest()) break;
            stream.startRequest();
            bool closed = false;
            const bool last = n + 1 == limits_.requestsPerConnection;
            ok = process_request(stream, last, closed, [](httplib::Request&) {});
            currentHead = nullptr;
            if (!ok || closed || stream.closeAfter()) break;
        }
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

}  // namespace rotamint::board
