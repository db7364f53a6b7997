// Unpacks arbitrary text as a packed string map; whatever comes out must pack
// and unpack to itself.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/string/StringMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto map = keld::unpackStringMap(std::string_view(reinterpret_cast<const char*>(data), size));
    if (keld::unpackStringMap(keld::packStringMap(map)) != map) std::abort();
    return 0;
}
