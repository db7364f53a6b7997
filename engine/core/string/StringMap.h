#pragma once
// The packed string-map text: a little-endian int32 pair count, then each key
// and value followed by a zero byte, deflated (zlib) and base64-encoded.

#include <map>
#include <string>
#include <string_view>

namespace keld {

// Keys and values are written up to their first zero byte, as text.
std::string packStringMap(const std::map<std::string, std::string>& map);

// The map packed in the text; an empty, undecodable, truncated or otherwise
// damaged text gives an empty map.
std::map<std::string, std::string> unpackStringMap(std::string_view text);

// The same, telling damage apart from an empty map: false (and an empty map)
// when the text does not unpack.
bool tryUnpackStringMap(std::string_view text, std::map<std::string, std::string>& out);

}  // namespace keld
