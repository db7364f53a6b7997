// Texture resources on Mesa: a PNG and KTX files of one constant block per
// compressed format, in a temporary bundle, loaded by name through the
// registry and TextureData's readers, uploaded by the GL back end and drawn
// back as their colours. A format the driver does not sample must fail its
// load, since the bundle probe never picks it.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "TextureTestSupport.h"
#include "engine/resources/ResourceMesaSupport.h"

namespace keld::testing {
namespace {

// A KTX of one 8 x 8 level whose every block is `block`.
Bytes constantBlockKtx(uint32_t glInternalFormat, const Bytes& block) {
    constexpr uint32_t kSide = 8;
    Bytes file = test::ktx({.glInternalFormat = glInternalFormat, .width = kSide, .height = kSide});
    const size_t blocks = (kSide / 4) * (kSide / 4);
    test::appendWord(file, uint32_t(blocks * block.size()));
    for (size_t i = 0; i < blocks; ++i) file.insert(file.end(), block.begin(), block.end());
    return file;
}

// An ETC1 block in individual mode with both halves the 4-bit colour, table
// 0 and every pixel index 0: each channel is c * 17 + 2.
Bytes etc1Block(uint8_t r, uint8_t g, uint8_t b) {
    return {uint8_t(r << 4 | r), uint8_t(g << 4 | g), uint8_t(b << 4 | b), 0, 0, 0, 0, 0};
}

// A BC7 mode 6 block with both endpoints the 7-bit colour and p-bits 1, and
// every index 0: each channel is c * 2 + 1.
Bytes bc7Block(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    Bytes block(16, 0);
    int bit = 0;
    auto put = [&](uint32_t value, int count) {
        for (int i = 0; i < count; ++i, ++bit) {
            if (value >> i & 1) block[size_t(bit / 8)] |= uint8_t(1 << (bit % 8));
        }
    };
    put(1u << 6, 7);
    for (const uint8_t channel : {r, g, b, a}) {
        put(channel, 7);
        put(channel, 7);
    }
    put(3, 2);
    return block;
}

// The 565 channel widened to 8 bits, as the GL test does.
uint8_t widen(int value, int bits) {
    const int most = (1 << bits) - 1;
    return uint8_t((value * 255 + most / 2) / most);
}

struct Format {
    const char* name;    // the texture's name
    const char* file;    // its bundle file
    Bytes bytes;
    std::array<uint8_t, 4> colour;
    bool (GraphicsDriver_Gl::*supported)() const;
};

std::vector<Format> constantBlockFiles() {
    // DXT1 colour0 (20, 40, 8) above colour1 0: four-colour mode, index 0.
    const uint16_t dxt = 20 << 11 | 40 << 5 | 8;
    // ETC2 RGBA8: an EAC alpha block (base 100, multiplier 1, table 0, every
    // index 4 for +2), then the ETC1 colour block.
    Bytes etc2 = {100, 0x10, 0x92, 0x49, 0x24, 0x92, 0x49, 0x24};
    const Bytes etc2Colour = etc1Block(3, 9, 14);
    etc2.insert(etc2.end(), etc2Colour.begin(), etc2Colour.end());
    return {
        // An ASTC void-extent block: R, G, B, A as 16-bit values.
        {"astc", "astc.pvr.astc.ktx",
         constantBlockKtx(0x93B0, {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x40, 0x40, 0xC0, 0xC0, 0x20, 0x20,
                                   0xFF, 0xFF}),
         {64, 192, 32, 255}, &GraphicsDriver_Gl::supportsAstc},
        {"dxt", "dxt.ktx", constantBlockKtx(0x83F0, {uint8_t(dxt), uint8_t(dxt >> 8), 0, 0, 0, 0, 0, 0}),
         {widen(20, 5), widen(40, 6), widen(8, 5), 255}, &GraphicsDriver_Gl::supportsS3tc},
        {"etc1", "etc1.pvr.etc.ktx", constantBlockKtx(0x8D64, etc1Block(12, 3, 7)), {206, 53, 121, 255},
         &GraphicsDriver_Gl::supportsEtc1},
        {"etc2", "etc2.pvr.etc2.ktx", constantBlockKtx(0x9278, etc2), {53, 155, 240, 102},
         &GraphicsDriver_Gl::supportsEtc2},
        {"bc7", "bc7.pvr.bc7.ktx", constantBlockKtx(0x8E8C, bc7Block(0x30, 0x50, 0x10, 0x7F)), {97, 161, 33, 255},
         &GraphicsDriver_Gl::supportsBptc},
    };
}

class TextureMesaTest : public ResourceMesaTest {
protected:
    void beforeGraphics() override {
        resetDeviceValues();
        test::clearFileState();
        resetTextureFormatProbe();
        File::defaultVariantTags = 0;
        std::map<std::string, Bytes> files = {{"photo.png", pngFile(100, 50, true)}};
        for (const Format& format : constantBlockFiles()) files[format.file] = format.bytes;
        for (const auto& [name, bytes] : files) bundle.write(name, asText(bytes));
        File::setResourceRoot(bundle.dir());
    }
    void releaseResources() override { GlobalEvents::dispatchEvent(GlobalEvents::UNLOAD_TEXTURES); }
    void afterGraphics() override {
        test::clearFileState();
        resetTextureFormatProbe();
        fillPixelFormatSupport({});
        resetDeviceValues();
    }

    test::TempFolder bundle;
};

INSTANTIATE_TEST_SUITE_P(Versions, TextureMesaTest, ::testing::Values(30, 20), versionName);

TEST_P(TextureMesaTest, APngFromTheBundleIsDrawnAsItsPixels) {
    TextureData* photo = TextureData::getOrLoad("photo");
    ASSERT_NE(photo, nullptr);
    ASSERT_TRUE(photo->isReady());
    EXPECT_EQ(photo->imageWidth, 100);
    EXPECT_EQ(photo->uvWidth, 128);
    KdTexture& texture = *photo->texture();
    ASSERT_EQ(texture.width, 128);
    ASSERT_EQ(texture.height, 64);
    const Bytes drawn = sampled(texture);
    ASSERT_EQ(drawn.size(), size_t(128 * 64 * 4));
    // Pictures go up bottom row first, so the picture stands upright in the
    // texture's top-left corner, its top row in the texture's last; what
    // pads it is not looked at.
    Bytes picture, expected;
    for (int y = 0; y < 50; ++y) {
        const uint8_t* row = &drawn[size_t((63 - y) * 128 * 4)];
        picture.insert(picture.end(), row, row + 100 * 4);
        for (int x = 0; x < 100; ++x) expected.insert(expected.end(), {uint8_t(x), uint8_t(y), 7, 200});
    }
    expectNear(expected, picture, 0);
}

TEST_P(TextureMesaTest, ConstantBlockKtxFilesAreDrawnAsTheirColour) {
    int drawn = 0;
    for (const Format& format : constantBlockFiles()) {
        SCOPED_TRACE(format.name);
        const bool supported = (driver->*format.supported)();
        TextureData* texture = TextureData::getOrLoad(format.name);
        ASSERT_EQ(texture != nullptr, supported);
        if (!supported) {
            EXPECT_EQ(TextureData::find(format.name), nullptr);
            continue;
        }
        ASSERT_TRUE(texture->isReady());
        EXPECT_EQ(texture->textureWidth, 8);
        EXPECT_EQ(texture->textureHeight, 8);
        Bytes expected;
        for (int i = 0; i < 8 * 8; ++i) expected.insert(expected.end(), format.colour.begin(), format.colour.end());
        expectNear(expected, sampled(*texture->texture()), 1);
        ++drawn;
    }
    EXPECT_GE(drawn, 3) << "Mesa samples ASTC, DXT and ETC1 on both versions";
}

}  // namespace
}  // namespace keld::testing
