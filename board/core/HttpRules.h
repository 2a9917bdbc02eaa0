#pragma once
// The board's small rules of HTTP that need no socket: percent-decoding, UTF-8, dates in headers,
// validators, the token and the listen address. The server library parses requests; these only
// read the parts it hands over.
//
//   percentDecode("%E5%B1%B1%E7%94%B0") -> "山田" (UTF-8 bytes); nullopt for "%2" or "%zz"
//   httpDate(0) == "Thu, 01 Jan 1970 00:00:00 GMT"
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace rotamint::board {

// "%XX" turned into bytes, everything else kept ("+" stays "+": paths have no form encoding).
// nullopt for a broken escape.
std::optional<std::string> percentDecode(std::string_view text);
// Whether bytes are well-formed UTF-8 (no overlong forms, no surrogates, no NUL).
bool validUtf8(std::string_view bytes);

// IMF-fixdate of a time in seconds since the epoch; and back (the three forms HTTP allows are
// not all needed: the fixdate is what clients send back). nullopt when not a fixdate.
std::string httpDate(std::time_t t);
std::optional<std::time_t> parseHttpDate(std::string_view text);

// A strong validator of a body: the same bytes give the same tag, in any process.
std::string entityTag(std::string_view body);
// Whether an If-None-Match header names tag (a list, "*", weak tags compare weakly).
bool noneMatchHits(std::string_view header, std::string_view tag);

// Compares in time that depends on the lengths only, not on where the texts differ.
bool sameSecret(std::string_view a, std::string_view b);

// "ADDR:PORT" or "[ADDR]:PORT"; nullopt when not that shape or the port is not 0..65535.
struct ListenAddress {
    std::string host;
    int port = 0;
};
std::optional<ListenAddress> parseListen(std::string_view text);
// Whether a numeric host is a loopback address (127.0.0.0/8, ::1); names are not looked up, so
// "localhost" counts as not loopback and needs a token like any other.
bool isLoopbackHost(std::string_view host);

// "--feed-days PAST:AHEAD": days before and after today that the feeds hold.
struct FeedDays {
    int past = 31, ahead = 400;
};
std::optional<FeedDays> parseFeedDays(std::string_view text);

}  // namespace rotamint::board
