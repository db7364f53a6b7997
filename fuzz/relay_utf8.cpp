// Any bytes through the relay client's UTF-8 decoder and back out: the
// decoder never reads past its input, its count matches what it produced,
// and the re-encoding is valid UTF-8 that decodes to the same characters.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/FuzzTarget.h"
#include "relay/common/RelayString.h"
#include "relay/common/UTF8String.h"
#include "relay/common/Utf8Codec.h"

namespace {

// Strict validity, independent of the decoder under test.
bool isValidUtf8ForRelayFuzz(const unsigned char* s, size_t n) {
    for (size_t i = 0; i < n;) {
        const unsigned char b = s[i];
        size_t len;
        uint32_t cp;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2;
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4;
            cp = b & 0x07;
        } else {
            return false;
        }
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = cp << 6 | (s[i + k] & 0x3F);
        }
        const uint32_t minimum = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

}  // namespace

KELD_FUZZ_TARGET(relay_utf8)(const uint8_t* data, size_t size) {
    using namespace RelayKit::Common;
    if (size > 1 << 16) return 0;
    const UTF8String in(reinterpret_cast<const char*>(data), static_cast<unsigned int>(size));
    const RelayString wide = in.toWide();
    if (wide.length() != in.length()) std::abort();
    if (Utf8::countCharacters(data, size) != in.length()) std::abort();
    const UTF8String out(wide);
    const auto* bytes = reinterpret_cast<const unsigned char*>(out.data());
    if (!isValidUtf8ForRelayFuzz(bytes, out.byteSize())) std::abort();
    if (out.length() != wide.length()) std::abort();
    // Valid input comes back byte for byte.
    if (isValidUtf8ForRelayFuzz(data, size) &&
        (out.byteSize() != size || (size && std::memcmp(out.data(), data, size) != 0)))
        std::abort();
    // The re-encoding decodes to the same characters.
    if (!(out.toWide() == wide)) std::abort();
    return 0;
}
