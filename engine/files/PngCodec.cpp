#include "engine/files/PngCodec.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/core/string/Checksum.h"
#include "engine/core/os/Log.h"

namespace keld {

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

constexpr std::uint32_t chunkType(const char (&name)[5]) {
    return (std::uint32_t(std::uint8_t(name[0])) << 24) | (std::uint32_t(std::uint8_t(name[1])) << 16) |
           (std::uint32_t(std::uint8_t(name[2])) << 8) | std::uint32_t(std::uint8_t(name[3]));
}
constexpr std::uint32_t kIdat = chunkType("IDAT");
constexpr std::uint32_t kIend = chunkType("IEND");
constexpr std::uint32_t kPlte = chunkType("PLTE");

// PNG limits chunk lengths to 2^31 - 1.
constexpr std::uint32_t kMaxChunkLength = 0x7fffffffu;
// Chunk data is read in pieces of this size at most beyond what the buffer
// already holds, so a lying length cannot make a huge allocation up front.
constexpr std::uint32_t kChunkGrowStep = 1u << 20;
// Deflate turns one byte into at most 1032 (a 258-byte match in two bits);
// the slack covers a match under way and the zlib header.
constexpr std::uint64_t kMaxInflateRatio = 1032;
constexpr std::uint64_t kInflateSlack = 64u << 10;

std::atomic<PngAllocate> gAllocate{nullptr};
std::atomic<PngRelease> gRelease{nullptr};

void* allocateBlock(std::size_t size) {
    const PngAllocate allocate = gAllocate.load(std::memory_order_relaxed);
    return allocate ? allocate(size) : std::malloc(size);
}

void releaseBlock(void* block) {
    if (!block) return;
    const PngRelease release = gRelease.load(std::memory_order_relaxed);
    if (release) {
        release(block);
    } else {
        std::free(block);
    }
}

std::uint32_t readBigEndian(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

void putBigEndian(std::uint8_t* p, std::uint32_t value) {
    p[0] = std::uint8_t(value >> 24);
    p[1] = std::uint8_t(value >> 16);
    p[2] = std::uint8_t(value >> 8);
    p[3] = std::uint8_t(value);
}

std::uint64_t filteredImageSize(std::uint32_t width, std::uint32_t height, std::uint8_t bytesPerPixel) {
    return std::uint64_t(height) * (1 + std::uint64_t(width) * bytesPerPixel);
}

// Row reconstruction. `s` holds the filtered bytes, `d` receives the
// reconstructed ones (it may be `s` itself), `p` is the reconstructed row above
// (zeros for the first row). B is the pixel size in bytes; 0 means `bpp`.
inline std::uint8_t paethPredictor(int a, int b, int c) {
    int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    if (pb < pa) {
        a = b;
        pa = pb;
    }
    if (pc < pa) a = c;
    return std::uint8_t(a);
}

template <std::size_t B>
void unfilterRow(int type, const std::uint8_t* s, std::uint8_t* d, const std::uint8_t* p, std::size_t n,
                 std::size_t bpp) {
    const std::size_t k = B ? B : bpp;
    const std::size_t lead = std::min(k, n);
    switch (type) {
        case 0:
            if (d != s) std::memcpy(d, s, n);
            break;
        case 1:
            if (d != s) std::memcpy(d, s, lead);
            for (std::size_t i = k; i < n; ++i) d[i] = std::uint8_t(s[i] + d[i - k]);
            break;
        case 2:
            for (std::size_t i = 0; i < n; ++i) d[i] = std::uint8_t(s[i] + p[i]);
            break;
        case 3:
            for (std::size_t i = 0; i < lead; ++i) d[i] = std::uint8_t(s[i] + (p[i] >> 1));
            for (std::size_t i = k; i < n; ++i) d[i] = std::uint8_t(s[i] + ((unsigned(d[i - k]) + p[i]) >> 1));
            break;
        case 4:
            for (std::size_t i = 0; i < lead; ++i) d[i] = std::uint8_t(s[i] + p[i]);
            if constexpr (B != 0) {
                // One pixel per step: its B channels are independent of each other.
                for (std::size_t i = k; i < n; i += B) {
                    for (std::size_t j = 0; j < B; ++j) {
                        d[i + j] = std::uint8_t(s[i + j] + paethPredictor(d[i + j - B], p[i + j], p[i + j - B]));
                    }
                }
            } else {
                for (std::size_t i = k; i < n; ++i) d[i] = std::uint8_t(s[i] + paethPredictor(d[i - k], p[i], p[i - k]));
            }
            break;
    }
}

void unfilter(int type, const std::uint8_t* s, std::uint8_t* d, const std::uint8_t* p, std::size_t n,
              std::size_t bpp) {
    // Fixed pixel sizes let the compiler unroll the per-pixel loops; rows are a
    // whole number of pixels, so the stepped Paeth loop stays inside the row.
    switch (bpp) {
        case 1: unfilterRow<1>(type, s, d, p, n, bpp); break;
        case 2: unfilterRow<2>(type, s, d, p, n, bpp); break;
        case 3: unfilterRow<3>(type, s, d, p, n, bpp); break;
        case 4: unfilterRow<4>(type, s, d, p, n, bpp); break;
        case 6: unfilterRow<6>(type, s, d, p, n, bpp); break;
        case 8: unfilterRow<8>(type, s, d, p, n, bpp); break;
        default: unfilterRow<0>(type, s, d, p, n, bpp); break;
    }
}

}  // namespace

int setPngAllocator(PngAllocate allocate, PngRelease release) {
    gAllocate.store(allocate, std::memory_order_relaxed);
    gRelease.store(release, std::memory_order_relaxed);
    return 0;
}

std::uint8_t pngBytesPerPixel(std::uint8_t colourType, std::uint8_t bitDepth) {
    int channels = 0;
    switch (colourType) {
        case 0: channels = 1; break;
        case 2: channels = 3; break;
        case 3: channels = 1; break;
        case 4: channels = 2; break;
        case 6: channels = 4; break;
        default: return 255;
    }
    return std::uint8_t(channels * (bitDepth / 8));
}

PngStream::~PngStream() { releaseBuffers(); }

void PngStream::releaseBuffers() {
    releaseBlock(palette_);
    palette_ = nullptr;
    paletteSize_ = 0;
    if (inflatedFromHeap_) {
        std::free(inflated_);  // grown with realloc
    } else {
        releaseBlock(inflated_);
    }
    inflatedFromHeap_ = false;
    inflated_ = nullptr;
    inflatedSize_ = 0;
    inflatedCapacity_ = 0;
    releaseBlock(chunk_);
    chunk_ = nullptr;
    chunkCapacity_ = 0;
}

std::int32_t PngStream::readBytes(void* buffer, std::int32_t count) {
    if (count <= 0) return 0;
    if (read_) {
        const std::int32_t got = read_(buffer, 1, count, user_);
        return std::clamp(got, 0, count);
    }
    return std::int32_t(std::fread(buffer, 1, std::size_t(count), static_cast<std::FILE*>(user_)));
}

bool PngStream::skipBytes(std::uint32_t count) {
    while (count > 0) {
        const std::int32_t piece = std::int32_t(std::min<std::uint32_t>(count, kMaxChunkLength));
        if (read_) {
            if (read_(nullptr, 1, piece, user_) != piece) return false;
        } else if (std::fseek(static_cast<std::FILE*>(user_), piece, SEEK_CUR) != 0) {
            return false;
        }
        count -= std::uint32_t(piece);
    }
    return true;
}

bool PngStream::readWord(std::uint32_t& value) {
    std::uint8_t bytes[4];
    if (readBytes(bytes, 4) != 4) return false;
    value = readBigEndian(bytes);
    return true;
}

bool PngStream::readChunkHeader(std::uint32_t& length, std::uint32_t& type) {
    std::uint8_t bytes[8];
    if (readBytes(bytes, 8) != 8) return false;
    length = readBigEndian(bytes);
    type = readBigEndian(bytes + 4);
    return length <= kMaxChunkLength;
}

int PngStream::openReader(PngReadCallback read, void* user) {
    releaseBuffers();
    opened_ = false;
    width = height = 0;
    bitDepth = colourType = compression = filter = interlace = 0;
    bytesPerPixel = 0;
    if (!read && !user) return kPngNoSource;
    read_ = read;
    write_ = nullptr;
    user_ = user;

    std::uint8_t signature[8];
    if (readBytes(signature, 8) != 8) return kPngShortHeader;
    if (std::memcmp(signature, kSignature, 8) != 0) return kPngNotPng;

    std::uint32_t length = 0;
    if (readWord(length) && length != 13) {
        logMessage("%d", int(length));
        return kPngBadChunk;
    }
    std::uint8_t header[17];
    if (readBytes(header, 17) != 17) return kPngShortHeader;
    std::uint32_t crc = 0;
    if (!readWord(crc) || crc != crc32(header, sizeof header)) return kPngBadChunk;

    width = readBigEndian(header + 4);
    height = readBigEndian(header + 8);
    bitDepth = header[12];
    colourType = header[13];
    compression = header[14];
    filter = header[15];
    interlace = header[16];
    bytesPerPixel = pngBytesPerPixel(colourType, bitDepth);

    if ((bitDepth != 8 && bitDepth != 16) || interlace != 0) {
        logMessage("\n\n");
        return kPngUnsupported;
    }
    // The image must fit: no empty or oversized sides, no 16-bit palette.
    if (width == 0 || height == 0 || width > kPngMaxDimension || height > kPngMaxDimension ||
        (colourType == 3 && bitDepth != 8) || filteredImageSize(width, height, bytesPerPixel) > kPngMaxImageBytes ||
        decodedSizeFor(width, height, colourType, bytesPerPixel) > kPngMaxImageBytes) {
        return kPngUnsupported;
    }
    opened_ = true;
    return kPngOk;
}

std::uint64_t PngStream::decodedSizeFor(std::uint32_t w, std::uint32_t h, std::uint8_t type, std::uint8_t bpp) {
    return std::uint64_t(w) * h * (type == 3 ? 3u : bpp);
}

std::uint64_t PngStream::decodedSize() const {
    return opened_ ? decodedSizeFor(width, height, colourType, bytesPerPixel) : 0;
}

int PngStream::readPalette(std::uint32_t length) {
    if (colourType != 3) {
        // A suggested palette of a truecolour image: not needed here.
        return skipBytes(length) && skipBytes(4) ? kPngOk : kPngTruncated;
    }
    if (palette_ || length == 0 || length % 3 != 0 || length > 256 * 3) return kPngBadPalette;
    palette_ = static_cast<std::uint8_t*>(allocateBlock(length));
    if (!palette_) return kPngNoMemory;
    paletteSize_ = length;
    if (readBytes(palette_, std::int32_t(length)) != std::int32_t(length)) return kPngTruncated;
    return skipBytes(4) ? kPngOk : kPngTruncated;
}

int PngStream::readChunkData(std::uint32_t length) {
    std::uint32_t got = 0;
    while (got < length) {
        if (chunkCapacity_ == got) {
            const std::uint32_t grown = std::min<std::uint64_t>(
                length, std::max<std::uint64_t>(std::uint64_t(chunkCapacity_) * 2, std::uint64_t(got) + kChunkGrowStep));
            auto* bigger = static_cast<std::uint8_t*>(allocateBlock(grown));
            if (!bigger) return kPngNoMemory;
            if (got) std::memcpy(bigger, chunk_, got);
            releaseBlock(chunk_);
            chunk_ = bigger;
            chunkCapacity_ = grown;
        }
        const std::uint32_t piece = std::min(length, chunkCapacity_) - got;
        const std::int32_t n = readBytes(chunk_ + got, std::int32_t(piece));
        if (n != std::int32_t(piece)) return kPngTruncated;
        got += piece;
    }
    return kPngOk;
}

bool PngStream::reserveInflated(std::uint64_t wanted) {
    wanted = std::min(wanted, inflatedSize_);
    if (wanted <= inflatedCapacity_) return true;
    if (!inflated_) {
        inflatedFromHeap_ = !gAllocate.load(std::memory_order_relaxed) && !gRelease.load(std::memory_order_relaxed);
    }
    std::uint8_t* grown = nullptr;
    if (inflatedFromHeap_) {
        // The default heap may grow the block in place (or remap it) instead of copying.
        grown = static_cast<std::uint8_t*>(std::realloc(inflated_, std::size_t(wanted)));
        if (!grown) return false;
    } else {
        grown = static_cast<std::uint8_t*>(allocateBlock(std::size_t(wanted)));
        if (!grown) return false;
        if (inflated_) std::memcpy(grown, inflated_, std::size_t(inflatedCapacity_));
        releaseBlock(inflated_);
    }
    inflated_ = grown;
    inflatedCapacity_ = wanted;
    return true;
}

int PngStream::inflateImageData(std::uint32_t& length, std::uint32_t& type) {
    // The buffer holds what the header promises only once the data has shown
    // it can fill it: it grows with the compressed bytes seen, so a small
    // file with a huge header cannot make a huge allocation.
    inflatedSize_ = filteredImageSize(width, height, bytesPerPixel);
    inflatedCapacity_ = 0;
    auto* zs = static_cast<z_stream*>(allocateBlock(sizeof(z_stream)));
    if (!zs) return kPngNoMemory;
    std::memset(zs, 0, sizeof(z_stream));
    if (inflateInit(zs) != Z_OK) {
        releaseBlock(zs);
        return kPngZlibFailed;
    }

    int status = kPngOk;
    bool ended = false;
    std::uint64_t compressed = 0;
    const std::uint8_t typeBytes[4] = {'I', 'D', 'A', 'T'};
    for (;;) {
        status = readChunkData(length);
        if (status != kPngOk) break;
        std::uint32_t stored = 0;
        if (!readWord(stored)) {
            status = kPngTruncated;
            break;
        }
        if (crc32(chunk_, length, crc32(typeBytes, 4)) != stored) {
            status = kPngBadChunk;
            break;
        }
        if (length > 0) {
            // Data after the end of the zlib stream is data left over.
            if (ended) {
                status = kPngZlibFailed;
                break;
            }
            compressed += length;
            if (!reserveInflated(compressed * kMaxInflateRatio + kInflateSlack)) {
                status = kPngNoMemory;
                break;
            }
            zs->next_in = chunk_;
            zs->avail_in = length;
            for (;;) {
                const std::uint64_t produced = zs->total_out;
                zs->next_out = inflated_ + produced;
                zs->avail_out = uInt(inflatedCapacity_ - produced);
                const int result = inflate(zs, Z_SYNC_FLUSH);
                if (result == Z_STREAM_END) {
                    ended = true;
                    break;
                }
                if (result != Z_OK && result != Z_BUF_ERROR) {
                    if (zs->msg) logMessage("%s", zs->msg);
                    status = kPngZlibFailed;
                    break;
                }
                // Input left over means the output is full: grow it, unless
                // the image is complete (then the rest is data left over).
                if (zs->avail_in == 0 || inflatedCapacity_ >= inflatedSize_) break;
                if (!reserveInflated(inflatedCapacity_ * 2)) {
                    status = kPngNoMemory;
                    break;
                }
            }
            if (status != kPngOk) break;
            if (zs->avail_in != 0) {
                status = kPngZlibFailed;
                break;
            }
        }
        if (!readChunkHeader(length, type)) {
            status = kPngTruncated;
            break;
        }
        if (type != kIdat) break;
    }
    // Exactly the image: a short stream must not leave rows unwritten, and a
    // stream that would go on past the image is data left over.
    if (status == kPngOk && zs->total_out != inflatedSize_) status = kPngZlibFailed;
    if (status == kPngOk && !ended) {
        std::uint8_t probe = 0;
        zs->next_out = &probe;
        zs->avail_out = 1;
        zs->avail_in = 0;
        const int result = inflate(zs, Z_SYNC_FLUSH);
        if (zs->avail_out == 0 || (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)) {
            status = kPngZlibFailed;
        }
    }
    if (inflateEnd(zs) != Z_OK) logMessage("ZLIB says: %s", zs->msg ? zs->msg : "");
    releaseBlock(zs);
    releaseBlock(chunk_);
    chunk_ = nullptr;
    chunkCapacity_ = 0;
    return status;
}

int PngStream::readImageData() {
    releaseBuffers();
    std::uint32_t length = 0;
    std::uint32_t type = 0;
    bool haveHeader = false;
    bool sawImage = false;
    int status = kPngOk;
    for (;;) {
        if (!haveHeader && !readChunkHeader(length, type)) {
            status = kPngTruncated;
            break;
        }
        haveHeader = false;
        if (type == kIend) break;
        if (type == kIdat) {
            // Image data comes in one run of consecutive chunks.
            if (sawImage) {
                status = kPngZlibFailed;
                break;
            }
            sawImage = true;
            status = inflateImageData(length, type);
            if (status != kPngOk) break;
            haveHeader = true;  // the chunk after the run was read already
        } else if (type == kPlte) {
            status = readPalette(length);
            if (status != kPngOk) break;
        } else if (!skipBytes(length) || !skipBytes(4)) {
            status = kPngTruncated;
            break;
        }
    }
    if (status == kPngOk && !sawImage) status = kPngTruncated;
    return status;
}

int PngStream::decode(std::uint8_t* destination, std::size_t destinationSize) {
    if (!opened_ || !destination || destinationSize < decodedSize()) return kPngNoSource;
    int status = readImageData();
    if (status == kPngOk) status = reconstruct(destination);
    releaseBuffers();
    opened_ = false;
    return status;
}

int PngStream::decode(std::vector<std::uint8_t>& pixels) {
    pixels.clear();
    if (!opened_) return kPngNoSource;
    const std::uint64_t size = decodedSize();
    int status = readImageData();
    if (status == kPngOk) {
        // Only now, with the image data read in full, is the picture's size believed.
        try {
            pixels.resize(std::size_t(size));
        } catch (const std::bad_alloc&) {
            status = kPngNoMemory;
        }
    }
    if (status == kPngOk) status = reconstruct(pixels.data());
    if (status != kPngOk) std::vector<std::uint8_t>().swap(pixels);
    releaseBuffers();
    opened_ = false;
    return status;
}

int PngStream::reconstruct(std::uint8_t* destination) {
    const bool indexed = colourType == 3;
    if (indexed && !palette_) return kPngBadPalette;
    const std::size_t bpp = bytesPerPixel;
    const std::size_t rowBytes = std::size_t(width) * bpp;
    const std::size_t stride = rowBytes + 1;
    auto* zeros = static_cast<std::uint8_t*>(allocateBlock(rowBytes));
    if (!zeros) return kPngNoMemory;
    std::memset(zeros, 0, rowBytes);

    const std::uint32_t entries = paletteSize_ / 3;
    const std::uint8_t* above = zeros;
    int status = kPngOk;
    for (std::uint32_t y = 0; y < height && status == kPngOk; ++y) {
        std::uint8_t* row = inflated_ + std::size_t(y) * stride;
        const int type = row[0];
        std::uint8_t* samples = row + 1;
        if (type > 4) {
            status = kPngBadFilter;
            break;
        }
        if (bitDepth == 16) {
            // Swapping before reconstruction is the same as after: the filters
            // work on bytes a whole number of pixels apart.
            for (std::size_t i = 0; i + 1 < rowBytes; i += 2) std::swap(samples[i], samples[i + 1]);
        }
        // Palette rows are rebuilt in place and expanded; others go straight out.
        std::uint8_t* out = indexed ? samples : destination + std::size_t(y) * rowBytes;
        unfilter(type, samples, out, above, rowBytes, bpp);
        above = out;
        if (indexed) {
            std::uint8_t* rgb = destination + std::size_t(y) * width * 3;
            for (std::uint32_t x = 0; x < width; ++x) {
                const std::uint32_t index = out[x];
                if (index >= entries) {
                    status = kPngBadPalette;
                    break;
                }
                std::memcpy(rgb + std::size_t(x) * 3, palette_ + index * 3, 3);
            }
        }
    }
    releaseBlock(zeros);
    if (status == kPngOk && indexed) {
        colourType = 2;
        bytesPerPixel = 3;
    }
    return status;
}

int PngStream::openWriter(PngWriteCallback write, void* user) {
    read_ = nullptr;
    write_ = write;
    user_ = user;
    opened_ = false;
    return (!write && !user) ? kPngNoSource : kPngOk;
}

bool PngStream::writeBytes(const void* bytes, std::size_t count) {
    if (count == 0) return true;
    if (write_) return write_(bytes, 1, std::int32_t(count), user_) == std::int32_t(count);
    return std::fwrite(bytes, 1, count, static_cast<std::FILE*>(user_)) == count;
}

int PngStream::write(std::uint32_t w, std::uint32_t h, std::uint8_t depth, std::uint8_t type,
                     const std::uint8_t* pixels) {
    width = w;
    height = h;
    bitDepth = depth;
    colourType = type;
    compression = filter = interlace = 0;
    bytesPerPixel = pngBytesPerPixel(type, depth);
    if (!write_ && !user_) return kPngNoSource;
    // No PLTE is written, so palette images are not offered.
    const bool knownType = type == 0 || type == 2 || type == 4 || type == 6;
    const std::uint64_t rawSize = filteredImageSize(w, h, bytesPerPixel);
    if (!pixels || !knownType || (depth != 8 && depth != 16) || w == 0 || h == 0 || w > kPngMaxDimension ||
        h > kPngMaxDimension || rawSize > kPngMaxImageBytes) {
        return kPngUnsupported;
    }

    const std::size_t rowBytes = std::size_t(w) * bytesPerPixel;
    auto* raw = static_cast<std::uint8_t*>(allocateBlock(std::size_t(rawSize)));
    const uLong bound = compressBound(uLong(rawSize));
    auto* chunk = static_cast<std::uint8_t*>(allocateBlock(std::size_t(bound) + 8));
    if (!raw || !chunk) {
        releaseBlock(raw);
        releaseBlock(chunk);
        return kPngNoMemory;
    }
    for (std::uint32_t y = 0; y < h; ++y) {
        std::uint8_t* row = raw + std::size_t(y) * (rowBytes + 1);
        row[0] = 0;
        std::memcpy(row + 1, pixels + std::size_t(y) * rowBytes, rowBytes);
    }
    uLong packedSize = bound;
    const int packed = compress(chunk + 4, &packedSize, raw, uLong(rawSize));
    releaseBlock(raw);
    if (packed != Z_OK || packedSize > kMaxChunkLength) {
        releaseBlock(chunk);
        return kPngZlibFailed;
    }

    std::uint8_t header[8 + 4 + 17 + 4];
    std::memcpy(header, kSignature, 8);
    putBigEndian(header + 8, 13);
    std::uint8_t* ihdr = header + 12;
    std::memcpy(ihdr, "IHDR", 4);
    putBigEndian(ihdr + 4, w);
    putBigEndian(ihdr + 8, h);
    ihdr[12] = depth;
    ihdr[13] = type;
    ihdr[14] = ihdr[15] = ihdr[16] = 0;
    putBigEndian(ihdr + 17, crc32(ihdr, 17));

    std::memcpy(chunk, "IDAT", 4);
    std::uint8_t idatLength[4];
    putBigEndian(idatLength, std::uint32_t(packedSize));
    putBigEndian(chunk + 4 + packedSize, crc32(chunk, packedSize + 4));
    static constexpr std::uint8_t kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};

    const bool written = writeBytes(header, sizeof header) && writeBytes(idatLength, 4) &&
                         writeBytes(chunk, packedSize + 8) && writeBytes(kEnd, sizeof kEnd);
    releaseBlock(chunk);
    return written ? kPngOk : kPngTruncated;
}

std::int32_t pngMemorySink(const void* bytes, std::int32_t size, std::int32_t count, void* target) {
    if (size <= 0 || count <= 0 || !target) return 0;
    const std::size_t total = std::size_t(size) * std::size_t(count);
    auto& out = *static_cast<std::vector<std::uint8_t>*>(target);
    try {
        const auto* p = static_cast<const std::uint8_t*>(bytes);
        out.insert(out.end(), p, p + total);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return std::int32_t(total);
}

std::vector<std::uint8_t> encodePng(const std::uint8_t* pixels, std::int32_t width, std::int32_t height, bool alpha) {
    std::vector<std::uint8_t> out;
    if (width <= 0 || height <= 0) return out;
    PngStream stream;
    if (stream.openWriter(pngMemorySink, &out) != kPngOk) return out;
    if (stream.write(std::uint32_t(width), std::uint32_t(height), 8, alpha ? 6 : 2, pixels) != kPngOk) out.clear();
    return out;
}

std::int32_t pngReadFromMemory(void* destination, std::int32_t size, std::int32_t count, void* user) {
    auto* source = static_cast<PngMemorySource*>(user);
    if (!source || size <= 0 || count <= 0) return 0;
    const std::size_t left = source->position < source->length ? source->length - source->position : 0;
    const std::size_t n = std::min<std::size_t>({left, std::size_t(size) * std::size_t(count), 0x7fffffff});
    if (destination && n) std::memcpy(destination, source->bytes + source->position, n);
    source->position += n;
    return std::int32_t(n);
}

}  // namespace keld
