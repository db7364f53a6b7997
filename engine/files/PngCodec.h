#pragma once
// The engine's own PNG codec over zlib. The reader decodes non-interlaced 8-
// and 16-bit images of every colour type into tightly packed rows (palette
// images come out as RGB, 16-bit samples in native little-endian order); it
// inflates and rebuilds a few rows at a time straight into the destination,
// so decoding needs little beyond the picture itself. The writer produces one
// unfiltered IDAT chunk. Every buffer of the codec comes from the process-wide
// allocator pair.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace keld {

// Status codes of PngStream; every failure is negative.
enum PngStatus : int {
    kPngOk = 0,
    kPngTruncated = -1,       // a chunk header, IDAT data or a CRC cannot be read in full
    kPngNotPng = -2,          // the first 8 bytes are not the PNG signature
    kPngShortHeader = -4,     // the signature or the IHDR chunk cannot be read
    kPngBadChunk = -5,        // the first chunk's length is not 13, or a CRC does not match
    kPngNoMemory = -6,        // an allocation failed
    kPngZlibFailed = -7,      // inflate failed, or produced more or fewer bytes than the image holds
    kPngBadFilter = -8,       // a row filter type above 4
    kPngUnsupported = -9,     // bit depth, interlacing or image size the reader does not take
    kPngNoSource = -10,       // no callback and no user pointer (or no destination)
    kPngBadPalette = -11,     // a palette image without a usable PLTE, or an index past its entries
};

// Largest image the codec handles: each side and the filtered image bytes.
inline constexpr std::uint32_t kPngMaxDimension = 1u << 24;
inline constexpr std::uint64_t kPngMaxImageBytes = 1ull << 30;

// Reads up to size x count bytes into `buffer` (or skips them when `buffer` is
// null) and returns the number of bytes read or skipped.
using PngReadCallback = std::int32_t (*)(void* buffer, std::int32_t size, std::int32_t count, void* user);
// Writes size x count bytes and returns the number written.
using PngWriteCallback = std::int32_t (*)(const void* bytes, std::int32_t size, std::int32_t count, void* user);

using PngAllocate = void* (*)(std::size_t size);
using PngRelease = void (*)(void* block);

// Sets the process-wide allocator pair; a null function means malloc or free.
int setPngAllocator(PngAllocate allocate, PngRelease release);

// Bytes per pixel of a colour type at a bit depth: channels x (depth / 8);
// 255 for an unknown colour type.
std::uint8_t pngBytesPerPixel(std::uint8_t colourType, std::uint8_t bitDepth);

class PngStream {
public:
    PngStream() = default;
    ~PngStream();
    PngStream(const PngStream&) = delete;
    PngStream& operator=(const PngStream&) = delete;

    // Reads and checks the signature and IHDR. Without a callback, `user` is a
    // stdio stream. Bytes per pixel are filled from whatever was read.
    int openReader(PngReadCallback read, void* user);

    // Bytes decode() writes: width x height x bytes per pixel, 3 per pixel for
    // a palette image. 0 before a successful openReader.
    std::uint64_t decodedSize() const;

    // Decodes the image into `destination`, which holds at least decodedSize()
    // bytes. On success colourType and bytesPerPixel describe the destination
    // (a palette image becomes colour type 2 with 3 bytes per pixel; its PLTE
    // must come before the image data). On failure the destination may hold
    // some rows.
    int decode(std::uint8_t* destination, std::size_t destinationSize);
    // The same into a vector that grows with the rows the image data fills,
    // doubling at least, within what the data read so far can hold (so a
    // header that promises more than the file holds costs no allocation of
    // its size); empty on failure.
    int decode(std::vector<std::uint8_t>& pixels);

    // Sets the write callback (without one, `user` is a stdio stream).
    int openWriter(PngWriteCallback write, void* user);

    // Writes a whole PNG of 8- or 16-bit samples (16-bit ones big-endian) of
    // colour type 0, 2, 4 or 6, rows consecutive in `pixels`. Fails when the
    // sink takes fewer bytes than handed to it.
    int write(std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth, std::uint8_t colourType,
              const std::uint8_t* pixels);

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t bitDepth = 0;
    std::uint8_t colourType = 0;
    std::uint8_t compression = 0;
    std::uint8_t filter = 0;
    std::uint8_t interlace = 0;
    std::uint8_t bytesPerPixel = 0;

private:
    struct Rows;

    std::int32_t readBytes(void* buffer, std::int32_t count);
    bool skipBytes(std::uint32_t count);
    bool readWord(std::uint32_t& value);
    bool readChunkHeader(std::uint32_t& length, std::uint32_t& type);
    int readPalette(std::uint32_t length);
    static std::uint64_t decodedSizeFor(std::uint32_t w, std::uint32_t h, std::uint8_t type, std::uint8_t bpp);
    int readImageData(std::uint8_t* destination, std::vector<std::uint8_t>* grown);
    int inflateImageData(std::uint32_t& length, std::uint32_t& type, Rows& rows);
    int inflatePiece(Rows& rows, const std::uint8_t* data, std::uint32_t count);
    int finishStream(Rows& rows);
    void rebuildRow(Rows& rows, std::uint8_t* filtered);
    bool writeBytes(const void* bytes, std::size_t count);
    void releaseBuffers();

    PngReadCallback read_ = nullptr;
    PngWriteCallback write_ = nullptr;
    void* user_ = nullptr;
    bool opened_ = false;
    std::uint8_t* palette_ = nullptr;
    std::uint32_t paletteSize_ = 0;
};

// Appends size x count bytes to the std::vector<std::uint8_t> that `target`
// points at; returns size x count.
std::int32_t pngMemorySink(const void* bytes, std::int32_t size, std::int32_t count, void* target);

// Encodes an 8-bit RGBA (alpha set) or RGB image into PNG bytes; empty on failure.
std::vector<std::uint8_t> encodePng(const std::uint8_t* pixels, std::int32_t width, std::int32_t height, bool alpha);

// Writes 8-bit RGBA pixels (top row first) to a PNG file at `path`; false
// when it cannot encode, open, write or close it.
bool writePngFile(const std::string& path, const std::uint8_t* rgba, std::int32_t width, std::int32_t height);

// A read source over bytes in memory for PngStream::openReader.
struct PngMemorySource {
    const std::uint8_t* bytes = nullptr;
    std::size_t length = 0;
    std::size_t position = 0;
};
// The read callback over a PngMemorySource (`user`): copies or skips
// min(bytes left, size x count) bytes and returns that count.
std::int32_t pngReadFromMemory(void* destination, std::int32_t size, std::int32_t count, void* user);

}  // namespace keld
