#pragma once
// A reader of DDS texture files: the "DDS " magic and the 124-byte header,
// DXT1, DXT3 and DXT5 blocks (FourCC) and uncompressed RGBA8. Anything else
// (the DX10 extension header, DXT2/4, other masks, cube maps, volumes) is refused.

#include <cstdint>
#include <vector>

namespace keld {

struct DdsLevel {
    const std::uint8_t* data = nullptr;  // into the file's bytes
    std::int64_t size = 0;
    std::int32_t width = 0;   // max(1, base width >> level)
    std::int32_t height = 0;  // max(1, base height >> level)
};

struct DdsImage {
    bool ok = false;
    // 18 DXT1 RGB, 19 DXT1 with alpha (DDPF_ALPHAPIXELS), 20 DXT3, 21 DXT5, 9 RGBA8.
    std::int16_t pixelFormat = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<DdsLevel> levels;

    bool blockCompressed() const { return pixelFormat >= 18 && pixelFormat <= 21; }
};

// Parses a whole DDS file. Every level must lie inside the bytes; otherwise,
// and for anything refused, the result has ok false and no levels.
DdsImage parseDds(const std::uint8_t* bytes, std::int64_t size);

}  // namespace keld
