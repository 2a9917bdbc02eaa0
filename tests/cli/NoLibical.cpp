// Preloaded into a program to stand for a system without libical: a load of it is refused, as
// dlopen refuses a library that is not installed; every other library loads as it would.
#include <dlfcn.h>

#include <cstring>

extern "C" void* dlopen(const char* file, int mode) {
    if (file && std::strstr(file, "libical")) return nullptr;
    using Open = void* (*)(const char*, int);
    static const Open next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "dlopen"));
    return next(file, mode);
}
