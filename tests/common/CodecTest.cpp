#include <gtest/gtest.h>
#include <iconv.h>

#include <memory>
#include <random>
#include <string>

#include "TestSupport.h"
#include "text/Codec.h"

namespace rotamint {
namespace {

// The conversion as iconv does it alone: an invalid or unmappable sequence gives U+FFFD and one
// byte is skipped.
std::string iconvUtf8(std::string_view in) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    std::string out;
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    while (left > 0) {
        char buf[256];
        char* dst = buf;
        size_t room = sizeof buf;
        const size_t r = iconv(cd, &src, &left, &dst, &room);
        out.append(buf, static_cast<size_t>(dst - buf));
        // E2BIG only means the 256-byte buffer filled up: src and left have already advanced, so
        // the next round goes on from there.
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            out += "\xEF\xBF\xBD";
            ++src;
            --left;
            // Returns the descriptor to its initial state before conversion resumes after the
            // skipped byte.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

TEST(Codec, TableConversionEqualsIconvForEveryPairAndRandomBytes) {
    std::string pairs;
    for (int lead = 0x80; lead < 0x100; ++lead)
        for (int trail = 0; trail < 0x100; ++trail) pairs += {static_cast<char>(lead), static_cast<char>(trail), 'x'};
    EXPECT_EQ(toUtf8(pairs), iconvUtf8(pairs));
    std::mt19937 rng(7);
    for (int k = 0; k < 300; ++k) {
        std::string s(static_cast<size_t>(rng() % 64), '\0');
        for (char& c : s) c = static_cast<char>(rng() % 4 ? rng() % 256 : 0x81 + rng() % 31);
        ASSERT_EQ(toUtf8(s), iconvUtf8(s)) << k;
        // Into a buffer of exactly the room promised (the sanitizers' build sees a byte past it),
        // planned to end anywhere: what is used is whole characters, and is their conversion.
        for (size_t n = 0; n <= s.size(); ++n)
            for (const bool crToLf : {false, true}) {
                const size_t room = detail::utf8Room(n);
                const auto buf = std::make_unique<char[]>(room);
                size_t written = 0;
                const size_t used = detail::utf8Into(s, n, buf.get(), crToLf, written);
                ASSERT_GE(used, n) << k << " " << n;
                ASSERT_LE(written, room);
                const std::string want = iconvUtf8(s.substr(0, used));
                ASSERT_EQ(std::string(buf.get(), written), crToLf ? test::crLfAsLf(want) : want) << k << " " << n;
            }
    }
    // Short texts are converted on the stack, longer ones into the string: both sides of the edge.
    for (size_t n = 150; n < 190; ++n) {
        std::string s(n, '\0');
        for (char& c : s) c = static_cast<char>(rng() % 4 ? rng() % 256 : 0x81 + rng() % 31);
        std::string out = "x";
        appendUtf8(out, s);
        ASSERT_EQ(out, "x" + iconvUtf8(s)) << n;
    }
    EXPECT_EQ(toUtf8(sj("当番ー～①") + "\x81"), "当番ー～①\xEF\xBF\xBD");  // a lead byte at the end
}

// Mostly ASCII (long runs take the eight-byte copy) with line ends, pairs and stray bytes,
// streamed with and without the line-end conversion, against iconv and a plain CR rewrite.
TEST(Codec, StreamedMixedTextEqualsIconv) {
    std::mt19937 rng(11);
    for (int k = 0; k < 200; ++k) {
        std::string s(static_cast<size_t>(rng() % 300), '\0');
        for (char& c : s) {
            const auto r = rng() % 100;
            c = static_cast<char>(r < 80 ? 'a' + rng() % 26 : r < 86 ? '\r' : r < 90 ? '\n' : r < 96 ? 0x81 + rng() % 31 : rng() % 256);
        }
        const std::string want = iconvUtf8(s);
        const std::string wantLf = test::crLfAsLf(want);
        for (const bool crToLf : {false, true}) {
            std::string joined;
            toUtf8Stream(s, [&](std::string_view piece) { joined += piece; }, crToLf);
            ASSERT_EQ(joined, crToLf ? wantLf : want) << k << " " << crToLf;
        }
    }
}

TEST(Codec, StreamsLargeTextInPiecesWithLineEnds) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += sj("当番表\t") + std::to_string(i) + "\r\n";
    text += "a\rb";
    std::string joined;
    size_t pieces = 0;
    toUtf8Stream(text, [&](std::string_view piece) { joined += piece, ++pieces; }, true);
    std::string want;
    for (int i = 0; i < 20000; ++i) want += "当番表\t" + std::to_string(i) + "\n";
    want += "a\nb";
    EXPECT_EQ(joined, want);
    // About 300 KB of output must not arrive in one piece.
    EXPECT_GT(pieces, 3u);
}

}  // namespace
}  // namespace rotamint
