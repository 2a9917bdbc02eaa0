#pragma once
// The board's answers: a request (method, target, validators) in, an answer (status, type,
// body, validators) out, with no socket in between. The server only translates.
//
// Answers are pure functions of (snapshot, day, route): the body of one is made once and kept
// until the snapshot or the day changes. The token, when there is one, is the first segment
// after /t/; a wrong or missing one reads as an unknown path.
//
//   Board board({.data = "TobanData"});
//   BoardAnswer a = board.answer({"GET", "/feeds/members/3.ics"});
//   // a.status == 200, a.contentType == "text/calendar; charset=utf-8", *a.body is the calendar
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "HttpRules.h"
#include "Snapshot.h"
#include "calendar/Clock.h"

namespace rotamint::board {

struct BoardOptions {
    std::filesystem::path data = "TobanData";
    std::string token;  // empty: no token in the paths
    FeedDays feedDays;
};

struct BoardRequest {
    std::string method;
    std::string target;  // as sent: path and query, percent-encoded
    std::string ifNoneMatch, ifModifiedSince;
    std::string host;            // the Host header: the pages' feed addresses
    std::string forwardedProto;  // X-Forwarded-Proto of a proxy in front ("https")
};

struct BoardAnswer {
    int status = 200;
    std::string contentType;
    std::shared_ptr<const std::string> body;  // for HEAD as for GET; the server leaves it out
    std::string etag, lastModified;
    std::string allow;    // for 405
    std::string logPath;  // the path with the token hidden
};

class Board {
public:
    using NowClock = std::function<DateTime()>;
    explicit Board(BoardOptions options, NowClock now = Clock::now,
                   SnapshotSource::SteadyClock steady = std::chrono::steady_clock::now);

    BoardAnswer answer(const BoardRequest& request);
    SnapshotSource& snapshots() { return source_; }
    // The target as it may be logged: the token replaced by "…".
    std::string loggedPath(std::string_view target) const;

private:
    struct Made {
        int status = 200;
        std::string contentType;
        std::shared_ptr<const std::string> body;
        std::string etag;
    };
    std::shared_ptr<const Made> route(const std::string& path, const std::string& query,
                                      const std::shared_ptr<const Snapshot>& snap, DateTime now,
                                      const BoardRequest& request);
    std::shared_ptr<const Made> cached(const std::string& key, uint64_t version, Date day);
    void keep(const std::string& key, uint64_t version, Date day, std::shared_ptr<const Made> made);

    const BoardOptions options_;
    const NowClock now_;
    SnapshotSource source_;
    const std::string icalError_;
    std::shared_mutex cacheMutex_;  // many readers, a writer when an answer is made
    uint64_t cacheVersion_ = 0;
    Date cacheDay_;
    std::unordered_map<std::string, std::shared_ptr<const Made>> cache_;
};

}  // namespace rotamint::board
