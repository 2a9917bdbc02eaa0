/*
 * Reads a list of names and mail addresses and matches it to the store's members. readMemberMail
 * brings the bytes to UTF-8, splits them into lines, has csvFields cut each line, and looks the
 * name up by a key that ignores spacing. A line that cannot be used adds a warning and the reading
 * goes on, so one bad line does not lose the others.
 */
#include "reminders/MemberMail.h"

#include <unordered_map>

#include "reminders/MailMessage.h"
#include "text/Codec.h"
#include "text/TypedText.h"

namespace rotamint {

namespace {

bool validUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the length; 0 marks a byte that cannot start a character,
        // such as a continuation byte.
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

std::string trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

// Splits one line at commas outside quotes, with "" inside quotes standing for one quote. Quoted
// fields keep their inner blanks, others are trimmed: ` a , " b "` gives "a" and " b ". As lines
// are cut before this call, a quoted field cannot span two of them.
std::vector<std::string> csvFields(std::string_view line) {
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false, wasQuoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') field += '"', ++i;
            else if (c == '"') quoted = false;
            else field += c;
        } else if (c == '"' && trimmed(field).empty()) {
            // Reached only when nothing but blanks precedes the quote; those are dropped. A quote
            // after other text, as in ab"c, stays an ordinary character.
            quoted = wasQuoted = true;
            field.clear();
        } else if (c == ',') {
            fields.push_back(wasQuoted ? field : trimmed(field));
            field.clear();
            wasQuoted = false;
        } else if (!(wasQuoted && (c == ' ' || c == '\t'))) {
            field += c;
        }
    }
    fields.push_back(wasQuoted ? field : trimmed(field));
    return fields;
}

MemberMail readMemberMail(const Store& store, std::string_view bytes) {
    MemberMail out;
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    // Shift_JIS saved by a spreadsheet is not valid UTF-8 as soon as it holds a Japanese name.
    const std::string utf8 = validUtf8(bytes) ? std::string(bytes) : toUtf8(bytes);

    // Members whose names differ only in spacing share a key, so one line gives its address to
    // each of them. Numbers start at 1, the table at 0.
    std::unordered_map<std::string, std::vector<int64_t>> byKey;
    for (int i = 0; i < store.MemCount; ++i)
        byKey[spaceInsensitiveKey(store.MemTable[static_cast<size_t>(i)])].push_back(i + 1);

    size_t p = 0;
    int lineNo = 0;
    while (p < utf8.size()) {
        size_t end = utf8.find('\n', p);
        if (end == std::string::npos) end = utf8.size();
        std::string_view line(utf8.data() + p, end - p);
        p = end + 1;
        ++lineNo;
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (trimmed(line).empty()) continue;
        const std::vector<std::string> f = csvFields(line);
        const std::string where = std::to_string(lineNo) + "行目: ";
        if (f.size() < 2 || !isMailAddress(f[1])) {
            if (lineNo == 1) continue;  // a heading ("名前,メール")
            out.warnings.push_back(where + "名前,アドレス の形ではありません（使いません）");
            continue;
        }
        // The lookup is made in CP932, the form the keys are built from. A name that cannot be
        // converted is reported as unknown.
        const auto name = toCp932(f[0]);
        const auto found = name ? byKey.find(spaceInsensitiveKey(*name)) : byKey.end();
        if (found == byKey.end()) {
            out.warnings.push_back(where + "「" + f[0] + "」というメンバーはいません（使いません）");
            continue;
        }
        for (const int64_t n : found->second) {
            // try_emplace leaves an existing entry alone, so the first address stays; repeating
            // the same address gives no warning.
            const auto [it, added] = out.address.try_emplace(n, f[1]);
            if (!added && it->second != f[1])
                out.warnings.push_back(where + "「" + f[0] + "」のアドレスは前の行にもあります（前の行を使います）");
        }
    }
    return out;
}

}  // namespace rotamint
