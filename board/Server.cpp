#include "Server.h"

#include <unistd.h>

#include <algorithm>
#include <utility>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "core/Board.h"

namespace rotamint::board {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr size_t kLogBufferBytes = 64 * 1024;
constexpr size_t kLingerBytes = 4 << 20;

std::string errorBody(int status, const char* what) {
    return std::string("{\"error\": \"") + what + "\", \"status\": " + std::to_string(status) + "}\n";
}

}  // namespace

// One event loop: one thread, its connections, and the log lines of their requests. A line is
// written with others of its loop in one write, under a lock shared by the loops, so lines never
// interleave and a request never waits for the terminal or the disk.
struct Loop {
    asio::io_context ioc{1};
    asio::executor_work_guard<asio::io_context::executor_type> work{ioc.get_executor()};
    asio::steady_timer flushTimer{ioc};
    asio::steady_timer stopTimer{ioc};
    std::string log;
    std::time_t timeKnown = -1;
    char timeText[32] = "";
    std::thread thread;

    // The local time of this second: localtime_r takes the C library's zone lock on every call.
    const char* now() {
        const std::time_t t = std::time(nullptr);
        if (t != timeKnown) {
            std::tm tm{};
            localtime_r(&t, &tm);
            std::strftime(timeText, sizeof timeText, "%Y-%m-%dT%H:%M:%S", &tm);
            timeKnown = t;
        }
        return timeText;
    }
};

struct BoardServer::Impl {
    Impl(Board& b, ConnectionLimits l) : board(b), limits(l) {
        for (int i = 0; i < std::max(limits.loops, 1); ++i) loops.push_back(std::make_unique<Loop>());
    }

    void flush(Loop& loop) {
        if (loop.log.empty()) return;
        std::lock_guard lock(logMutex);
        const char* p = loop.log.data();
        size_t left = loop.log.size();
        while (left > 0) {
            const ssize_t n = ::write(STDERR_FILENO, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;  // nowhere to write to: the lines are given up, the board goes on
            p += n;
            left -= static_cast<size_t>(n);
        }
        loop.log.clear();
    }

    void armFlush(Loop& loop) {
        loop.flushTimer.expires_after(limits.logFlush);
        loop.flushTimer.async_wait([this, &loop](beast::error_code ec) {
            if (ec) return;
            flush(loop);
            armFlush(loop);
        });
    }

    void accept();

    Board& board;
    const ConnectionLimits limits;
    std::atomic<int> open{0};
    std::mutex logMutex;
    std::vector<std::unique_ptr<Loop>> loops;
    // Declared after the loops: closed before their contexts go.
    std::optional<tcp::acceptor> acceptor;
    std::optional<tcp::socket> incoming;
    size_t nextLoop = 0;
    std::optional<asio::steady_timer> acceptPause;
    bool stopping = false;  // on the first loop, as the acceptor
};

namespace {

// One connection: read a head (bounded in bytes and time), answer it from the Board, write the
// answer (bounded in time), and again while the client keeps the connection.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(BoardServer::Impl& server, Loop& loop, tcp::socket socket)
        : server_(server), limits_(server.limits), loop_(loop), stream_(std::move(socket)),
          buffer_(server.limits.headBytes + 64 * 1024) {}
    ~Session() { --server_.open; }

    void start() { waitForRequest(); }

private:
    // A keep-alive connection may wait idle for its next request; the head's own deadline starts
    // with its first byte.
    void waitForRequest() {
        if (buffer_.size() > 0) return readHead();
        stream_.expires_after(limits_.idle);
        stream_.async_read_some(buffer_.prepare(4096), [self = shared_from_this()](beast::error_code ec, size_t n) {
            if (ec) return;
            self->buffer_.commit(n);
            self->readHead();
        });
    }

    void readHead() {
        started_ = Clock::now();
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(limits_.headBytes));
        stream_.expires_after(limits_.requestHead);
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = shared_from_this()](beast::error_code ec, size_t) { self->onHead(ec); });
    }

    void onHead(beast::error_code ec) {
        if (ec) {
            // A client that went away or ran out of time gets no answer; one that sent what is not
            // HTTP, or too much of it, is told so and the connection closed: what follows cannot be
            // told apart from a next request.
            if (ec.category() != http::make_error_code(http::error::end_of_stream).category() ||
                ec == http::error::end_of_stream || ec == http::error::partial_message)
                return;
            if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
                const auto data = static_cast<const char*>(buffer_.data().data());
                const bool inRequestLine = std::find(data, data + buffer_.size(), '\n') == data + buffer_.size();
                return refuse(inRequestLine ? 414 : 431);
            }
            return refuse(400);
        }
        const auto& req = parser_->get();
        if (req.target().size() > limits_.targetBytes) return refuse(414);
        size_t fields = 0;
        for (const auto& f : req) {
            if (++fields > limits_.maxHeaders || f.name_string().size() + f.value().size() + 2 > limits_.headerLine)
                return refuse(431);
        }
        const auto text = [&](auto field) { return std::string(req[field]); };
        const BoardRequest r{std::string(req.method_string()),
                             std::string(req.target()),
                             text(http::field::if_none_match),
                             text(http::field::if_modified_since),
                             text(http::field::host),
                             text("X-Forwarded-Proto")};
        const BoardAnswer a = server_.board.answer(r);
        head_ = req.method() == http::verb::head;
        method_ = r.method;
        logPath_ = a.logPath;
        // A body is never read: the connection ends after the answer rather than read it as a request.
        close_ = !req.keep_alive() || !parser_->is_done() || served_ + 1 >= limits_.requestsPerConnection;
        linger_ = !parser_->is_done();

        auto& res = res_.emplace();
        res.version(req.version());
        res.result(static_cast<unsigned>(a.status));
        if (!a.etag.empty()) res.set(http::field::etag, a.etag);
        if (!a.lastModified.empty()) res.set(http::field::last_modified, a.lastModified);
        if (!a.allow.empty()) res.set(http::field::allow, a.allow);
        res.set(http::field::cache_control, "public, max-age=5");
        res.set("X-Content-Type-Options", "nosniff");
        body_.reset();
        bytes_ = 0;
        if (a.status != 304) {
            body_ = a.body;
            const size_t size = body_ ? body_->size() : 0;
            res.set(http::field::content_type, a.contentType);
            res.content_length(size);
            // The cached text itself goes out, not a copy of it per request.
            if (!head_ && size > 0) {
                res.body().data = const_cast<char*>(body_->data());
                res.body().size = size;
                bytes_ = size;
            }
        }
        res.body().more = false;
        res.keep_alive(!close_);
        write();
    }

    // The transport's own refusals: the request was not (wholly) read.
    void refuse(int status) {
        const char* what = status == 414   ? "the request line is too long"
                           : status == 431 ? "the request's header fields are too large"
                                           : "a request the board does not understand";
        head_ = false;
        method_.clear();
        logPath_.clear();
        if (parser_ && parser_->got_some() && status != 400) {
            // The head was read as far as the limit: its method and target may still be logged.
            if (const auto& req = parser_->get(); !req.method_string().empty()) {
                method_ = std::string(req.method_string());
                logPath_ = server_.board.loggedPath(std::string_view(req.target().data(), req.target().size()));
            }
        }
        body_ = std::make_shared<const std::string>(errorBody(status, what));
        bytes_ = body_->size();
        close_ = linger_ = true;
        auto& res = res_.emplace();
        res.version(11);
        res.result(static_cast<unsigned>(status));
        res.set(http::field::content_type, "application/json; charset=utf-8");
        res.content_length(body_->size());
        res.body().data = const_cast<char*>(body_->data());
        res.body().size = body_->size();
        res.body().more = false;
        res.keep_alive(false);
        write();
    }

    void write() {
        stream_.expires_after(limits_.response);
        http::async_write(stream_, *res_, [self = shared_from_this()](beast::error_code ec, size_t) { self->onWritten(ec); });
    }

    void onWritten(beast::error_code ec) {
        log();
        res_.reset();
        body_.reset();
        if (ec) return;
        if (close_) return finish();
        ++served_;
        waitForRequest();
    }

    void log() {
        const auto ms = std::chrono::duration<double, std::milli>(Clock::now() - started_).count();
        char head[64];
        std::snprintf(head, sizeof head, "%s %s ", loop_.now(), method_.empty() ? "-" : method_.c_str());
        char tail[64];
        std::snprintf(tail, sizeof tail, " %u %zu %.1fms\n", res_ ? res_->result_int() : 0u, bytes_, ms);
        loop_.log += head;
        loop_.log += logPath_;
        loop_.log += tail;
        if (loop_.log.size() >= kLogBufferBytes) server_.flush(loop_);
    }

    // The answer is out; what the client still sends is read and dropped for a moment, so that
    // closing with unread bytes does not reset the connection before the client read the answer.
    void finish() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        if (!linger_) return;
        buffer_.clear();
        stream_.expires_after(std::chrono::seconds(1));
        drain();
    }

    void drain() {
        stream_.async_read_some(buffer_.prepare(64 * 1024), [self = shared_from_this()](beast::error_code ec, size_t n) {
            self->drained_ += n;
            if (!ec && self->drained_ < kLingerBytes) self->drain();
        });
    }

    BoardServer::Impl& server_;
    const ConnectionLimits& limits_;
    Loop& loop_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::empty_body>> parser_;
    std::optional<http::response<http::buffer_body>> res_;
    std::shared_ptr<const std::string> body_;  // kept while the answer is written from it
    std::string method_, logPath_;
    Clock::time_point started_;
    size_t served_ = 0, bytes_ = 0, drained_ = 0;
    bool head_ = false, close_ = false, linger_ = false;
};

}  // namespace

void BoardServer::Impl::accept() {
    if (stopping) return;
    // Connections are dealt to the loops in turn; each stays on its loop for its whole life.
    Loop& target = *loops[nextLoop];
    nextLoop = (nextLoop + 1) % loops.size();
    incoming.emplace(target.ioc);
    acceptor->async_accept(*incoming, [this, &target](beast::error_code ec) {
        if (ec == asio::error::operation_aborted) return;
        if (ec) {
            // Out of descriptors or the like: try again shortly rather than spin.
            acceptPause->expires_after(std::chrono::milliseconds(50));
            acceptPause->async_wait([this](beast::error_code e) {
                if (!e) accept();
            });
            return;
        }
        tcp::socket socket = std::move(*incoming);
        if (++open > limits.maxOpen) {
            --open;
            beast::error_code ignored;
            socket.close(ignored);
        } else {
            socket.set_option(tcp::no_delay(true), ec);
            auto session = std::make_shared<Session>(*this, target, std::move(socket));
            asio::post(target.ioc, [session] { session->start(); });
        }
        accept();
    });
}

BoardServer::BoardServer(Board& board, ConnectionLimits limits) : impl_(std::make_unique<Impl>(board, limits)) {}

BoardServer::~BoardServer() = default;

int BoardServer::listen(const std::string& host, int port, std::string& error) {
    Loop& first = *impl_->loops.front();
    beast::error_code ec;
    tcp::endpoint endpoint;
    const auto address = asio::ip::make_address(host, ec);
    if (!ec) {
        endpoint = tcp::endpoint(address, static_cast<unsigned short>(port));
    } else {
        tcp::resolver resolver(first.ioc);
        const auto found = resolver.resolve(host, std::to_string(port), tcp::resolver::passive, ec);
        if (ec || found.empty()) {
            error = ec ? ec.message() : "no such address";
            return -1;
        }
        endpoint = found.begin()->endpoint();
    }
    auto& acceptor = impl_->acceptor.emplace(first.ioc);
    if (acceptor.open(endpoint.protocol(), ec) || acceptor.set_option(tcp::acceptor::reuse_address(true), ec) ||
        acceptor.bind(endpoint, ec) || acceptor.listen(asio::socket_base::max_listen_connections, ec)) {
        error = ec.message();
        impl_->acceptor.reset();
        return -1;
    }
    return acceptor.local_endpoint().port();
}

void BoardServer::run() {
    impl_->acceptPause.emplace(impl_->loops.front()->ioc);
    impl_->accept();
    for (auto& loop : impl_->loops) {
        impl_->armFlush(*loop);
        loop->thread = std::thread([&ioc = loop->ioc] { ioc.run(); });
    }
    for (auto& loop : impl_->loops) loop->thread.join();
    for (auto& loop : impl_->loops) impl_->flush(*loop);
}

// Callable from any thread. New connections are refused at once; each loop then runs a moment
// longer before it stops, so that the completions of answers already sent (which write their log
// lines) still run: a client may have read its answer before the loop got back to it.
void BoardServer::stop() {
    asio::post(impl_->loops.front()->ioc, [impl = impl_.get()] {
        beast::error_code ignored;
        impl->stopping = true;
        if (impl->acceptor) impl->acceptor->close(ignored);
        if (impl->acceptPause) impl->acceptPause->cancel();
    });
    for (auto& loop : impl_->loops)
        asio::post(loop->ioc, [l = loop.get(), grace = impl_->limits.stopGrace] {
            l->stopTimer.expires_after(grace);
            l->stopTimer.async_wait([l](beast::error_code) { l->ioc.stop(); });
        });
}

}  // namespace rotamint::board
