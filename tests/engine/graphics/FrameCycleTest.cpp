// IGraphics's frame: the pass protocol, the transient geometry it maps, the
// deferred release, the per-draw uniform pool and the size-transition cover.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/app/KeldApplication.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/objects/RenderStateRecord.h"
#include "engine/graphics/recording/RecordingBuffers.h"
#include "support/GraphicsDoubles.h"
#include "support/TestClock.h"

namespace keld::testing {
namespace {

class FrameCycle : public RecordingGraphicsTest {
protected:
    void TearDown() override {
        graphics().setMainPass(nullptr);
        graphics().renderToTexturePasses().clear();
        delete app;
        RecordingGraphicsTest::TearDown();
    }
    // An application whose 3D (and 2D) layer hand the renderer a camera.
    void makeApplication() {
        app = new KeldApplication();
        layer3D.camera = &camera3D;
        layer2D.camera = &camera2D;
        app->set3DLayer(&layer3D);
        app->set2DLayer(&layer2D);
    }
    void frame() {
        graphics().beginFrame(0.016f);
        if (app) app->fillLayerQueues();
        graphics().finalRender();
        graphics().endFrame();
    }
    KdBuffer_Rec& vertices(int slot) { return *static_cast<KdBuffer_Rec*>(transient(slot)); }
    KdBuffer* transient(int slot) {
        // The transient vertex buffers are ids 2, 3 and 4 on this back end.
        return KdBuffer::find(uint32_t(2 + slot));
    }

    KeldApplication* app = nullptr;
    TestLayer layer3D;
    TestLayer layer2D;
    TestCamera camera3D;
    TestCamera camera2D;
};

TEST_F(FrameCycle, PassesRunTheProtocolInOrder) {
    std::vector<std::string> journal;
    TestPass shadow("shadow"), main("main"), rtt("rtt");
    for (TestPass* p : {&shadow, &main, &rtt}) p->journal = &journal;
    shadow.tag = "shadow";
    main.tag = "main";
    rtt.tag = "rtt";
    graphics().passChain().append(&shadow);
    graphics().passChain().append(&main);
    graphics().setMainPass(&main);
    graphics().renderToTexturePasses().push_back(&rtt);
    frame();
    const std::vector<std::string> expected = {
        "rtt.prepare",    "shadow.prepare", "main.prepare", "rtt.count",  "shadow.count",      "main.count",
        "rtt.finishFill", "shadow.finishFill", "main.finishFill", "rtt.render", "main.render", "rtt.finish",
        "shadow.finish",  "main.finish"};
    EXPECT_EQ(journal, expected);  // nothing counted: no fill
}

TEST_F(FrameCycle, NothingCountedMapsNothingAndKeepsTheTransientSlot) {
    TestPass pass;
    graphics().passChain().append(&pass);
    recordingLog().clear();
    frame();
    EXPECT_TRUE(log("buffer.map").empty());
    EXPECT_TRUE(log("indexBuffer.map").empty());
    EXPECT_EQ(graphics().transientSlot(), 0);
}

TEST_F(FrameCycle, CountedBytesAreMappedExactlyWithTheViewCornersAfterThem) {
    makeApplication();
    camera3D.position[2] = 10.0f;
    camera3D.viewScale[0] = 2.0f;
    camera3D.viewScale[1] = 1.5f;
    TestPass a, b;
    a.indexBytes = 12;
    a.vertexBytes = 48;
    b.indexBytes = 6;
    b.vertexBytes = 24;
    b.marker = 0xCD;
    graphics().passChain().append(&a);
    graphics().passChain().append(&b);
    recordingLog().clear();
    frame();
    const std::string vb = std::to_string(transient(0)->registryId);
    EXPECT_EQ(log("indexBuffer.map"), std::vector<std::string>{"indexBuffer.map id=1 size=18"});
    EXPECT_EQ(log("buffer.map"), std::vector<std::string>{"buffer.map id=" + vb + " size=288"});
    EXPECT_EQ(graphics().transientSlot(), 1);
    EXPECT_EQ(graphics().viewCornersOffset(), 72u);
    const RecordedBytes& bytes = vertices(0).bytes;
    ASSERT_EQ(bytes.size(), 288u);
    EXPECT_EQ(bytes.data()[47], 0xAB);
    EXPECT_EQ(bytes.data()[48], 0xCD);  // the second pass starts where the first ended
    float corners[27];
    std::memcpy(corners, bytes.data() + 72, sizeof corners);
    float expected[27];
    IGraphics::writeViewCorners(camera3D, -2.0f, 2.0f, -1.5f, 1.5f, expected);
    for (int i = 0; i < 27; ++i) EXPECT_FLOAT_EQ(corners[i], expected[i]) << i;
    // First row is y = +h, x = -w: position - Z - w X + h Y.
    EXPECT_FLOAT_EQ(corners[0], -2.0f);
    EXPECT_FLOAT_EQ(corners[1], 1.5f);
    EXPECT_FLOAT_EQ(corners[2], 9.0f);
}

TEST_F(FrameCycle, AReleasedObjectLivesUntilTheThirdEndFrame) {
    KdTexture* texture = graphicsFactory()->createTexture();
    const uint16_t id = texture->registryId;
    const size_t before = graphics().pendingReleases();
    graphics().releaseTexture(nullptr);
    EXPECT_EQ(graphics().pendingReleases(), before);
    graphics().releaseTexture(texture);  // frame N
    graphics().endFrame();
    EXPECT_EQ(KdTexture::find(id), texture);
    graphics().endFrame();  // N + 1
    EXPECT_EQ(KdTexture::find(id), texture);
    graphics().endFrame();  // N + 2
    EXPECT_EQ(KdTexture::find(id), nullptr);
}

TEST_F(FrameCycle, TheUniformPoolGrowsBySixtyFourAndTrimsTheNextList) {
    UniformBufferPool& pool = graphics().uniformBufferPool();
    KdUniformBuffer* first = pool.acquire();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->dataLength(), 112u);
    EXPECT_EQ(pool.listLength(pool.currentList()), 64u);
    pool.setListLength(pool.currentList(), 100);
    pool.setListLength(pool.currentList() + 1, 200);
    pool.advance();
    EXPECT_EQ(pool.listLength(pool.currentList()), 164u);
    EXPECT_EQ(pool.used(), 0u);
    // A list of 150 after one of 100 stays: not more than n + 64.
    pool.setListLength(pool.currentList() + 1, 150);
    pool.setListLength(pool.currentList(), 100);
    pool.advance();
    EXPECT_EQ(pool.listLength(pool.currentList()), 150u);
}

TEST_F(FrameCycle, BeginFrameHandsChangedGlobalsOnceAndRunsAVolumetricReset) {
    TestWalker walker;
    setDisplayObjectWalker(&walker);
    int resets = 0;
    struct Counter : ReferenceObject {
        int* count;
        void on(Event*) { ++*count; }
    } counter;
    counter.count = &resets;
    graphics().addEventListener(IGraphics::EVENT_VOLUMETRIC_RESET, SpecificFunctor(&counter, &Counter::on));
    graphics().requestVolumetricReset();
    graphics().beginFrame(0.5f);
    graphics().beginFrame(0.25f);
    EXPECT_EQ(walker.speculars, std::vector<float>{1.0f});  // handed the first time only
    EXPECT_TRUE(walker.glosses.empty());                   // unchanged from (1, 0)
    graphics().globalGlossAdd = 0.5f;
    graphics().beginFrame(0.0f);
    ASSERT_EQ(walker.glosses.size(), 1u);
    EXPECT_EQ(walker.glosses[0], std::make_pair(1.0f, 0.5f));
    EXPECT_EQ(resets, 1);
    EXPECT_DOUBLE_EQ(graphics().time, 0.75);
}

TEST_F(FrameCycle, ASizeTransitionIsCoveredForAtMostTwoSeconds) {
    FakeClockScope time;
    setViewTransitionInProgress(true);
    recordingLog().clear();
    frame();
    const std::string cover = "word=" + std::to_string(int64_t(kRenderStateTransitionCover));
    ASSERT_EQ(log("renderable.applyState").size(), 1u);
    EXPECT_NE(log("renderable.applyState")[0].find(cover), std::string::npos);
    time.clock.advance(2.5);
    recordingLog().clear();
    frame();
    EXPECT_FALSE(viewTransitionInProgress());
    EXPECT_TRUE(log("renderable.applyState").empty());
}

TEST_F(FrameCycle, QueuedCommandsAreDrawnByBucket) {
    for (uint64_t i = 0; i < 12; ++i) graphics().queueDrawCommand("cmd", i, 0);
    graphics().requestCommandBucket(1);
    graphics().requestCommandBucket(42);  // clamped to 9
    recordingLog().clear();
    frame();
    EXPECT_EQ(log("driver.drawCommand"), (std::vector<std::string>{"driver.drawCommand a=1 b=0",
                                                                    "driver.drawCommand a=11 b=0",
                                                                    "driver.drawCommand a=9 b=0"}));
    recordingLog().clear();
    frame();
    EXPECT_TRUE(log("driver.drawCommand").empty());  // the buckets were for one frame
}

TEST_F(FrameCycle, DeviceResourcesComeBackWithTheirBindings) {
    KdUniformBuffer* camera = graphics().blockBinding(kBlockGlobal).buffer;
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(graphics().blockBinding(kBlockTransform).buffer, graphics().identityTransformBlock());
    const float* identity = static_cast<const float*>(graphics().identityTransformBlock()->data());
    EXPECT_EQ(identity[0], 1.0f);
    EXPECT_EQ(identity[5], 1.0f);
    EXPECT_EQ(identity[16 + 4 + 1], 1.0f);  // second inverse row
    graphics().releaseDeviceResources();
    EXPECT_TRUE(graphics().deviceResourcesLost());
    EXPECT_EQ(graphics().blockBinding(kBlockGlobal).buffer, nullptr);
    graphics().createDeviceResources();
    EXPECT_FALSE(graphics().deviceResourcesLost());
    EXPECT_NE(graphics().blockBinding(kBlockGlobal).buffer, nullptr);
    EXPECT_EQ(graphics().blockBinding(kBlockTransform).buffer, graphics().identityTransformBlock());
}

TEST_F(FrameCycle, TheQuadBufferHoldsNearAndFarQuadsWithOpenGlTextureRows) {
    const auto& bytes = static_cast<KdBuffer_Rec*>(graphics().quadVertexBuffer())->bytes;
    ASSERT_EQ(bytes.size(), 208u);
    float q[52];
    std::memcpy(q, bytes.data(), sizeof q);
    EXPECT_EQ(q[2], 0.0f);   // near quad depth
    EXPECT_EQ(q[22], 1.0f);  // far quad depth (byte 88)
    // (0, t), (0, b), (1, t), (1, b) with v = 1 at the top.
    const float uv[8] = {0, 1, 0, 0, 1, 1, 1, 0};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(q[12 + i], uv[i]);
        EXPECT_EQ(q[32 + i], uv[i]);
    }
    for (int i = 40; i < 52; ++i) EXPECT_EQ(q[i], 0.0f);
}

class MetalFrame : public FrameCycle {
protected:
    void SetUp() override {
        profile = RecordingProfile::Metal;
        FrameCycle::SetUp();
    }
};

TEST_F(MetalFrame, MetalTextureRowsRunDown) {
    const auto& bytes = static_cast<KdBuffer_Rec*>(graphics().quadVertexBuffer())->bytes;
    float q[20];
    std::memcpy(q, bytes.data(), sizeof q);
    const float uv[8] = {0, 0, 0, 1, 1, 0, 1, 1};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(q[12 + i], uv[i]);
}

}  // namespace
}  // namespace keld::testing
