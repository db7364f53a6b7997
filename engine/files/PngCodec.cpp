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
// Image data is read and inflated in pieces of this size at most (the
// buffer grows to it only as chunks this long arrive).
constexpr std::uint32_t kInputPiece = 1u << 20;
// Inflated rows are rebuilt from a window of about this many bytes (whole
// rows, at least one): large enough for zlib's fast path.
constexpr std::size_t kWindowBytes = 64u << 10;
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

// What decoding keeps between pieces of image data: the inflate state, a
// window of inflated bytes (whole rows waiting to be rebuilt, then the start
// of the next one) and the row above where the destination cannot serve it
// (zeros above the first row; the indices of a palette image, in two rows).
struct PngStream::Rows {
    Rows() = default;
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;
    ~Rows() {
        if (zs) {
            if (inflateEnd(zs) != Z_OK) logMessage("ZLIB says: %s", zs->msg ? zs->msg : "");
            releaseBlock(zs);
        }
        releaseBlock(input);
        releaseBlock(window);
        releaseBlock(above);
        releaseBlock(spare);
    }

    // Filtered bytes the image data seen so far can hold at most.
    std::uint64_t bound() const { return compressed * kMaxInflateRatio + kInflateSlack; }

    z_stream* zs = nullptr;
    std::uint8_t* destination = nullptr;        // the caller's bytes, or null when `grown` is used
    std::vector<std::uint8_t>* grown = nullptr;  // grown by whole rows as they are rebuilt
    std::uint8_t* input = nullptr;
    std::uint32_t inputCapacity = 0;
    std::uint8_t* window = nullptr;
    std::uint8_t* above = nullptr;
    std::uint8_t* spare = nullptr;
    std::size_t rowBytes = 0;     // samples of a row
    std::size_t stride = 0;       // a filtered row: filter type and samples
    std::size_t outBytes = 0;     // a destination row (palette rows are RGB)
    std::size_t windowCapacity = 0;
    std::size_t windowLimit = 0;  // whole rows of about kWindowBytes, at least one
    std::size_t windowFill = 0;
    std::uint64_t filteredSize = 0;
    std::uint64_t produced = 0;    // inflated bytes so far
    std::uint64_t compressed = 0;  // image data bytes handed to inflate so far
    std::uint32_t row = 0;         // rows taken from the window
    int fault = kPngOk;            // the first fault in the rows
    bool ended = false;            // the zlib stream has ended
};

int PngStream::readImageData(std::uint8_t* destination, std::vector<std::uint8_t>* grown) {
    releaseBuffers();
    Rows rows;
    rows.destination = destination;
    rows.grown = grown;
    rows.rowBytes = std::size_t(width) * bytesPerPixel;
    rows.stride = rows.rowBytes + 1;
    rows.outBytes = colourType == 3 ? std::size_t(width) * 3 : rows.rowBytes;
    rows.filteredSize = filteredImageSize(width, height, bytesPerPixel);
    rows.windowLimit = std::size_t(std::min<std::uint64_t>(
        rows.filteredSize, std::uint64_t(rows.stride) * std::max<std::size_t>(1, kWindowBytes / rows.stride)));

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
            status = inflateImageData(length, type, rows);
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
    // Faults of the file come first; then those of the rows.
    if (status == kPngOk) status = rows.fault;
    if (status == kPngOk && colourType == 3) {
        colourType = 2;
        bytesPerPixel = 3;
    }
    return status;
}

int PngStream::inflateImageData(std::uint32_t& length, std::uint32_t& type, Rows& rows) {
    rows.zs = static_cast<z_stream*>(allocateBlock(sizeof(z_stream)));
    if (!rows.zs) return kPngNoMemory;
    std::memset(rows.zs, 0, sizeof(z_stream));
    if (inflateInit(rows.zs) != Z_OK) {
        releaseBlock(rows.zs);
        rows.zs = nullptr;
        return kPngZlibFailed;
    }
    const std::uint8_t typeBytes[4] = {'I', 'D', 'A', 'T'};
    const std::uint32_t typeCrc = crc32(typeBytes, 4);
    for (;;) {
        // A chunk is inflated as it is read; a fault in its data is reported
        // only once its CRC has matched, so a damaged chunk is reported as such.
        // Data after the end of the zlib stream is data left over.
        int dataStatus = length > 0 && rows.ended ? kPngZlibFailed : kPngOk;
        if (length > rows.inputCapacity && rows.inputCapacity < kInputPiece) {
            const std::uint32_t wanted = std::min(length, kInputPiece);
            auto* bigger = static_cast<std::uint8_t*>(allocateBlock(wanted));
            if (!bigger) return kPngNoMemory;
            releaseBlock(rows.input);
            rows.input = bigger;
            rows.inputCapacity = wanted;
        }
        std::uint32_t crc = typeCrc;
        for (std::uint32_t left = length; left > 0;) {
            const std::uint32_t piece = std::min(left, rows.inputCapacity);
            if (readBytes(rows.input, std::int32_t(piece)) != std::int32_t(piece)) return kPngTruncated;
            crc = crc32(rows.input, piece, crc);
            left -= piece;
            if (dataStatus == kPngOk) dataStatus = inflatePiece(rows, rows.input, piece);
        }
        std::uint32_t stored = 0;
        if (!readWord(stored)) return kPngTruncated;
        if (crc != stored) return kPngBadChunk;
        if (dataStatus != kPngOk) return dataStatus;
        if (!readChunkHeader(length, type)) return kPngTruncated;
        if (type != kIdat) break;
    }
    return finishStream(rows);
}

int PngStream::inflatePiece(Rows& rows, const std::uint8_t* data, std::uint32_t count) {
    z_stream& zs = *rows.zs;
    rows.compressed += count;
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = count;
    for (;;) {
        if (rows.ended) return zs.avail_in == 0 ? kPngOk : kPngZlibFailed;
        const std::uint64_t left = rows.filteredSize - rows.produced;
        std::uint8_t probe = 0;
        std::size_t space = 1;
        if (left == 0) {
            // The image is complete: only the end of the stream may follow.
            zs.next_out = &probe;
        } else {
            if (rows.windowFill == rows.windowCapacity) {
                // The window grows with the data seen, so a header that
                // promises long rows costs nothing until the data holds them.
                const std::size_t wanted = std::size_t(std::min<std::uint64_t>(
                    rows.windowLimit, std::max<std::uint64_t>(rows.bound(), 2 * std::uint64_t(rows.windowCapacity))));
                auto* bigger = static_cast<std::uint8_t*>(allocateBlock(wanted));
                if (!bigger) return kPngNoMemory;
                if (rows.windowFill) std::memcpy(bigger, rows.window, rows.windowFill);
                releaseBlock(rows.window);
                rows.window = bigger;
                rows.windowCapacity = wanted;
            }
            space = std::size_t(std::min<std::uint64_t>(rows.windowCapacity - rows.windowFill, left));
            zs.next_out = rows.window + rows.windowFill;
        }
        zs.avail_out = uInt(space);
        const int result = inflate(&zs, Z_SYNC_FLUSH);
        const std::size_t got = space - zs.avail_out;
        if (left == 0 && got != 0) return kPngZlibFailed;  // the stream goes on past the image
        rows.windowFill += got;
        rows.produced += got;
        std::size_t at = 0;
        for (; rows.windowFill - at >= rows.stride; at += rows.stride) rebuildRow(rows, rows.window + at);
        if (at) {
            std::memmove(rows.window, rows.window + at, rows.windowFill - at);
            rows.windowFill -= at;
        }
        if (result == Z_STREAM_END) {
            rows.ended = true;
            continue;
        }
        if (result != Z_OK && result != Z_BUF_ERROR) {
            if (zs.msg) logMessage("%s", zs.msg);
            return kPngZlibFailed;
        }
        // Output room left means inflate wants more input.
        if (zs.avail_out != 0) return zs.avail_in == 0 ? kPngOk : kPngZlibFailed;
    }
}

int PngStream::finishStream(Rows& rows) {
    // Exactly the image: a short stream must not leave rows unwritten, and a
    // stream that would go on past the image is data left over.
    if (rows.produced != rows.filteredSize) return kPngZlibFailed;
    if (!rows.ended) {
        z_stream& zs = *rows.zs;
        std::uint8_t probe = 0;
        zs.next_out = &probe;
        zs.avail_out = 1;
        zs.avail_in = 0;
        const int result = inflate(&zs, Z_SYNC_FLUSH);
        if (zs.avail_out == 0 || (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)) {
            return kPngZlibFailed;
        }
    }
    return kPngOk;
}

void PngStream::rebuildRow(Rows& rows, std::uint8_t* filtered) {
    const std::uint32_t y = rows.row++;
    // After a fault the data is still read through, so that a fault of the
    // file itself is the one reported.
    if (rows.fault != kPngOk) return;
    const bool indexed = colourType == 3;
    if (indexed && !palette_) {
        rows.fault = kPngBadPalette;
        return;
    }
    const int type = filtered[0];
    std::uint8_t* samples = filtered + 1;
    if (type > 4) {
        rows.fault = kPngBadFilter;
        return;
    }
    const std::size_t rowBytes = rows.rowBytes;
    const std::size_t bpp = bytesPerPixel;
    if (!rows.above) {
        // Taken with the first row, once the data has shown it holds one.
        rows.above = static_cast<std::uint8_t*>(allocateBlock(rowBytes));
        if (indexed) rows.spare = static_cast<std::uint8_t*>(allocateBlock(rowBytes));
        if (!rows.above || (indexed && !rows.spare)) {
            rows.fault = kPngNoMemory;
            return;
        }
        std::memset(rows.above, 0, rowBytes);
    }

    std::uint8_t* out = nullptr;
    if (rows.destination) {
        out = rows.destination + std::size_t(y) * rows.outBytes;
    } else {
        std::vector<std::uint8_t>& pixels = *rows.grown;
        const std::size_t end = (std::size_t(y) + 1) * rows.outBytes;
        if (end > pixels.capacity()) {
            // Room for the rows the data seen so far can hold, at least double
            // what there was (so few copies), never more than the picture.
            const std::uint64_t dataRows = rows.bound() / rows.stride;
            const std::uint64_t wanted = std::min<std::uint64_t>(
                std::uint64_t(height) * rows.outBytes,
                std::max<std::uint64_t>({end, 2 * std::uint64_t(pixels.capacity()), dataRows * rows.outBytes}));
            try {
                pixels.reserve(std::size_t(wanted));
            } catch (const std::bad_alloc&) {
                rows.fault = kPngNoMemory;
                return;
            }
        }
        pixels.resize(end);
        out = pixels.data() + std::size_t(y) * rows.outBytes;
    }

    if (bitDepth == 16) {
        // Swapping before reconstruction is the same as after: the filters
        // work on bytes a whole number of pixels apart.
        for (std::size_t i = 0; i + 1 < rowBytes; i += 2) std::swap(samples[i], samples[i + 1]);
    }
    if (!indexed) {
        // The row above is in the destination already.
        unfilter(type, samples, out, y == 0 ? rows.above : out - rows.outBytes, rowBytes, bpp);
        return;
    }
    unfilter(type, samples, rows.spare, rows.above, rowBytes, bpp);
    std::swap(rows.above, rows.spare);
    const std::uint32_t entries = paletteSize_ / 3;
    for (std::uint32_t x = 0; x < width; ++x) {
        const std::uint32_t index = rows.above[x];
        if (index >= entries) {
            rows.fault = kPngBadPalette;
            return;
        }
        std::memcpy(out + std::size_t(x) * 3, palette_ + index * 3, 3);
    }
}

int PngStream::decode(std::uint8_t* destination, std::size_t destinationSize) {
    if (!opened_ || !destination || destinationSize < decodedSize()) return kPngNoSource;
    const int status = readImageData(destination, nullptr);
    releaseBuffers();
    opened_ = false;
    return status;
}

int PngStream::decode(std::vector<std::uint8_t>& pixels) {
    pixels.clear();
    if (!opened_) return kPngNoSource;
    const int status = readImageData(nullptr, &pixels);
    if (status != kPngOk) std::vector<std::uint8_t>().swap(pixels);
    releaseBuffers();
    opened_ = false;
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

bool writePngFile(const std::string& path, const std::uint8_t* rgba, std::int32_t width, std::int32_t height) {
    const std::vector<std::uint8_t> png = encodePng(rgba, width, height, true);
    std::FILE* file = png.empty() ? nullptr : std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace keld
