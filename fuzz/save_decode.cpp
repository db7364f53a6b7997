// Decodes arbitrary input as a save. The first byte picks the layer the rest
// enters at: 0 the stored text, 1 the binary record, 2 a record wrapped in
// base64, 3 a record deflated and wrapped, so mutations reach the record
// parser without having to keep base64 or deflate intact. A damaged input
// must leave the output untouched; a decoded one must encode and decode back
// to itself both ways.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/string/Base64.h"
#include "engine/core/string/Compression.h"
#include "engine/data/SaveFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string text;
    switch (data[0] % 4) {
        case 0: text.assign(rest); break;
        case 1: {
            keld::SaveValues out{{"sentinel", "1"}};
            if (!keld::decodeSaveRecord(rest, out) && out != keld::SaveValues{{"sentinel", "1"}}) std::abort();
            return 0;
        }
        case 2: text = keld::base64Encode(rest); break;
        default: {
            const std::vector<uint8_t> packed = keld::zlibCompress(rest.data(), rest.size());
            text = keld::base64Encode(packed.data(), packed.size());
        }
    }
    keld::SaveValues out{{"sentinel", "1"}};
    if (!keld::decodeSave(text, out)) {
        if (out != keld::SaveValues{{"sentinel", "1"}}) std::abort();
        return 0;
    }
    for (bool compress : {false, true}) {
        keld::SaveValues back;
        if (!keld::decodeSave(keld::encodeSave(out, compress), back) || back != out) std::abort();
    }
    return 0;
}
