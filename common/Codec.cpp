#include "Codec.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace rotamint {
namespace {

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv: CP932 is not available");
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts in; on an invalid or unmappable sequence calls onBad(out) and skips one byte,
    // or stops when onBad returns false.
    template <class OnBad>
    bool run(std::string_view in, std::string& out, OnBad onBad) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        size_t left = in.size();
        char buf[4096];
        while (left > 0) {
            char* dst = buf;
            size_t room = sizeof buf;
            const size_t r = iconv(cd_, &src, &left, &dst, &room);
            out.append(buf, static_cast<size_t>(dst - buf));
            if (r == static_cast<size_t>(-1)) {
                if (errno == E2BIG) continue;
                if (!onBad(out)) return false;
                ++src;
                --left;
            }
        }
        return true;
    }

private:
    iconv_t cd_;
};

Converter& toCp932Converter() {
    thread_local Converter c("CP932", "UTF-8");
    return c;
}
Converter& toUtf8Converter() {
    thread_local Converter c("UTF-8", "CP932");
    return c;
}
}  // namespace

std::optional<std::string> toCp932(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    if (!toCp932Converter().run(utf8, out, [](std::string&) { return false; })) return std::nullopt;
    return out;
}

std::string toUtf8(std::string_view cp932) {
    std::string out;
    out.reserve(cp932.size() * 3 / 2);
    toUtf8Converter().run(cp932, out, [](std::string& o) {
        o += "\xEF\xBF\xBD";
        return true;
    });
    return out;
}

std::string sj(std::string_view utf8) {
    auto r = toCp932(utf8);
    if (!r) throw std::logic_error("text without a Shift_JIS form");
    return *r;
}

}  // namespace rotamint
