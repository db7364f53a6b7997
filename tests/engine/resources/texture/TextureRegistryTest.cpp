// The texture registry, its process-wide events, atlas frames, and what the
// texture unit tells the renderer and the device report.
#include "TextureTestSupport.h"
#include "engine/resources/texture/AtlasFrames.h"
#include "engine/resources/texture/DeviceTextureFormats.h"

namespace keld::testing {
namespace {

using TextureRegistryTest = TextureTest;

size_t texturesMade() { return recordingLog().count(RecOp::FactoryTexture); }

TEST_F(TextureRegistryTest, NamesShareOneEntryByFileName) {
    useBundle({{"star.png", pngFile(8, 8)}});
    TextureData* star = TextureData::acquire("star");
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(TextureData::acquire("icons/star.png"), star);
    EXPECT_EQ(star->useCount, 2);
    EXPECT_EQ(star->name, "star");
    EXPECT_EQ(TextureData::find("ui/star.pvr"), star);
    EXPECT_EQ(TextureData::find("Star"), nullptr);  // case counts
}

TEST_F(TextureRegistryTest, AMissingFileIsTriedEachTimeAndNeverRegistered) {
    useBundle({{"star.png", pngFile(8, 8)}});
    EXPECT_EQ(TextureData::getOrLoad("moon"), nullptr);
    EXPECT_EQ(TextureData::acquire("moon"), nullptr);
    EXPECT_EQ(texturesMade(), 2u);
    EXPECT_EQ(TextureData::find("moon"), nullptr);
    EXPECT_EQ(TextureData::getOrLoad(""), nullptr);
}

TEST_F(TextureRegistryTest, AnEntryThatIsNotReadyLoadsAgain) {
    useBundle({{"star.png", pngFile(8, 8)}});
    TextureData* star = TextureData::getOrLoad("star");
    ASSERT_NE(star, nullptr);
    star->unload();
    EXPECT_EQ(TextureData::getOrLoad("star"), star);
    EXPECT_TRUE(star->isReady());
}

TEST_F(TextureRegistryTest, PreloadKeepsTexturesUntilQuitIsRequested) {
    useBundle({{"star.png", pngFile(8, 8)}, {"moon.png", pngFile(8, 8)}});
    TextureData::preload("star");
    TextureData* star = TextureData::find("star");
    ASSERT_NE(star, nullptr);
    EXPECT_TRUE(star->persistent);
    EXPECT_EQ(star->useCount, 0);
    star->retain();
    star->release();
    EXPECT_TRUE(star->isReady());

    requestQuit();
    TextureData::preload("moon");
    EXPECT_EQ(TextureData::find("moon"), nullptr);
    EXPECT_EQ(texturesMade(), 1u);
}

TEST_F(TextureRegistryTest, GetOrCreateRegistersWithoutLoading) {
    useBundle({{"star.png", pngFile(8, 8)}});
    EXPECT_EQ(TextureData::getOrCreate(""), TextureData::emptyTexture());
    TextureData* star = TextureData::getOrCreate("star");
    ASSERT_NE(star, nullptr);
    EXPECT_FALSE(star->isReady());
    EXPECT_EQ(TextureData::getOrCreate("star.png"), star);
    EXPECT_EQ(TextureData::find("star"), star);
}

TEST_F(TextureRegistryTest, LoadWithOptionsRefillsOneEntry) {
    useBundle({{"star.png", pngFile(8, 8)}});
    Bytes small(2 * 2 * 4, 10), large(4 * 4 * 4, 20);
    TextureData::loadWithOptions("promo", small.data(), int64_t(small.size()), 9, 2, 2);
    TextureData* promo = TextureData::find("promo");
    ASSERT_NE(promo, nullptr);
    TextureData::loadWithOptions("downloads/promo.png", large.data(), int64_t(large.size()), 9, 4, 4);
    EXPECT_EQ(TextureData::find("promo"), promo);
    EXPECT_TRUE(promo->persistent);
    EXPECT_TRUE(promo->fromMemory);
    EXPECT_EQ(promo->uvWidth, 4);
    EXPECT_EQ(recorded(*promo).image(0).size(), large.size());
    EXPECT_EQ(recorded(*promo).image(0)[0], 20);

    TextureData::loadWithOptions("", large.data(), int64_t(large.size()), 9, 4, 4);
    EXPECT_EQ(TextureData::find(""), nullptr);
}

TEST_F(TextureRegistryTest, DropPersistenceUnloadsOnlyUnusedTextures) {
    useBundle({{"star.png", pngFile(8, 8)}, {"moon.png", pngFile(8, 8)}});
    TextureData::preload("star");
    TextureData::preload("moon");
    TextureData* star = TextureData::find("star");
    TextureData* moon = TextureData::acquire("moon");
    TextureData::dropPersistence("star");
    TextureData::dropPersistence("moon");
    EXPECT_FALSE(star->persistent);
    EXPECT_FALSE(star->isReady());
    EXPECT_TRUE(star->loaded);  // the flag is left alone
    EXPECT_FALSE(moon->persistent);
    EXPECT_TRUE(moon->isReady());
    moon->release();
    EXPECT_FALSE(moon->isReady());
}

TEST_F(TextureRegistryTest, UnloadTexturesDeletesEveryEntry) {
    useBundle({{"star.png", pngFile(8, 8)}, {"moon.png", pngFile(8, 8)}});
    RecordingTextureUser user;
    TextureData::acquire("star")->addUser(&user);
    TextureData::getOrCreate("moon");
    GlobalEvents::dispatchEvent(GlobalEvents::UNLOAD_TEXTURES);
    EXPECT_EQ(TextureData::find("star"), nullptr);
    EXPECT_EQ(TextureData::find("moon"), nullptr);
    EXPECT_EQ(user.releases, 1);
    EXPECT_EQ(user.nextTextureUser, nullptr);
}

TEST_F(TextureRegistryTest, GpuResourcesAreReleasedAndRestoredByEvent) {
    useBundle({{"star.png", pngFile(8, 8)}, {"moon.png", pngFile(8, 8)}, {"sun.png", pngFile(8, 8)}});
    TextureData* star = TextureData::acquire("star");
    TextureData::preload("moon");
    TextureData* moon = TextureData::find("moon");
    TextureData* sun = TextureData::getOrLoad("sun");
    GlobalEvents::dispatchEvent(GlobalEvents::RELEASE_GPU_RESOURCES);
    for (TextureData* t : {star, moon, sun}) EXPECT_FALSE(t->isReady()) << t->name;
    GlobalEvents::dispatchEvent(GlobalEvents::RESTORE_GPU_RESOURCES);
    EXPECT_TRUE(star->isReady());
    EXPECT_TRUE(moon->isReady());
    EXPECT_FALSE(sun->isReady());
}

TEST_F(TextureRegistryTest, PostUpdateUnloadsUnusedRenderTargets) {
    useBundle({{"star.png", pngFile(8, 8)}, {"moon.png", pngFile(8, 8)}, {"sun.png", pngFile(8, 8)}});
    TextureData* idle = TextureData::getOrLoad("star");
    TextureData* used = TextureData::acquire("moon");
    TextureData::preload("sun");
    TextureData* persistent = TextureData::find("sun");
    ASSERT_NE(persistent, nullptr);
    TextureData::renderTargetTextures() = {idle, used, persistent};
    GlobalEvents::dispatchEvent(GlobalEvents::POST_UPDATE);
    EXPECT_FALSE(idle->loaded);
    EXPECT_FALSE(idle->isReady());
    EXPECT_TRUE(used->isReady());
    // Unused but persistent: kept.
    EXPECT_TRUE(persistent->loaded);
    EXPECT_TRUE(persistent->isReady());
    // A texture leaves the list when it dies.
    GlobalEvents::dispatchEvent(GlobalEvents::UNLOAD_TEXTURES);
    EXPECT_TRUE(TextureData::renderTargetTextures().empty());
}

TEST_F(TextureRegistryTest, AtlasFramesScaleToTheirSheet) {
    registerAtlasFrame("button_ok", "ui_sheet", 200, 200, 684.9f, 424.2f, 4);
    const AtlasFrame* frame = findAtlasFrame("button_ok");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->sheet, "ui_sheet");
    EXPECT_EQ(frame->inverseScale, 0.25f);
    EXPECT_EQ(frame->width * frame->inverseScale, 50.0f);
    EXPECT_EQ(frame->height * frame->inverseScale, 50.0f);
    EXPECT_EQ(frame->x, 684);
    EXPECT_EQ(int(frame->x * frame->inverseScale), 171);
    EXPECT_EQ(int(frame->y * frame->inverseScale), 106);

    registerAtlasFrame("button_ok", "other_sheet", 10, 20, -3.7f, 1e20f, 2);
    EXPECT_EQ(findAtlasFrame("button_ok"), frame);  // one entry, second values
    EXPECT_EQ(frame->sheet, "other_sheet");
    EXPECT_EQ(frame->width, 10.0f);
    EXPECT_EQ(frame->x, -3);
    EXPECT_EQ(frame->y, INT32_MAX);
    EXPECT_EQ(frame->inverseScale, 0.5f);

    // The whole record is replaced: a plain frame over a framed one has no
    // grid and no nine-slice left.
    AtlasFrameLayout framed;
    framed.frameCount = 4;
    framed.rows = 2;
    framed.columns = 2;
    framed.hasNineSlice = true;
    framed.insetTop = framed.insetRight = framed.insetBottom = framed.insetLeft = 3.0f;
    registerAtlasFrame("button_ok", "other_sheet", 10, 20, 0, 0, 1, framed);
    EXPECT_TRUE(frame->hasNineSlice);
    registerAtlasFrame("button_ok", "other_sheet", 10, 20, 0, 0, 1);
    EXPECT_FALSE(frame->hasNineSlice);
    EXPECT_EQ(frame->frameCount, 1);
    EXPECT_EQ(frame->rows, 1);
    EXPECT_EQ(frame->columns, 1);
    EXPECT_EQ(frame->insetTop + frame->insetRight + frame->insetBottom + frame->insetLeft, 0.0f);

    EXPECT_TRUE(hasAtlasFrame("button_ok"));
    EXPECT_FALSE(hasAtlasFrame("button_ok.png"));
    EXPECT_EQ(findAtlasFrame("button"), nullptr);

    EXPECT_FALSE(removeAtlasFrame("button"));
    EXPECT_TRUE(removeAtlasFrame("button_ok"));
    EXPECT_FALSE(hasAtlasFrame("button_ok"));
    EXPECT_FALSE(removeAtlasFrame("button_ok"));
}

TEST_F(TextureRegistryTest, StartUpFillsTheSupportTableFromTheDriver) {
    // The recording Mesa profile samples BPTC, ASTC, S3TC, ETC1 and ETC2.
    const PixelFormatSupport& table = pixelFormatSupported();
    EXPECT_TRUE(table[22]);
    EXPECT_TRUE(table[23]);
    EXPECT_TRUE(table[21]);
    EXPECT_TRUE(table[54]);
    EXPECT_TRUE(table[59]);
    EXPECT_FALSE(table[14]);
    EXPECT_FALSE(table[51]);
    const DriverTextureFormats answers = driverTextureFormats();
    EXPECT_TRUE(answers.astc);
    EXPECT_FALSE(answers.pvrtc);
}

TEST_F(TextureRegistryTest, GraphicsStartUpProbesABundleThatIsSet) {
    stopRecordingGraphics();
    Device device;
    Device::setInstance(&device);
    bundle.write("rock.pvr.etc2.ktx", "");
    File::setResourceRoot(bundle.dir());
    resetTextureFormatProbe();
    startRecordingGraphics(RecordingProfile::MesaEs3, 640, 480);
    EXPECT_TRUE(textureFormatProbe().done);
    EXPECT_EQ(textureFormatProbe().order[0], kTextureFileEtc2);
    EXPECT_EQ(device.textureFormat, "etc2 ");
    Device::setInstance(nullptr);
}

TEST_F(TextureRegistryTest, TheFirstLoadProbesTheBundleIntoTheDeviceReport) {
    Device device;
    Device::setInstance(&device);
    test::Ktx astc;
    astc.glInternalFormat = 0x93B0;
    astc.imageSizes = {16};
    bundle.write("tree.pvr.astc.ktx", asText(test::ktx(astc)));
    bundle.write("rock.pvr", "");
    File::setResourceRoot(bundle.dir());
    ASSERT_NE(TextureData::getOrLoad("tree"), nullptr);  // ASTC: the recording Mesa profile samples it
    EXPECT_EQ(device.textureFormat, "astc pvr ");
    EXPECT_NE(device.debugReport().find("Texture Type: astc pvr \n"), std::string::npos);
    Device::setInstance(nullptr);
}

}  // namespace
}  // namespace keld::testing
