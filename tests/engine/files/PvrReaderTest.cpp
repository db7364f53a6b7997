#include "engine/files/PvrReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TextureFileFixtures.h"

namespace keld {
namespace {

using test::Bytes;
using test::PvrLegacy;
using test::PvrV3;
using test::pvrLegacy;
using test::pvrV3;

PixelFormatSupport supportOf(DriverTextureFormats driver) { return pixelFormatSupportOf(driver); }

const PixelFormatSupport kEverything = supportOf({true, true, true, true, true, true, true});
const PixelFormatSupport kNothing{};

TextureImage parseFile(const Bytes& file, const PixelFormatSupport& supported = kEverything) {
    return parsePvr(file.data(), std::int64_t(file.size()), supported);
}

std::vector<std::int64_t> sizesOf(const TextureImage& image) {
    std::vector<std::int64_t> sizes;
    for (const TextureLevel& level : image.levels) sizes.push_back(level.size);
    return sizes;
}

TEST(PvrReaderTest, LaysOutPvrtcLevels) {
    PvrV3 four;
    four.width = four.height = 256;
    four.compressed = 2;  // PVRTC 4 bpp RGB
    four.levels = 9;
    const std::vector<std::int64_t> fourSizes = {32768, 8192, 2048, 512, 128, 32, 32, 32, 32};
    const Bytes file = pvrV3(four, 32768 + 8192 + 2048 + 512 + 128 + 4 * 32);

    const TextureImage image = parseFile(file);
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(image.storedFormat, kPixelFormatPvrtc4Rgb);
    EXPECT_EQ(image.pixelFormat, kPixelFormatPvrtc4Rgb);
    EXPECT_FALSE(image.softwareDecode);
    EXPECT_EQ(sizesOf(image), fourSizes);
    std::int64_t at = 52;
    for (std::size_t i = 0; i < image.levels.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(image.levels[i].data - file.data(), at);
        EXPECT_EQ(image.uploadByteSize(i), fourSizes[i]);
        EXPECT_EQ(image.levels[i].width, std::max(1, 256 >> i));
        at += fourSizes[i];
    }

    PvrV3 two = four;
    two.compressed = 1;  // PVRTC 2 bpp RGBA
    const TextureImage twoBit = parseFile(pvrV3(two, 16384 + 4096 + 1024 + 256 + 64 + 4 * 32));
    ASSERT_TRUE(twoBit.ok);
    EXPECT_EQ(twoBit.storedFormat, kPixelFormatPvrtc2Rgba);
    ASSERT_EQ(twoBit.levels[5].width, 8);
    EXPECT_EQ(twoBit.levels[5].size, 32);  // padded to 16 x 8
}

TEST(PvrReaderTest, DecodesPvrtcTheDeviceCannotSample) {
    PvrV3 h;
    h.width = h.height = 256;
    h.compressed = 3;
    h.levels = 9;
    const Bytes file = pvrV3(h, 32768 + 8192 + 2048 + 512 + 128 + 4 * 32);
    const TextureImage image = parseFile(file, kNothing);
    ASSERT_TRUE(image.ok);
    EXPECT_TRUE(image.softwareDecode);
    EXPECT_EQ(image.pixelFormat, kPixelFormatRgba8888);
    EXPECT_EQ(image.storedFormat, kPixelFormatPvrtc4Rgba);
    ASSERT_EQ(image.levels.size(), 9u);
    for (std::size_t i = 0; i < image.levels.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(image.uploadByteSize(i), 0);
        const std::int32_t side = std::max(1, 256 >> i);
        EXPECT_EQ(image.decodeLevel(i).size(), std::size_t(side) * side * 4);
    }
}

// Each compressed format is decided by its own entry of the support table.
TEST(PvrReaderTest, SoftwareDecodingFollowsEachFormatsOwnEntry) {
    PvrV3 etc;
    etc.width = etc.height = 8;
    etc.compressed = 6;  // ETC1
    const Bytes etcFile = pvrV3(etc, 32);
    PvrV3 pvrtc = etc;
    pvrtc.compressed = 2;
    const Bytes pvrtcFile = pvrV3(pvrtc, 32);
    DriverTextureFormats pvrtcOnly;
    pvrtcOnly.pvrtc = true;
    DriverTextureFormats etc1Only;
    etc1Only.etc1 = true;

    struct Case {
        const char* name;
        const Bytes& file;
        PixelFormatSupport supported;
        bool decoded;
    };
    const Case cases[] = {
        {"ETC1 on a PVRTC-only device", etcFile, supportOf(pvrtcOnly), true},
        {"ETC1 on an ETC1-only device", etcFile, supportOf(etc1Only), false},
        {"PVRTC on an ETC1-only device", pvrtcFile, supportOf(etc1Only), true},
        {"PVRTC on a PVRTC-only device", pvrtcFile, supportOf(pvrtcOnly), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextureImage image = parseFile(c.file, c.supported);
        ASSERT_TRUE(image.ok);
        EXPECT_EQ(image.softwareDecode, c.decoded);
        EXPECT_EQ(image.pixelFormat, c.decoded ? kPixelFormatRgba8888 : image.storedFormat);
        if (c.decoded) {
            EXPECT_EQ(image.decodeLevel(0).size(), 8u * 8 * 4);
        }
    }
}

TEST(PvrReaderTest, ReadsHeadersAndFormats) {
    struct Case {
        const char* name;
        Bytes file;
        std::int16_t format;
        std::int64_t firstLevelAt;
        std::int64_t firstLevelSize;
        std::int32_t surfaces;
    };
    auto v3 = [](const char* channels, std::vector<std::uint8_t> bits, std::uint32_t metaSize = 0) {
        PvrV3 h;
        h.channels = channels;
        for (std::size_t i = 0; i < 4; ++i) h.bits[i] = i < bits.size() ? bits[i] : 0;
        h.metaSize = metaSize;
        return pvrV3(h, 64);
    };
    auto legacy = [](std::uint32_t type, std::uint32_t headerSize = 52, std::uint32_t alphaMask = 0) {
        PvrLegacy h;
        h.flags = type;
        h.headerSize = headerSize;
        h.alphaMask = alphaMask;
        h.width = h.height = 8;
        return pvrLegacy(h, 256);
    };
    PvrLegacy cube;
    cube.flags = 18 | 0x1000;
    cube.mipCount = 2;
    PvrLegacy cubeV1 = cube;
    cubeV1.headerSize = 44;
    PvrLegacy arrayOfThree;
    arrayOfThree.surfaces = 3;
    PvrLegacy twiddledPvrtc;
    twiddledPvrtc.flags = 25 | 0x200;
    twiddledPvrtc.width = twiddledPvrtc.height = 8;
    const std::vector<Case> cases = {
        {"v3 A8", v3("a", {8}), kPixelFormatA8, 52, 16, 1},
        {"v3 L8", v3("l", {8}), kPixelFormatL8, 52, 16, 1},
        {"v3 LA88", v3("la", {8, 8}), kPixelFormatLa88, 52, 32, 1},
        {"v3 RGB565", v3("rgb", {5, 6, 5}), kPixelFormatRgb565, 52, 32, 1},
        {"v3 RGBA4444", v3("rgba", {4, 4, 4, 4}), kPixelFormatRgba4444, 52, 32, 1},
        {"v3 RGB888", v3("rgb", {8, 8, 8}), kPixelFormatRgb888, 52, 48, 1},
        {"v3 RGBA8888 with meta data", v3("rgba", {8, 8, 8, 8}, 24), kPixelFormatRgba8888, 52 + 24, 64, 1},
        {"v2 PVRTC 2 bpp", legacy(24), kPixelFormatPvrtc2Rgb, 52, 32, 1},
        {"v2 PVRTC 4 bpp with alpha", legacy(13, 52, 0xff), kPixelFormatPvrtc4Rgba, 52, 32, 1},
        {"v1 RGB565", legacy(19, 44), kPixelFormatRgb565, 44, 128, 1},
        {"v1 intensity and alpha", legacy(23, 44), kPixelFormatLa88, 44, 128, 1},
        {"v1 alpha", legacy(27, 44), kPixelFormatA8, 44, 64, 1},
        {"v2 RGB888", legacy(21), kPixelFormatRgb888, 52, 192, 1},
        {"v2 cube with 0 surfaces", pvrLegacy(cube, 64 + 16 + 4), kPixelFormatRgba8888, 52, 64, 6},
        {"v1 cube", pvrLegacy(cubeV1, 64 + 16 + 4), kPixelFormatRgba8888, 44, 64, 6},
        {"v2 with three surfaces", pvrLegacy(arrayOfThree, 64), kPixelFormatRgba8888, 52, 64, 3},
        {"twiddled PVRTC", pvrLegacy(twiddledPvrtc, 32), kPixelFormatPvrtc4Rgb, 52, 32, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextureImage image = parseFile(c.file);
        ASSERT_TRUE(image.ok);
        EXPECT_EQ(image.storedFormat, c.format);
        EXPECT_EQ(image.surfaceCount, c.surfaces);
        EXPECT_EQ(image.levels[0].data - c.file.data(), c.firstLevelAt);
        EXPECT_EQ(image.levels[0].size, c.firstLevelSize);
        EXPECT_EQ(image.uploadByteSize(0), isCompressedPixelFormat(c.format) ? c.firstLevelSize : 0);
    }
    // A cube map's faces all come from the first surface's levels.
    const Bytes cubeFile = pvrLegacy(cube, 64 + 16 + 4);
    const TextureImage cubeImage = parseFile(cubeFile);
    ASSERT_EQ(cubeImage.levels.size(), 3u);
    EXPECT_EQ(cubeImage.levels[2].data - cubeFile.data(), 52 + 64 + 16);
}

TEST(PvrReaderTest, RefusesBadFiles) {
    auto with = [](Bytes file, std::size_t offset, std::uint32_t value) {
        test::putWord(file, offset, value);
        return file;
    };
    const Bytes good = pvrV3({}, 64);
    PvrV3 pvrtc;
    pvrtc.compressed = 2;
    pvrtc.width = pvrtc.height = 8;
    PvrV3 pvrtcTwo = pvrtc;
    pvrtcTwo.compressed = 4;
    PvrV3 nonPowerOfTwo = pvrtc;
    nonPowerOfTwo.width = 12;
    PvrV3 longChain;
    longChain.width = longChain.height = 4;
    longChain.levels = 4;
    PvrLegacy rgba5551;
    rgba5551.flags = 17;
    PvrLegacy rgb555;
    rgb555.flags = 20;
    PvrLegacy twiddled;
    twiddled.flags = 18 | 0x200;
    PvrLegacy wrapsLevels;
    wrapsLevels.mipCount = 0xffffffffu;
    PvrLegacy sevenSurfaces;
    sevenSurfaces.surfaces = 7;
    PvrV3 rgba5551v3;
    rgba5551v3.bits[0] = 5;
    rgba5551v3.bits[1] = 5;
    rgba5551v3.bits[2] = 5;
    rgba5551v3.bits[3] = 1;

    struct Case {
        std::string name;
        Bytes file;
        PixelFormatSupport supported = kEverything;
    };
    const std::vector<Case> cases = {
        {"empty", {}},
        {"v3 header cut short", Bytes(good.begin(), good.begin() + 51)},
        {"legacy header cut short", Bytes(good.begin() + 0, good.begin() + 3)},
        {"header length 40", with(pvrLegacy({}, 64), 0, 40)},
        {"legacy file shorter than its header", [] {
             const Bytes v2 = pvrLegacy({}, 0);
             return Bytes(v2.begin(), v2.begin() + 48);
         }()},
        {"level one byte short", Bytes(good.begin(), good.end() - 1)},
        {"meta data past the end", with(good, 48, 65)},
        {"meta data size near 4 GiB", with(good, 48, 0xfffffff0u)},
        {"width 0", with(good, 28, 0)},
        {"height 16385", with(good, 24, 16385)},
        {"width 4 GiB - 1", with(good, 28, 0xffffffffu)},
        {"more levels than the chain", pvrV3(longChain, 64 + 16 + 4 + 4)},
        {"v3 without levels", with(good, 44, 0)},
        {"v3 without surfaces", with(good, 36, 0)},
        {"seven surfaces", pvrLegacy(sevenSurfaces, 64)},
        {"legacy level count wraps", pvrLegacy(wrapsLevels, 64)},
        {"v3 PVRTC-II", pvrV3(pvrtcTwo, 64)},
        {"v3 number above 32 bits", with(pvrV3(pvrtc, 32), 12, 0x100)},
        {"v3 RGBA5551", pvrV3(rgba5551v3, 64)},
        {"legacy RGBA5551", pvrLegacy(rgba5551, 64)},
        {"legacy RGB555", pvrLegacy(rgb555, 64)},
        {"twiddled RGBA8888", pvrLegacy(twiddled, 64)},
        {"PVRTC of 12 x 8 decoded in software", pvrV3(nonPowerOfTwo, 48), kNothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextureImage image = parseFile(c.file, c.supported);
        EXPECT_FALSE(image.ok);
        EXPECT_TRUE(image.levels.empty());
    }
    EXPECT_FALSE(parsePvr(nullptr, 100, kEverything).ok);
}

}  // namespace
}  // namespace keld
