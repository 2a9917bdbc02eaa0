// libFuzzer entry point; ROTAMINT_FUZZ_TARGET names the FuzzTargets function to drive.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rotamint::fuzz::ROTAMINT_FUZZ_TARGET(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
