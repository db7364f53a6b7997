// Unpacks arbitrary input as a packed string map; whatever comes out must
// pack and unpack to itself. The first byte picks the layer the rest enters
// at: 0 the packed text itself, 1 the binary record (deflated and wrapped in
// base64 here), 2 a zlib stream (wrapped here), so that mutations reach the
// record parser and inflate without having to keep the outer layers intact.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/string/Base64.h"
#include "engine/core/string/Compression.h"
#include "engine/core/string/StringMap.h"
#include "fuzz/FuzzTarget.h"

KELD_FUZZ_TARGET(unpack_string_map)(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string text;
    switch (data[0] % 3) {
        case 0: text.assign(rest); break;
        case 1: {
            const std::vector<uint8_t> packed = keld::zlibCompress(rest.data(), rest.size());
            text = keld::base64Encode(packed.data(), packed.size());
            break;
        }
        default: text = keld::base64Encode(rest); break;
    }
    const auto map = keld::unpackStringMap(text);
    if (keld::unpackStringMap(keld::packStringMap(map)) != map) std::abort();
    return 0;
}
