// The forward-lighting pass on the recording back end: which targets a
// frame makes ready and draws into, in which order, for each combination of
// bloom, multisampling and a screenshot capture, read from the recording log
// as a list of named steps.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/KeldApplication.h"
#include "engine/graphics/objects/ShaderLibrary.h"
#include "engine/graphics/passes/RenderPassForwardLighting.h"
#include "engine/graphics/queues/RenderQueueOrderedBatch.h"
#include "support/GraphicsDoubles.h"

namespace keld::testing {
namespace {

// A queue that marks in the recording log that it was drawn, with the
// framebuffer it was drawn into.
struct ForwardLightingPassMarkingQueue : RenderQueueOrderedBatch {
    int list;
    ForwardLightingPassMarkingQueue(const char* name, int inList) : RenderQueueOrderedBatch(name, 0), list(inList) {}
    void render(bool, bool) override {
        const KdFramebuffer* bound = KdFramebuffer::current();
        recordingLog().add(RecOp::DriverDrawCommand, {list, bound ? bound->registryId : -1});
    }
};

class ForwardPass : public RecordingGraphicsTest {
protected:
    void SetUp() override {
        RecordingGraphicsTest::SetUp();
        RecordingShaderDescription blur;
        blur.attributes = {kAttribPosition};
        blur.samplers = {{0, 0}, {7, 1}};
        registerRecordingShader("Blur", blur);
        start();
    }
    void TearDown() override {
        stop();
        RecordingGraphicsTest::TearDown();
    }
    void start() {
        pass = std::make_unique<RenderPassForwardLighting>();
        for (int list : {0, 3}) {
            queues.push_back(std::make_unique<ForwardLightingPassMarkingQueue>(list == 0 ? "l3dOpaque" : "l2d", list));
            pass->addQueue(list, queues.back().get());
        }
    }
    void stop() {
        pass.reset();
        queues.clear();
        if (IGraphics* g = graphicsInstance()) {
            for (int i = 0; i < 4; ++i) g->endFrame();
        }
    }
    void restartWith(RecordingProfile other) {
        stop();
        stopRecordingGraphics();
        startRecordingGraphics(other, screenWidth, screenHeight);
        start();
    }
    void fill(bool scene, bool ui) {
        queues[0]->empty = scene ? 0 : 1;
        queues[1]->empty = ui ? 0 : 1;
    }

    // The pass's targets and the screen by registry id.
    std::map<int64_t, std::string> framebufferNames() const {
        return {{pass->multisampleFramebuffer()->registryId, "ms"},
                {pass->sceneFramebuffer()->registryId, "scene"},
                {pass->bloomFramebuffer(0)->registryId, "bloom0"},
                {pass->bloomFramebuffer(1)->registryId, "bloom1"},
                {graphicsDriver()->currentScreenFramebuffer()->registryId, "screen"}};
    }
    std::map<int64_t, std::string> textureNames() const {
        return {{pass->multisampledColorBuffer()->registryId, "msColor"},
                {pass->sceneColorTexture()->registryId, "sceneColor"},
                {pass->depthTexture()->registryId, "depth"},
                {pass->bloomTexture(0)->registryId, "bloomTex0"},
                {pass->bloomTexture(1)->registryId, "bloomTex1"}};
    }
    static std::string nameOf(const std::map<int64_t, std::string>& names, int64_t id) {
        auto it = names.find(id);
        return it == names.end() ? "#" + std::to_string(id) : it->second;
    }
    static std::string drawName(int64_t shaderId) {
        const KdShader* shader = KdShader::find(uint32_t(shaderId));
        if (!shader) return "draw ?";
        const uint64_t w = shader->stateKey.word0;
        if (shader->stateKey.family() == 6) {
            if (w & (1u << 8)) return "generate";
            if (w & (1u << 9)) return "blurX";
            if (w & (1u << 10)) return "blurY";
            if (w & (1u << 11)) return "blend";
        }
        if (shader->stateKey.family() == 0 && (w & (1u << 6))) return "copy";
        return "draw ?";
    }
    // The log since the last clear as named steps: targets made ready,
    // released and bound, lists drawn, pass textures bound and quads drawn.
    std::vector<std::string> steps() const {
        const auto framebuffers = framebufferNames();
        const auto textures = textureNames();
        std::vector<std::string> out;
        const RecordingLog& log = recordingLog();
        for (size_t i = 0; i < log.size(); ++i) {
            const RecEntry& e = log.entry(i);
            switch (e.op) {
                case RecOp::FramebufferAttach: out.push_back("ready " + nameOf(framebuffers, e.args[0])); break;
                case RecOp::FramebufferDetach: out.push_back("drop " + nameOf(framebuffers, e.args[0])); break;
                case RecOp::FramebufferBeginPass: out.push_back("bind " + nameOf(framebuffers, e.args[0])); break;
                case RecOp::FramebufferResolve:
                    out.push_back("resolve " + nameOf(framebuffers, e.args[0]) + " into " +
                                  nameOf(framebuffers, e.args[2]));
                    break;
                case RecOp::DriverDrawCommand:
                    out.push_back("list " + std::to_string(e.args[0]) + " in " + nameOf(framebuffers, e.args[1]));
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
    std::vector<std::string> frame() {
        recordingLog().clear();
        pass->prepare();
        pass->render();
        return steps();
    }

    std::unique_ptr<RenderPassForwardLighting> pass;
    std::vector<std::unique_ptr<ForwardLightingPassMarkingQueue>> queues;
};

using Steps = std::vector<std::string>;

TEST_F(ForwardPass, FramesByBloomMultisamplingAndContent) {
    const struct Row {
        const char* name;
        bool bloom, multisampling, scene;
        Steps expected;
    } rows[] = {
        {"straight to the screen", false, false, true,
         {"ready screen", "bind screen", "list 0 in screen", "list 3 in screen"}},
        {"bloom without 3D content", true, false, false,
         {"ready scene", "ready bloom0", "ready bloom1", "ready screen", "bind screen", "list 3 in screen"}},
        {"bloom", true, false, true,
         {"ready scene", "ready bloom0", "ready bloom1", "ready screen", "bind scene", "list 0 in scene",
          "bind bloom0", "unit 0 sceneColor", "generate", "bind bloom1", "unit 0 bloomTex0", "blurX", "bind bloom0",
          "unit 0 bloomTex1", "blurY", "bind screen", "unit 0 bloomTex0", "unit 1 sceneColor", "blend",
          "list 3 in screen"}},
        {"multisampling", false, true, true,
         {"ready ms", "ready screen", "bind ms", "list 0 in ms", "bind screen", "list 3 in screen"}},
        {"multisampling and bloom", true, true, true,
         {"ready ms", "ready bloom0", "ready bloom1", "ready screen", "bind ms", "list 0 in ms", "bind bloom0",
          "unit 0 sceneColor", "generate", "bind bloom1", "unit 0 bloomTex0", "blurX", "bind bloom0",
          "unit 0 bloomTex1", "blurY", "bind screen", "unit 0 bloomTex0", "unit 1 sceneColor", "blend",
          "list 3 in screen"}},
    };
    for (const Row& row : rows) {
        stop();
        start();
        fill(row.scene, true);
        if (row.bloom) pass->enableBloom();
        if (row.multisampling) pass->enableMultisampling();
        pass->prepare();  // the switches' rebuild
        Steps expected = row.expected;
        EXPECT_EQ(frame(), expected) << row.name;
    }
}

TEST_F(ForwardPass, TwoBloomIterationsAlternateAndTheBlendReadsTheFourth) {
    fill(true, false);
    pass->enableBloom();
    pass->bloomBlurIterations = 2;
    pass->prepare();
    const Steps expected = {
        "ready scene", "ready bloom0", "ready bloom1", "ready screen", "bind scene", "list 0 in scene",
        "bind bloom0", "unit 0 sceneColor", "generate",
        "bind bloom1", "unit 0 bloomTex0", "blurX",
        "bind bloom0", "unit 0 bloomTex1", "blurY",
        "bind bloom1", "unit 0 bloomTex0", "blurX",
        "bind bloom0", "unit 0 bloomTex1", "blurY",
        "bind screen", "unit 0 bloomTex0", "unit 1 sceneColor", "blend"};
    EXPECT_EQ(frame(), expected);
    EXPECT_EQ(pass->bloomPingPong(), 1) << "five writes: the next is bloom1";
}

TEST_F(ForwardPass, ACaptureDrawsIntoTheSceneThenCopiesAndRebuildsAsItStartsAndEnds) {
    fill(true, true);
    frame();
    graphics().requestScreenshot(480, 320, 0, 0, 480, 320);
    const Steps captured = {
        "drop ms", "drop scene", "drop bloom0", "drop bloom1",  // the capture starts: rebuilt
        "ready scene", "ready screen", "bind scene", "list 0 in scene", "bind screen", "unit 0 sceneColor", "copy",
        "list 3 in screen"};
    EXPECT_EQ(frame(), captured);
    EXPECT_FALSE(graphics().screenshotCapturing()) << "the capture began";
    const Steps after = {"drop ms", "drop scene", "drop bloom0", "drop bloom1",  // and ends: rebuilt again
                         "ready screen", "bind screen", "list 0 in screen", "list 3 in screen"};
    EXPECT_EQ(frame(), after);
    EXPECT_EQ(frame(), Steps({"ready screen", "bind screen", "list 0 in screen", "list 3 in screen"}));
}

TEST_F(ForwardPass, ACaptureOfNothingIsFilledWithTheClearColour) {
    fill(false, true);
    frame();
    graphics().requestScreenshot(480, 320, 0, 0, 480, 320);
    frame();
    EXPECT_FALSE(graphics().screenshotCapturing()) << "the fill consumed the request";
}

TEST_F(ForwardPass, ResolveTargetsFollowBloom) {
    recordingLog().clear();
    pass->enableBloom();
    pass->disableBloom();
    EXPECT_EQ(steps(), Steps({"resolve ms into scene", "resolve ms into screen", "drop scene", "drop bloom0",
                              "drop bloom1", "drop ms"}))
        << "with multisampling off too, everything goes";
    pass->enableMultisampling();
    pass->enableBloom();
    recordingLog().clear();
    pass->disableBloom();
    EXPECT_EQ(steps(), Steps({"resolve ms into screen", "drop scene", "drop bloom0", "drop bloom1"}));
    recordingLog().clear();
    pass->disableMultisampling();
    EXPECT_EQ(steps(), Steps({"drop ms", "drop scene", "drop bloom0", "drop bloom1", "drop ms"}));
}

TEST_F(ForwardPass, MultisamplingOnlyOnOpenGlEs3) {
    const struct {
        RecordingProfile profile;
        bool on;
    } rows[] = {{RecordingProfile::MesaEs3, true},
                {RecordingProfile::Es2NoDepthTextures, false},
                {RecordingProfile::Metal, false}};
    for (const auto& row : rows) {
        restartWith(row.profile);
        pass->enableMultisampling();
        EXPECT_EQ(pass->multisampling, row.on ? 1 : 0) << int(row.profile);
        EXPECT_EQ(pass->depthTexture()->multisample, row.on ? 1 : 0) << int(row.profile);
        EXPECT_EQ(pass->multisampleFramebuffer()->colorAttachmentCount, row.on ? 1 : 0) << int(row.profile);
        EXPECT_EQ(pass->multisampleFramebuffer()->depthAttachment() != nullptr, row.on) << int(row.profile);
        // A multisampled depth buffer is not sampled, and the scene
        // framebuffer (then only the resolve target) goes without it.
        EXPECT_EQ(pass->depthTexture()->usageFlags & KdTexture::kUsageSampled, row.on ? 0u : 1u) << int(row.profile);
        EXPECT_EQ(pass->sceneFramebuffer()->depthAttachment() == nullptr, row.on) << int(row.profile);
        pass->disableMultisampling();
        EXPECT_EQ(pass->depthTexture()->multisample, 0) << int(row.profile);
        EXPECT_EQ(pass->depthTexture()->usageFlags & KdTexture::kUsageSampled, 1u) << int(row.profile);
        EXPECT_EQ(pass->sceneFramebuffer()->depthAttachment(), pass->depthTexture()) << int(row.profile);
    }
}

TEST_F(ForwardPass, TheClearColourIsTheFogsWithA3DLayer) {
    KeldApplication app;
    TestLayer layer;
    graphics().uniformValues.fogColor[0] = 0.2f;
    graphics().uniformValues.fogColor[1] = 0.4f;
    graphics().uniformValues.fogColor[2] = 0.6f;
    fill(true, true);
    const struct {
        const char* name;
        bool fog, layer;
        float red;
    } rows[] = {{"no fog", false, true, 0.0f}, {"fog without a 3D layer", true, false, 0.0f},
                {"fog and a 3D layer", true, true, 0.2f}};
    for (const auto& row : rows) {
        graphics().renderSettings()->fogEnabled = row.fog;
        app.set3DLayer(row.layer ? &layer : nullptr);
        frame();
        const float* clear = graphicsDriver()->currentScreenFramebuffer()->clearColor;
        EXPECT_EQ(clear[0], row.red) << row.name;
        EXPECT_EQ(clear[3], 1.0f) << row.name;
    }
    app.set3DLayer(nullptr);
}

TEST_F(ForwardPass, TargetsFollowTheScreenAndTheBloomDownscale) {
    pass->setBloomDownscale(0.25f);
    frame();
    EXPECT_EQ(pass->sceneColorTexture()->width, screenWidth);
    EXPECT_EQ(pass->depthTexture()->height, screenHeight);
    EXPECT_EQ(pass->bloomTexture(1)->width, screenWidth / 4);
    EXPECT_EQ(pass->bloomTexture(0)->height, screenHeight / 4);
}

}  // namespace
}  // namespace keld::testing
