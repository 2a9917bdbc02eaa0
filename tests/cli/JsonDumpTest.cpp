// dump's JSON writer escapes texts by hand, a run of plain bytes at a time: every text must come
// out as the JSON library writes the same string.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "JsonDump.h"

namespace rotamint::cli {
namespace {

TEST(DumpJson, TextsAreEscapedAsTheJsonLibraryEscapesThem) {
    std::string everyAscii;
    for (int c = 1; c < 0x80; ++c) everyAscii += static_cast<char>(c);
    const std::string texts[] = {"", "plain", "\"", "\\", "a\"b\\c\"", "\x1f\x01x", everyAscii, "\"" + everyAscii + "\\"};
    auto s = std::make_unique<Store>();
    for (const std::string& t : texts) s->MemTable[static_cast<size_t>(s->MemCount++)] = t;
    std::string json;
    writeDumpJson(*s, [&](std::string_view piece) { json += piece; });
    for (const std::string& t : texts) EXPECT_NE(json.find("\n    " + nlohmann::json(t).dump()), std::string::npos) << nlohmann::json(t).dump();
    const auto members = nlohmann::json::parse(json).at("members");
    ASSERT_EQ(members.size(), std::size(texts));
    for (size_t i = 0; i < std::size(texts); ++i) EXPECT_EQ(members[i].get<std::string>(), texts[i]);
}

}  // namespace
}  // namespace rotamint::cli
