#pragma once
// zlib-format deflate and inflate of whole buffers.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace keld {

// The most bytes zlibUncompress produces unless the caller asks for another cap.
inline constexpr std::size_t kDefaultInflateLimit = 64u << 20;

// Deflates the bytes (zlib format, default level). Empty only on failure:
// even no input gives a few bytes of stream.
std::vector<std::uint8_t> zlibCompress(const void* bytes, std::size_t length);

// Inflates one zlib stream into `out`. Fails (false, `out` empty) on a damaged
// or truncated stream and when the output would pass `maxOutput` bytes; the
// output never grows past that cap. Bytes after the end of the stream are ignored.
bool zlibUncompress(const void* bytes, std::size_t length, std::vector<std::uint8_t>& out,
                    std::size_t maxOutput = kDefaultInflateLimit);

}  // namespace keld
