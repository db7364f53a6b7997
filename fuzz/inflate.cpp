// Inflates arbitrary bytes under a small cap; the output stays under the cap
// and what inflates deflates and inflates back to itself.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/core/string/Compression.h"
#include "fuzz/FuzzTarget.h"

KELD_FUZZ_TARGET(inflate)(const uint8_t* data, size_t size) {
    constexpr size_t kCap = 1 << 20;
    std::vector<uint8_t> out;
    const bool ok = keld::zlibUncompress(data, size, out, kCap);
    if (out.capacity() > kCap + 1) std::abort();
    if (!ok) {
        if (!out.empty()) std::abort();
        return 0;
    }
    const std::vector<uint8_t> packed = keld::zlibCompress(out.data(), out.size());
    std::vector<uint8_t> back;
    if (!keld::zlibUncompress(packed.data(), packed.size(), back, kCap) || back != out) std::abort();
    return 0;
}
