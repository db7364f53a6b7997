// Layers in a headless application frame: drawing after the flush with their
// cameras in the frame's list, input from the top layer down, transitions
// ended by the layer's event 0, queues re-linked to a new main pass and
// emptied on every draw path; and the 2D layer's own queues and render.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/app/KeldApplication.h"
#include "engine/app/RendererHooks.h"
#include "engine/display/Layer2D.h"
#include "engine/display/Layer3D.h"
#include "engine/graphics/queues/RenderQueue.h"
#include "engine/graphics/queues/RenderQueueRegistry.h"
#include "engine/scene/Camera.h"
#include "tests/engine/display/InputTestSupport.h"
#include "tests/engine/display/RecordTestSupport.h"

namespace keld {
namespace {

using testing::DisplayGraphicsTest;
using testing::InputLog;
using testing::InputProbe;

// Notes the cameras in the frame's list when the renderer draws.
struct CameraProbePass : RenderPass {
    std::vector<RenderCamera*> cameras;
    void render() override {
        for (int i = 0; i < frameCameraCount(); ++i) cameras.push_back(frameCamera(i));
    }
    void releaseTargets() override {}
    void resize() override {}
};

// Notes every queue handed to it, with its phase.
struct QueueLog : RenderPass {
    std::vector<std::pair<RenderQueue*, int>> added;
    void addQueue(int list, RenderQueue* queue) override { added.emplace_back(queue, list); }
    void render() override {}
    void releaseTargets() override {}
    void resize() override {}
};

// Counts its visits by the render walk and notes the cumulative alpha it
// was drawn with; takes a nested queue when asked.
struct Visited : DisplayObject {
    int visits = 0;
    float drawnAlpha = -1.0f;
    bool takesNestedQueue = false;
    bool renderVisit() override {
        ++visits;
        drawnAlpha = cumulativeAlpha;
        bool created = false;
        if (takesNestedQueue && layer) layer->getNestedQueue(7, created);
        return true;
    }
};

class LayerFrameTest : public DisplayGraphicsTest {
protected:
    void SetUp() override {
        DisplayGraphicsTest::SetUp();
        app = new KeldApplication();
    }
    void TearDown() override {
        // The test's passes left the chain as they died.
        graphics().setMainPass(nullptr);
        // Releases the installed layers and stops the renderer.
        delete app;
        DisplayGraphicsTest::TearDown();
    }
    void chain(RenderPass* pass) { graphics().passChain().append(pass); }
    KeldApplication* app = nullptr;
};

TEST_F(LayerFrameTest, SceneLayersDrawAfterTheFlushWithTheirCamerasInTheFrame) {
    auto* scene3D = own(new Layer3D());
    auto* scene2D = own(new Layer2D());
    auto* inWorld = own(new Visited());
    auto* inUi = own(new Visited());
    scene3D->addChild(inWorld);
    scene2D->addChild(inUi);
    app->setScene(scene2D, scene3D);
    CameraProbePass pass;
    chain(&pass);
    graphics().setMainPass(&pass);

    // Changed just before the draw: the flush before it brings the
    // cumulative values up to date.
    for (Visited* object : {inWorld, inUi}) {
        object->alpha = 0.5f;
        object->queueCumulative();
    }
    app->draw();
    EXPECT_EQ(inWorld->visits, 1);
    EXPECT_EQ(inUi->visits, 1);
    EXPECT_EQ(inWorld->drawnAlpha, 0.5f);
    EXPECT_EQ(inUi->drawnAlpha, 0.5f);
    EXPECT_EQ(pass.cameras, (std::vector<RenderCamera*>{scene3D->camera, scene2D->camera}));
}

// Moves another object each time it is visited, as drawing code may.
struct MovesAnotherWhenVisited : DisplayObject {
    DisplayObject* moved = nullptr;
    bool renderVisit() override {
        if (moved) moved->translate(1, 0, 0);
        return DisplayObject::renderVisit();
    }
};

// The walk makes the world matrices of moved objects and their subtrees as
// it reaches them and takes the others as they are, an object moved by an
// earlier visit of the same walk included.
TEST_F(LayerFrameTest, TheWalkMakesMovedMatricesOnTheWay) {
    auto* scene3D = own(new Layer3D());
    auto* scene2D = own(new Layer2D());
    auto* mover = own(new MovesAnotherWhenVisited());
    auto* group = own(new DisplayObject());
    auto* leaf = own(new DisplayObject());
    auto* still = own(new DisplayObject());
    scene2D->addChild(mover);
    scene2D->addChild(group);
    group->addChild(leaf);
    scene2D->addChild(still);
    group->setPosition(5, 0, 0);
    leaf->setPosition(1, 2, 0);
    still->setPosition(-3, 0, 0);
    app->setScene(scene2D, scene3D);
    CameraProbePass pass;
    chain(&pass);
    graphics().setMainPass(&pass);

    app->draw();
    EXPECT_EQ(group->worldMatrix()[12], 5.0f);
    EXPECT_EQ(leaf->worldMatrix()[12], 6.0f);
    EXPECT_EQ(leaf->worldMatrix()[13], 2.0f);
    EXPECT_EQ(still->worldMatrix()[12], -3.0f);
    const uint64_t stillStamp = still->worldStamp;

    group->setPosition(10, 0, 0);
    app->draw();
    EXPECT_EQ(leaf->worldMatrix()[12], 11.0f);
    EXPECT_EQ(still->worldStamp, stillStamp) << "made again without a move";

    mover->moved = group;
    app->draw();
    EXPECT_EQ(group->x, 11.0f);
    EXPECT_EQ(group->worldMatrix()[12], 11.0f) << "moved by an earlier visit";
    EXPECT_EQ(leaf->worldMatrix()[12], 12.0f) << "below an object moved by an earlier visit";
    EXPECT_EQ(still->worldStamp, stillStamp);
}

// Skips its subtree while `skipping`, as a culled object does.
struct SkipsItsSubtree : DisplayObject {
    bool skipping = false;
    bool renderVisit() override {
        DisplayObject::renderVisit();
        return !skipping;
    }
};

// A subtree the walk skipped while its parent moved follows the parent once
// it is walked again.
TEST_F(LayerFrameTest, ASkippedSubtreeFollowsItsMovedParentLater) {
    auto* scene3D = own(new Layer3D());
    auto* scene2D = own(new Layer2D());
    auto* group = own(new SkipsItsSubtree());
    auto* leaf = own(new DisplayObject());
    scene2D->addChild(group);
    group->addChild(leaf);
    leaf->setPosition(1, 0, 0);
    app->setScene(scene2D, scene3D);
    CameraProbePass pass;
    chain(&pass);
    graphics().setMainPass(&pass);
    app->draw();

    group->skipping = true;
    group->setPosition(4, 0, 0);
    app->draw();
    EXPECT_EQ(group->worldMatrix()[12], 4.0f);
    group->skipping = false;
    app->draw();
    EXPECT_EQ(leaf->worldMatrix()[12], 5.0f);
}

TEST_F(LayerFrameTest, InputGoesFromTheTopLayerDown) {
    struct Row {
        const char* name;
        const char* consumer;
        bool consumed;
        InputLog expected;
    } rows[] = {
        {"nobody takes it", "", false, {"top^", "top", "2D^", "2D", "3D"}},
        {"the 2D layer takes it", "2D", true, {"top^", "top", "2D^"}},
        {"the top layer takes it", "top", true, {"top^"}},
    };
    for (const Row& row : rows) {
        InputLog log;
        auto* top = own(new Layer2D());
        auto* scene2D = own(new Layer2D());
        auto* scene3D = own(new Layer3D());
        std::pair<Layer*, const char*> layers[] = {{top, "top"}, {scene2D, "2D"}, {scene3D, "3D"}};
        for (auto& [layer, label] : layers) {
            auto* probe = own(new InputProbe(label, &log));
            // On top everywhere: only a capture walk shows who gets one.
            probe->setOnTop(true);
            probe->consume = std::string(label) == row.consumer;
            layer->addChild(probe);
        }
        app->setTopLayer(top);
        app->setScene(scene2D, scene3D);
        InputEvent event;
        EXPECT_EQ(app->routeInputEvent(event), row.consumed) << row.name;
        EXPECT_EQ(log, row.expected) << row.name;
        app->setTopLayer(nullptr);
        app->setScene(nullptr, nullptr);
        deleteDeferredObjects();
    }
}

TEST_F(LayerFrameTest, TheLayersEventZeroEndsItsTransition) {
    struct Fading : Layer2D {
        int activations = 0;
        void onActivated() override { ++activations; }
        bool onStateChangeRequested() override { return true; }
    };
    auto* layer = own(new Fading());
    app->set2DLayer(layer);
    EXPECT_EQ(layer->activations, 1);
    ASSERT_TRUE(app->setState(7));
    EXPECT_EQ(app->getPendingState(), 7);
    EXPECT_TRUE(app->isLayerInTransition(layer));
    EXPECT_FALSE(layer->isBusy());
    // Refused while the transition plays.
    EXPECT_FALSE(app->setState(8));

    layer->dispatchComplete();
    EXPECT_FALSE(app->isLayerInTransition(layer));
    EXPECT_EQ(app->getState(), 7);
    EXPECT_EQ(app->getPendingState(), KeldApplication::NO_STATE);
}

TEST_F(LayerFrameTest, ANewMainPassTakesTheQueuesOf3DThen2DThenTop) {
    auto* top = own(new Layer2D());
    auto* scene2D = own(new Layer2D());
    auto* scene3D = own(new Layer3D());
    app->setTopLayer(top);
    app->setScene(scene2D, scene3D);
    testing::TestPass old("old");
    chain(&old);
    graphics().setMainPass(&old);
    ASSERT_FALSE(old.queueList(0).empty());

    QueueLog next;
    chain(&next);
    graphics().setMainPass(&next);
    for (int list = 0; list < RenderPass::kQueueLists; ++list) EXPECT_TRUE(old.queueList(list).empty()) << list;

    std::vector<std::pair<RenderQueue*, int>> expected;
    QueueLog alone;
    scene3D->attachQueuesToPass(&alone);
    expected = alone.added;
    for (Layer2D* layer : {scene2D, top}) {
        for (auto which : {Layer2D::kBottom, Layer2D::kMain, Layer2D::kTop}) {
            expected.emplace_back(layer->queue(which), Layer2D::kPassPhase);
        }
    }
    ASSERT_EQ(alone.added.size(), size_t(Layer3D::kQueueCount));
    EXPECT_EQ(next.added, expected);
}

TEST_F(LayerFrameTest, QueuesAreEmptiedOnEveryDrawPath) {
    struct Row {
        const char* name;
        bool renderer;
        bool deviceLost;
    } rows[] = {{"with the renderer", true, false}, {"device lost", true, true}, {"no renderer", false, false}};
    const DrawHook savedDraw = rendererDrawHook();
    const ShutdownHook savedShutdown = rendererShutdownHook();
    auto* scene3D = own(new Layer3D());
    auto* object = own(new Visited());
    object->takesNestedQueue = true;
    scene3D->addChild(object);
    app->set3DLayer(scene3D);
    for (const Row& row : rows) {
        setRendererHooks(row.renderer ? savedDraw : nullptr, savedShutdown);
        if (row.deviceLost) graphics().releaseDeviceResources();
        object->visits = 0;
        for (int frame = 0; frame < 2; ++frame) app->draw();
        EXPECT_EQ(object->visits, 2) << row.name;
        EXPECT_EQ(scene3D->nestedQueueCount(), 0) << row.name;
        if (row.deviceLost) graphics().createDeviceResources();
    }
    setRendererHooks(savedDraw, savedShutdown);
}

TEST_F(LayerFrameTest, SceneLayersHearEachOthersEvents) {
    struct Hearing2D : Layer2D {
        std::vector<int> heard;
        void onEvent(Event* event) override { heard.push_back(event->type); }
    };
    struct Hearing3D : Layer3D {
        std::vector<int> heard;
        void onEvent(Event* event) override { heard.push_back(event->type); }
    };
    auto* scene2D = own(new Hearing2D());
    auto* scene3D = own(new Hearing3D());
    app->setScene(scene2D, scene3D);
    // The same pair again forwards nothing twice.
    app->setScene(scene2D, scene3D);
    scene2D->dispatchEvent(42);
    scene3D->dispatchEvent(43);
    EXPECT_EQ(scene3D->heard, std::vector<int>{42});
    EXPECT_EQ(scene2D->heard, std::vector<int>{43});
}

TEST_F(LayerFrameTest, AReplacedLayerIsDestroyedWhenItAsksForIt) {
    for (bool destroy : {true, false}) {
        auto* first = own(new Layer2D());
        first->setDestroyWhenReplaced(destroy);
        app->set2DLayer(first);
        app->set2DLayer(own(new Layer2D()));
        EXPECT_EQ(first->isReleased(), destroy) << destroy;
        app->set2DLayer(nullptr);
        deleteDeferredObjects();
    }
}

TEST_F(LayerFrameTest, ALayerDeletedInItsSlotLeavesIt) {
    auto* top = new Layer2D();
    auto* flat = new Layer2D();
    auto* world = new Layer3D();
    world->addChild(own(new DisplayObject()));
    app->setTopLayer(top);
    app->setScene(flat, world);
    delete world;
    delete top;
    EXPECT_EQ(app->sceneLayer3D(), nullptr);
    EXPECT_EQ(app->topLayer(), nullptr);
    EXPECT_EQ(app->sceneLayer2D(), flat);
    // The frame walks the slots: none holds a deleted layer.
    app->runFrame();
    ASSERT_TRUE(app->setState(3));
    EXPECT_EQ(app->getState(), 3);
    delete flat;
    EXPECT_EQ(app->sceneLayer2D(), nullptr);
}

// --- The 2D layer's queues and render -----------------------------------------------

TEST_F(LayerFrameTest, Layer2DSelectsItsQueuesByQueueWord) {
    Layer2D layer;
    const uint32_t slot = uint32_t(layer.layerIndex()) << 16;
    struct Row {
        uint32_t word;
        const char* queue;
    } rows[] = {
        {0, "l2d"},     {0x1, "l2dBottom"},     {0x40, "l2dTop"}, {0x120, "l2dTempAlpha"},
        {0x20, "l2d"},  {0x100, "l2d"},         {0x41, "l2dBottom"},
    };
    for (const Row& row : rows) {
        RenderQueue* q = findRenderQueue(slot | row.word);
        ASSERT_NE(q, nullptr) << std::hex << row.word;
        EXPECT_EQ(q->name(), row.queue) << std::hex << row.word;
    }
    // Drawn bottom first; the gathering queue is in no drawing list.
    std::vector<std::string> drawn;
    for (auto& q : layer.getRenderQueues()) drawn.push_back(q->name());
    EXPECT_EQ(drawn, (std::vector<std::string>{"l2dBottom", "l2d", "l2dTop"}));
}

TEST_F(LayerFrameTest, Layer2DFollowsTheUiBoundsAndDrawsWithoutTranslation) {
    struct Bounds : testing::TestUIBounds {
        float getX() const override { return 10.0f; }
        float getY() const override { return 5.0f; }
        float scale() const override { return 2.0f; }
    } bounds;
    bounds.w = 400.0f;
    bounds.h = 300.0f;
    setUIBounds(&bounds);
    auto* layer = own(new Layer2D());
    setUIBounds(nullptr);
    EXPECT_EQ(layer->x, 20.0f);
    EXPECT_EQ(layer->y, 10.0f);
    EXPECT_EQ(layer->width, 400.0f);
    EXPECT_EQ(layer->height, 300.0f);
    EXPECT_EQ(layer->scaleX, 2.0f);

    layer->addChild(own(new Visited()));
    DisplayObject::flushInvalidations();
    layer->render();
    const float* m = layer->worldMatrix();
    EXPECT_EQ(m[0], 2.0f);
    EXPECT_EQ(m[5], 2.0f);
    EXPECT_EQ(m[12], 0.0f);  // the camera carries the position
    EXPECT_EQ(m[13], 0.0f);
    EXPECT_EQ(layer->normalRows()[0], 2.0f);
    EXPECT_EQ(graphics().currentCamera, layer->camera);
}

}  // namespace
}  // namespace keld
