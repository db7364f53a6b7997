// The shadow-map pass on the recording back end: the quadrants its casters
// are drawn into, the cascade index each draw sees, when the batches are
// released, what it does without a main light or outside mode 2, the
// layered branches a driver may offer, and resizing.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/KeldApplication.h"
#include "engine/graphics/objects/KdFramebuffer.h"
#include "engine/graphics/passes/RenderPassShadowMap.h"
#include "engine/graphics/queues/RenderQueueUnorderedBatch.h"
#include "support/GraphicsDoubles.h"

namespace keld::testing {
namespace {

// What the pass did, one step a line: draws with the viewport and cascade
// index they saw (and the driver's modes when set), batch releases.
std::vector<std::string>* journal = nullptr;

std::string viewportText() {
    const ViewportRect v = graphicsDriver()->getViewport();
    return std::to_string(v.x) + "," + std::to_string(v.y) + " " + std::to_string(v.width) + "x" +
           std::to_string(v.height);
}

struct CasterQueue : RenderQueueUnorderedBatch {
    explicit CasterQueue(const char* name) : RenderQueueUnorderedBatch(name, 0) { empty = 0; }
    void render(bool release, bool clearDepthFirst) override {
        const KdGraphicsDriver* d = graphicsDriver();
        std::string modes;
        if (d->viewportLocked) modes += " viewportLocked";
        if (d->scissorLocked) modes += " scissorLocked";
        if (d->cascadeInstancing) modes += " instancing";
        if (d->cascadeRepetition) modes += " repetition";
        if (release || clearDepthFirst) modes += " flags";
        // While locked, the viewports are the array set before the draw.
        const std::string at = d->viewportLocked ? "the array" : viewportText();
        if (journal) {
            journal->push_back("draw " + name() + " at " + at + " index " +
                               std::to_string(graphicsInstance()->shadowViewIndex) + modes);
        }
    }
    void releaseSubBatches() override {
        if (journal) journal->push_back("release " + name());
        RenderQueueUnorderedBatch::releaseSubBatches();
    }
};

RenderLight* theLight = nullptr;
RenderLight* mainLight() { return theLight; }

class ShadowMapPass : public RecordingGraphicsTest {
protected:
    void SetUp() override {
        RecordingGraphicsTest::SetUp();
        journal = &steps;
        graphics().shadowMapResolution = 1536;
        graphics().shadowsMode = RenderPassShadowMap::kShadowMapMode;
        pass = std::make_unique<RenderPassShadowMap>();
        pass->addQueue(0, &casters);
        pass->addQueue(1, &alphaTested);
        for (int n = 0; n < 4; ++n) {
            for (int i = 0; i < 16; ++i) light.cascadeViewProjection[n][i] = float(n * 100 + i);
            light.cascadeValues[n][0][0] = 0.25f;
            light.cascadeValues[n][1][0] = float(n);
        }
        setLight(&light);
    }
    void TearDown() override {
        journal = nullptr;
        theLight = nullptr;
        pass.reset();
        RecordingGraphicsTest::TearDown();
    }
    static void setLight(RenderLight* l) {
        theLight = l;
        setMainLightFinder(&mainLight);
    }
    // One frame's prepare and render; the steps of the render.
    std::vector<std::string> frame() {
        pass->prepare();
        steps.clear();
        recordingLog().clear();
        pass->render();
        return steps;
    }
    int bindsOfTheMap() const {
        int binds = 0;
        const RecordingLog& log = recordingLog();
        for (size_t i = 0; i < log.size(); ++i) {
            const RecEntry& e = log.entry(i);
            if (e.op == RecOp::FramebufferBeginPass && e.args[0] == pass->framebuffer()->registryId) ++binds;
        }
        return binds;
    }

    std::vector<std::string> steps;
    TestLight light;
    CasterQueue casters{"shadow_map0"};
    CasterQueue alphaTested{"shadow_map0_da"};
    std::unique_ptr<RenderPassShadowMap> pass;
};

TEST_F(ShadowMapPass, CascadesDrawBothQueuesIntoEachQuadrantAndReleaseOnceAfterTheFourth) {
    graphics().cascadedShadows = true;
    const std::vector<std::string> expected = {
        "draw shadow_map0 at 0,0 768x768 index 0",     "draw shadow_map0_da at 0,0 768x768 index 0",
        "draw shadow_map0 at 0,768 768x768 index 1",   "draw shadow_map0_da at 0,768 768x768 index 1",
        "draw shadow_map0 at 768,768 768x768 index 2", "draw shadow_map0_da at 768,768 768x768 index 2",
        "draw shadow_map0 at 768,0 768x768 index 3",   "draw shadow_map0_da at 768,0 768x768 index 3",
        "release shadow_map0",                         "release shadow_map0_da",
    };
    EXPECT_EQ(frame(), expected);
    EXPECT_EQ(graphics().shadowViewIndex, -1);
    EXPECT_EQ(bindsOfTheMap(), 1);
}

TEST_F(ShadowMapPass, WithoutCascadesOneFullViewAtIndexZero) {
    graphics().cascadedShadows = false;
    graphicsDriver()->setViewport(3, 4, 5, 6, 0.0f, 1.0f);
    const std::vector<std::string> expected = {
        "draw shadow_map0 at 0,0 1536x1536 index 0",
        "draw shadow_map0_da at 0,0 1536x1536 index 0",
        "release shadow_map0",
        "release shadow_map0_da",
    };
    EXPECT_EQ(frame(), expected);
    EXPECT_EQ(graphics().shadowViewIndex, -1);
}

TEST_F(ShadowMapPass, WithoutAMainLightNothingIsDrawnButTheMapIsClearedInModeTwo) {
    setLight(nullptr);
    graphics().cascadedShadows = true;
    pass->prepare();
    EXPECT_FALSE(pass->hasVisibleQueues());
    EXPECT_FALSE(pass->isActive()) << "count and fill skip it";
    EXPECT_EQ(frame(), std::vector<std::string>{});
    EXPECT_EQ(bindsOfTheMap(), 1);
    // renderQueueLists on its own draws nothing either.
    steps.clear();
    pass->renderQueueLists(0, 4);
    EXPECT_EQ(steps, std::vector<std::string>{});
}

TEST_F(ShadowMapPass, OutsideModeTwoThePassHoldsNoStorageAndDrawsNothing) {
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        graphics().shadowsMode = 2;
        pass->prepare();
        graphics().shadowsMode = mode;
        recordingLog().clear();
        pass->prepare();
        EXPECT_FALSE(pass->hasVisibleQueues());
        EXPECT_EQ(pass->listContent[0] + pass->listContent[1], 0);
        EXPECT_EQ(recordingLog().count(RecOp::FramebufferDetach), 1u);
        EXPECT_EQ(recordingLog().count(RecOp::FramebufferAttach), 0u);
        EXPECT_EQ(frame(), std::vector<std::string>{});
        EXPECT_EQ(bindsOfTheMap(), 0);
    }
    // Back in mode 2 the framebuffer is made ready again.
    graphics().shadowsMode = 2;
    recordingLog().clear();
    pass->prepare();
    EXPECT_EQ(recordingLog().count(RecOp::FramebufferAttach), 1u);
}

TEST_F(ShadowMapPass, PrepareCopiesTheLightsCascadesIntoTheRenderer) {
    struct Row {
        const char* name;
        bool cascaded;
        int copied;
    } rows[] = {{"cascades on", true, 4}, {"cascades off", false, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::memset(graphics().shadowCascadeMatrices, 0, sizeof graphics().shadowCascadeMatrices);
        std::memset(graphics().shadowCascadeValues, 0, sizeof graphics().shadowCascadeValues);
        graphics().cascadedShadows = row.cascaded;
        pass->prepare();
        for (int n = 0; n < 4; ++n) {
            const bool copied = n < row.copied;
            EXPECT_EQ(graphics().shadowCascadeMatrices[n][15], copied ? float(n * 100 + 15) : 0.0f) << n;
            EXPECT_EQ(graphics().shadowCascadeValues[n][1][0], copied ? float(n) : 0.0f) << n;
            EXPECT_EQ(graphics().shadowCascadeValues[n][0][0], copied ? 0.25f : 0.0f) << n;
        }
    }
}

TEST_F(ShadowMapPass, PrepareAimsTheCasterQueuesWithTheSceneCamera) {
    TestCamera camera;
    TestLayer layer;
    layer.camera = &camera;
    auto* app = new KeldApplication();
    app->set3DLayer(&layer);
    // The pass reads the renderer's own caster queues.
    graphics().shadowCasterQueue(0)->camera = nullptr;
    pass->prepare();
    EXPECT_EQ(graphics().shadowCasterQueue(0)->camera, &camera);
    EXPECT_EQ(graphics().shadowCasterQueue(1)->camera, &camera);
    delete app;
}

TEST_F(ShadowMapPass, LayeredDriversDrawOnceForAllCascades) {
    struct Row {
        const char* name;
        bool multipleViewports;
        std::vector<std::string> draws;
    } rows[] = {
        {"several viewports at once",
         true,
         {"draw shadow_map0 at the array index -1 viewportLocked scissorLocked instancing",
          "draw shadow_map0_da at the array index -1 viewportLocked scissorLocked instancing"}},
        {"quadrants repeated by the driver",
         false,
         {"draw shadow_map0 at 0,0 768x768 index 0 repetition",
          "draw shadow_map0_da at 0,0 768x768 index 0 repetition"}},
    };
    graphics().cascadedShadows = true;
    KdGraphicsDriver* driver = graphicsDriver();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        driver->hasLayeredDrawing = true;
        driver->hasMultipleViewports = row.multipleViewports;
        driver->setViewport(1, 1, 1, 1, 0.0f, 1.0f);
        std::vector<std::string> expected = row.draws;
        expected.push_back("release shadow_map0");
        expected.push_back("release shadow_map0_da");
        EXPECT_EQ(frame(), expected);
        if (row.multipleViewports) {
            // The four quadrants as one array, in cascade order.
            std::vector<std::string> viewports = log("driver.viewport");
            ASSERT_EQ(viewports.size(), 4u);
            EXPECT_NE(viewports[1].find("y=768"), std::string::npos) << viewports[1];
        }
        EXPECT_FALSE(driver->viewportLocked || driver->scissorLocked || driver->cascadeInstancing ||
                     driver->cascadeRepetition)
            << "the modes are cleared after the draw";
        EXPECT_EQ(graphics().shadowViewIndex, -1);
    }
    driver->hasLayeredDrawing = false;
    driver->hasMultipleViewports = false;
}

TEST_F(ShadowMapPass, LayeredDrawingWithoutCascadesDrawsTheOneView) {
    graphics().cascadedShadows = false;
    graphicsDriver()->hasLayeredDrawing = true;
    const std::vector<std::string> draws = frame();
    graphicsDriver()->hasLayeredDrawing = false;
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[0].find("repetition"), std::string::npos) << draws[0];
    EXPECT_NE(draws[0].find("index 0"), std::string::npos) << draws[0];
}

TEST_F(ShadowMapPass, FinishReleasesTheBatchesOfBothLists) {
    steps.clear();
    pass->finish();
    EXPECT_EQ(steps, (std::vector<std::string>{"release shadow_map0", "release shadow_map0_da"}));
}

TEST_F(ShadowMapPass, SetResolutionResizesTheTextureAndKeepsThePass) {
    KdTexture* texture = pass->depthTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->format, RenderPassShadowMap::kDepthFormat);
    EXPECT_EQ(texture->width, 1536);
    EXPECT_EQ(graphics().shadowMapTexture(), texture) << "receivers sample this texture";
    pass->prepare();
    struct Row {
        const char* name;
        int32_t value;
        int32_t edge;
        size_t detaches;
    } rows[] = {
        {"same value", 1536, 1536, 0},
        {"new value", 1024, 1024, 1},
        {"none", 0, 1024, 0},
        {"beyond the largest texture", 1 << 20, 1024, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        recordingLog().clear();
        pass->setResolution(row.value);
        EXPECT_EQ(recordingLog().count(RecOp::FramebufferDetach), row.detaches);
        EXPECT_EQ(pass->depthTexture(), texture);
        EXPECT_EQ(texture->width, row.edge);
        EXPECT_EQ(texture->height, row.edge);
        EXPECT_EQ(pass->resolution(), row.edge);
    }
    // The quadrants follow the new size.
    graphics().cascadedShadows = true;
    EXPECT_EQ(frame()[2], "draw shadow_map0 at 0,512 512x512 index 1");
}

TEST_F(ShadowMapPass, TheDepthTextureComparesFromItsCreation) {
    pass.reset();
    recordingLog().clear();
    pass = std::make_unique<RenderPassShadowMap>();
    EXPECT_EQ(recordingLog().count(RecOp::TextureCompare), 1u);
    EXPECT_EQ(pass->framebuffer()->name, "shadowmapfbo");
}

TEST_F(ShadowMapPass, TheRendererTakesThePassFromItsCreator) {
    pass.reset();
    stopRecordingGraphics();
    installShadowMapPass();
    startRecordingGraphics(profile, screenWidth, screenHeight);
    IGraphics::setShadowMapPassCreator(nullptr);
    auto* map = dynamic_cast<RenderPassShadowMap*>(graphics().shadowMapPass());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->queueList(0), std::vector<RenderQueue*>{IGraphics::shadowCasterQueue(0)});
    EXPECT_EQ(map->queueList(1), std::vector<RenderQueue*>{IGraphics::shadowCasterQueue(1)});
    // The option takes the pass to its new size.
    graphics().setOptionValue("shadowmap_resolution", "1");
    graphics().applyOptions();
    EXPECT_EQ(map->resolution(), 1024);
}

}  // namespace
}  // namespace keld::testing
