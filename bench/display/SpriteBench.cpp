// Sprites in a 3D layer on the recording back end: one frame of 10,000
// sprites (the walk, preparation, submission into the layer's queues and the
// batch fill and draw of the main pass); one press dispatched through 10,000
// draggable sprites, each hit-testing it; and 1,000 sprites gliding with
// inertia, one scene update per iteration.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/app/Device.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/core/object/GlobalEventIds.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/Object.h"
#include "engine/display/Layer3D.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/objects/KdFramebuffer.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"
#include "engine/graphics/renderer/RenderPass.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/recording/RecordingLog.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/shader/types/ShaderTypes.h"
#include "engine/scene/Camera.h"

namespace {

using keld::Layer3D;
using keld::Sprite;

struct MainPass : keld::RenderPass {
    void render() override {
        if (keld::KdFramebuffer* screen = keld::graphicsDriver()->currentScreenFramebuffer()) screen->bindForDrawing();
        renderQueueLists(-1, -1);
    }
    void releaseTargets() override {}
    void resize() override {}
};

// A 640 x 480 layer, one unit to a pixel, holding `count` untextured
// white (opaque) sprites of 4 x 4 units on a grid.
struct Scene {
    MainPass pass;
    std::unique_ptr<Layer3D> layer;
    std::vector<Sprite*> sprites;

    explicit Scene(int count) {
        keld::resetDeviceValues();
        keld::startRecordingGraphics(keld::RecordingProfile::MesaEs3, 640, 480);
        keld::createShaderTypes();
        layer = std::make_unique<Layer3D>();
        layer->camera->setPortraitFieldOfView(false);
        layer->camera->setViewSize(640.0f, 480.0f, 0.0f, 0.0f);
        keld::graphicsInstance()->passChain().append(&pass);
        keld::graphicsInstance()->setMainPass(&pass);
        layer->attachQueuesToPass(&pass);
        for (int i = 0; i < count; ++i) {
            auto* s = new Sprite();
            s->setUntextured(true);
            s->setIgnoreLighting(true);
            s->setDimensions(4.0f, 4.0f);
            s->setPosition(float(i % 125) * 5.0f, float(i / 125) * 5.0f, 0.0f);
            layer->addChild(s);
            sprites.push_back(s);
        }
        keld::DisplayObject::flushInvalidations();
    }
    ~Scene() {
        keld::graphicsInstance()->setMainPass(nullptr);
        keld::graphicsInstance()->passChain().remove(&pass);
        layer->clearRenderQueues();
        layer.reset();
        keld::deleteDeferredObjects();
        keld::releaseShaderTypes();
        keld::stopRecordingGraphics();
        keld::recordingLog().clear();
    }
    void frame() {
        keld::IGraphics& g = *keld::graphicsInstance();
        keld::recordingLog().clear();
        g.beginFrame(0.016f);
        keld::DisplayObject::flushInvalidations();
        layer->render();
        g.finalRender();
        g.endFrame();
        layer->clearRenderQueues();
    }
};

void BM_SpriteFrame10000(benchmark::State& state) {
    Scene scene(10000);
    scene.frame();  // first uploads and layouts
    for (auto _ : state) scene.frame();
    state.counters["draws"] = double(keld::recordingLog().count(keld::RecOp::RenderableDrawIndexed));
}
BENCHMARK(BM_SpriteFrame10000)->Unit(benchmark::kMillisecond);

void BM_PressThroughDraggableSprites10000(benchmark::State& state) {
    Scene scene(10000);
    for (Sprite* s : scene.sprites) s->setDraggableOnly(true);
    // Straight down between the grid's cells: every sprite tests it, none is hit.
    keld::InputEvent press;
    press.device = keld::kInputDeviceRay;
    press.type = 0;
    press.x = 4.5f;
    press.y = 4.5f;
    press.rayStart[0] = press.x;
    press.rayStart[1] = press.y;
    press.rayStart[2] = 100.0f;
    press.rayDirection[2] = -1.0f;
    for (auto _ : state) {
        keld::InputEvent e = press;
        benchmark::DoNotOptimize(scene.layer->dispatchInput(e));
    }
}
BENCHMARK(BM_PressThroughDraggableSprites10000)->Unit(benchmark::kMillisecond);

void BM_GlidingSprites1000(benchmark::State& state) {
    Scene scene(1000);
    for (Sprite* s : scene.sprites) s->setDraggable(true, keld::DragBounds(0.0f, 0.0f, 640.0f, 480.0f), true);
    for (auto _ : state) {
        for (Sprite* s : scene.sprites) {
            // A glide stops after 20 frames: a stopped one is thrown again.
            if (s->velocity[0] == 0.0f) {
                s->velocity[0] = 10.0f;
                s->velocity[1] = -6.0f;
            }
        }
        keld::GlobalEvents::dispatchEvent(keld::GlobalEventIds::UPDATE_SCENE);
    }
}
BENCHMARK(BM_GlidingSprites1000)->Unit(benchmark::kMicrosecond);

}  // namespace
