#include "engine/core/string/Compression.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace keld {

namespace {

// zlib counts in uInt, so big buffers are fed in chunks.
constexpr std::size_t kMaxChunk = UINT_MAX;

void feedInput(z_stream& stream, const Bytef*& next, std::size_t& left) {
    if (stream.avail_in == 0 && left > 0) {
        const std::size_t chunk = std::min(left, kMaxChunk);
        stream.next_in = const_cast<Bytef*>(next);
        stream.avail_in = static_cast<uInt>(chunk);
        next += chunk;
        left -= chunk;
    }
}

}  // namespace

std::vector<std::uint8_t> zlibCompress(const void* bytes, std::size_t length) {
    std::vector<std::uint8_t> out;
    z_stream stream{};
    if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK) return out;

    // deflateBound is exact enough that one allocation is the norm.
    out.resize(deflateBound(&stream, static_cast<uLong>(length)));
    const auto* next = static_cast<const Bytef*>(bytes);
    std::size_t left = length;
    std::size_t produced = 0;
    int result = Z_OK;
    while (result == Z_OK || result == Z_BUF_ERROR) {
        feedInput(stream, next, left);
        if (produced == out.size()) out.resize(out.size() * 2 + 64);
        const std::size_t room = std::min(out.size() - produced, kMaxChunk);
        stream.next_out = out.data() + produced;
        stream.avail_out = static_cast<uInt>(room);
        const int flush = (left == 0) ? Z_FINISH : Z_NO_FLUSH;
        result = deflate(&stream, flush);
        produced += room - stream.avail_out;
        if (result == Z_BUF_ERROR && stream.avail_out != 0 && stream.avail_in == 0 && left == 0) break;
    }
    deflateEnd(&stream);
    if (result != Z_STREAM_END) return {};
    out.resize(produced);
    return out;
}

bool zlibUncompress(const void* bytes, std::size_t length, std::vector<std::uint8_t>& out, std::size_t maxOutput) {
    out.clear();
    if (bytes == nullptr || length == 0) return false;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return false;

    // One byte of room above the cap tells a stream that ends at the cap from one that goes on.
    const std::size_t hardLimit = maxOutput < SIZE_MAX ? maxOutput + 1 : SIZE_MAX;
    // The size is not known: a first look of kProbe bytes gives the stream's
    // ratio, and the output is then reserved for the whole input at that
    // ratio (with a margin), so that it is rarely moved again. The bytes are
    // sized (zeroed) a cache-sized step at a time, just ahead of inflate.
    constexpr std::size_t kProbe = 64u << 10;
    constexpr std::size_t kStep = 256u << 10;
    out.reserve(std::min(hardLimit, kProbe));
    const auto* next = static_cast<const Bytef*>(bytes);
    std::size_t left = length;
    std::size_t produced = 0;
    int result = Z_OK;
    for (;;) {
        feedInput(stream, next, left);
        if (produced == out.size()) {
            if (out.size() >= hardLimit) break;
            if (out.size() == out.capacity()) {
                const std::size_t consumed = length - left - stream.avail_in;
                double estimate = double(out.capacity()) * 2;
                if (consumed > 0) estimate = std::max(estimate, double(produced) / double(consumed) * double(length) * 1.0625 + double(kProbe));
                const std::size_t grown = estimate >= double(hardLimit) ? hardLimit : std::size_t(estimate);
                out.reserve(grown);
            }
            out.resize(std::min(out.capacity(), out.size() + kStep));
        }
        const std::size_t room = std::min(out.size() - produced, kMaxChunk);
        stream.next_out = out.data() + produced;
        stream.avail_out = static_cast<uInt>(room);
        result = inflate(&stream, Z_NO_FLUSH);
        produced += room - stream.avail_out;
        if (result == Z_STREAM_END) break;
        if (result == Z_BUF_ERROR) {
            // No progress possible: either out of input (truncated) or out of room.
            if (stream.avail_in == 0 && left == 0) break;
            if (stream.avail_out != 0) break;
        } else if (result != Z_OK) {
            break;
        }
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END || produced > maxOutput) {
        out.clear();
        out.shrink_to_fit();
        return false;
    }
    out.resize(produced);
    return true;
}

}  // namespace keld
