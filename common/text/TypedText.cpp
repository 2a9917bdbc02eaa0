#include "text/TypedText.h"

#include <algorithm>

#include "text/Codec.h"
#include "text/SjisText.h"

namespace rotamint {
namespace {

// Length of the UTF-8 sequence that starts with c (1 for a stray byte, so a scan moves on).
size_t utf8Length(unsigned char c) {
    if (c >= 0xF0) return 4;
    if (c >= 0xE0) return 3;
    if (c >= 0xC0) return 2;
    return 1;
}

}  // namespace

TypedText typedText(std::string_view utf8, size_t maxBytes, std::string_view field) {
    TypedText out;
    // In UTF-8 every byte of a multibyte character is 0x80 or above, so a byte scan finds only
    // real control characters.
    if (std::any_of(utf8.begin(), utf8.end(), [](char ch) {
            const auto c = static_cast<unsigned char>(ch);
            return c < 0x20 || c == 0x7F;
        })) {
        out.refusal = "改行やタブなどの制御文字は使えません。";
        return out;
    }
    auto bytes = toCp932(utf8);
    if (!bytes) {
        // Name the first character that has no Shift_JIS form, so the user knows what to change.
        for (size_t i = 0; i < utf8.size();) {
            const size_t n = std::min(utf8Length(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
            const std::string_view ch = utf8.substr(i, n);
            if (!toCp932(ch)) {
                out.refusal = "「" + std::string(ch) + "」は保存できない文字です（Shift_JIS にない文字）。";
                return out;
            }
            i += n;
        }
        out.refusal = "保存できない文字が含まれています（Shift_JIS にない文字）。";
        return out;
    }
    if (bytes->size() > maxBytes) {
        out.refusal = std::string(field) + "は " + std::to_string(maxBytes) + " バイト（全角 " +
                      std::to_string(maxBytes / 2) + " 文字）までです。いまは " + std::to_string(bytes->size()) +
                      " バイトです。";
        return out;
    }
    out.bytes = std::move(*bytes);
    return out;
}

std::string spaceInsensitiveKey(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (isLeadByte(c) && i + 1 < s.size()) {
            if (!(c == 0x81 && s[i + 1] == 0x40)) out.append(s.substr(i, 2));
            i += 2;
            continue;
        }
        if (c != ' ') out += s[i];
        ++i;
    }
    return out;
}

}  // namespace rotamint
