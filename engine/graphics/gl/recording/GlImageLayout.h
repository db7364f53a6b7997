#pragma once
// How many bytes OpenGL ES reads or writes for an image: the bytes per pixel
// of a format and type, the rows that the pixel-store state lays out, and the
// block sizes and availability of the compressed formats.

#include <cstdint>

#include "engine/graphics/gl/GlHeaders.h"

namespace keld {

// The pixel-store state of one direction (pack or unpack).
struct GlPixelStore {
    GLint alignment = 4;
    GLint rowLength = 0;
    GLint skipPixels = 0;
    GLint skipRows = 0;
    GLint imageHeight = 0;  // unpack only
    GLint skipImages = 0;   // unpack only
};

// Bytes per pixel of an uncompressed format and type; 0 when the pair is not
// one OpenGL ES knows.
int glPixelBytes(GLenum format, GLenum type);

// Whether an upload of format and type may fill an image of the internal
// format (OpenGL ES 3's tables of sized and unsized internal formats, with the
// ES 2 extensions' half-float, float and red-green types); true for an
// internal format not in the tables.
bool glUploadFitsInternalFormat(GLenum internalFormat, GLenum format, GLenum type);

// The runs of bytes an image of width x height x depth occupies under `store`:
// calls visit(offset, length) once per row, in order, and returns one past the
// last byte. Nothing is visited for an empty image.
template <class Visit>
std::int64_t forEachGlImageRow(const GlPixelStore& store, int width, int height, int depth, int pixelBytes,
                               Visit&& visit) {
    if (width <= 0 || height <= 0 || depth <= 0 || pixelBytes <= 0) return 0;
    const std::int64_t rowPixels = store.rowLength > 0 ? store.rowLength : width;
    const std::int64_t alignment = store.alignment > 0 ? store.alignment : 1;
    const std::int64_t rowStride = (rowPixels * pixelBytes + alignment - 1) / alignment * alignment;
    const std::int64_t imageRows = store.imageHeight > 0 ? store.imageHeight : height;
    const std::int64_t imageStride = rowStride * imageRows;
    const std::int64_t start = store.skipImages * imageStride + store.skipRows * rowStride +
                               std::int64_t(store.skipPixels) * pixelBytes;
    const std::int64_t rowBytes = std::int64_t(width) * pixelBytes;
    std::int64_t end = 0;
    for (int z = 0; z < depth; ++z) {
        for (int y = 0; y < height; ++y) {
            const std::int64_t offset = start + z * imageStride + y * rowStride;
            visit(offset, rowBytes);
            end = offset + rowBytes;
        }
    }
    return end;
}

struct GlCompressedFormat {
    GLenum format;
    int blockWidth, blockHeight, blockBytes;
    int version;                          // core from this ES version (times ten), 0 never
    const char* extensions[2];            // or with one of these
    int minimumWidth = 0, minimumHeight = 0;  // PVRTC pads small images
};

// The compressed format's description; null when unknown.
const GlCompressedFormat* findGlCompressedFormat(GLenum format);

// Every compressed format known, for building a device's list.
const GlCompressedFormat* glCompressedFormats(int& count);

// The byte size of a compressed image of width x height x depth.
std::int64_t glCompressedImageBytes(const GlCompressedFormat& format, int width, int height, int depth);

}  // namespace keld
