#include "engine/core/string/StringMap.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/string/Base64.h"
#include "engine/core/string/Compression.h"

namespace keld {

namespace {

// A zero inside a key or value would end it early on reading and shift every
// later entry, so only the text before it is written.
std::string_view asText(const std::string& s) { return {s.c_str(), std::strlen(s.c_str())}; }

// The text up to the next zero byte from `pos`, moving `pos` past that zero;
// false when no zero byte follows.
bool readText(const std::vector<std::uint8_t>& bytes, std::size_t& pos, std::string& out) {
    const void* end = std::memchr(bytes.data() + pos, 0, bytes.size() - pos);
    if (end == nullptr) return false;
    const std::size_t n = static_cast<const std::uint8_t*>(end) - (bytes.data() + pos);
    out.assign(reinterpret_cast<const char*>(bytes.data() + pos), n);
    pos += n + 1;
    return true;
}

}  // namespace

std::string packStringMap(const std::map<std::string, std::string>& map) {
    std::vector<std::uint8_t> raw;
    std::size_t total = 4;
    for (const auto& [key, value] : map) total += key.size() + value.size() + 2;
    raw.reserve(total);

    const auto count = static_cast<std::uint32_t>(map.size());
    for (int i = 0; i < 4; ++i) raw.push_back(static_cast<std::uint8_t>(count >> (8 * i)));
    for (const auto& [key, value] : map) {
        for (std::string_view text : {asText(key), asText(value)}) {
            raw.insert(raw.end(), text.begin(), text.end());
            raw.push_back(0);
        }
    }

    const std::vector<std::uint8_t> packed = zlibCompress(raw.data(), raw.size());
    if (packed.empty()) return {};
    return base64Encode(packed.data(), packed.size());
}

bool tryUnpackStringMap(std::string_view text, std::map<std::string, std::string>& map) {
    map.clear();
    const FileBuffer packed = base64Decode(text);
    if (!packed) return false;
    std::vector<std::uint8_t> raw;
    if (!zlibUncompress(packed.data(), packed.bytes().size(), raw)) return false;
    if (raw.size() < 4) return false;

    const std::int32_t count = static_cast<std::int32_t>(std::uint32_t(raw[0]) | (std::uint32_t(raw[1]) << 8) |
                                                         (std::uint32_t(raw[2]) << 16) | (std::uint32_t(raw[3]) << 24));
    // Every pair takes at least two bytes, so a count the data cannot hold is damage.
    if (count < 0 || static_cast<std::size_t>(count) > (raw.size() - 4) / 2) return false;

    std::size_t pos = 4;
    std::string key, value;
    for (std::int32_t i = 0; i < count; ++i) {
        if (!readText(raw, pos, key) || !readText(raw, pos, value)) {
            map.clear();
            return false;
        }
        map.insert_or_assign(key, value);
    }
    return true;
}

std::map<std::string, std::string> unpackStringMap(std::string_view text) {
    std::map<std::string, std::string> map;
    tryUnpackStringMap(text, map);
    return map;
}

}  // namespace keld
