#pragma once
// What a texture file reader hands the loader: the format to define, the
// size of level 0 and every level as a span into the file's bytes, plus
// whether the levels must be decoded to RGBA in software first. The loader
// keeps the file's bytes alive while it uploads, and uploads nothing of an
// image that is not ok.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/files/DdsReader.h"
#include "engine/files/TexturePixelFormats.h"

namespace keld {

// A little-endian 32-bit field of a file header.
inline std::uint32_t headerWord(const std::uint8_t* bytes, std::int64_t offset) {
    const std::uint8_t* p = bytes + offset;
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

struct TextureLevel {
    const std::uint8_t* data = nullptr;  // into the file's bytes
    std::int64_t size = 0;               // bytes of the level in the file
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct TextureImage {
    bool ok = false;
    // The format of the levels as stored.
    std::int16_t storedFormat = 0;
    // The format to define the texture with: storedFormat, or RGBA8 when
    // softwareDecode is set.
    std::int16_t pixelFormat = 0;
    // The device cannot sample storedFormat: each level goes up as
    // decodeLevel's RGBA pixels.
    bool softwareDecode = false;
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Surfaces the file declares (a PVR cube map has six); every one is read
    // from the first surface's levels, which `levels` describes.
    std::int32_t surfaceCount = 0;
    std::vector<TextureLevel> levels;

    // The byte size to upload level `index` with: the level's size for a
    // compressed format that goes up as stored, 0 otherwise.
    std::int64_t uploadByteSize(std::size_t index) const {
        return !softwareDecode && isCompressedPixelFormat(storedFormat) ? levels[index].size : 0;
    }
    // RGBA8 pixels of level `index`; empty when the format has no decoder.
    std::vector<std::uint8_t> decodeLevel(std::size_t index) const;
};

// Sets pixelFormat and softwareDecode from storedFormat: a format with a
// software decoder that the device cannot sample (its own entry of the
// table) is decoded to RGBA8; anything else goes up as stored.
void chooseUploadFormat(TextureImage& image, const PixelFormatSupport& supported);

// A parsed DDS file as a TextureImage: DXT levels the device cannot sample
// are decoded to RGBA8. Not ok when `dds` is not.
TextureImage textureImageOfDds(const DdsImage& dds, const PixelFormatSupport& supported);

}  // namespace keld
