// The bundle's block-compressed texture on Mesa: the device probe over the
// built bundle finds a compressed format the device samples (so deferred
// lighting is offered), and the DXT5 file, uploaded as its blocks, samples
// as the software decoder reads it: the orange and blue checkerboard with
// its alpha ramp.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GlBackEndRun.h"
#include "GlTextureDrawing.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/DdsReader.h"
#include "engine/files/DxtDecoder.h"
#include "engine/files/TextureVariants.h"
#include "engine/resources/texture/DeviceTextureFormats.h"
#include "support/GlTestSupport.h"

namespace keld {
namespace {

using Bytes = std::vector<uint8_t>;

class CompressedBundleMesaTest : public ::testing::Test, protected test::GlTextureDrawing {
protected:
    void SetUp() override {
        if (!test::glTestContext()) GTEST_SKIP() << test::contextFailure();
        GraphicsDriver_Gl* started = test::startGlBackEnd(30);
        ASSERT_NE(started, nullptr);
        ASSERT_TRUE(startDrawing(started));
    }
    void TearDown() override {
        resetTextureFormatProbe();
        File::setResourceRoot("");
        if (!driver) return;
        stopDrawing();
        test::stopGlBackEnd();
    }
};

TEST_F(CompressedBundleMesaTest, TheBundlesDxtTextureIsFoundUsableAndSamples) {
    File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
    ASSERT_TRUE(File::isBundleResource("check_compressed.pvr.dxt5.dds"));
    resetTextureFormatProbe();
    probeDeviceTextureFormats();
    EXPECT_TRUE(driver->supportsS3tc()) << "Mesa samples DXT";
    EXPECT_FALSE(compressedTexturesUnusable());
    EXPECT_NE(textureFormatReport().find("dxt "), std::string::npos) << textureFormatReport();

    std::ifstream in(std::string(KELD_TEST_BUNDLE_DIR) + "check_compressed.pvr.dxt5.dds", std::ios::binary);
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const DdsImage dds = parseDds(file.data(), int64_t(file.size()));
    ASSERT_TRUE(dds.ok);
    EXPECT_EQ(dds.pixelFormat, 21) << "DXT5";
    EXPECT_EQ(dds.width, 64);
    EXPECT_EQ(dds.height, 64);
    EXPECT_EQ(dds.levels.size(), 7u) << "the full mipmap chain";

    const DdsLevel& top = dds.levels[0];
    KdTexture_Gl& image = texture(KdTexture::kUsageSampled, KdTexture::kKind2D, uint8_t(dds.pixelFormat), 64, 64);
    image.upload(top.data, 0, 0, 0, uint32_t(top.size));
    ASSERT_TRUE(image.isReady());
    const Bytes decoded = decodeDxt(dds.pixelFormat, top.data, top.size, 64, 64);
    const Bytes drawn = sampled(image);
    expectNear(decoded, drawn, 1);
    // Texel (2, 2) near the file's first row: orange, nearly opaque; (10, 2)
    // blue; the alpha falls row by row.
    const auto texel = [&](int x, int y, int c) { return int(drawn[(size_t(y) * 64 + size_t(x)) * 4 + size_t(c)]); };
    EXPECT_GT(texel(2, 2, 0), 200);
    EXPECT_LT(texel(2, 2, 2), 80);
    EXPECT_LT(texel(10, 2, 0), 80);
    EXPECT_GT(texel(10, 2, 2), 180);
    EXPECT_GT(texel(2, 2, 3), texel(2, 60, 3) + 100) << "the alpha ramp";
}

}  // namespace
}  // namespace keld
