// Decodes arbitrary text as base64; whatever decodes must survive a
// re-encode and decode unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/string/Base64.h"
#include "fuzz/FuzzTarget.h"

KELD_FUZZ_TARGET(base64_decode)(const uint8_t* data, size_t size) {
    const keld::FileBuffer decoded = keld::base64Decode(reinterpret_cast<const char*>(data), size);
    if (!decoded) {
        if (decoded.size() != 0) std::abort();
        return 0;
    }
    if (decoded.bytes().size() > size / 4 * 3 || decoded.data()[decoded.size()] != 0) std::abort();
    const std::string again = keld::base64Encode(decoded.data(), decoded.bytes().size());
    if (again.size() != size) std::abort();
    const keld::FileBuffer twice = keld::base64Decode(again);
    if (!twice || twice.view() != decoded.view()) std::abort();
    return 0;
}
