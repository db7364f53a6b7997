// TextureData's life: loading by name with the load line, use counts and
// persistence, users and events, cube maps, and the two process-wide
// textures.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "TextureTestSupport.h"
#include "engine/core/math/Random.h"
#include "engine/core/os/DebugLog.h"
#include "engine/core/object/Functor.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/resources/texture/BuiltInTextures.h"
#include "support/LogCapture.h"

namespace keld::testing {
namespace {

// Counts the LOADED and UNLOADED events of a resource.
struct EventCounter : ReferenceObject {
    void listen(ResourceFile& resource) {
        resource.addEventListener(ResourceFile::LOADED, SpecificFunctor(this, &EventCounter::onLoaded));
        resource.addEventListener(ResourceFile::UNLOADED, SpecificFunctor(this, &EventCounter::onUnloaded));
    }
    void onLoaded() { ++loadedEvents; }
    void onUnloaded() { ++unloadedEvents; }
    int loadedEvents = 0;
    int unloadedEvents = 0;
};

using TextureDataTest = TextureTest;

// The load line is a debug line: written only while debug logging is on.
struct DebugLogging {
    DebugLogging() { setDebugLogging(true); }
    ~DebugLogging() { setDebugLogging(false); }
};

TEST_F(TextureDataTest, TheLoadLineStaysOutOfTheDefaultLog) {
    useBundle({{"star.png", pngFile(8, 8)}});
    TextureData star("star");
    test::LogCapture log;
    EXPECT_TRUE(star.load());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(TextureDataTest, LoadWritesTheLoadLineOnceAndNotForCompleteStorage) {
    useBundle({{"star.png", pngFile(8, 8)}});
    TextureData star("star");
    DebugLogging debug;
    {
        test::LogCapture log;
        EXPECT_TRUE(star.load());
        EXPECT_EQ(log.lines(), std::vector<std::string>{"TextureData::load - star (loadtype:.png/jpg) (tags:)"});
    }
    EXPECT_TRUE(star.loaded);
    recordingLog().clear();
    test::LogCapture log;
    EXPECT_TRUE(star.load());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(textureLog(star).empty());
}

TEST_F(TextureDataTest, TheLoadLineNamesTheVariant) {
    test::Ktx astc;
    astc.glInternalFormat = 0x93B0;  // ASTC 4x4
    astc.imageSizes = {16};
    test::Ktx rgba;
    rgba.imageSizes = {64};
    useBundle({{"tree@2x.pvr.astc.ktx", test::ktx(astc)}, {"rock.ktx", test::ktx(rgba)}, {"sky.jpg", jpegFile(8, 8, 3, 90)}});
    File::defaultVariantTags = File::kTag2x;
    DebugLogging debug;
    struct Case {
        const char* name;
        const char* line;
    };
    const Case cases[] = {
        {"tree", "TextureData::load - tree (loadtype:.astc.ktx) (tags:@2x) (compressed)"},
        {"rock", "TextureData::load - rock (loadtype:.ktx) (tags:) (compression-determined-load-time)"},
        {"sky", "TextureData::load - sky (loadtype:.png/jpg) (tags:)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextureData texture(c.name);
        test::LogCapture log;
        EXPECT_TRUE(texture.load());
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
    }
}

TEST_F(TextureDataTest, LoadRefusesWithoutAFileAnEmptyNameOrMemoryContents) {
    useBundle({{"star.png", pngFile(8, 8)}});
    test::LogCapture log;
    TextureData missing("moon");
    EXPECT_FALSE(missing.load());
    EXPECT_FALSE(missing.loaded);
    TextureData empty("");
    EXPECT_FALSE(empty.load());
    TextureData memory("star");
    Bytes pixels(16, 1);
    memory.loadFromMemory(pixels.data(), 16, 9, 2, 2);
    memory.unload();
    EXPECT_FALSE(memory.load());
    EXPECT_FALSE(memory.loaded);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(TextureDataTest, RetainAndReleaseCountUses) {
    useBundle({{"star.png", pngFile(8, 8)}});
    for (bool persistent : {false, true}) {
        SCOPED_TRACE(persistent ? "persistent" : "not persistent");
        TextureData star("star");
        RecordingTextureUser user;
        star.addUser(&user);
        star.persistent = persistent;
        for (int i = 0; i < 3; ++i) star.retain();
        EXPECT_EQ(star.useCount, 3);
        EXPECT_EQ(user.updates, 1);  // loaded by the first retain only
        star.release();
        star.release();
        EXPECT_EQ(user.releases, 0);
        EXPECT_TRUE(star.loaded);
        star.release();
        EXPECT_EQ(user.releases, persistent ? 0 : 1);
        EXPECT_EQ(star.loaded, persistent);
        EXPECT_EQ(star.isReady(), persistent);
        star.removeUser(&user);
    }
}

TEST_F(TextureDataTest, TransientEndsPersistenceWhenInUse) {
    useBundle({{"star.png", pngFile(8, 8)}});
    TextureData inUse("star");
    inUse.persistent = true;
    inUse.retain();
    inUse.setTransient(true);
    EXPECT_FALSE(inUse.persistent);  // at once

    TextureData unused("star");
    unused.persistent = true;
    unused.setTransient(true);
    EXPECT_TRUE(unused.persistent);
    unused.retain();
    EXPECT_FALSE(unused.persistent);  // at the next retain
    unused.release();
    EXPECT_FALSE(unused.isReady());
}

TEST_F(TextureDataTest, ScaleComesFromTheChosenVariant) {
    useBundle({{"a@8x.png", pngFile(8, 8)}, {"b@4x.png", pngFile(8, 8)}, {"c@3x.png", pngFile(8, 8)},
               {"d@2x.png", pngFile(8, 8)}, {"e.png", pngFile(8, 8)}});
    File::defaultVariantTags = File::augmentedTags(File::kTag8x) | File::kTag3x;
    const std::pair<const char*, float> cases[] = {{"a", 4.0f}, {"b", 4.0f}, {"c", 3.0f}, {"d", 2.0f}, {"e", 1.0f}};
    for (const auto& [name, scale] : cases) {
        SCOPED_TRACE(name);
        TextureData texture(name);
        ASSERT_TRUE(texture.load());
        EXPECT_EQ(texture.scale, scale);
    }
}

TEST_F(TextureDataTest, UsersAreToldFirstToLastAndListedOnce) {
    useBundle({{"star.png", pngFile(8, 8)}});
    std::vector<std::string> journal;
    RecordingTextureUser a("a", &journal), b("b", &journal), c("c", &journal), stranger("stranger", &journal);
    TextureData star("star");
    EventCounter events;
    events.listen(star);
    star.addUser(&a);
    star.addUser(&b);
    star.addUser(&a);  // listed already
    star.addUser(&b);  // listed already (the last one)
    star.addUser(&c);
    EXPECT_EQ(star.users().count, 3);
    star.removeUser(&stranger);  // not listed: nothing changes
    star.removeUser(&b);
    EXPECT_EQ(star.users().count, 2);
    EXPECT_EQ(a.nextTextureUser, &c);
    EXPECT_EQ(c.previousTextureUser, &a);
    EXPECT_EQ(b.nextTextureUser, nullptr);
    EXPECT_EQ(b.previousTextureUser, nullptr);

    ASSERT_TRUE(star.load());
    star.unload();
    EXPECT_TRUE(star.loaded);  // unload leaves the flag alone
    EXPECT_TRUE(star.reload());
    EXPECT_EQ(journal, (std::vector<std::string>{"a.update", "c.update", "a.released", "c.released", "a.released",
                                                 "c.released", "a.update", "c.update"}));
    EXPECT_EQ(events.loadedEvents, 2);
    EXPECT_EQ(events.unloadedEvents, 2);
    star.removeUser(&a);
    star.removeUser(&c);
    EXPECT_EQ(star.users().count, 0);
    EXPECT_EQ(star.users().first, nullptr);
    EXPECT_EQ(star.users().last, nullptr);
}

TEST_F(TextureDataTest, DestructionTellsUsersAndReleasesTheTextureLate) {
    useBundle({{"star.png", pngFile(8, 8)}});
    RecordingTextureUser user;
    const size_t pendingBefore = graphicsInstance()->pendingReleases();
    uint16_t id = 0;
    {
        TextureData star("star");
        ASSERT_TRUE(star.load());
        id = star.texture()->registryId;
        star.addUser(&user);
    }
    EXPECT_EQ(user.releases, 1);
    EXPECT_EQ(user.nextTextureUser, nullptr);
    EXPECT_EQ(graphicsInstance()->pendingReleases(), pendingBefore + 1);
    EXPECT_NE(KdTexture::find(id), nullptr);  // deleted three frames later
    for (int i = 0; i < 3; ++i) graphicsInstance()->endFrame();
    EXPECT_EQ(KdTexture::find(id), nullptr);
}

TEST_F(TextureDataTest, GpuResourcesComeBackOnlyWhenInUseOrPersistent) {
    useBundle({{"star.png", pngFile(8, 8)}});
    TextureData used("star"), kept("star"), idle("star");
    used.retain();
    kept.persistent = true;
    for (TextureData* t : {&used, &kept, &idle}) {
        t->load();
        t->releaseGpuResources();
        EXPECT_FALSE(t->isReady());
        t->restoreGpuResources();
    }
    EXPECT_TRUE(used.isReady());
    EXPECT_TRUE(kept.isReady());
    EXPECT_FALSE(idle.isReady());
}

TEST_F(TextureDataTest, CubeMapFacesFallBackToTheUpFace) {
    const Bytes up = pngFile(32, 32, false, 1), down = pngFile(32, 32, false, 2);
    useBundle({{"sky@ctu.png", up}, {"sky@ctd.png", down}});
    TextureData sky("sky");
    ASSERT_TRUE(sky.load());
    EXPECT_TRUE(sky.loaded);
    EXPECT_EQ(sky.scale, 1.0f);
    KdTexture_Rec& t = recorded(sky);
    EXPECT_EQ(t.kind, KdTexture::kKindCube);
    EXPECT_TRUE(t.isReady());
    // One define, by the first face; the others go into its storage.
    std::vector<std::string> setups;
    for (const std::string& line : textureLog(sky))
        if (line.starts_with("texture.setup")) setups.push_back(line);
    EXPECT_EQ(setups, std::vector<std::string>{"texture.setupFormat format=8 width=32 height=32 levels=1 kind=2"});
    EXPECT_NE(t.image(0, 1), t.image(0, 0));
    for (int face : {2, 3, 4, 5}) EXPECT_EQ(t.image(0, face), t.image(0, 0)) << face;
}

TEST_F(TextureDataTest, ACubeMapWithAFaceThatCannotBeUsedFailsWhole) {
    // A face may not change the storage the first face defined; a face the
    // bundle lists but that cannot be read fails like a missing one.
    useBundle({{"sky@ctu.png", pngFile(64, 64)}, {"sky@ctd.png", pngFile(32, 32)},
               {"box@ctu.png", pngFile(32, 32)}, {"box@ctd.png", pngFile(32, 32)}});
    std::filesystem::remove(bundle.path("box@ctd.png"));
    for (const char* name : {"sky", "box"}) {
        SCOPED_TRACE(name);
        TextureData cube(name);
        RecordingTextureUser user;
        cube.addUser(&user);
        EXPECT_FALSE(cube.load());
        EXPECT_FALSE(cube.loaded);
        EXPECT_FALSE(cube.isReady());
        EXPECT_EQ(recorded(cube).uploadedImages, 0);
        EXPECT_EQ(user.releases, 1);
        EXPECT_EQ(user.updates, 0);
        cube.removeUser(&user);
    }
}

TEST_F(TextureDataTest, DiscreteAlphaFollowsTheTag) {
    useBundle({{"leaf@da.png", pngFile(8, 8, true)}, {"bark.png", pngFile(8, 8)}});
    File::defaultVariantTags = File::kTagDa;
    TextureData leaf("leaf"), bark("bark");
    ASSERT_TRUE(leaf.load());
    ASSERT_TRUE(bark.load());
    EXPECT_EQ(leaf.texture()->discreteAlpha, 1);
    EXPECT_EQ(bark.texture()->discreteAlpha, 0);
}

TEST_F(TextureDataTest, TheEmptyTextureIsOneObjectFromBeforeGraphics) {
    useBundle({{"star.png", pngFile(8, 8)}});
    stopRecordingGraphics();
    TextureData* early = TextureData::emptyTexture();
    EXPECT_EQ(early->texture(), nullptr);
    startRecordingGraphics(RecordingProfile::MesaEs3, 640, 480);
    EXPECT_EQ(TextureData::emptyTexture(), early);
    EXPECT_EQ(early->texture(), KdTexture::defaultTexture());
    EXPECT_TRUE(early->name.empty());
    EXPECT_FALSE(early->load());
    // It never touches the driver's default texture.
    recordingLog().clear();
    early->unload();
    Bytes pixels(16, 0);
    early->loadFromMemory(pixels.data(), 16, 9, 2, 2);
    EXPECT_TRUE(recordingLog().lines("texture.").empty());
}

TEST_F(TextureDataTest, NoiseNormalsAreOpaqueUnitDirectionsInThePlane) {
    TextureData* noise = TextureData::noiseNormals();
    ASSERT_NE(noise, nullptr);
    EXPECT_EQ(noise->name, "_kd_noise_normals");
    EXPECT_TRUE(noise->loaded);
    const KdTexture_Rec& t = recorded(*noise);
    EXPECT_EQ(t.width, 1024);
    EXPECT_EQ(t.height, 1024);
    EXPECT_EQ(t.format, 9);
    EXPECT_EQ(t.wrapMode, KdTexture::kWrapRepeat);
    EXPECT_EQ(t.filterMode, KdTexture::kFilterNearest);
    const std::vector<uint8_t>& pixels = t.image(0);
    ASSERT_EQ(pixels.size(), size_t(1024 * 1024 * 4));
    size_t bad = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        const float x = float(int8_t(pixels[i])) + 0.5f, y = float(int8_t(pixels[i + 1])) + 0.5f;
        const float length = std::sqrt(x * x + y * y);
        if (pixels[i + 2] != 0 || pixels[i + 3] != 255 || length < 126.0f || length > 129.0f) ++bad;
    }
    EXPECT_EQ(bad, 0u);
}

// The texture's bytes follow from the local stream a pair of draws at a time,
// a pair that misses the unit ring drawn again for the same pixel.
TEST_F(TextureDataTest, NoiseNormalsFollowTheLocalStreamDrawForDraw) {
    seedLocalRandom(77);
    std::vector<uint8_t> expected(size_t(1024 * 1024 * 4), 0);
    for (size_t at = 0; at < expected.size();) {
        const float a = localRandomFloat(-1.0f, 1.0f);
        const float b = localRandomFloat(-1.0f, 1.0f);
        const float d = a * a + b * b;
        if (d <= 0.0001f || d > 1.0f) continue;
        const float r = std::sqrt(d);
        expected[at++] = uint8_t(int8_t(int((a / r * 255.0f - 1.0f) / 2.0f)));
        expected[at++] = uint8_t(int8_t(int((b / r * 255.0f - 1.0f) / 2.0f)));
        expected[at++] = 0;
        expected[at++] = uint8_t(int(r * 255.0f));
    }
    const int32_t draws = localRandomDrawCount();
    const float next = localRandomFloat(0.0f, 1.0f);

    seedLocalRandom(77);
    EXPECT_TRUE(noiseNormalPixels() == expected);
    EXPECT_EQ(localRandomDrawCount(), draws);
    EXPECT_EQ(localRandomFloat(0.0f, 1.0f), next);
    seedLocalRandom(0);
}

// Whatever the seed, the stream stops at the pair that made the last pixel:
// drawing that pair again gives the last pixel's bytes.
TEST_F(TextureDataTest, NoiseNormalsStopDrawingAtTheLastPixelsPair) {
    for (const int32_t seed : {1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(seed);
        seedLocalRandom(seed);
        const std::vector<uint8_t> pixels = noiseNormalPixels();
        const int32_t draws = localRandomDrawCount();
        seedLocalRandom(seed);
        std::vector<float> skipped(size_t(1) << 16);
        for (int32_t left = draws - 2; left > 0; left -= int32_t(skipped.size()))
            localRandomFloats(-1.0f, 1.0f, skipped.data(), std::min(left, int32_t(skipped.size())));
        const float a = localRandomFloat(-1.0f, 1.0f);
        const float b = localRandomFloat(-1.0f, 1.0f);
        const float d = a * a + b * b;
        ASSERT_TRUE(d > 0.0001f && d <= 1.0f);
        const float r = std::sqrt(d);
        EXPECT_EQ(pixels[pixels.size() - 4], uint8_t(int8_t(int((a / r * 255.0f - 1.0f) / 2.0f))));
        EXPECT_EQ(pixels[pixels.size() - 3], uint8_t(int8_t(int((b / r * 255.0f - 1.0f) / 2.0f))));
        EXPECT_EQ(pixels[pixels.size() - 1], uint8_t(int(r * 255.0f)));
    }
    seedLocalRandom(0);
}

TEST_F(TextureDataTest, EachGraphicsRunGetsItsOwnNoiseTexture) {
    TextureData* first = TextureData::noiseNormals();
    ASSERT_NE(first, nullptr);
    GlobalEvents::dispatchEvent(GlobalEvents::UNLOAD_TEXTURES);
    EXPECT_EQ(TextureData::noiseNormals(), nullptr);
    stopRecordingGraphics();
    startRecordingGraphics(RecordingProfile::MesaEs3, 640, 480);  // the graphics-ready event
    ASSERT_NE(TextureData::noiseNormals(), nullptr);
    EXPECT_TRUE(TextureData::noiseNormals()->isReady());
}

// Graphics stopping without the textures unloaded: the next back end must not
// sample the noise the last one made.
TEST_F(TextureDataTest, StoppedGraphicsTakeTheirNoiseTextureWithThem) {
    ASSERT_NE(TextureData::noiseNormals(), nullptr);
    stopRecordingGraphics();
    EXPECT_EQ(TextureData::noiseNormals(), nullptr);
    startRecordingGraphics(RecordingProfile::MesaEs3, 640, 480);
    ASSERT_NE(TextureData::noiseNormals(), nullptr);
    EXPECT_TRUE(TextureData::noiseNormals()->isReady());
}

}  // namespace
}  // namespace keld::testing
