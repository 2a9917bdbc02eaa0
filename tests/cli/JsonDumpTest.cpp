// dump's JSON writer escapes texts by hand, a run of plain bytes at a time: every text must come
// out as the JSON library writes the same string.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "JsonDump.h"
#include "text/Codec.h"

namespace rotamint::cli {
namespace {

TEST(DumpJson, TextsAreEscapedAsTheJsonLibraryEscapesThem) {
    std::string everyAscii;
    for (int c = 1; c < 0x80; ++c) everyAscii += static_cast<char>(c);
    std::vector<std::string> texts = {"", "plain", "\"", "\\", "a\"b\\c\"", "\x1f\x01x", everyAscii, "\"" + everyAscii + "\\"};
    // The runs are found eight bytes at a time: a byte to escape (or one next to those) at every
    // place of two steps, after plain ASCII and after Japanese text (Shift_JIS, converted).
    for (size_t at = 0; at < 17; ++at)
        for (const char c : {'"', '\\', '\x01', '\x1f', '\t', '\x20', '\x7f', '!', '#', '[', ']'})
            for (const std::string& before : {std::string(at, 'a'), sj("田中 美咲") + std::string(at, '0')}) {
                texts.push_back(before + c + "bcdefgh");
                texts.push_back(before + c);
            }
    texts.push_back(sj("ー[班]") + "\"\x02" + sj("＼"));
    // A text is taken as plain ASCII, converted on the stack, or converted on the heap (past
    // 1024 bytes): a Japanese character at every place of two steps, texts at the edge of the
    // stack's room, and bytes that are not CP932 (a lead byte at the end, unassigned bytes).
    for (size_t at = 0; at < 17; ++at) texts.push_back(std::string(at, 'a') + sj("田") + "x");
    std::string kana;
    for (int i = 0; i < 513; ++i) kana += sj("あ");
    for (const size_t n : {1022, 1024, 1026}) {
        texts.push_back(kana.substr(0, n));
        texts.push_back(kana.substr(0, n - 2) + "\"");
    }
    for (const char* bad : {"\x81", "a\x81", "\xa0\xfd\xfe\xff", "\x81\x20", "\x85\x40x\"", "\xf0\x40"})
        texts.push_back(bad);
    auto s = std::make_unique<Store>();
    for (const std::string& t : texts) s->MemTable[static_cast<size_t>(s->MemCount++)] = t;
    std::string json;
    writeDumpJson(*s, [&](std::string_view piece) { json += piece; });
    for (const std::string& t : texts)
        EXPECT_NE(json.find("\n    " + nlohmann::json(toUtf8(t)).dump() + (t == texts.back() ? "\n" : ",\n")), std::string::npos)
            << nlohmann::json(toUtf8(t)).dump();
    const auto members = nlohmann::json::parse(json).at("members");
    ASSERT_EQ(members.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(members[i].get<std::string>(), toUtf8(texts[i]));
}

}  // namespace
}  // namespace rotamint::cli
