// Start-up, frame and shutdown orders read from the recording back end's
// log, and the renderer's place in the application frame.
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/app/KeldApplication.h"
#include "engine/app/RendererHooks.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/graphics/objects/KdRenderableObject.h"
#include "engine/graphics/objects/KdUniformBuffer.h"
#include "engine/graphics/providers/RenderCamera.h"
#include "support/GraphicsDoubles.h"

namespace keld::testing {
namespace {

std::vector<std::string> logLines() { return recordingLog().lines(); }

// The lighting pass gives up its framebuffers' and textures' storage.
const std::vector<std::string> kLightingTargetsReleased = {
        "framebuffer.detach id=1",
        "framebuffer.detach id=2",
        "texture.release id=3",
        "texture.release id=4",
        "texture.release id=5",
        "framebuffer.detach id=3",
        "texture.release id=6",
        "framebuffer.detach id=4",
        "texture.release id=7",
};

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(StartupOrder, StartFrameAndShutdownFollowTheRendererOrder) {
    resetDeviceValues();
    recordingLog().clear();
    startRecordingGraphics(RecordingProfile::MesaEs3, 640, 480);
    const std::vector<std::string> startup = {
        // The driver makes id 0 of every registry first.
        "driver.create api=2 version=30",
        "factory.buffer id=0 usage=1",
        "factory.indexBuffer id=0 usage=1",
        "factory.uniformBuffer id=0 usage=0",
        "factory.texture id=0",
        "factory.textureSet id=0",
        "factory.renderable id=0",
        "driver.initDevice",
        // One screen framebuffer with a colour (9) and a depth (61) texture.
        "factory.framebuffer id=0 kind=9",
        "factory.texture id=1",
        "texture.setupFormat id=1 format=9 width=0 height=0 levels=1 kind=0",
        "factory.texture id=2",
        "texture.setupFormat id=2 format=61 width=0 height=0 levels=1 kind=0",
        // IGraphics: the shared renderable, then the device resources.
        "factory.renderable id=1",
        "factory.buffer id=1 usage=0",
        "buffer.upload id=1 size=208",
        "factory.indexBuffer id=1 usage=5",
        "factory.buffer id=2 usage=5",
        "factory.indexBuffer id=2 usage=5",
        "factory.buffer id=3 usage=5",
        "factory.indexBuffer id=3 usage=5",
        "factory.buffer id=4 usage=5",
        "factory.renderable id=2",
        "factory.renderable id=3",
        "factory.uniformBuffer id=1 usage=1",
        "uniform.ringSize id=1 count=3",
        "factory.uniformBuffer id=2 usage=0",
        "uniform.setData id=2 size=112 entry=0",
        // init: the forward-lighting pass's textures (multisampled colour,
        // scene colour, depth, two bloom) and framebuffers, not sized yet.
        "factory.texture id=3",
        "texture.setupFormat id=3 format=9 width=0 height=0 levels=1 kind=0",
        "factory.texture id=4",
        "texture.setupFormat id=4 format=9 width=0 height=0 levels=1 kind=0",
        "factory.texture id=5",
        "texture.setupFormat id=5 format=61 width=0 height=0 levels=1 kind=0",
        "factory.texture id=6",
        "texture.setupFormat id=6 format=8 width=0 height=0 levels=1 kind=0",
        "factory.texture id=7",
        "texture.setupFormat id=7 format=8 width=0 height=0 levels=1 kind=0",
        "factory.framebuffer id=1 kind=12",
        "framebuffer.resolve id=1 attachment=0 target=0",
        "factory.framebuffer id=2 kind=2",
        "factory.framebuffer id=3 kind=10",
        "factory.framebuffer id=4 kind=10",
    };
    EXPECT_EQ(logLines(), startup);
    EXPECT_EQ(screenSize().width, 640);
    EXPECT_TRUE(viewInitialised());

    recordingLog().clear();
    graphicsInstance()->beginFrame(0.016f);
    graphicsInstance()->finalRender();
    graphicsInstance()->endFrame();
    // The options applied at init asked the lighting pass to rebuild.
    const std::vector<std::string> first = joined({{
        "driver.beginFrame",
        "uniform.advance id=1 entry=1",  // the camera block's next copy
    }, kLightingTargetsReleased, {
        "framebuffer.attach id=0",  // the screen made ready
        "uniform.setData id=1 size=640 entry=1",  // no camera: four shadow entries
        "factory.uniformBuffer id=3 usage=1",  // the light block, on first use
        "uniform.ringSize id=3 count=3",
        "driver.beginCommands",
        "framebuffer.beginPass id=0 keepDepth=0",  // nothing to draw: the screen cleared
        "driver.endFrame",
    }});
    EXPECT_EQ(logLines(), first);

    recordingLog().clear();
    graphicsInstance()->beginFrame(0.016f);
    graphicsInstance()->finalRender();
    graphicsInstance()->endFrame();
    const std::vector<std::string> steady = {
        "driver.beginFrame",
        "uniform.advance id=1 entry=2",
        "framebuffer.attach id=0",
        "uniform.setData id=1 size=640 entry=2",
        "driver.beginCommands",
        "framebuffer.beginPass id=0 keepDepth=0",
        "driver.endFrame",
    };
    EXPECT_EQ(logLines(), steady);

    recordingLog().clear();
    stopRecordingGraphics();
    // The driver's screen framebuffers, the lighting pass's, then the
    // renderer's resources.
    const std::vector<std::string> shutdown = joined({{
        "framebuffer.detach id=0",
        "texture.release id=1",
        "texture.release id=2",
    }, kLightingTargetsReleased, {
        "driver.releaseDeviceResources",
        // Freed from the rings while the driver still exists.
        "buffer.delete id=2",
        "buffer.delete id=3",
        "buffer.delete id=4",
        "buffer.delete id=1",
        "indexBuffer.delete id=1",
        "indexBuffer.delete id=2",
        "indexBuffer.delete id=3",
        "uniform.delete id=1",
        "uniform.delete id=3",
        "uniform.delete id=2",
        "renderable.delete id=1",
        "renderable.delete id=2",
        "renderable.delete id=3",
        "buffer.delete id=0",
        "indexBuffer.delete id=0",
        "uniform.delete id=0",
        "renderable.delete id=0",
        "framebuffer.delete id=0",
        "framebuffer.delete id=1",
        "framebuffer.delete id=2",
        "framebuffer.delete id=3",
        "framebuffer.delete id=4",
        "texture.delete id=1",
        "texture.delete id=2",
        "texture.delete id=0",
        "texture.delete id=3",
        "texture.delete id=4",
        "texture.delete id=5",
        "texture.delete id=6",
        "texture.delete id=7",
        "driver.delete",
    }});
    EXPECT_EQ(logLines(), shutdown);
    EXPECT_EQ(graphicsInstance(), nullptr);
    EXPECT_EQ(graphicsDriver(), nullptr);
    EXPECT_EQ(graphicsFactory(), nullptr);
    EXPECT_EQ(KdTexture::registry().liveCount(), 0u);
    EXPECT_EQ(KdBuffer::registry().liveCount(), 0u);
    EXPECT_EQ(KdShader::registry().liveCount(), 0u);
}

TEST(StartupOrder, MissingDepthTexturesLowerTheGpuRating) {
    resetDeviceValues();
    Device device;
    device.gpuPower = 7;
    Device::setInstance(&device);
    startRecordingGraphics(RecordingProfile::Es2NoDepthTextures, 640, 480);
    EXPECT_EQ(device.gpuPower, 1);
    EXPECT_EQ(graphicsApiVersion(), 20);
    EXPECT_EQ(graphicsDriver()->alignedUniformBlockSize(kBlockGlobal), 160);
    stopRecordingGraphics();
    Device::setInstance(nullptr);
}

TEST(StartupOrder, ASecondInitGraphicsDoesNothing) {
    startRecordingGraphics(RecordingProfile::MesaEs3, 320, 240);
    IGraphics* first = graphicsInstance();
    recordingLog().clear();
    initGraphics(1, 9, 61);
    EXPECT_EQ(graphicsInstance(), first);
    EXPECT_EQ(recordingLog().size(), 0u);
    stopRecordingGraphics();
}

// Making the device resources again while they stand keeps them: nothing is
// left behind to hold ids when the renderer goes.
TEST(StartupOrder, DeviceResourcesMadeTwiceAreMadeOnce) {
    startRecordingGraphics(RecordingProfile::MesaEs3, 320, 240);
    const uint32_t renderables = KdRenderableObject::registry().liveCount();
    const uint32_t uniformBuffers = KdUniformBuffer::registry().liveCount();
    graphicsInstance()->createDeviceResources();
    EXPECT_EQ(KdRenderableObject::registry().liveCount(), renderables);
    EXPECT_EQ(KdUniformBuffer::registry().liveCount(), uniformBuffers);
    stopRecordingGraphics();
    EXPECT_EQ(KdRenderableObject::registry().liveCount(), 0u);
    EXPECT_EQ(KdUniformBuffer::registry().liveCount(), 0u);
}

class ApplicationFrame : public RecordingGraphicsTest {
protected:
    struct Journal : ReferenceObject {
        std::vector<std::string>* lines;
        void begin(Event*) { lines->push_back("DRAW_BEGIN"); }
        void end(Event*) {
            lines->push_back(std::string("DRAW_END") + (graphicsLock().isHeldByCurrentThread() ? " locked" : ""));
        }
    };
    void SetUp() override {
        RecordingGraphicsTest::SetUp();
        journal.lines = &lines;
        GlobalEvents::addEventListener(GlobalEvents::DRAW_BEGIN, SpecificFunctor(&journal, &Journal::begin));
        GlobalEvents::addEventListener(GlobalEvents::DRAW_END, SpecificFunctor(&journal, &Journal::end));
        layer3D.journal = layer2D.journal = top.journal = &lines;
        layer3D.name = "3d";
        layer2D.name = "2d";
        top.name = "top";
        layer3D.camera = &camera;
        pass.journal = &lines;
        graphics().passChain().append(&pass);
        graphics().setMainPass(&pass);
    }
    void TearDown() override {
        GlobalEvents::removeEventListenersOf(&journal);
        if (graphicsInstance()) graphics().setMainPass(nullptr);
        RecordingGraphicsTest::TearDown();
    }
    std::vector<std::string> lines;
    Journal journal;
    TestLayer layer3D, layer2D, top;
    TestCamera camera;
    TestPass pass;
};

TEST_F(ApplicationFrame, TheDrawPhaseRunsTheRendererBetweenFillAndEndOfDraw) {
    auto* app = new KeldApplication();
    app->set3DLayer(&layer3D);
    app->set2DLayer(&layer2D);
    app->setTopLayer(&top);
    app->draw();
    const std::vector<std::string> expected = {
        "DRAW_BEGIN",      "3d.render",       "2d.render",          "top.render",    "pass.prepare",
        "pass.count",      "pass.finishFill", "pass.render",        "pass.finish",   "3d.afterRender",
        "2d.afterRender",  "top.afterRender", "DRAW_END locked",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(renderFrameNumber(), 1);
    EXPECT_FALSE(graphicsLock().isHeldByCurrentThread());
    // The application's destructor shuts the renderer down.
    delete app;
    EXPECT_EQ(graphicsInstance(), nullptr);
    EXPECT_EQ(rendererDrawHook(), nullptr);
    // Without a renderer the layers fill and empty their queues.
    lines.clear();
    KeldApplication plain;
    plain.set3DLayer(&layer3D);
    plain.draw();
    EXPECT_EQ(lines, (std::vector<std::string>{"DRAW_BEGIN", "3d.render", "3d.afterRender", "DRAW_END"}));
    // No renderer ended that frame: its camera stays listed for the next
    // test's first frame unless taken out here.
    clearCameraFrameList();
}

}  // namespace
}  // namespace keld::testing
