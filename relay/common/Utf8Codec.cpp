#include "relay/common/Utf8Codec.h"

namespace RelayKit::Common::Utf8 {

uint32_t decodeOne(const unsigned char* bytes, size_t size, size_t& used) {
    const unsigned char lead = bytes[0];
    used = 1;
    if (lead < 0x80) return lead;
    size_t need;
    uint32_t cp;
    // The second byte's range excludes overlong forms, surrogates and
    // values past U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        cp = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return kReplacement;  // a continuation byte, C0, C1 or F5..FF
    }
    for (size_t i = 1; i <= need; ++i) {
        if (i >= size) {
            used = size;  // cut at the end: one replacement for the rest
            return kReplacement;
        }
        const unsigned char b = bytes[i];
        if (b < low || b > high) {
            used = i;  // resume at the byte that broke the run
            return kReplacement;
        }
        low = 0x80;
        high = 0xBF;
        cp = cp << 6 | (b & 0x3F);
    }
    used = need + 1;
    return cp;
}

size_t countCharacters(const unsigned char* bytes, size_t size) {
    size_t count = 0;
    for (size_t at = 0; at < size; ++count) {
        size_t used;
        decodeOne(bytes + at, size - at, used);
        at += used;
    }
    return count;
}

size_t decode(const unsigned char* bytes, size_t size, wchar_t* out) {
    size_t count = 0;
    for (size_t at = 0; at < size;) {
        size_t used;
        out[count++] = static_cast<wchar_t>(decodeOne(bytes + at, size - at, used));
        at += used;
    }
    return count;
}

namespace {

uint32_t encodable(wchar_t c) {
    const auto cp = static_cast<uint32_t>(c);
    return (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF ? kReplacement : cp;
}

}  // namespace

size_t encodedSize(wchar_t c) {
    const uint32_t cp = encodable(c);
    return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

size_t encodedSize(const wchar_t* text, size_t length) {
    size_t n = 0;
    for (size_t i = 0; i < length; ++i) n += encodedSize(text[i]);
    return n;
}

size_t encodeOne(wchar_t c, unsigned char* out) {
    const uint32_t cp = encodable(c);
    if (cp < 0x80) {
        out[0] = static_cast<unsigned char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | cp >> 6);
        out[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<unsigned char>(0xE0 | cp >> 12);
        out[1] = static_cast<unsigned char>(0x80 | (cp >> 6 & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<unsigned char>(0xF0 | cp >> 18);
    out[1] = static_cast<unsigned char>(0x80 | (cp >> 12 & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (cp >> 6 & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 4;
}

}  // namespace RelayKit::Common::Utf8
