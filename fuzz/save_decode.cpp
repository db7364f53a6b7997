// Decodes arbitrary input as a save. The first byte picks the layer the rest
// enters at: 0 the stored text, 1 the binary record, 2 a record wrapped in
// base64, 3 a record deflated and wrapped, so mutations reach the record
// parser without having to keep base64 or deflate intact. With bit 2 of that
// byte set, the rest is a record without its checksum and the right checksum
// is appended: mutations then reach the pairs, which a checksum that no longer
// matches would stop (and never stops them). A damaged input must leave the
// output untouched; a decoded one must encode and decode back to itself both
// ways.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/string/Base64.h"
#include "engine/core/string/Checksum.h"
#include "engine/core/string/Compression.h"
#include "engine/data/SaveFormat.h"
#include "fuzz/FuzzTarget.h"

namespace {

const keld::SaveValues kSaveUntouched{{"sentinel", "1"}};

std::string withChecksum(std::string_view body) {
    std::string record(body);
    const uint32_t crc = keld::crc32(body);
    for (int shift = 0; shift < 32; shift += 8) record.push_back(static_cast<char>((crc >> shift) & 0xFF));
    return record;
}

}  // namespace

KELD_FUZZ_TARGET(save_decode)(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t layer = data[0] % 4;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const bool checked = layer != 0 && (data[0] & 4);
    const std::string record = checked ? withChecksum(rest) : std::string(rest);
    keld::SaveValues out = kSaveUntouched;
    std::string error;
    bool decoded = false;
    switch (layer) {
        case 0: decoded = keld::decodeSave(record, out, &error); break;
        case 1: decoded = keld::decodeSaveRecord(record, out, &error); break;
        case 2: decoded = keld::decodeSave(keld::base64Encode(record), out, &error); break;
        default: {
            const std::vector<uint8_t> packed = keld::zlibCompress(record.data(), record.size());
            decoded = keld::decodeSave(keld::base64Encode(packed.data(), packed.size()), out, &error);
        }
    }
    if (!decoded) {
        if (out != kSaveUntouched) std::abort();
        if (checked && error == "checksum mismatch") std::abort();
        return 0;
    }
    for (bool compress : {false, true}) {
        keld::SaveValues back;
        if (!keld::decodeSave(keld::encodeSave(out, compress), back) || back != out) std::abort();
    }
    return 0;
}
