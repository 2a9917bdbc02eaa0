#pragma once
// The one rule for text a person types into a field that a data file keeps (a member's name, a
// group's title, a duty's or a team's name): what may be typed, the key two such texts are
// compared by, and the reason a text is refused. Every editor and the command line use it.
//
//   const TypedText t = typedText(edit.text().toStdString(), kMaxTitleBytes, "タイトル");
//   if (!t.accepted()) showWarning(QString::fromStdString(t.refusal));
//   else store(t.bytes);
#include <cstddef>
#include <string>
#include <string_view>

namespace rotamint {

struct TypedText {
    std::string bytes;    // Shift_JIS, exactly as typed, when accepted
    std::string refusal;  // otherwise why not, UTF-8 (it may name a character Shift_JIS lacks)
    bool accepted() const { return refusal.empty(); }
};

inline constexpr size_t kNoByteLimit = static_cast<size_t>(-1);

// Refuses a control character (a line end or the end-of-file byte would break a line-based
// file; a TAB would move every later column of the TAB-separated exports), a character
// Shift_JIS cannot hold (named in the reason), and more than maxBytes Shift_JIS bytes (the
// reason names the field: "タイトルは 999 バイト（全角 499 文字）までです。…").
TypedText typedText(std::string_view utf8, size_t maxBytes = kNoByteLimit, std::string_view field = {});

// The key two names or titles are compared by: every half-width space and every full-width
// space (81 40, on character boundaries) removed wherever it stands. Shift_JIS in and out.
//   spaceInsensitiveKey(sj("山田　太郎 ")) == sj("山田太郎")
std::string spaceInsensitiveKey(std::string_view sjis);

}  // namespace rotamint
