// The deferred-lighting pass on the recording back end: which targets a frame
// makes ready and draws into, in which order, for each layout and effect, read
// from the recording log as named steps; the lights' order and keys; the
// targets' sizes; the post-effect buffer's content.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/objects/KdFramebuffer.h"
#include "engine/graphics/objects/ShaderLibrary.h"
#include "engine/graphics/passes/RenderPassDeferredLighting.h"
#include "engine/graphics/queues/RenderQueueOrderedBatch.h"
#include "support/GraphicsDoubles.h"

namespace keld::testing {
namespace {

// A queue that marks in the recording log that it was drawn, with the
// framebuffer it was drawn into.
struct MarkingQueue : RenderQueueOrderedBatch {
    int list;
    MarkingQueue(const char* name, int inList) : RenderQueueOrderedBatch(name, 0), list(inList) {}
    void render(bool, bool) override {
        const KdFramebuffer* bound = KdFramebuffer::current();
        recordingLog().add(RecOp::DriverDrawCommand, {list, bound ? bound->registryId : -1});
    }
};

// A light that marks its deferred draw (as list 100 + id) and keeps what the
// pass handed it.
struct MarkingLight : TestLight {
    std::vector<DeferredLightInputs>* seen = nullptr;
    MarkingLight(uint16_t id, int32_t lightKind) {
        lightId = id;
        kind = lightKind;
    }
    void drawDeferred(const DeferredLightInputs& inputs) override {
        const KdFramebuffer* bound = KdFramebuffer::current();
        recordingLog().add(RecOp::DriverDrawCommand, {100 + lightId, bound ? bound->registryId : -1});
        if (seen) seen->push_back(inputs);
    }
};

using Steps = std::vector<std::string>;

class DeferredPass : public RecordingGraphicsTest {
protected:
    void SetUp() override {
        RecordingGraphicsTest::SetUp();
        RecordingShaderDescription blur;
        blur.attributes = {kAttribPosition};
        blur.samplers = {{0, 0}, {7, 1}, {5, 2}};
        registerRecordingShader("Blur", blur);
        RecordingShaderDescription ssao;
        ssao.attributes = {kAttribPosition};
        ssao.samplers = {{0, 0}, {1, 1}, {2, 2}, {5, 3}};
        registerRecordingShader("Ssao", ssao);
        // A 60-degree perspective, near 1, far 10000.
        const float n = 1.0f, f = 10000.0f, t = 1.0f / std::tan(0.5236f);
        float p[16] = {t, 0, 0, 0, 0, t, 0, 0, 0, 0, -(f + n) / (f - n), -1, 0, 0, -2 * f * n / (f - n), 0};
        std::memcpy(camera.projection, p, sizeof p);
        camera.nearClip = n;
        camera.farClip = f;
        app = std::make_unique<KeldApplication>();
        app->set3DLayer(&layer);
        layer.lights = {&sun};
        sun.seen = &lightInputs;
        start(true);
    }
    void TearDown() override {
        stop();
        if (app) app->set3DLayer(nullptr);
        app.reset();
        graphicsCapabilities.hasFramebufferFetch = true;
        RecordingGraphicsTest::TearDown();
    }
    void start(bool fetch) {
        graphicsCapabilities.hasFramebufferFetch = fetch;
        pass = std::make_unique<RenderPassDeferredLighting>();
        const char* names[] = {"l3dOpaque", "l3dDlAfter", "l3dTop", "l2d"};
        for (int list = 0; list < 4; ++list) {
            queues.push_back(std::make_unique<MarkingQueue>(names[list], list));
            queues.back()->camera = &camera;
            pass->addQueue(list, queues.back().get());
        }
        fill(true, true);
    }
    void stop() {
        pass.reset();
        queues.clear();
        if (IGraphics* g = graphicsInstance()) {
            for (int i = 0; i < 4; ++i) g->endFrame();
        }
    }
    void restart(bool fetch) {
        stop();
        start(fetch);
    }
    void restartAt(int32_t width, int32_t height, bool fetch) {
        stop();
        stopRecordingGraphics();
        startRecordingGraphics(profile, width, height);
        start(fetch);
    }
    void fill(bool scene, bool ui) {
        for (int list = 0; list < 3; ++list) queues[size_t(list)]->empty = scene ? 0 : 1;
        queues[3]->empty = ui ? 0 : 1;
    }

    std::map<int64_t, std::string> framebufferNames() const {
        std::map<int64_t, std::string> out = {
            {pass->gbufferFramebuffer()->registryId, "gbuffer"},
            {pass->intermediateFramebuffer()->registryId, "inter"},
            {pass->supersamplingFramebuffer()->registryId, "ssaa"},
            {pass->ambientOcclusionMainFramebuffer()->registryId, "aoMain"},
            {pass->ambientOcclusionBlurFramebuffer(0)->registryId, "aoBlur0"},
            {pass->ambientOcclusionBlurFramebuffer(1)->registryId, "aoBlur1"},
            {pass->compositionFramebuffer()->registryId, "comp"},
            {pass->depthOfFieldFramebuffer(0)->registryId, "dof1"},
            {pass->depthOfFieldFramebuffer(1)->registryId, "dof2"},
            {pass->bloomFramebuffer(0)->registryId, "bloom0"},
            {pass->bloomFramebuffer(1)->registryId, "bloom1"},
            {pass->screenshotFramebuffer()->registryId, "sshot"},
            {graphicsDriver()->currentScreenFramebuffer()->registryId, "screen"}};
        return out;
    }
    std::map<int64_t, std::string> textureNames() const {
        std::map<int64_t, std::string> out;
        for (int i = 0; i < 4; ++i) out[pass->gbufferTexture(i)->registryId] = "gb" + std::to_string(i);
        out[pass->depthTexture()->registryId] = "depth";
        out[pass->intermediateTexture()->registryId] = "interTex";
        out[pass->supersamplingTexture()->registryId] = "ssTex";
        for (int i = 0; i < 2; ++i) {
            out[pass->bloomTexture(i)->registryId] = "bloomTex" + std::to_string(i);
            out[pass->ambientOcclusionTexture(i)->registryId] = "ao" + std::to_string(i);
        }
        return out;
    }
    static std::string nameOf(const std::map<int64_t, std::string>& names, int64_t id) {
        auto it = names.find(id);
        return it == names.end() ? "#" + std::to_string(id) : it->second;
    }
    static std::string drawName(int64_t shaderId) {
        const KdShader* shader = KdShader::find(uint32_t(shaderId));
        if (!shader) return "draw ?";
        const uint64_t w = shader->stateKey.word0;
        switch (shader->stateKey.family()) {
            case 0:
                if (w & (1u << 6)) return "copy";
                if (w & (1u << 7)) return "fog";
                break;
            case 4: return (w & (1u << 12)) ? "compose" : "ssao";
            case 6:
                if (w & (1u << 13)) return (w & (1u << 9)) ? "dofX" : "dofY";
                if (w & (1u << 8)) return "generate";
                if (w & (1u << 9)) return "blurX";
                if (w & (1u << 10)) return "blurY";
                if (w & (1u << 11)) return "blend";
                break;
            default: break;
        }
        return "draw ?";
    }
    // The log since the last clear as named steps.
    Steps steps() const {
        const auto framebuffers = framebufferNames();
        const auto textures = textureNames();
        Steps out;
        const RecordingLog& log = recordingLog();
        for (size_t i = 0; i < log.size(); ++i) {
            const RecEntry& e = log.entry(i);
            switch (e.op) {
                case RecOp::FramebufferAttach: out.push_back("ready " + nameOf(framebuffers, e.args[0])); break;
                case RecOp::FramebufferDetach: out.push_back("drop " + nameOf(framebuffers, e.args[0])); break;
                case RecOp::FramebufferBeginPass:
                    out.push_back("bind " + nameOf(framebuffers, e.args[0]) + (e.args[1] ? " +depth" : ""));
                    break;
                case RecOp::DriverDrawCommand:
                    if (e.args[0] >= 100) {
                        out.push_back("light " + std::to_string(e.args[0] - 100) + " in " +
                                      nameOf(framebuffers, e.args[1]));
                    } else {
                        out.push_back("list " + std::to_string(e.args[0]) + " in " + nameOf(framebuffers, e.args[1]));
                    }
                    break;
                case RecOp::DriverBindTexture:
                    if (textures.count(e.args[1])) {
                        out.push_back("unit " + std::to_string(e.args[0]) + " " + nameOf(textures, e.args[1]));
                    }
                    break;
                case RecOp::RenderableApplyState: out.push_back(drawName(e.args[3])); break;
                default: break;
            }
        }
        return out;
    }
    // The steps of the render alone (prepare's "ready" lines dropped).
    Steps frame() {
        pass->prepare();
        recordingLog().clear();
        pass->render();
        return steps();
    }
    // The render-state words of the draws of one name, in order.
    std::vector<uint64_t> stateWords(const std::string& name) const {
        std::vector<uint64_t> out;
        const RecordingLog& log = recordingLog();
        for (size_t i = 0; i < log.size(); ++i) {
            const RecEntry& e = log.entry(i);
            if (e.op == RecOp::RenderableApplyState && drawName(e.args[3]) == name) out.push_back(uint64_t(e.args[1]));
        }
        return out;
    }
    const float* block(int index) const {
        KdUniformBuffer* buffer = pass->postEffectBuffer();
        if (!buffer || !buffer->data()) return nullptr;
        return reinterpret_cast<const float*>(static_cast<const uint8_t*>(buffer->data()) + pass->blockOffset(index));
    }

    std::unique_ptr<KeldApplication> app;
    TestLayer layer;
    TestCamera camera;
    MarkingLight sun{1, 0};
    std::vector<DeferredLightInputs> lightInputs;
    std::unique_ptr<RenderPassDeferredLighting> pass;
    std::vector<std::unique_ptr<MarkingQueue>> queues;
};

TEST_F(DeferredPass, FramesByLayoutAndContent) {
    const struct Row {
        const char* name;
        bool fetch, scene;
        Steps expected;
    } rows[] = {
        // One framebuffer holds the G-buffer; lists 1 and 2 go into it and
        // its colour 3 is copied to the screen.
        {"fetch, no post effects", true, true,
         {"bind gbuffer", "list 0 in gbuffer", "light 1 in gbuffer", "list 1 in gbuffer", "list 2 in gbuffer",
          "bind screen", "unit 0 gb3", "copy", "list 3 in screen"}},
        // The G-buffer's depth goes with the screen's bind; the lights draw
        // straight into the screen.
        {"textures, scale 1, no post effects", false, true,
         {"bind gbuffer", "list 0 in gbuffer", "bind screen +depth", "light 1 in screen", "list 1 in screen",
          "list 2 in screen", "list 3 in screen"}},
        {"fetch, no 3D content", true, false, {"bind screen", "list 3 in screen"}},
        {"textures, no 3D content", false, false, {"bind screen", "list 3 in screen"}},
    };
    for (const Row& row : rows) {
        restart(row.fetch);
        fill(row.scene, true);
        pass->prepare();
        EXPECT_EQ(frame(), row.expected) << row.name;
        EXPECT_EQ(pass->renderedOnce(), row.scene ? 1 : 0) << row.name;
    }
}

TEST_F(DeferredPass, TheFetchLayoutHoldsFourAttachmentsAndTheTextureLayoutThree) {
    const struct Row {
        bool fetch;
        bool occlusion;
        uint8_t formats[4];
        uint8_t stores[4];
        uint8_t depthStore;
    } rows[] = {
        {true, false, {9, 9, 9, 9}, {0, 0, 0, 1}, 0},
        // Occlusion packs colour 0 and keeps colour 2 and the depth.
        {true, true, {10, 9, 9, 9}, {0, 0, 1, 1}, 1},
        {false, false, {9, 9, 9, 0}, {1, 1, 1, 0}, 1},
    };
    for (const Row& row : rows) {
        restart(row.fetch);
        graphics().renderSettings()->ambientOcclusion = row.occlusion;
        if (row.occlusion) pass->enableAmbientOcclusion();
        frame();
        KdFramebuffer* g = pass->gbufferFramebuffer();
        EXPECT_EQ(g->kind, row.fetch ? 4 : 3);
        for (int i = 0; i < 4; ++i) {
            KdTexture* t = g->colorAttachment(i);
            if (!row.formats[i]) {
                EXPECT_EQ(t, nullptr) << i;
                continue;
            }
            ASSERT_NE(t, nullptr) << i;
            EXPECT_EQ(t->format, row.formats[i]) << "fetch " << row.fetch << " colour " << i;
            EXPECT_EQ(g->attachments[i].storeAction, row.stores[i]) << "fetch " << row.fetch << " colour " << i;
        }
        EXPECT_EQ(g->depthAttachment()->format, 61);
        EXPECT_EQ(g->attachments[KdFramebuffer::kDepthAttachment].storeAction, row.depthStore);
        EXPECT_EQ(pass->usesPackedGBuffer(), row.fetch && row.occlusion);
        graphics().renderSettings()->ambientOcclusion = true;
    }
}

TEST_F(DeferredPass, SupersamplingDoublesTheGBufferAndFiltersIntoTheScreen) {
    restartAt(1136, 640, true);
    pass->enableSupersampling();
    pass->enableAmbientOcclusion();
    pass->setAmbientOcclusionDownscale(0.5f);
    const Steps steps = frame();
    EXPECT_EQ(pass->gbufferTexture(3)->width, 2272);
    EXPECT_EQ(pass->gbufferTexture(3)->height, 1280);
    EXPECT_EQ(pass->depthTexture()->width, 2272);
    EXPECT_EQ(pass->ambientOcclusionTexture(1)->width, 568);
    EXPECT_EQ(pass->ambientOcclusionTexture(1)->height, 320);
    ASSERT_GE(steps.size(), 4u);
    const Steps tail(steps.end() - 4, steps.end());
    EXPECT_EQ(tail, (Steps{"list 3 in ssaa", "bind screen", "unit 0 ssTex", "copy"}));
    // The render targets' viewport covers the doubled size; the screen's the
    // screen.
    EXPECT_EQ(pass->gbufferFramebuffer()->viewportOverride.width, 2272);
    EXPECT_EQ(pass->ambientOcclusionMainFramebuffer()->viewportOverride.width, 568);
}

TEST_F(DeferredPass, ARenderScaleWithinAThousandthOfOneSizesTargetsToTheScreen) {
    restartAt(1280, 720, false);
    pass->setRenderScale(0.5f);
    pass->setRenderScale(0.9995f);
    EXPECT_FLOAT_EQ(pass->renderScale, 0.9995f);
    const Steps steps = frame();
    EXPECT_EQ(pass->gbufferTexture(0)->width, 1280);
    EXPECT_EQ(pass->gbufferTexture(0)->height, 720);
    EXPECT_EQ(pass->depthTexture()->width, 1280);
    EXPECT_TRUE(pass->rendersDirect());
    // The depth copy meets a screen of its own size.
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(steps[2], "bind screen +depth");
    KdFramebuffer* screen = graphicsDriver()->currentScreenFramebuffer();
    EXPECT_EQ(screen->size(), pass->gbufferFramebuffer()->size());

    // A real scale goes through the intermediate target at the scaled size.
    pass->setRenderScale(0.75f);
    const Steps scaled = frame();
    EXPECT_EQ(pass->gbufferTexture(0)->width, 960);
    EXPECT_EQ(pass->intermediateTexture()->width, 960);
    EXPECT_FALSE(pass->rendersDirect());
    EXPECT_EQ(scaled[2], "bind inter");
}

TEST_F(DeferredPass, ASupersamplingToggleDuringAResizeTakesThePendingSize) {
    setPendingScreenSize(800, 600);
    pass->enableSupersampling();
    EXPECT_TRUE(forceScreenResize());
    applyPendingScreenSize(true);
    EXPECT_EQ(screenSize().width, 800);
    EXPECT_EQ(screenSize().height, 600);
    pass->disableSupersampling();
    EXPECT_TRUE(forceScreenResize());
    pass->disableSupersampling();  // no change, no forced commit
    applyPendingScreenSize(true);
    EXPECT_FALSE(forceScreenResize());
    pass->disableSupersampling();
    EXPECT_FALSE(forceScreenResize());
}

TEST_F(DeferredPass, DirectionalLightsDrawFirstAndOnlyTheFirstDrawnGetsTheFirstLightFlags) {
    MarkingLight pointA(2, 1), sunB(3, 0), spotC(4, 2), sunD(5, 0);
    const struct Row {
        const char* name;
        std::vector<RenderLight*> lights;
        std::vector<int> order;
    } rows[] = {
        {"mixed", {&pointA, &sunB, &spotC, &sunD}, {3, 5, 2, 4}},
        {"no directional light", {&spotC, &pointA}, {4, 2}},
    };
    for (const Row& row : rows) {
        std::vector<DeferredLightInputs> seen;
        for (RenderLight* l : row.lights) static_cast<MarkingLight*>(l)->seen = &seen;
        layer.lights = row.lights;
        std::vector<int> order;
        for (const std::string& s : frame()) {
            if (s.rfind("light ", 0) == 0) order.push_back(std::stoi(s.substr(6)));
        }
        EXPECT_EQ(order, row.order) << row.name;
        ASSERT_EQ(seen.size(), row.order.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].firstLight, i == 0) << row.name << " " << i;
            EXPECT_EQ(seen[i].flags != 0, i == 0) << row.name << " " << i;
        }
    }
    layer.lights = {&sun};
}

TEST_F(DeferredPass, LightKeysFollowLayoutShadowsOcclusionAndBloom) {
    constexpr uint64_t kFetch = 1u << 8, kDepth24 = 1u << 9, kOcclusion = 1u << 15, kBloom = 1u << 23;
    const struct Row {
        bool fetch;
        int shadowsMode;
        bool occlusionSetting;
        bool bloom;
        uint64_t bits;
    } rows[] = {
        {true, 0, false, false, kFetch},
        {true, 2, false, false, kFetch | kDepth24},
        {false, 2, false, false, 0},
        {true, 0, true, false, kFetch | kOcclusion},
        {false, 0, true, false, kOcclusion},
        {true, 0, false, true, kFetch | kBloom},
        {false, 0, false, true, 0},
    };
    for (const Row& row : rows) {
        restart(row.fetch);
        graphics().shadowsMode = row.shadowsMode;
        graphics().renderSettings()->ambientOcclusion = row.occlusionSetting;
        if (row.bloom) pass->enableBloom();
        lightInputs.clear();
        frame();
        ASSERT_EQ(lightInputs.size(), 1u);
        const ShaderStateKey key{lightInputs[0].key[0], lightInputs[0].key[1]};
        EXPECT_EQ(key.family(), 7);
        EXPECT_EQ(key.word0 & (kFetch | kDepth24 | kOcclusion | kBloom), row.bits)
            << "fetch " << row.fetch << " mode " << row.shadowsMode << " occlusion " << row.occlusionSetting
            << " bloom " << row.bloom;
        // The texture layout hands the lights the G-buffer; fetch reads it in place.
        EXPECT_EQ(lightInputs[0].targets[0] == pass->gbufferTexture(0), !row.fetch);
        EXPECT_EQ(lightInputs[0].targets[1] == pass->gbufferTexture(2), !row.fetch) << "normals on slot 2";
        EXPECT_EQ(lightInputs[0].targets[3] == pass->depthTexture(), !row.fetch);
        if (row.fetch) {
            EXPECT_EQ(lightInputs[0].targets[0], nullptr);
        }
    }
    graphics().shadowsMode = 0;
    graphics().renderSettings()->ambientOcclusion = true;
}

TEST_F(DeferredPass, OcclusionRunsMainBlurAndCompositionInBothLayouts) {
    const struct Row {
        const char* name;
        bool fetch;
        Steps expected;
    } rows[] = {
        {"fetch", true,
         {"bind gbuffer", "list 0 in gbuffer", "light 1 in gbuffer", "bind aoMain", "unit 2 gb2", "unit 3 depth",
          "ssao", "bind aoBlur0", "unit 0 ao1", "blurX", "bind aoBlur1", "unit 0 ao0", "blurY", "bind comp",
          "unit 0 gb3", "unit 1 ao1", "compose", "list 1 in comp", "bind screen", "unit 0 gb1", "copy",
          "list 2 in screen", "list 3 in screen"}},
        {"textures", false,
         {"bind gbuffer", "list 0 in gbuffer", "bind inter", "light 1 in inter", "bind aoMain", "unit 2 gb2",
          "unit 3 depth", "ssao", "bind aoBlur0", "unit 0 ao1", "blurX", "bind aoBlur1", "unit 0 ao0", "blurY",
          "bind comp", "unit 0 interTex", "unit 1 ao1", "compose", "list 1 in comp", "bind screen", "unit 0 gb1",
          "copy", "list 2 in screen", "list 3 in screen"}},
    };
    for (const Row& row : rows) {
        restart(row.fetch);
        pass->setAmbientOcclusionBlurRadius(6.0f);
        pass->setAmbientOcclusionBlurPasses(1);
        pass->enableAmbientOcclusion();
        EXPECT_EQ(frame(), row.expected) << row.name;
        // Each further blur pass adds one pair.
        pass->setAmbientOcclusionBlurPasses(3);
        const Steps more = frame();
        EXPECT_EQ(std::count(more.begin(), more.end(), "blurY"), 3) << row.name;
    }
}

TEST_F(DeferredPass, ABlurRadiusOfZeroLeavesTheKernelEmptyAndItsBlockUnwritten) {
    pass->enableAmbientOcclusion();
    ASSERT_TRUE(pass->ambientOcclusionKernel.weights.empty());
    const Steps steps = frame();
    for (const std::string& s : steps) {
        EXPECT_NE(s, "blurX");
        EXPECT_NE(s, "blurY");
    }
    const float* blur = block(1);
    ASSERT_NE(blur, nullptr);
    for (int i = 0; i < RenderPassDeferredLighting::kBlurFloats; ++i) EXPECT_EQ(blur[i], 0.0f) << i;
    // SsaoParams is written all the same.
    EXPECT_NE(block(0)[23], 0.0f);
}

TEST_F(DeferredPass, TheDownscaleChoosesStencilWordsOrABrighterSmallOcclusion) {
    const struct Row {
        float downscale;
        uint64_t mainWord, blurWord;
        float intensity;
    } rows[] = {
        {1.0f, 0x07ffff0101fcff52ull, 0x02ffff0100000144ull, 1.0f},
        {0.99f, 0x07ffff0101fcff52ull, 0x02ffff0100000144ull, 1.0f},
        {0.98f, 0x0700FF0000000044ull, 0x0700FF0000000044ull, 1.17f},
        {0.5f, 0x0700FF0000000044ull, 0x0700FF0000000044ull, 1.17f},
    };
    for (const Row& row : rows) {
        restart(true);
        pass->setAmbientOcclusionBlurRadius(4.0f);
        pass->setAmbientOcclusionBlurPasses(1);
        pass->setAmbientOcclusionDownscale(row.downscale);
        pass->enableAmbientOcclusion();
        frame();
        EXPECT_EQ(stateWords("ssao"), std::vector<uint64_t>{row.mainWord}) << row.downscale;
        EXPECT_EQ(stateWords("blurX"), std::vector<uint64_t>{row.blurWord}) << row.downscale;
        EXPECT_EQ(stateWords("blurY"), std::vector<uint64_t>{row.blurWord}) << row.downscale;
        EXPECT_EQ(stateWords("compose"), std::vector<uint64_t>{0x0700FF0000000044ull}) << row.downscale;
        EXPECT_FLOAT_EQ(block(0)[21], row.intensity) << row.downscale;
    }
}

TEST_F(DeferredPass, ADepthOfFieldRadiusOfOneOrLessStopsItAndDropsItsTarget) {
    pass->enableDepthOfField();
    EXPECT_TRUE(pass->depthOfFieldActive());
    Steps drawn = frame();
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "dofX"), drawn.end());
    recordingLog().clear();
    pass->setDepthOfField(500.0f, 2000.0f, 1.0f);
    EXPECT_FALSE(pass->depthOfFieldActive());
    EXPECT_EQ(steps(), (Steps{"drop dof1"}));
    drawn = frame();
    EXPECT_EQ(std::find(drawn.begin(), drawn.end(), "dofX"), drawn.end());
    // A radius above 1 starts it again, as it is still allowed.
    pass->setDepthOfField(500.0f, 2000.0f, 3.0f);
    EXPECT_TRUE(pass->depthOfFieldActive());
    // Not allowed: a radius alone does not start it.
    restart(true);
    pass->setDepthOfField(500.0f, 2000.0f, 3.0f);
    EXPECT_FALSE(pass->depthOfFieldActive());
}

TEST_F(DeferredPass, BloomWithOcclusionGlowsFromTheCompositedScene) {
    pass->setAmbientOcclusionBlurRadius(6.0f);
    pass->enableAmbientOcclusion();
    pass->enableBloom();
    const Steps all = frame();
    auto at = std::find(all.begin(), all.end(), "list 1 in comp");
    ASSERT_NE(at, all.end());
    const Steps tail(at, all.end());
    EXPECT_EQ(tail, (Steps{"list 1 in comp", "bind bloom0", "unit 0 gb1", "generate", "bind bloom1",
                           "unit 0 bloomTex0", "blurX", "bind bloom0", "unit 0 bloomTex1", "blurY", "bind screen",
                           "unit 0 bloomTex0", "unit 1 gb1", "blend", "list 2 in screen", "list 3 in screen"}));
}

// List 1 draws over the lit image whose alpha the bloom reads as glow: with
// framebuffer fetch and bloom on, it keeps that alpha (with or without
// occlusion); the hold ends with the list.
TEST_F(DeferredPass, WhatIsDrawnOverTheLitImageKeepsTheGlowAlphaForTheBloom) {
    struct AlphaWatch : RenderQueueOrderedBatch {
        int drawn = 0, held = 0;
        AlphaWatch() : RenderQueueOrderedBatch("alphaWatch", 0) { empty = 0; }
        void render(bool, bool) override {
            ++drawn;
            if (graphicsDriver()->destinationAlphaHeld()) ++held;
        }
    };
    for (const bool fetch : {true, false}) {
        for (const bool occlusion : {false, true}) {
            for (const bool bloom : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "fetch " << fetch << " occlusion " << occlusion << " bloom " << bloom);
                restart(fetch);
                AlphaWatch watch;
                watch.camera = &camera;
                pass->addQueue(1, &watch);
                if (occlusion) pass->enableAmbientOcclusion();
                if (bloom) pass->enableBloom();
                frame();
                EXPECT_EQ(watch.drawn, 1);
                EXPECT_EQ(watch.held, fetch && bloom ? 1 : 0);
                EXPECT_FALSE(graphicsDriver()->destinationAlphaHeld());
                pass->removeQueue(&watch);
            }
        }
    }
}

TEST_F(DeferredPass, BloomSwitchedOnLaterHasItsTargetsAndCapturesTheSceneBeforeTheGlow) {
    frame();  // the first rebuild, without bloom
    pass->enableBloom();
    EXPECT_EQ(pass->rebuild, 0);
    graphics().requestScreenshot(64, 36, 0.0f, 0.0f, 480.0f, 270.0f);
    frame();
    EXPECT_EQ(pass->bloomTexture(0)->width, screenWidth / 2);
    EXPECT_EQ(pass->bloomTexture(1)->height, screenHeight / 2);
    // The read-back is of the lit scene (G-buffer colour 3), not of a bloom
    // target.
    std::vector<std::pair<int64_t, int64_t>> readbacks;
    const RecordingLog& log = recordingLog();
    for (size_t i = 0; i < log.size(); ++i) {
        const RecEntry& e = log.entry(i);
        if (e.op == RecOp::FramebufferReadback) readbacks.emplace_back(e.args[0], e.args[1]);
    }
    ASSERT_EQ(readbacks.size(), 1u);
    EXPECT_EQ(readbacks[0].first, pass->gbufferFramebuffer()->registryId);
    EXPECT_EQ(readbacks[0].second, 3);
}

TEST_F(DeferredPass, BloomThenDepthOfFieldNeverDrawIntoWhatTheyRead) {
    // Every configuration: a draw never samples a colour attachment of the
    // framebuffer it draws into.
    for (bool fetch : {true, false}) {
        for (int mask = 0; mask < 16; ++mask) {
            restart(fetch);
            pass->setAmbientOcclusionBlurRadius(6.0f);
            if (mask & 1) pass->enableAmbientOcclusion();
            if (mask & 2) pass->enableBloom();
            if (mask & 4) pass->enableDepthOfField();
            if (mask & 8) graphics().requestScreenshot(64, 48, 0.0f, 0.0f, 480.0f, 360.0f);
            pass->prepare();
            pass->prepare();
            recordingLog().clear();
            pass->render();
            const KdFramebuffer* bound = nullptr;
            const RecordingLog& log = recordingLog();
            for (size_t i = 0; i < log.size(); ++i) {
                const RecEntry& e = log.entry(i);
                if (e.op == RecOp::FramebufferBeginPass) bound = KdFramebuffer::find(uint32_t(e.args[0]));
                if (e.op != RecOp::DriverBindTexture || !bound) continue;
                for (int c = 0; c < KdFramebuffer::kColorAttachments; ++c) {
                    const KdTexture* t = bound->colorAttachment(c);
                    EXPECT_FALSE(t && t->registryId == e.args[1])
                        << "fetch " << fetch << " mask " << mask << " draws into " << bound->name << " reading "
                        << nameOf(textureNames(), e.args[1]);
                }
            }
            // A request of no size drops any capture still armed.
            graphics().requestScreenshot(0, 0, 0.0f, 0.0f, 0.0f, 0.0f);
        }
    }
}

// Each block of the post-effect buffer starts on the driver's uniform-buffer
// offset alignment (256 on some devices), after the whole previous block.
TEST_F(DeferredPass, PostEffectBlocksStartOnTheDriversOffsetAlignment) {
    for (const int32_t alignment : {1, 64, 256}) {
        SCOPED_TRACE(alignment);
        graphicsDriver()->uniformOffsetAlignment = alignment;
        graphicsDriver()->alignUniformBlockSizes();
        restart(true);
        pass->setAmbientOcclusionBlurRadius(6.0f);
        pass->enableAmbientOcclusion();
        frame();
        EXPECT_EQ(pass->blockOffset(0), 0u);
        EXPECT_EQ(pass->blockOffset(1) % uint32_t(alignment), 0u);
        EXPECT_EQ(pass->blockOffset(2) % uint32_t(alignment), 0u);
        EXPECT_GE(pass->blockOffset(1), uint32_t(kUniformBlockSizes[kBlockSsaoParams]));
        EXPECT_GE(pass->blockOffset(2) - pass->blockOffset(1), uint32_t(kUniformBlockSizes[kBlockBlurParams]));
    }
    graphicsDriver()->uniformOffsetAlignment = 1;
    graphicsDriver()->alignUniformBlockSizes();
}

TEST_F(DeferredPass, BootValuesReachTheOcclusionAndFocusBlocks) {
    applyDeferredBootValues(*pass);
    pass->enableAmbientOcclusion();
    pass->setAmbientOcclusionDownscale(0.5f);
    frame();
    const float* ssao = block(0);
    ASSERT_NE(ssao, nullptr);
    EXPECT_FLOAT_EQ(ssao[20], 26.0f * Device::screenScale() * 0.5f);
    EXPECT_FLOAT_EQ(ssao[21], 1.17f);
    EXPECT_FLOAT_EQ(ssao[22], 0.1f);
    EXPECT_FLOAT_EQ(ssao[23], 0.3f);
    auto normalised = [this](float d) {
        const float* p = camera.projection;
        return std::clamp((p[10] * -d + p[14]) / (p[11] * -d + p[15]), 0.0f, 1.0f);
    };
    EXPECT_FLOAT_EQ(ssao[16], normalised(3000.0f));
    EXPECT_FLOAT_EQ(ssao[17], normalised(5000.0f));
    EXPECT_FLOAT_EQ(ssao[18], 1.0f / float(pass->ambientOcclusionTexture(1)->width));
    EXPECT_TRUE(pass->depthOfFieldActive());
    const float* dof = block(2);
    auto focus = [this](float d) {
        const float* p = camera.projection;
        return (p[10] * -d + p[14]) / (p[11] * -d);
    };
    EXPECT_FLOAT_EQ(dof[28], focus(1000.0f));
    EXPECT_FLOAT_EQ(dof[29], 1.0f / (focus(5000.0f) - focus(1000.0f)));
    EXPECT_EQ(pass->depthOfFieldKernel().radius, 3);
    EXPECT_FLOAT_EQ(dof[0], pass->depthOfFieldKernel().weights[0]);
    // The occlusion blur block carries the kernel for 6 x 0.5.
    EXPECT_EQ(pass->ambientOcclusionKernel.radius, 3);
    EXPECT_FLOAT_EQ(block(1)[0], pass->ambientOcclusionKernel.weights[0]);
}

TEST_F(DeferredPass, TheDepthOfFieldOptionOffKeepsTheBootValuesFromAllowingIt) {
    ASSERT_NE(graphics().findOption("depth_of_field"), nullptr);
    graphics().setOptionValue("depth_of_field", "0");
    applyDeferredBootValues(*pass);
    EXPECT_FALSE(pass->depthOfFieldAllowed());
    EXPECT_FALSE(pass->depthOfFieldActive());
    EXPECT_FLOAT_EQ(pass->depthOfFieldRadius(), 3.0f) << "the focus values are kept for a later switch";
    graphics().setOptionValue("depth_of_field", "1");
    applyDeferredBootValues(*pass);
    EXPECT_TRUE(pass->depthOfFieldActive());
}

TEST_F(DeferredPass, ThePostEffectBufferIsWrittenOnlyWhenItsContentChanges) {
    applyDeferredBootValues(*pass);
    pass->enableAmbientOcclusion();
    frame();
    const uint32_t first = pass->postEffectWrites();
    EXPECT_EQ(first, 1u);
    const float* weights = pass->ambientOcclusionKernel.weights.data();
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(pass->postEffectWrites(), first);
    pass->setAmbientOcclusionBlurRadius(6.0f);  // the same radius: no rebuild
    EXPECT_EQ(pass->ambientOcclusionKernel.weights.data(), weights);
    camera.axes[0][1] = 0.5f;
    frame();
    EXPECT_EQ(pass->postEffectWrites(), first + 1);
    pass->setDepthOfField(1200.0f, 5000.0f, 3.0f);
    frame();
    EXPECT_EQ(pass->postEffectWrites(), first + 2);
}

TEST_F(DeferredPass, SwitchesRebuildAndRefreshTheLayerKeysOnlyOnChange) {
    struct CountingLayer : TestLayer {
        int refreshes = 0;
        void updateQueueShaderKeys() override { ++refreshes; }
    } counting;
    app->set3DLayer(&counting);
    pass->prepare();
    EXPECT_EQ(pass->rebuild, 0);
    pass->enableAmbientOcclusion();
    pass->enableAmbientOcclusion();
    EXPECT_EQ(counting.refreshes, 1);
    EXPECT_EQ(pass->rebuild, 1);
    pass->prepare();
    pass->disableAmbientOcclusion();
    EXPECT_EQ(counting.refreshes, 2);
    EXPECT_EQ(pass->rebuild, 1);
    pass->prepare();
    pass->enableDepthOfField();
    EXPECT_EQ(counting.refreshes, 3);
    pass->setAmbientOcclusionDownscale(1.0f);
    pass->prepare();
    pass->enableBloom();  // no rebuild
    EXPECT_EQ(pass->rebuild, 0);
    pass->setAmbientOcclusionDownscale(0.995f);
    EXPECT_EQ(pass->rebuild, 0);
    pass->setAmbientOcclusionDownscale(0.5f);
    EXPECT_EQ(pass->rebuild, 1);
    pass->prepare();
    pass->invalidate();
    EXPECT_EQ(pass->rebuild, 1);
    app->set3DLayer(&layer);
}

TEST_F(DeferredPass, OnlyOneLivingPassIsPublishedWithItsOcclusionResult) {
    EXPECT_EQ(RenderPassDeferredLighting::instance(), pass.get());
    pass->enableAmbientOcclusion();
    frame();
    EXPECT_EQ(graphics().ambientOcclusionTarget.texture, pass->ambientOcclusionTexture(1));
    // The composition applies the occlusion: the lights keep its key bits off.
    EXPECT_EQ(graphics().ambientOcclusionTarget.keepKeyBitsOff, 1);
    pass->disableAmbientOcclusion();
    EXPECT_EQ(graphics().ambientOcclusionTarget.texture, nullptr);
    pass->enableAmbientOcclusion();
    frame();
    pass.reset();
    EXPECT_EQ(RenderPassDeferredLighting::instance(), nullptr);
    EXPECT_EQ(graphics().ambientOcclusionTarget.texture, nullptr);
    start(true);
}

}  // namespace
}  // namespace keld::testing
