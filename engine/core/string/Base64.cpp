#include "engine/core/string/Base64.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace keld {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::uint8_t kInvalid = 0xff;

constexpr std::array<std::uint8_t, 256> makeDecodeTable() {
    std::array<std::uint8_t, 256> table{};
    for (auto& entry : table) entry = kInvalid;
    for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
    return table;
}

constexpr std::array<std::uint8_t, 256> kDecode = makeDecodeTable();

// Both characters of every 12-bit value, so a 3-byte group takes two look-ups.
constexpr std::array<char, 8192> makePairTable() {
    std::array<char, 8192> table{};
    for (int i = 0; i < 4096; ++i) {
        table[i * 2] = kAlphabet[i >> 6];
        table[i * 2 + 1] = kAlphabet[i & 63];
    }
    return table;
}

constexpr std::array<char, 8192> kPairs = makePairTable();

}  // namespace

std::string base64Encode(const void* bytes, std::size_t length) {
    const auto* in = static_cast<const std::uint8_t*>(bytes);
    std::string out;
    if (length == 0) return out;
    out.resize((length + 2) / 3 * 4);
    char* o = out.data();
    std::size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const std::uint32_t v = (std::uint32_t(in[i]) << 16) | (std::uint32_t(in[i + 1]) << 8) | in[i + 2];
        std::memcpy(o, &kPairs[(v >> 12) * 2], 2);
        std::memcpy(o + 2, &kPairs[(v & 0xfff) * 2], 2);
        o += 4;
    }
    const std::size_t rest = length - i;
    if (rest > 0) {
        std::uint32_t v = std::uint32_t(in[i]) << 16;
        if (rest == 2) v |= std::uint32_t(in[i + 1]) << 8;
        *o++ = kAlphabet[v >> 18];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        *o++ = '=';
    }
    return out;
}

std::string base64Encode(std::string_view bytes) { return base64Encode(bytes.data(), bytes.size()); }

FileBuffer base64Decode(const char* text, std::size_t length) {
    if (text == nullptr || length == 0 || length % 4 != 0) return {};
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    std::size_t padding = 0;
    if (in[length - 1] == '=') padding = in[length - 2] == '=' ? 2 : 1;

    FileBuffer buffer = FileBuffer::allocate(length / 4 * 3 - padding);
    if (!buffer) return {};
    std::uint8_t* out = buffer.data();

    // Every group but the last has four alphabet characters.
    const std::size_t fullEnd = length - 4;
    for (std::size_t i = 0; i < fullEnd; i += 4) {
        const std::uint8_t a = kDecode[in[i]], b = kDecode[in[i + 1]], c = kDecode[in[i + 2]], d = kDecode[in[i + 3]];
        if ((a | b | c | d) & 0xc0) return {};  // some character outside the alphabet
        const std::uint32_t v = (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12) | (std::uint32_t(c) << 6) | d;
        *out++ = static_cast<std::uint8_t>(v >> 16);
        *out++ = static_cast<std::uint8_t>(v >> 8);
        *out++ = static_cast<std::uint8_t>(v);
    }

    // The last group: the padding was counted above, the rest must be alphabet.
    const unsigned char* last = in + fullEnd;
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4 - padding; ++k) {
        const std::uint8_t d = kDecode[last[k]];
        if (d == kInvalid) return {};
        v |= std::uint32_t(d) << (18 - 6 * k);
    }
    *out++ = static_cast<std::uint8_t>(v >> 16);
    if (padding < 2) *out++ = static_cast<std::uint8_t>(v >> 8);
    if (padding < 1) *out++ = static_cast<std::uint8_t>(v);
    return buffer;
}

FileBuffer base64Decode(std::string_view text) { return base64Decode(text.data(), text.size()); }

}  // namespace keld
