/*
 * Folds text into content lines and unfolds it again, one line at a time. Both directions take
 * their lines from forEachLine, which hides whether CR LF or LF ended them; folding then writes CR
 * LF, unfolding LF. Nothing is kept between calls.
 */
#include "text/ContentLines.h"

namespace rotamint {
namespace {

bool isContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }

void foldLine(std::string& out, std::string_view line) {
    size_t room = kContentLineOctets;
    size_t p = 0;
    // A 200-byte ASCII line goes out as 75 bytes, then a space and 74, then a space and 51; one of
    // exactly 75 stays whole. The test also keeps line[cut] below inside the line.
    while (line.size() - p > room) {
        size_t cut = p + room;
        while (cut > p && isContinuationByte(static_cast<unsigned char>(line[cut]))) --cut;
        if (cut == p) cut = p + room;  // not UTF-8: cut anywhere rather than loop
        out.append(line, p, cut - p);
        out += "\r\n ";
        p = cut;
        room = kContentLineOctets - 1;  // the leading space counts
    }
    out.append(line, p);
    out += "\r\n";
}

// Hands each line to f without its CR LF or lone LF.
template <class F>
void forEachLine(std::string_view text, F f) {
    size_t p = 0;
    while (p < text.size()) {
        size_t end = text.find('\n', p);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(p, end - p);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        f(line);
        p = end + 1;
    }
}

}  // namespace

std::string foldContentLines(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32 + 16);
    forEachLine(text, [&](std::string_view line) { foldLine(out, line); });
    return out;
}

void appendFoldedLine(std::string& out, std::string_view line) { foldLine(out, line); }

std::string unfoldContentLines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    forEachLine(text, [&](std::string_view line) {
        // A first line that starts with a blank has nothing to continue and is kept as it stands.
        if (!line.empty() && (line.front() == ' ' || line.front() == '\t') && !out.empty()) {
            out.pop_back();  // the LF of the line this one continues
            line.remove_prefix(1);
        }
        out.append(line);
        out += '\n';
    });
    return out;
}

}  // namespace rotamint
