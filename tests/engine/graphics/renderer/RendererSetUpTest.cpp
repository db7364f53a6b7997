// The renderer's set-up on the recording back end: the pass chain init
// builds, the switch between forward and deferred lighting, fog, colours,
// forward lights, the light-map modifier, the reflection map, the blur stage
// and the queued commands.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/ApplicationBootUpInterface.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/object/Functor.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/TextureVariants.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/passes/RenderPassForwardLighting.h"
#include "engine/graphics/queues/RenderQueueUnorderedBatch.h"
#include "support/GraphicsDoubles.h"
#include "support/LogCapture.h"

namespace keld::testing {
namespace {

int eventCount[9] = {};
void countFogEvent(Event*) { ++eventCount[IGraphics::EVENT_FOG_CHANGED]; }
void countPassEvent(Event*) { ++eventCount[IGraphics::EVENT_MAIN_PASS_REPLACED]; }

RenderPass* makeVolumetric(IGraphics&) { return new TestPass("volumetric"); }
RenderPass* makeShadowMap(IGraphics&) { return new TestPass("shadowMap"); }
RenderPass* makeDeferred(IGraphics&) { return new TestPass("deferred"); }
RenderPass* makeNothing(IGraphics&) { return nullptr; }

std::vector<std::string> chainNames(IGraphics& g) {
    std::vector<std::string> names;
    for (RenderPass* p = g.passChain().first(); p; p = p->nextPass()) names.push_back(p->name);
    return names;
}

class RendererSetUp : public RecordingGraphicsTest {
protected:
    void SetUp() override {
        device.ramMB = 1024;
        device.gpuPower = 5;
        Device::setInstance(&device);
        RecordingGraphicsTest::SetUp();
        for (int& n : eventCount) n = 0;
        graphics().addEventListener(IGraphics::EVENT_FOG_CHANGED, FunctionFunctor<Event*>(&countFogEvent));
        graphics().addEventListener(IGraphics::EVENT_MAIN_PASS_REPLACED, FunctionFunctor<Event*>(&countPassEvent));
        setDisplayObjectWalker(&walker);
    }
    void TearDown() override {
        // An application's end stops the renderer too.
        if (graphicsInstance()) {
            graphics().removeEventListener(IGraphics::EVENT_FOG_CHANGED, FunctionFunctor<Event*>(&countFogEvent));
            graphics().removeEventListener(IGraphics::EVENT_MAIN_PASS_REPLACED,
                                           FunctionFunctor<Event*>(&countPassEvent));
        }
        RecordingGraphicsTest::TearDown();
        IGraphics::setVolumetricShadowsPassCreator(nullptr);
        IGraphics::setShadowMapPassCreator(nullptr);
        IGraphics::setDeferredLightingPassCreator(nullptr);
        IGraphics::setReflectionMapLoader(nullptr);
        Device::setInstance(nullptr);
    }
    Device device;
    TestWalker walker;
};

TEST_F(RendererSetUp, InitMakesTheForwardPassTheMainPass) {
    RenderPass* main = graphics().mainPass();
    ASSERT_NE(dynamic_cast<RenderPassForwardLighting*>(main), nullptr);
    EXPECT_EQ(graphics().builtMainPass(), main);
    EXPECT_EQ(chainNames(graphics()), std::vector<std::string>{"RenderPassForwardLighting"});
    EXPECT_EQ(graphics().deferredLightingPass(), nullptr);
}

// init with the shadow and deferred creators installed before the renderer
// starts.
class RendererChain : public RendererSetUp {
protected:
    void SetUp() override {}
    void start(IGraphics::PassCreator shadows, IGraphics::PassCreator deferred, int mode) {
        IGraphics::setVolumetricShadowsPassCreator(shadows ? &makeVolumetric : nullptr);
        IGraphics::setShadowMapPassCreator(shadows ? &makeShadowMap : nullptr);
        IGraphics::setDeferredLightingPassCreator(deferred);
        setLightingMode(mode);
        RendererSetUp::SetUp();
    }
};

TEST_F(RendererChain, ShadowPassesComeFirstAndTheMapTakesTheCasterQueues) {
    start(&makeShadowMap, nullptr, 0);
    EXPECT_EQ(chainNames(graphics()), (std::vector<std::string>{"volumetric", "shadowMap", "RenderPassForwardLighting"}));
    RenderPass* map = graphics().shadowMapPass();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->queueList(0), std::vector<RenderQueue*>{IGraphics::shadowCasterQueue(0)});
    EXPECT_EQ(map->queueList(1), std::vector<RenderQueue*>{IGraphics::shadowCasterQueue(1)});
}

TEST_F(RendererChain, DeferredModeStartsWithTheDeferredPass) {
    start(&makeShadowMap, &makeDeferred, 1);
    // The start-up apply of "lighting" 1 goes forward until deferred
    // lighting is allowed; allowing it brings the deferred pass back.
    EXPECT_EQ(chainNames(graphics()), (std::vector<std::string>{"volumetric", "shadowMap", "RenderPassForwardLighting"}));
    EXPECT_EQ(lightingMode(), 0);
    graphics().setDeferredLightingAllowed(true);
    EXPECT_EQ(chainNames(graphics()), (std::vector<std::string>{"volumetric", "shadowMap", "deferred"}));
    EXPECT_EQ(graphics().deferredLightingPass(), graphics().mainPass());
    EXPECT_EQ(lightingMode(), 1);
}

TEST_F(RendererChain, DeferredModeWithoutADeferredPassStartsForward) {
    start(nullptr, nullptr, 1);
    EXPECT_EQ(chainNames(graphics()), std::vector<std::string>{"RenderPassForwardLighting"});
    EXPECT_EQ(lightingMode(), 0);
}

TEST_F(RendererSetUp, DeferredLightingIsSupportedOnlyOnCapableDevices) {
    EXPECT_TRUE(graphics().isDeferredLightingSupported()) << "1024 MB, ES 3, power 5, compressed textures";
    struct Row {
        const char* name;
        int ramMB;
        int version;
        int power;
    } rows[] = {{"599 MB", 599, 30, 5}, {"ES 2", 1024, 20, 5}, {"power 2", 1024, 30, 2}};
    for (const Row& row : rows) {
        device.ramMB = row.ramMB;
        device.gpuPower = row.power;
        setGraphicsApi(kGraphicsApiOpenGlEs, row.version);
        EXPECT_FALSE(graphics().isDeferredLightingSupported()) << row.name;
    }
    device.ramMB = 600;
    device.gpuPower = 3;
    setGraphicsApi(kGraphicsApiOpenGlEs, 30);
    EXPECT_TRUE(graphics().isDeferredLightingSupported()) << "the lowest capable device";
    Device::setInstance(nullptr);
    EXPECT_FALSE(graphics().isDeferredLightingSupported()) << "no device";
    Device::setInstance(&device);
}

TEST_F(RendererSetUp, DeferredLightingNeedsUsableCompressedTextures) {
    const std::filesystem::path bundle = std::filesystem::temp_directory_path() / "keld_deferred_bundle";
    std::filesystem::create_directories(bundle);
    std::ofstream(bundle / "only.png") << "x";
    File::setResourceRoot(bundle.string());
    resetTextureFormatProbe();
    probeTextureFormats(DriverTextureFormats{});
    EXPECT_FALSE(graphics().isDeferredLightingSupported());
    resetTextureFormatProbe();
    File::setResourceRoot("");
    std::filesystem::remove_all(bundle);
}

struct CountingBootUp : ApplicationBootUpInterface {
    int configured = 0;
    bool allowDeferred = false;
    KeldApplication* createApplication() override { return nullptr; }
    void configureGlobalGraphicsStates() override {
        ++configured;
        // As the game's does: it reaches the switch again.
        if (allowDeferred) graphicsInstance()->setDeferredLightingAllowed(true);
    }
};

TEST_F(RendererSetUp, SwitchingLightingReplacesTheMainPassInPlace) {
    IGraphics::setDeferredLightingPassCreator(&makeDeferred);
    TestPass after("after");
    graphics().passChain().append(&after);
    CountingBootUp bootUp;
    bootUp.allowDeferred = true;
    KeldApplication::setBootUpInterface(&bootUp);
    auto* app = new KeldApplication();

    EXPECT_EQ(graphics().useForwardLighting(), nullptr) << "forward while forward";
    EXPECT_EQ(eventCount[IGraphics::EVENT_MAIN_PASS_REPLACED], 0);

    RenderPass* deferred = graphics().useDeferredLighting();
    ASSERT_NE(deferred, nullptr);
    EXPECT_EQ(lightingMode(), 1);
    EXPECT_EQ(graphics().mainPass(), deferred);
    EXPECT_EQ(graphics().deferredLightingPass(), deferred);
    EXPECT_EQ(chainNames(graphics()), (std::vector<std::string>{"deferred", "after"}));
    EXPECT_EQ(bootUp.configured, 1) << "the running application sets up its graphics again";
    EXPECT_EQ(eventCount[IGraphics::EVENT_MAIN_PASS_REPLACED], 1);

    EXPECT_EQ(graphics().useDeferredLighting(), deferred) << "deferred while deferred";
    EXPECT_EQ(eventCount[IGraphics::EVENT_MAIN_PASS_REPLACED], 1);

    bootUp.allowDeferred = false;
    RenderPass* forward = graphics().useForwardLighting();
    EXPECT_NE(dynamic_cast<RenderPassForwardLighting*>(forward), nullptr);
    EXPECT_EQ(lightingMode(), 0);
    EXPECT_EQ(chainNames(graphics()), (std::vector<std::string>{"RenderPassForwardLighting", "after"}));
    EXPECT_EQ(eventCount[IGraphics::EVENT_MAIN_PASS_REPLACED], 2);

    graphics().passChain().remove(&after);
    delete app;
    KeldApplication::setBootUpInterface(nullptr);
}

// The game's boot-up allows deferred lighting each time its set-up runs,
// which follows every switch of the lighting pass: forward lighting, chosen
// by the option or asked for directly, holds all the same.
TEST_F(RendererSetUp, ForwardLightingHoldsUnderTheBootUpsSetUp) {
    IGraphics::setDeferredLightingPassCreator(&makeDeferred);
    CountingBootUp bootUp;
    bootUp.allowDeferred = true;
    KeldApplication::setBootUpInterface(&bootUp);

    // The start-up: "lighting" saved as 0, then the boot-up's set-up.
    graphics().setOptionValue("lighting", "0");
    graphics().applyOptions();
    bootUp.configureGlobalGraphicsStates();
    EXPECT_EQ(lightingMode(), 0) << "the saved option chose forward";
    EXPECT_TRUE(graphics().renderSettings()->deferredLightingAllowed);

    auto* app = new KeldApplication();
    graphics().setOptionValue("lighting", "1");
    graphics().applyOptions();
    EXPECT_EQ(lightingMode(), 1) << "the option switches deferred lighting on";
    const int runs = bootUp.configured;

    graphics().setOptionValue("lighting", "0");
    graphics().applyOptions();
    EXPECT_EQ(bootUp.configured, runs + 1) << "the switch runs the boot-up's set-up again";
    EXPECT_EQ(lightingMode(), 0) << "the option holds";
    EXPECT_NE(dynamic_cast<RenderPassForwardLighting*>(graphics().mainPass()), nullptr);

    graphics().setOptionValue("lighting", "1");
    graphics().applyOptions();
    ASSERT_EQ(lightingMode(), 1);
    EXPECT_NE(graphics().useForwardLighting(), nullptr);
    EXPECT_EQ(lightingMode(), 0) << "a direct switch holds too";
    EXPECT_NE(dynamic_cast<RenderPassForwardLighting*>(graphics().mainPass()), nullptr);

    delete app;
    KeldApplication::setBootUpInterface(nullptr);
}

TEST_F(RendererSetUp, TheStartUpsOwnSwitchRunsNoApplicationSetUp) {
    IGraphics::setDeferredLightingPassCreator(&makeDeferred);
    CountingBootUp bootUp;
    bootUp.allowDeferred = true;
    KeldApplication::setBootUpInterface(&bootUp);
    ASSERT_EQ(KeldApplication::current(), nullptr);
    // The start-up's global states allow deferred lighting before any
    // application exists.
    bootUp.configureGlobalGraphicsStates();
    EXPECT_EQ(bootUp.configured, 1);
    EXPECT_EQ(lightingMode(), 1);
    EXPECT_TRUE(graphics().renderSettings()->deferredLightingAllowed);
    EXPECT_EQ(eventCount[IGraphics::EVENT_MAIN_PASS_REPLACED], 1);
    KeldApplication::setBootUpInterface(nullptr);
}

TEST_F(RendererSetUp, UnsupportedOrUnmadeDeferredLightingChangesNothing) {
    RenderPass* forward = graphics().mainPass();
    struct Row {
        const char* name;
        IGraphics::PassCreator creator;
        int power;
    } rows[] = {{"no deferred pass yet", nullptr, 5}, {"the creator fails", &makeNothing, 5},
                {"not supported", &makeDeferred, 2}};
    for (const Row& row : rows) {
        IGraphics::setDeferredLightingPassCreator(row.creator);
        device.gpuPower = row.power;
        graphics().setDeferredLightingAllowed(true);
        EXPECT_EQ(graphics().useDeferredLighting(), nullptr) << row.name;
        EXPECT_EQ(graphics().mainPass(), forward) << row.name;
        EXPECT_EQ(lightingMode(), 0) << row.name;
        EXPECT_EQ(eventCount[IGraphics::EVENT_MAIN_PASS_REPLACED], 0) << row.name;
    }
}

TEST_F(RendererSetUp, FogSwitchesDispatchOnceAndRefreshMaterials) {
    IGraphics& g = graphics();
    g.setLinearFog(0x336699, 10.0f, 110.0f);
    EXPECT_EQ(eventCount[IGraphics::EVENT_FOG_CHANGED], 1) << "switched on";
    g.setLinearFog(0x336699, 10.0f, 110.0f);
    const float colour[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    const float params[3] = {10.0f, 110.0f, 0.01f};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(g.uniformValues.fogColor[i], colour[i]) << i;
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(g.uniformValues.fogParams[i], params[i]) << i;
    EXPECT_TRUE(g.isFogEnabled());
    EXPECT_EQ(g.getLightingSettings().fog, 1);
    EXPECT_FLOAT_EQ(g.fogEnd, 110.0f);
    EXPECT_EQ(eventCount[IGraphics::EVENT_FOG_CHANGED], 1);
    EXPECT_EQ(walker.materialRefreshes, 1);

    g.setExponentialFog(0xFF0000, true, 0.5f);
    EXPECT_FLOAT_EQ(g.uniformValues.fogColor[0], 1.0f);
    EXPECT_FLOAT_EQ(g.uniformValues.fogParams[0], 3.0f);
    EXPECT_FLOAT_EQ(g.uniformValues.fogParams[1], 0.5f);
    EXPECT_FLOAT_EQ(g.uniformValues.fogParams[2], 0.0f);
    // exp(-(0.5 x)^2) reaches 1/255 at x = 2 sqrt(ln 255).
    EXPECT_NEAR(g.fogEnd, 2.0 * std::sqrt(std::log(255.0)), 1e-4);
    EXPECT_EQ(eventCount[IGraphics::EVENT_FOG_CHANGED], 1) << "still on";
    g.setExponentialFog(0xFF0000, false, 0.5f);
    EXPECT_FLOAT_EQ(g.uniformValues.fogParams[0], 2.0f);
    EXPECT_NEAR(g.fogEnd, 2.0 * std::log(255.0), 1e-3);

    g.disableFog();
    g.disableFog();
    EXPECT_FALSE(g.isFogEnabled());
    EXPECT_EQ(g.getLightingSettings().fog, 0);
    EXPECT_EQ(eventCount[IGraphics::EVENT_FOG_CHANGED], 2);
    EXPECT_EQ(walker.materialRefreshes, 2);
    g.setExponentialFog(0x000000, false, 1.0f);
    EXPECT_EQ(eventCount[IGraphics::EVENT_FOG_CHANGED], 3) << "on again";
}

TEST_F(RendererSetUp, ColoursAndTheLightMapModifier) {
    IGraphics& g = graphics();
    g.setGlobalColor(51, 102, 255, 0.5f);
    EXPECT_FLOAT_EQ(g.globalColor[0], 0.2f);
    EXPECT_FLOAT_EQ(g.globalColor[1], 0.4f);
    EXPECT_FLOAT_EQ(g.globalColor[2], 1.0f);
    EXPECT_FLOAT_EQ(g.globalColor[3], 0.5f);
    g.setGlobalColorPacked(0x336699CC);
    const float packed[4] = {0.2f, 0.4f, 0.6f, 0.8f};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(g.globalColor[i], packed[i]) << i;
    g.setAmbientColor(0.1f, 0.2f, 0.3f);
    EXPECT_FLOAT_EQ(g.ambientColor[2], 0.3f);

    struct Row {
        const char* name;
        float x;
        float offset;
        float scale;
    } rows[] = {{"1.0", 1.0f, 0.0f, 1.0f},       {"0", 0.0f, 999.0f, 0.001f},    {"0.5", 0.5f, 1.0f, 0.5f},
                {"0.999", 0.999f, 1.0f / 0.999f - 1.0f, 0.999f}, {"negative", -4.0f, 999.0f, 0.001f},
                {"NaN", std::nanf(""), 999.0f, 0.001f}};
    for (const Row& row : rows) {
        g.setLightMapModifier(row.x);
        EXPECT_NEAR(g.uniformValues.lightMapModifier[0], row.offset, 1e-4) << row.name;
        EXPECT_FLOAT_EQ(g.uniformValues.lightMapModifier[1], row.scale) << row.name;
    }
}

ForwardLight lightOf(float value, uint32_t offset = 0) {
    ForwardLight light;
    for (float& p : light.parameters) p = value;
    for (float& m : light.matrix) m = value + 0.5f;
    light.recordOffset = offset;
    return light;
}

TEST_F(RendererSetUp, EightPlainLightsAndOneShadowedLight) {
    IGraphics& g = graphics();
    for (int i = 0; i < 9; ++i) g.addLight(lightOf(float(i + 1)), false, 0);
    EXPECT_EQ(g.forwardLights.count, 8) << "the ninth is ignored";
    EXPECT_FLOAT_EQ(g.forwardLights.parameters[7][8], 8.0f);
    EXPECT_FLOAT_EQ(g.forwardLights.matrices[7][15], 8.5f);

    // The light block exists once a frame ran.
    g.finalRender();
    ASSERT_NE(g.lightBlock(), nullptr);
    g.addLight(lightOf(20.0f, 64), true, 2);
    EXPECT_EQ(g.forwardLights.count, 8);
    const uint32_t unit = uint32_t(graphicsDriver()->alignedUniformBlockSize(kBlockLight));
    EXPECT_EQ(g.blockBinding(kBlockLight).buffer, g.lightBlock());
    EXPECT_EQ(g.blockBinding(kBlockLight).offset, 64 + 2 * unit);
    EXPECT_FLOAT_EQ(g.forwardLights.shadowedParameters[0], 20.0f);
    EXPECT_FLOAT_EQ(g.forwardLights.shadowedMatrix[0], 20.5f);
    g.clearForwardLights();
    g.addLight(lightOf(30.0f), false, 0);
    EXPECT_EQ(g.forwardLights.count, 1);
}

KdTexture* loadedTexture = nullptr;
ReferenceObject loadedObject;
std::vector<std::string> loads;
ReferenceObject* loadTexture(const std::string& name, KdTexture** texture) {
    loads.push_back(name);
    if (name == "missing") return nullptr;
    *texture = loadedTexture;
    return &loadedObject;
}
int reflectionHandOvers = 0;
void countHandOver() { ++reflectionHandOvers; }

TEST_F(RendererSetUp, TheReflectionMapLoadsOnceAndReachesTheModels) {
    loadedTexture = graphicsFactory()->createTexture();
    loads.clear();
    reflectionHandOvers = 0;
    IGraphics::setReflectionMapLoader(&loadTexture);
    setEnvironmentReflectionHook(&countHandOver);
    IGraphics& g = graphics();

    g.setReflectionMap("sky");
    g.setReflectionMap("sky");
    EXPECT_EQ(loads, std::vector<std::string>{"sky"});
    EXPECT_EQ(g.reflectionMapName(), "sky");
    EXPECT_EQ(g.environmentCubeTexture, loadedTexture);
    EXPECT_EQ(g.environmentMapCount, 1);
    EXPECT_EQ(reflectionHandOvers, 1);

    g.setReflectionMap("missing");
    EXPECT_EQ(g.reflectionMapName(), "") << "a failed load leaves no name";
    EXPECT_EQ(g.environmentCubeTexture, nullptr);
    EXPECT_EQ(g.environmentMapCount, 0);
    EXPECT_EQ(reflectionHandOvers, 2);
    g.setReflectionMap("sky");
    g.setReflectionMap("");
    EXPECT_EQ(g.environmentCubeTexture, nullptr);
    EXPECT_EQ(loads, (std::vector<std::string>{"sky", "missing", "sky"})) << "the empty name loads nothing";

    setEnvironmentReflectionHook(nullptr);
    g.releaseTexture(loadedTexture);
}

TEST_F(RendererSetUp, BlurDrawsTheKernelsStageOnTheSource) {
    IGraphics& g = graphics();
    KdTexture* source = graphicsFactory()->createTexture();
    source->setup(KdTexture::kUsageSampled | KdTexture::kUsageRenderTarget, KdTexture::kKind2D, 9, 64, 32, 1, 0);
    GaussianKernel kernel;
    kernel.setRadius(5.0f);
    ASSERT_GT(kernel.weights.size(), 1u);

    struct Row {
        const char* name;
        bool horizontal;
        uint64_t stage;
    } rows[] = {{"X", true, IGraphics::kBlurStageX}, {"Y", false, IGraphics::kBlurStageY}};
    for (const Row& row : rows) {
        recordingLog().clear();
        g.blur(source, kernel, row.horizontal, kRenderStateDefault);
        KdShader* blur = nullptr;
        for (KdShader* s : KdShader::registry().liveObjects()) {
            if (s->name == "Blur" && (s->stateKey.word0 & row.stage)) blur = s;
        }
        ASSERT_NE(blur, nullptr) << row.name;
        EXPECT_EQ(blur->stateKey.family(), 6) << row.name;
        EXPECT_EQ(blur->stateKey.word0 & ShaderStateKey::kFeatureMask, row.stage | 5u) << row.name;
        EXPECT_EQ(log("driver.bindTexture"),
                  std::vector<std::string>{"driver.bindTexture unit=0 texture=" + std::to_string(source->registryId)})
            << row.name;
        EXPECT_EQ(log("renderable.drawArrays").size(), 1u) << row.name;
        // The block the draw binds holds the staging.
        const KdUniformBuffer* block = g.blockBinding(kBlockBlurParams).buffer;
        ASSERT_NE(block, nullptr) << row.name;
        EXPECT_EQ(log("uniform.setData"),
                  std::vector<std::string>{"uniform.setData id=" + std::to_string(block->registryId) +
                                           " size=132 entry=0"})
            << row.name;
    }
    for (size_t i = 0; i < kernel.weights.size(); ++i) {
        EXPECT_FLOAT_EQ(g.blurParams.weights[i], kernel.weights[i]) << i;
        EXPECT_FLOAT_EQ(g.blurParams.offsets[i], kernel.offsets[i]) << i;
    }
    EXPECT_FLOAT_EQ(g.blurParams.pixelDims[0], 1.0f / 64.0f);
    EXPECT_FLOAT_EQ(g.blurParams.pixelDims[1], 1.0f / 32.0f);

    // The cache: the same radius copies nothing, another radius copies and
    // clears the taps past its kernel.
    g.setBlurKernel({0.9f}, {0.0f}, kernel.radius);
    EXPECT_FLOAT_EQ(g.blurParams.weights[0], kernel.weights[0]);
    g.setBlurKernel({0.9f}, {0.0f}, 1);
    EXPECT_FLOAT_EQ(g.blurParams.weights[0], 0.9f);
    EXPECT_FLOAT_EQ(g.blurParams.weights[1], 0.0f);

    recordingLog().clear();
    g.blur(source, GaussianKernel(), true, kRenderStateDefault);
    EXPECT_TRUE(log("renderable.drawArrays").empty()) << "an empty kernel draws nothing";
    g.releaseTexture(source);
}

TEST_F(RendererSetUp, QueuedCommandsFlushInOrderOnce) {
    IGraphics& g = graphics();
    g.queueDrawCommand("a", 1, 2);
    g.queueDrawCommand("b", 3, 4);
    recordingLog().clear();
    g.flushQueuedCommands();
    EXPECT_EQ(log("driver.drawCommand"),
              (std::vector<std::string>{"driver.drawCommand a=1 b=2", "driver.drawCommand a=3 b=4"}));
    EXPECT_TRUE(g.queuedDrawCommands().empty());
    recordingLog().clear();
    g.flushQueuedCommands();
    EXPECT_TRUE(log("driver.drawCommand").empty());
}

TEST_F(RendererSetUp, TheShaderWarmupHeader) {
    test::LogCapture capture;
    graphics().printShaderWarmupList();
    const std::string rule(57, '-');
    const std::vector<std::string> expected = {
        "", rule, "Graphics", rule, "\tOpenGL version: 2", "", "\tshaders to warmup (copy/paste the following during load):"};
    EXPECT_EQ(capture.lines(), expected);
}

}  // namespace
}  // namespace keld::testing
