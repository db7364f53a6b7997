#pragma once
// The signature field of a request to the maker's web service, shared with the
// server. P is the parameter text: every parameter with a non-empty key, in
// key order, as key then value, nothing between.
//
// Mode 1: md5Hex(salt + P + salt).
// Mode 2: md5Hex of head + P + (for every file part with a non-empty field
// name, in name order: the name, then its bytes) + tail, scrambled first when
// longer than 16 bytes: with n the buffer's length, the middle part is bytes
// [8, n - 8) of length k = n - 16; s = (k + the sum of the middle bytes)
// mod 256; for i from 0 to min(16, k) - 1 the middle's byte i is XORed with
// (s + 37 * i + tail[i mod 8]) mod 256. The head and the tail themselves are
// never changed.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace keld {

struct NetworkingFile;

namespace RequestSignature {

using Parameters = std::map<std::string, std::string>;
using Files = std::map<std::string, NetworkingFile>;

// Appends P to `out`.
void appendParameterText(std::string& out, const Parameters& params);
std::string modeOne(std::string_view salt, const Parameters& params);
std::string modeTwo(const std::array<uint8_t, 8>& head, const std::array<uint8_t, 8>& tail, const Parameters& params,
                    const Files& files);
// The scramble of mode 2 on a whole buffer (head, middle, tail), in place.
void scramble(uint8_t* buffer, size_t length);

}  // namespace RequestSignature
}  // namespace keld
