/*
 * Checks the small text rules the board's HTTP side rests on, each as a plain function with no
 * board, folder or socket. Most tests walk a table of inputs and expected results, with an empty
 * optional standing for refused input. The cases lean towards the edges: cut-off escapes, overlong
 * bytes, ports out of range and dates in other forms. The tests share no state and can run in any
 * order.
 */
#include "HttpRules.h"

#include <gtest/gtest.h>

namespace rotamint::board {
namespace {

TEST(HttpRules, PercentDecodingRefusesBrokenEscapes) {
    const struct {
        const char* in;
        std::optional<std::string> out;
    } cases[] = {
        {"abc", "abc"},
        {"%E5%B1%B1", "\xE5\xB1\xB1"},
        {"a+b", "a+b"},
        {"%2e%2E", ".."},
        {"%00", std::string(1, '\0')},
        {"%", std::nullopt},
        {"%2", std::nullopt},
        {"ab%", std::nullopt},
        {"%zz", std::nullopt},
        {"%g0", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(percentDecode(c.in), c.out) << c.in;
}

TEST(HttpRules, Utf8IsWellFormedOrRefused) {
    const struct {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"plain", true},
        {"\xE5\xB1\xB1\xE7\x94\xB0", true},          // 山田
        {"\xF0\x9F\x98\x80", true},                  // outside the BMP
        {std::string("a\0b", 3), false},             // NUL
        {"\xFF", false},
        {"\xC0\xAF", false},                          // overlong '/'
        {"\xE0\x80\xAF", false},                      // overlong, three bytes
        {"\xED\xA0\x80", false},                      // a surrogate
        {"\xE5\xB1", false},                          // cut short
        {"\xF4\x90\x80\x80", false},                  // past U+10FFFF
    };
    // Printed through PrintToString because many rows are not valid text and would garble the
    // message.
    for (const auto& c : cases) EXPECT_EQ(validUtf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
}

TEST(HttpRules, HttpDatesRoundTrip) {
    EXPECT_EQ(httpDate(0), "Thu, 01 Jan 1970 00:00:00 GMT");
    EXPECT_EQ(httpDate(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
    // The last value is the start of 2027, so the round trip also covers a date near the fixed day
    // of the board tests.
    for (const std::time_t t : {std::time_t{0}, std::time_t{784111777}, std::time_t{1798761600}})
        EXPECT_EQ(parseHttpDate(httpDate(t)), t);
    // Only the one fixed form is read: the older form with the full weekday and a two-digit year
    // is refused too, as is hour 25.
    for (const char* bad : {"", "Sun, 06 Nov 1994 08:49:37", "Sunday, 06-Nov-94 08:49:37 GMT",
                            "Sun, 06 Xyz 1994 08:49:37 GMT", "Sun, 06 Nov 1994 25:49:37 GMT"})
        EXPECT_EQ(parseHttpDate(bad), std::nullopt) << bad;
}

TEST(HttpRules, EntityTagsFollowTheBytes) {
    EXPECT_EQ(entityTag("abc"), entityTag(std::string("abc")));
    EXPECT_NE(entityTag("abc"), entityTag("abd"));
    EXPECT_NE(entityTag(""), entityTag(std::string(1, '\0')));
    // The two quotes HTTP puts round a tag leave 32 characters between them.
    EXPECT_EQ(entityTag("x").size(), 34u);
    const std::string tag = entityTag("body");
    EXPECT_TRUE(noneMatchHits(tag, tag));
    EXPECT_TRUE(noneMatchHits("\"other\", " + tag, tag));
    EXPECT_TRUE(noneMatchHits("W/" + tag, tag));
    EXPECT_TRUE(noneMatchHits(" * ", tag));
    EXPECT_FALSE(noneMatchHits("\"other\"", tag));
    // Part of a tag is no match, so the comparison must cover the whole of it.
    EXPECT_FALSE(noneMatchHits(tag.substr(0, 10), tag));
}

TEST(HttpRules, SecretsCompareWhole) {
    EXPECT_TRUE(sameSecret("0123456789abcdef", "0123456789abcdef"));
    EXPECT_FALSE(sameSecret("0123456789abcdef", "0123456789abcdeF"));
    // A shared beginning is not enough in either direction, one character short or one too many.
    EXPECT_FALSE(sameSecret("0123456789abcdef", "0123456789abcde"));
    EXPECT_FALSE(sameSecret("0123456789abcdef", "0123456789abcdef0"));
    EXPECT_FALSE(sameSecret("", "x"));
    EXPECT_FALSE(sameSecret("x", ""));
}

TEST(HttpRules, ListenAddressesAndLoopback) {
    const struct {
        const char* text;
        bool ok;
        const char* host;
        int port;
        bool loopback;
    } cases[] = {
        {"127.0.0.1:8080", true, "127.0.0.1", 8080, true},
        {"127.1.2.3:0", true, "127.1.2.3", 0, true},
        {"[::1]:80", true, "::1", 80, true},
        {"0.0.0.0:8080", true, "0.0.0.0", 8080, false},
        {"192.168.1.5:443", true, "192.168.1.5", 443, false},
        {"[::]:8080", true, "::", 8080, false},
        {"localhost:8080", true, "localhost", 8080, false},  // a name is not taken on trust
        {"::1:80", false, "", 0, false},
        {"127.0.0.1", false, "", 0, false},
        {"127.0.0.1:65536", false, "", 0, false},
        {"127.0.0.1:-1", false, "", 0, false},
        {":8080", false, "", 0, false},
    };
    for (const auto& c : cases) {
        const auto a = parseListen(c.text);
        // Must stop on a mismatch, because the lines below read through a. Rows that expect a
        // refusal end at the continue, so their host and port are only fillers.
        ASSERT_EQ(a.has_value(), c.ok) << c.text;
        if (!a) continue;
        // The brackets round an IPv6 address are gone from the host: [::1]:80 gives ::1 and 80.
        // Without them ::1:80 is refused, since the port cannot be told from the address.
        EXPECT_EQ(a->host, c.host);
        EXPECT_EQ(a->port, c.port);
        EXPECT_EQ(isLoopbackHost(a->host), c.loopback) << c.text;
    }
}

TEST(HttpRules, FeedDays) {
    // The number before the colon is the days back, the one after it the days ahead.
    EXPECT_EQ(parseFeedDays("31:400")->past, 31);
    EXPECT_EQ(parseFeedDays("0:7")->ahead, 7);
    // Both numbers must be there, neither may be negative, a third is refused, and 99999 days is
    // over the limit.
    for (const char* bad : {"", "31", "31:", ":400", "-1:5", "a:b", "31:400:1", "1:99999"})
        EXPECT_EQ(parseFeedDays(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace rotamint::board
