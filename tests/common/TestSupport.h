#pragma once
// Helpers for the core's tests: a private data folder, Shift_JIS literals, a heap Store.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/Codec.h"
#include "store/Store.h"

namespace rotamint::test {

// A fresh, empty folder under the system's temporary folder, removed at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;

private:
    std::filesystem::path path_;
};

// A store ready for loading: the blank group starts on 2026-12-01.
std::unique_ptr<Store> newStore();

inline std::string S(const char* utf8) { return sj(utf8); }

// A save stopped dead (as a kill -9 would stop it) right after its step 1, then 2, and so on:
// each run makes a fresh folder with prepare(dir) and saves into it with save(dir) in a child
// process, until a run reaches its end. After each, look(dir, commitLeft) sees the folder;
// commitLeft: the stop left the commit record for the next load to complete. Returns how many
// runs left one.
int stopSaveAtEveryStep(const std::function<void(TempDir&)>& prepare,
                        const std::function<void(const std::filesystem::path&)>& save,
                        const std::function<void(TempDir&, bool commitLeft)>& look);

// The folder of the checked-in fixture files.
inline std::filesystem::path fixtureDir() { return ROTAMINT_TEST_DATA; }

// Member names (Shift_JIS) that a text converted piece by piece could get wrong: ending in a lead
// byte (U+FFFD, whatever follows), in CR, holding CR LF or a lone LF, bytes no character starts
// with, half-width katakana, an empty name, a lead byte alone, a long vowel mark's trail byte "[".
inline std::vector<std::string> awkwardNames() {
    return {"\x88\x9F\x81", "\x82\xA0\r", "a\r\nb", "\n", "\x80\xA0\xFD\xFF", "\xB1\xB2\xDF", "", "\xE0", "x\x81\x5B"};
}

// A text as the command line prints it: each CR, and each CR LF, one LF.
inline std::string crLfAsLf(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out += text[i];
            continue;
        }
        out += '\n';
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    return out;
}

}  // namespace rotamint::test
