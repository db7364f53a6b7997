#include "engine/files/KtxReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TextureFileFixtures.h"

namespace keld {
namespace {

using test::Bytes;
using test::Ktx;
using test::ktx;

TextureImage parse(const Bytes& file) { return parseKtx(file.data(), std::int64_t(file.size())); }

TEST(KtxReaderTest, LaysOutLevelsAfterTheKeyValueBlock) {
    Ktx plain;
    plain.imageSizes = {64, 16, 4};
    plain.levels = 3;
    Ktx pairs = plain;
    pairs.pairs = {std::string("Orient\0S=r", 10), std::string("KTXorient\0ab", 12)};
    Ktx etc1;
    etc1.glInternalFormat = 0x8D64;
    etc1.width = etc1.height = 8;
    etc1.levels = 4;
    etc1.imageSizes = {32, 10, 8, 8};  // a level may hold more than it needs
    Ktx flat;
    flat.width = 8;
    flat.height = 0;
    flat.imageSizes = {32};

    struct Case {
        const char* name;
        Bytes file;
        std::int16_t format;
        std::int32_t height;
        std::vector<std::int64_t> offsets;  // of each level's data
        std::vector<std::int64_t> sizes;
    };
    const std::vector<Case> cases = {
        {"no key/value data", ktx(plain), kPixelFormatRgba8888, 4, {68, 136, 156}, {64, 16, 4}},
        // Pairs of 10 and 12 bytes: 4 + 10 + 2 padding, then 4 + 12.
        {"key/value pairs", ktx(pairs), kPixelFormatRgba8888, 4, {100, 168, 188}, {64, 16, 4}},
        {"padding after a level", ktx(etc1), kPixelFormatEtc1, 8, {68, 104, 120, 132}, {32, 10, 8, 8}},
        {"pixelHeight 0", ktx(flat), kPixelFormatRgba8888, 1, {68}, {32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextureImage image = parse(c.file);
        ASSERT_TRUE(image.ok);
        EXPECT_EQ(image.storedFormat, c.format);
        EXPECT_EQ(image.pixelFormat, c.format);
        EXPECT_FALSE(image.softwareDecode);
        EXPECT_EQ(image.height, c.height);
        ASSERT_EQ(image.levels.size(), c.offsets.size());
        for (std::size_t i = 0; i < c.offsets.size(); ++i) {
            EXPECT_EQ(image.levels[i].data - c.file.data(), c.offsets[i]) << "level " << i;
            EXPECT_EQ(image.levels[i].size, c.sizes[i]) << "level " << i;
        }
    }
}

TEST(KtxReaderTest, MapsTheInternalFormatTable) {
    const std::vector<std::pair<std::uint32_t, std::int16_t>> table = {
        {0x8058, 9},  {0x83F0, 18}, {0x83F1, 19}, {0x83F2, 20}, {0x83F3, 21}, {0x87EE, 53}, {0x8C92, 51},
        {0x8C93, 52}, {0x8D64, 54}, {0x8E8C, 22}, {0x9278, 59}, {0x93B0, 23}, {0x93B7, 30}, {0x93BD, 36},
        // Outside the table: ETC2 RGB8, GL_RGBA, the first sRGB ASTC, a number past the ASTC range.
        {0x9274, 0},  {0x1908, 0},  {0x93D0, 0},  {0x93BE, 0}};
    for (const auto& [gl, code] : table) EXPECT_EQ(ktxPixelFormat(gl), code) << std::hex << gl;
}

// A compressed KTX goes up only where the device samples its format; the
// loader asks before it defines.
TEST(KtxReaderTest, CompressedFormatsNeedTheirOwnSupport) {
    Ktx astc;
    astc.glInternalFormat = 0x93B0;
    astc.imageSizes = {16};
    const TextureImage astcImage = parse(ktx(astc));
    ASSERT_TRUE(astcImage.ok);
    DriverTextureFormats noAstc{true, false, true, true, true, true, true};
    DriverTextureFormats onlyAstc;
    onlyAstc.astc = true;
    EXPECT_FALSE(pixelFormatSampleable(astcImage.pixelFormat, pixelFormatSupportOf(noAstc)));
    EXPECT_TRUE(pixelFormatSampleable(astcImage.pixelFormat, pixelFormatSupportOf(onlyAstc)));
    EXPECT_EQ(astcImage.uploadByteSize(0), 16);

    Ktx rgba;
    rgba.imageSizes = {64};
    const TextureImage rgbaImage = parse(ktx(rgba));
    ASSERT_TRUE(rgbaImage.ok);
    EXPECT_TRUE(pixelFormatSampleable(rgbaImage.pixelFormat, PixelFormatSupport{}));
}

TEST(KtxReaderTest, RefusesBadFiles) {
    auto with = [](Bytes file, std::size_t offset, std::uint32_t value) {
        test::putWord(file, offset, value);
        return file;
    };
    Ktx h;
    h.imageSizes = {64};
    const Bytes good = ktx(h);
    Ktx unknown = h;
    unknown.glInternalFormat = 0x9274;
    Ktx shortLevel = h;
    shortLevel.imageSizes = {63};
    Ktx shortBlocks;
    shortBlocks.glInternalFormat = 0x83F3;  // DXT5: 4 blocks of 16 bytes for 5 x 5
    shortBlocks.width = shortBlocks.height = 5;
    shortBlocks.imageSizes = {48};
    Ktx longChain = h;
    longChain.levels = 4;
    longChain.imageSizes = {64, 16, 4, 4};
    Ktx missingLevel = h;
    missingLevel.levels = 2;
    Ktx pairs = h;
    pairs.pairs = {std::string("key\0value", 9)};  // 4 + 9 + 3 = 16 bytes
    Ktx pairPastBlock = pairs;
    pairPastBlock.keyValueBytes = 12;
    Ktx pairTail = pairs;
    pairTail.keyValueBytes = 18;  // two bytes after the pair: no room for a size

    // Two empty pairs, the first one's size made -4: a skip that steps back
    // onto the second pair would accept the file.
    Ktx emptyPairs = h;
    emptyPairs.pairs = {"", ""};
    Bytes negativePair = ktx(emptyPairs);
    test::putWord(negativePair, 64, 0xfffffffcu);
    Bytes hugePair = ktx(emptyPairs);
    test::putWord(hugePair, 64, 0x7fffffffu);
    Bytes hugeImage = good;
    test::putWord(hugeImage, 64, 0x7fffffffu);
    Bytes negativeImage = good;
    test::putWord(negativeImage, 64, 0x80000000u);

    const std::vector<std::pair<std::string, Bytes>> cases = {
        {"empty", {}},
        {"header cut short", Bytes(good.begin(), good.begin() + 63)},
        {"no imageSize", Bytes(good.begin(), good.begin() + 66)},
        {"glInternalFormat outside the table", ktx(unknown)},
        {"width 0", with(good, 36, 0)},
        {"width 16385", with(good, 36, 16385)},
        {"height 4 GiB - 1", with(good, 40, 0xffffffffu)},
        {"more levels than the chain", ktx(longChain)},
        {"level count missing its last level", ktx(missingLevel)},
        {"RGBA8 level one byte short of w x h x 4", ktx(shortLevel)},
        {"DXT5 level short of its blocks", ktx(shortBlocks)},
        {"level past the end", Bytes(good.begin(), good.end() - 1)},
        {"imageSize 2 GiB", hugeImage},
        {"negative imageSize", negativeImage},
        {"key/value block past the end", with(good, 60, 4096)},
        {"key/value size 4 GiB - 1", with(good, 60, 0xffffffffu)},
        {"negative key/value size", negativePair},
        {"key/value size 2 GiB - 1", hugePair},
        {"pair running past its block", ktx(pairPastBlock)},
        {"block ending inside a size field", ktx(pairTail)},
    };
    for (const auto& [name, file] : cases) {
        SCOPED_TRACE(name);
        const TextureImage image = parse(file);
        EXPECT_FALSE(image.ok);
        EXPECT_TRUE(image.levels.empty());
    }
    EXPECT_FALSE(parseKtx(nullptr, 64).ok);
}

}  // namespace
}  // namespace keld
