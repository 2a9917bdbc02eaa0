// Preloaded into a program to stand for a system without glibc's CP932 converter: every
// conversion a program asks for is refused, as iconv_open refuses a missing module.
#include <iconv.h>

#include <cerrno>

extern "C" iconv_t iconv_open(const char*, const char*) {
    errno = EINVAL;
    return reinterpret_cast<iconv_t>(-1);
}
