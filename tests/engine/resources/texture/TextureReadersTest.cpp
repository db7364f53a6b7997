// What the readers hand the renderer texture: pictures from files and from
// memory (rkmi, PNG, JPEG, raw pixels, the white placeholder), and the PVR,
// KTX and DDS levels as stored or decoded.
#include "TextureTestSupport.h"

namespace keld::testing {
namespace {

using TextureReadersTest = TextureTest;

// Loads `name` from the bundle and returns it, or fails the test.
TextureData* loaded(std::string_view name) {
    TextureData* texture = TextureData::getOrLoad(name);
    EXPECT_NE(texture, nullptr) << name;
    return texture;
}

std::vector<std::string> setupsAndUploads(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    for (const std::string& line : log) {
        if (line.starts_with("texture.setupFormat") || line.starts_with("texture.upload")) out.push_back(line);
    }
    return out;
}

TEST_F(TextureReadersTest, PicturesArePaddedAndUploadedBottomUp) {
    useBundle({{"wide.png", pngFile(100, 50)}, {"square.png", pngFile(64, 64)}});
    TextureData* wide = loaded("wide");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->imageWidth, 100);
    EXPECT_EQ(wide->imageHeight, 50);
    EXPECT_EQ(wide->uvWidth, 128);
    EXPECT_EQ(wide->textureWidth, 128);
    EXPECT_EQ(wide->uvHeight, 64);
    EXPECT_EQ(wide->textureHeight, 64);
    EXPECT_EQ(setupsAndUploads(textureLog(*wide)),
              (std::vector<std::string>{"texture.setupFormat format=8 width=128 height=64 levels=1 kind=0",
                                        "texture.upload level=0 face=0 layer=0 bytes=24576"}));
    const std::vector<uint8_t>& pixels = recorded(*wide).image(0);
    const size_t row = 128 * 3;
    for (size_t i = 0; i < 14 * row; ++i) ASSERT_EQ(pixels[i], 0) << i;  // rows below the picture
    // The picture's top row (y 0) is the last row; its pixel x is {x, 0, 7}.
    EXPECT_EQ(pixels[63 * row + 5 * 3], 5);
    EXPECT_EQ(pixels[63 * row + 5 * 3 + 1], 0);
    EXPECT_EQ(pixels[14 * row + 1], 49);  // the bottom row
    EXPECT_EQ(pixels[63 * row + 100 * 3], 0);  // right of the picture

    TextureData* square = loaded("square");
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->uvWidth, 64);
    EXPECT_EQ(square->imageWidth, 64);
}

TEST_F(TextureReadersTest, JpegsLoadAsRgbAndGreyAlphaPngsFail) {
    useBundle({{"grey.jpg", jpegFile(16, 16, 1, 128)}, {"shade.png", greyAlphaPngFile(8, 8)},
               {"junk.png", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'}}});
    TextureData* grey = loaded("grey");
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(recorded(*grey).format, kPixelFormatRgb888);
    const std::vector<uint8_t>& pixels = recorded(*grey).image(0);
    ASSERT_EQ(pixels.size(), size_t(32 * 32 * 3));
    const size_t first = size_t(31) * 32 * 3;  // top left
    EXPECT_NEAR(pixels[first], 128, 2);
    EXPECT_EQ(pixels[first], pixels[first + 1]);
    EXPECT_EQ(pixels[first], pixels[first + 2]);

    for (const char* name : {"shade", "junk"}) {
        SCOPED_TRACE(name);
        recordingLog().clear();
        EXPECT_EQ(TextureData::getOrLoad(name), nullptr);
        EXPECT_EQ(TextureData::find(name), nullptr);
        EXPECT_TRUE(recordingLog().lines("texture.setupFormat").empty());
    }
}

// The texture after loadFromMemory of `bytes` as raw pixels of (format, w, h).
struct MemoryCase {
    const char* name;
    Bytes bytes;
    int32_t format, width, height;
    // Expected: the define, and the picture's own size.
    std::string setup;
    int32_t imageWidth, imageHeight;
};

TEST_F(TextureReadersTest, MemoryBuffersNeverFail) {
    const Bytes png = pngFile(40, 20), jpeg = jpegFile(8, 8, 3, 60);
    const std::string white = "texture.setupFormat format=9 width=4 height=4 levels=1 kind=0";
    const std::vector<MemoryCase> cases = {
        {"PNG", png, -1, -1, -1, "texture.setupFormat format=8 width=64 height=32 levels=1 kind=0", 40, 20},
        {"JPEG", jpeg, -1, -1, -1, "texture.setupFormat format=8 width=32 height=32 levels=1 kind=0", 8, 8},
        {"rkmi shows its first entry", rkmiFile({png, jpeg}), -1, -1, -1,
         "texture.setupFormat format=8 width=64 height=32 levels=1 kind=0", 40, 20},
        {"rkmi without entries is raw data", rkmiFile({}), 1, 4, 4,
         "texture.setupFormat format=1 width=4 height=4 levels=1 kind=0", 4, 4},
        {"grey-alpha PNG", greyAlphaPngFile(8, 8), -1, -1, -1, white, 4, 4},
        {"raw R8", Bytes(6, 1), 1, 3, 2, "texture.setupFormat format=1 width=3 height=2 levels=1 kind=0", 3, 2},
        {"raw RGBA4444", Bytes(12, 1), 7, 3, 2, "texture.setupFormat format=7 width=3 height=2 levels=1 kind=0", 3, 2},
        {"raw RGB888", Bytes(18, 1), 8, 3, 2, "texture.setupFormat format=8 width=3 height=2 levels=1 kind=0", 3, 2},
        {"raw RGBA8888 one byte short", Bytes(23, 1), 9, 3, 2, white, 4, 4},
        {"raw format 3", Bytes(64, 1), 3, 2, 2, white, 4, 4},
        {"raw wider than any texture", Bytes(20000 * 4, 1), 9, 20000, 1, white, 4, 4},
        {"nothing", Bytes{}, 9, 1, 1, white, 4, 4},
    };
    for (const MemoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        TextureData texture("memory");
        RecordingTextureUser user;
        texture.addUser(&user);
        Bytes bytes = c.bytes;
        recordingLog().clear();
        texture.loadFromMemory(bytes.data(), int64_t(bytes.size()), c.format, c.width, c.height);
        EXPECT_TRUE(texture.loaded);
        EXPECT_TRUE(texture.fromMemory);
        EXPECT_TRUE(texture.isReady());
        EXPECT_EQ(user.updates, 1);
        const std::vector<std::string> log = setupsAndUploads(textureLog(texture));
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0], c.setup);
        EXPECT_EQ(texture.imageWidth, c.imageWidth);
        EXPECT_EQ(texture.imageHeight, c.imageHeight);
        if (c.setup == white) {
            EXPECT_EQ(recorded(texture).image(0), Bytes(64, 0xFF));
            EXPECT_EQ(texture.uvWidth, 4);
            EXPECT_EQ(texture.textureHeight, 4);
        }
        texture.removeUser(&user);
    }
}

TEST_F(TextureReadersTest, RawRgbaComesOutOpaqueInTheCallersBuffer) {
    Bytes pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    TextureData texture("memory");
    texture.loadFromMemory(pixels.data(), int64_t(pixels.size()), 9, 2, 2);
    const Bytes opaque = {1, 2, 3, 255, 5, 6, 7, 255, 9, 10, 11, 255, 13, 14, 15, 255};
    EXPECT_EQ(pixels, opaque);
    EXPECT_EQ(recorded(texture).image(0), opaque);
    EXPECT_EQ(texture.uvWidth, 2);

    // A ready texture is left alone.
    Bytes other(64, 0);
    recordingLog().clear();
    texture.loadFromMemory(other.data(), 64, 9, 4, 4);
    EXPECT_TRUE(textureLog(texture).empty());
    EXPECT_EQ(other, Bytes(64, 0));
}

TEST_F(TextureReadersTest, PvrLevelsGoUpAsStoredOrDecoded) {
    test::PvrV3 pvrtc4;
    pvrtc4.width = pvrtc4.height = 256;
    pvrtc4.compressed = 3;  // PVRTC 4 bpp RGBA
    pvrtc4.levels = 9;
    const Bytes pvrtc4File = test::pvrV3(pvrtc4, 32768 + 8192 + 2048 + 512 + 128 + 32 * 4);
    test::PvrV3 pvrtc2 = pvrtc4;
    pvrtc2.compressed = 1;  // PVRTC 2 bpp RGBA
    pvrtc2.levels = 6;      // down to 8 x 8
    const Bytes pvrtc2File = test::pvrV3(pvrtc2, 16384 + 4096 + 1024 + 256 + 64 + 32);
    test::PvrV3 meta;
    meta.metaSize = 12;
    test::PvrLegacy rgba5551;
    rgba5551.flags = 17;

    DriverTextureFormats pvrtc;
    pvrtc.pvrtc = true;
    useBundle({{"stone.pvr", pvrtc4File}, {"sand.pvr", pvrtc2File}, {"meta.pvr", test::pvrV3(meta, 64)},
               {"old.pvr", test::pvrLegacy(rgba5551, 32)},
               {"cut.pvr", Bytes(pvrtc4File.begin(), pvrtc4File.end() - 1)}},
              pvrtc);

    TextureData* stone = loaded("stone");
    ASSERT_NE(stone, nullptr);
    std::vector<std::string> expected = {"texture.setupFormat format=17 width=256 height=256 levels=9 kind=0"};
    const int sizes[] = {32768, 8192, 2048, 512, 128, 32, 32, 32, 32};
    for (int i = 0; i < 9; ++i) {
        expected.push_back("texture.upload level=" + std::to_string(i) + " face=0 layer=0 bytes=" +
                           std::to_string(sizes[i]));
    }
    EXPECT_EQ(setupsAndUploads(textureLog(*stone)), expected);
    EXPECT_EQ(stone->uvWidth, 256);
    EXPECT_EQ(stone->imageWidth, 256);

    TextureData* sand = loaded("sand");
    ASSERT_NE(sand, nullptr);
    EXPECT_EQ(recorded(*sand).image(5).size(), 32u);  // the 8 x 8 level: 16 x 8 x 2 / 8

    // Level 0 starts after the header and the meta data: its first byte is
    // the file's byte 64.
    TextureData* withMeta = loaded("meta");
    ASSERT_NE(withMeta, nullptr);
    EXPECT_EQ(recorded(*withMeta).image(0).front(), 64);

    for (const char* name : {"old", "cut"}) {
        SCOPED_TRACE(name);
        recordingLog().clear();
        EXPECT_EQ(TextureData::getOrLoad(name), nullptr);
        EXPECT_TRUE(recordingLog().lines("texture.setupFormat").empty());
    }
}

TEST_F(TextureReadersTest, PvrtcIsDecodedWhereTheDeviceCannotSampleIt) {
    test::PvrV3 header;
    header.width = header.height = 256;
    header.compressed = 3;
    header.levels = 9;
    useBundle({{"stone.pvr", test::pvrV3(header, 32768 + 8192 + 2048 + 512 + 128 + 32 * 4)}}, DriverTextureFormats{});
    TextureData* stone = loaded("stone");
    ASSERT_NE(stone, nullptr);
    std::vector<std::string> expected = {"texture.setupFormat format=9 width=256 height=256 levels=9 kind=0"};
    for (int i = 0, side = 256; i < 9; ++i, side /= 2) {
        // Byte size 0: the size follows from RGBA8.
        expected.push_back("texture.upload level=" + std::to_string(i) + " face=0 layer=0 bytes=" +
                           std::to_string(side * side * 4));
    }
    EXPECT_EQ(setupsAndUploads(textureLog(*stone)), expected);
}

TEST_F(TextureReadersTest, Etc1InAPvrFollowsItsOwnSupport) {
    test::PvrV3 etc1;
    etc1.width = etc1.height = 8;
    etc1.compressed = 6;
    const Bytes file = test::pvrV3(etc1, 32);
    DriverTextureFormats pvrtcOnly, etc1Only;
    pvrtcOnly.pvrtc = true;
    etc1Only.etc1 = true;
    const std::pair<DriverTextureFormats, int> cases[] = {{pvrtcOnly, 9}, {etc1Only, 54}};
    for (const auto& [driver, format] : cases) {
        SCOPED_TRACE(format);
        test::TempFolder folder;
        folder.write("ground.pvr", asText(file));
        File::setResourceRoot(folder.dir());
        resetTextureFormatProbe();
        probeTextureFormats(driver);
        fillPixelFormatSupport(driver);
        TextureData ground("ground");
        ASSERT_TRUE(ground.load());
        EXPECT_EQ(recorded(ground).format, format);
    }
}

TEST_F(TextureReadersTest, KtxLevelsFollowTheKeyValueBlock) {
    test::Ktx plain;
    plain.imageSizes = {64};
    test::Ktx paired = plain;
    paired.pairs = {std::string("key\0value", 9) + '\0', std::string("k2\0valuesx", 10) + std::string(2, '\0')};
    test::Ktx flat = plain;
    flat.height = 0;
    flat.imageSizes = {16};
    test::Ktx astc;
    astc.glInternalFormat = 0x93B0;
    astc.imageSizes = {16};
    test::Ktx unknown = plain;
    unknown.glInternalFormat = 0x1234;
    test::Ktx shortLevel = plain;
    shortLevel.imageSizes = {60};
    DriverTextureFormats none;
    useBundle({{"plain.ktx", test::ktx(plain)}, {"paired.ktx", test::ktx(paired)}, {"flat.ktx", test::ktx(flat)},
               {"gem.pvr.astc.ktx", test::ktx(astc)}, {"odd.ktx", test::ktx(unknown)},
               {"short.ktx", test::ktx(shortLevel)}},
              none);
    // Pairs of 10 and 12 bytes take 2 and 0 padding bytes: the level follows
    // at 64 + 4 + 10 + 2 + 4 + 12.
    const std::pair<const char*, int> firstByteAt[] = {{"plain", 68}, {"paired", 100}};
    for (const auto& [name, offset] : firstByteAt) {
        SCOPED_TRACE(name);
        TextureData* texture = loaded(name);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(recorded(*texture).image(0).front(), uint8_t(offset));
        EXPECT_EQ(recorded(*texture).format, kPixelFormatRgba8888);  // RGBA8 loads anywhere
    }
    TextureData* flatTexture = loaded("flat");
    ASSERT_NE(flatTexture, nullptr);
    EXPECT_EQ(recorded(*flatTexture).height, 1);
    EXPECT_EQ(flatTexture->uvHeight, 1);

    for (const char* name : {"odd", "short"}) {
        SCOPED_TRACE(name);
        recordingLog().clear();
        EXPECT_EQ(TextureData::getOrLoad(name), nullptr);
        EXPECT_TRUE(recordingLog().lines("texture.setupFormat").empty());
    }
    // ASTC defines only on a device that samples it.
    TextureData gem("gem");
    gem.loadOptions.path = "gem.pvr.astc.ktx";
    gem.loadOptions.isKtx = true;
    EXPECT_FALSE(gem.loadKtx(-1));
    fillPixelFormatSupport(allFormats());
    EXPECT_TRUE(gem.loadKtx(-1));
}

TEST_F(TextureReadersTest, LaterKtxCubeFacesNeitherDefineNorAsk) {
    test::Ktx astc;
    astc.glInternalFormat = 0x93B0;
    astc.imageSizes = {16};
    useBundle({{"sky@ctu.pvr.astc.ktx", test::ktx(astc)}});
    TextureData sky("sky");
    sky.loadOptions.path = "sky@ctu.pvr.astc.ktx";
    sky.loadOptions.isKtx = true;
    ASSERT_TRUE(sky.loadKtx(0));
    fillPixelFormatSupport({});  // no ASTC from here on
    recordingLog().clear();
    ASSERT_TRUE(sky.loadKtx(1));
    EXPECT_EQ(setupsAndUploads(textureLog(sky)),
              std::vector<std::string>{"texture.upload level=0 face=1 layer=0 bytes=16"});
}

TEST_F(TextureReadersTest, DdsLevelsGoUpAsDxtOrDecoded) {
    DriverTextureFormats noDxt = allFormats();
    noDxt.s3tc = false;
    const std::pair<DriverTextureFormats, std::vector<std::string>> cases[] = {
        {allFormats(),
         {"texture.setupFormat format=21 width=16 height=16 levels=4 kind=0", "texture.upload level=0 face=0 layer=0 bytes=256",
          "texture.upload level=1 face=0 layer=0 bytes=64", "texture.upload level=2 face=0 layer=0 bytes=16",
          "texture.upload level=3 face=0 layer=0 bytes=16"}},
        {noDxt,
         {"texture.setupFormat format=9 width=16 height=16 levels=4 kind=0", "texture.upload level=0 face=0 layer=0 bytes=1024",
          "texture.upload level=1 face=0 layer=0 bytes=256", "texture.upload level=2 face=0 layer=0 bytes=64",
          "texture.upload level=3 face=0 layer=0 bytes=16"}},
    };
    // An absolute path: a bundle name would not be tried where DXT is not sampled.
    bundle.write("wall.dxt.dds", asText(ddsDxt5File(16, 16, 4)));
    for (const auto& [driver, expected] : cases) {
        useBundle({{"tree.pvr.dxt5.dds", Bytes{}}}, driver);
        TextureData wall(bundle.path("wall.dxt.dds"));
        ASSERT_TRUE(wall.load());
        EXPECT_EQ(setupsAndUploads(textureLog(wall)), expected);
        recordingLog().clear();
    }
}

TEST_F(TextureReadersTest, OnlyBundleDdsLoadsNeedDxtFilesInTheBundle) {
    bundle.write("wall.dds", asText(ddsDxt5File(8, 8, 1)));
    useBundle({{"tree.png", pngFile(8, 8)}});  // no ".dxt5.dds" anywhere
    TextureData fromBundle("wall");
    fromBundle.loadOptions.path = "wall.dds";
    EXPECT_FALSE(fromBundle.loadDds(-1));
    TextureData fromPath("wall");
    fromPath.loadOptions.path = bundle.path("wall.dds");
    fromPath.loadOptions.location = kLocationAbsolute;
    EXPECT_TRUE(fromPath.loadDds(-1));
    EXPECT_TRUE(fromPath.isReady());
}

}  // namespace
}  // namespace keld::testing
