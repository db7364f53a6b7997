#include "engine/files/TextureImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "TextureFileFixtures.h"

namespace keld {
namespace {

using test::Bytes;

TEST(TexturePixelFormatsTest, LevelByteCounts) {
    struct Case {
        const char* name;
        std::int16_t format;
        std::int32_t width, height;
        std::int64_t bytes;
    };
    const Case cases[] = {
        {"A8", kPixelFormatA8, 3, 3, 9},
        {"RGB565", kPixelFormatRgb565, 3, 3, 18},
        {"RGB888", kPixelFormatRgb888, 3, 3, 27},
        {"RGBA8888", kPixelFormatRgba8888, 3, 3, 36},
        {"PVRTC 4 bpp at 1 x 1", kPixelFormatPvrtc4Rgba, 1, 1, 32},
        {"PVRTC 2 bpp at 8 x 8", kPixelFormatPvrtc2Rgb, 8, 8, 32},
        {"PVRTC 2 bpp at 64 x 64", kPixelFormatPvrtc2Rgb, 64, 64, 1024},
        {"DXT1 at 5 x 5", kPixelFormatDxt1Rgb, 5, 5, 32},
        {"DXT5 at 1 x 1", kPixelFormatDxt5, 1, 1, 16},
        {"BC7", kPixelFormatBc7, 8, 4, 32},
        {"ETC1 at 6 x 6: whole blocks", kPixelFormatEtc1, 6, 6, 32},
        {"ETC2 RGB8", 55, 4, 4, 8},
        {"ETC2 RGBA8", kPixelFormatEtc2Rgba8, 4, 4, 16},
        {"ATC RGB", kPixelFormatAtcRgb, 4, 4, 8},
        {"ATC explicit alpha", kPixelFormatAtcExplicitAlpha, 4, 4, 16},
        {"ASTC 5x4 at 5 x 5", 24, 5, 5, 32},
        {"ASTC 12x12 at 13 x 13", 36, 13, 13, 64},
        {"sRGB ASTC 10x5 at 10 x 10", 45, 10, 10, 32},
        {"unknown code", 4, 4, 4, -1},
        {"code 61", 61, 4, 4, -1},
        {"width 0", kPixelFormatRgba8888, 0, 4, -1},
        {"side 16385", kPixelFormatRgba8888, 16385, 1, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(textureLevelByteCount(c.format, c.width, c.height), c.bytes) << c.name;
    EXPECT_EQ(fullMipChainLength(256, 1), 9);
    EXPECT_EQ(fullMipChainLength(5, 3), 3);
    EXPECT_EQ(fullMipChainLength(1, 1), 1);
}

// A DXT5 DDS with four levels: as stored where the device samples DXT, as
// four RGBA levels in an RGBA8 texture where it does not.
TEST(TextureImageTest, DdsLevelsDecodedWhereDxtIsNotSampled) {
    Bytes file(128);
    std::memcpy(file.data(), "DDS ", 4);
    test::putWord(file, 4, 124);
    test::putWord(file, 8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000);
    test::putWord(file, 12, 16);
    test::putWord(file, 16, 16);
    test::putWord(file, 28, 4);
    test::putWord(file, 76, 32);
    test::putWord(file, 80, 0x4);
    std::memcpy(file.data() + 84, "DXT5", 4);
    test::appendData(file, 256 + 64 + 16 + 16);
    const DdsImage dds = parseDds(file.data(), std::int64_t(file.size()));
    ASSERT_TRUE(dds.ok);

    DriverTextureFormats dxt;
    dxt.s3tc = true;
    const TextureImage direct = textureImageOfDds(dds, pixelFormatSupportOf(dxt));
    ASSERT_TRUE(direct.ok);
    EXPECT_FALSE(direct.softwareDecode);
    EXPECT_EQ(direct.pixelFormat, kPixelFormatDxt5);
    ASSERT_EQ(direct.levels.size(), 4u);
    EXPECT_EQ(direct.uploadByteSize(1), 64);

    DriverTextureFormats everythingButDxt{true, true, true, true, false, true, true};
    const TextureImage decoded = textureImageOfDds(dds, pixelFormatSupportOf(everythingButDxt));
    ASSERT_TRUE(decoded.ok);
    EXPECT_TRUE(decoded.softwareDecode);
    EXPECT_EQ(decoded.pixelFormat, kPixelFormatRgba8888);
    EXPECT_EQ(decoded.storedFormat, kPixelFormatDxt5);
    ASSERT_EQ(decoded.levels.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const std::int32_t side = 16 >> i;
        EXPECT_EQ(decoded.levels[i].width, side);
        EXPECT_EQ(decoded.uploadByteSize(i), 0);
        EXPECT_EQ(decoded.decodeLevel(i).size(), std::size_t(side) * side * 4);
    }

    // A DDS that did not parse gives nothing to upload.
    EXPECT_FALSE(textureImageOfDds(DdsImage{}, PixelFormatSupport{}).ok);
}

}  // namespace
}  // namespace keld
