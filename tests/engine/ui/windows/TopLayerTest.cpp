// The top layer: construction, the transitions through the application's
// state changes, the blocking window, the ping readout, the rotate prompt,
// the busy indicator, the pointer marker and the helpers' interface.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TopLayerTestSupport.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/display/text/TextField.h"
#include "engine/input/Mouse.h"
#include "engine/input/PointerUiRegistration.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/focus/FocusCursor.h"
#include "engine/ui/windows/ConfirmWindow.h"
#include "engine/ui/windows/InputTextFieldWindow.h"
#include "engine/ui/windows/UILayer2D.h"

namespace keld::testing {
namespace {

int gTopLayerTestSceneUpdates = 0;
void topLayerTestCountSceneUpdate() { ++gTopLayerTestSceneUpdates; }

std::vector<DisplayObject*> topLayerTestPieces(const TopLayer& layer) {
    return layer.getTransitionContainer()->children();
}

TEST_F(TopLayerTest, ConstructionPlacesThePingTextAndFillsThePromptTable) {
    TextField* ping = top->getPingText();
    ASSERT_NE(ping, nullptr);
    EXPECT_EQ(ping->getName(), "pingText");
    EXPECT_EQ(ping->alpha, 0.0f);
    EXPECT_EQ(top->getClassName(), "TopLayer");
    DisplayObject* container = top->getTransitionContainer();
    EXPECT_EQ(container->width, 480.0f);
    EXPECT_EQ(container->height, 320.0f);
    const std::vector<std::pair<std::string, int>> labels = {
        {"loading", 1109},          {"GameCenter.notAvailable", 1441}, {"IAP.connectionError", 1442},
        {"IAP.invalidProductError", 1441}, {"IAP.permissionsError", 1446}, {"IAP.purchaseError", 1441},
        {"IAP.purchaseComplete", 1107}};
    for (const auto& [key, label] : labels) {
        ASSERT_TRUE(top->promptLabels.count(key)) << key;
        EXPECT_EQ(top->promptLabels.at(key), label) << key;
    }
    EXPECT_EQ(top->promptTexts.at("GameCenter.notLoggedIn"), "You must be logged into: The Game Network.");
    // The kept objects sit above what is added later.
    auto* later = addToLayer<Sprite>();
    top->addChild(later);
    EXPECT_LT(top->getChildIndex(later), top->getChildIndex(container));
}

TEST_F(TopLayerTest, TheLoginPromptNamesTheNetworkAtConstruction) {
    NetworkStatusDouble network;
    setNetworkStatus(&network);
    auto* layer = make<TopLayer>();
    network.serviceName = "Changed Later";
    EXPECT_EQ(layer->promptTexts.at("GameCenter.notLoggedIn"), "You must be logged into: Test Network.");
}

// --- Transitions -------------------------------------------------------------------------------------

TEST_F(TopLayerTest, FadeCoversThenTheStateAppliesAndTheRevealUncovers) {
    EventLog log;
    log.listen(*top, "top");
    ASSERT_TRUE(application->setState(1));
    ASSERT_EQ(topLayerTestPieces(*top).size(), 1u);
    TypedReference<DisplayObject> cover(topLayerTestPieces(*top)[0]);
    EXPECT_EQ(cover->width, 480.0f);
    EXPECT_EQ(cover->alpha, 0.0f);
    frames().step(6);
    EXPECT_NEAR(cover->alpha, 0.5f, 0.02f);
    EXPECT_FALSE(application->setState(2)) << "refused during the cover";
    frames().step(6);
    EXPECT_NEAR(cover->alpha, 1.0f, 0.001f);
    EXPECT_EQ(application->getState(), 0);
    EXPECT_TRUE(application->isLayerInTransition(top));
    // Event 0 at 0.4 s + dt; the state applies and the reveal covers the screen.
    frames().step(2);
    EXPECT_EQ(log.count(0), 1u);
    EXPECT_EQ(application->getState(), 1);
    // Removed at 0.4 s + 2 dt.
    frames().step(1);
    EXPECT_EQ(cover.get(), nullptr);
    ASSERT_EQ(topLayerTestPieces(*top).size(), 1u);
    TypedReference<DisplayObject> reveal(topLayerTestPieces(*top)[0]);
    EXPECT_GT(reveal->alpha, 0.8f);
    EXPECT_FALSE(application->setState(2)) << "refused during the reveal";
    frames().step(14);
    EXPECT_EQ(reveal.get(), nullptr);
    EXPECT_EQ(log.count(0), 2u);
    EXPECT_TRUE(application->setState(2));
}

TEST_F(TopLayerTest, EachKindReportsItsLength) {
    struct Row {
        int32_t type;
        float cover;
        float reveal;
    };
    const Row rows[] = {{TopLayer::TRANSITION_FADE, 0.4f, 0.4f},
                        {TopLayer::TRANSITION_BARS, 2.1f, 2.2f},
                        {TopLayer::TRANSITION_CIRCLE, 1.5f, 1.6f},
                        {TopLayer::TRANSITION_NONE, -1.0f, -1.0f},
                        {42, 0.0f, 0.0f}};
    for (const Row& row : rows) {
        auto* probe = make<TopLayerProbe>();
        probe->transitionType = row.type;
        EXPECT_NEAR(probe->transitionOutPieces(), row.cover, 1e-4f) << row.type;
        EXPECT_NEAR(probe->transitionInPieces(), row.reveal, 1e-4f) << row.type;
    }
    auto* bare = make<TopLayerProbe>();
    bare->transitionType = TopLayer::TRANSITION_BARS;
    EXPECT_NEAR(bare->transitionInPieces(), 0.2f, 1e-4f) << "a reveal with no bar";
}

TEST_F(TopLayerTest, BarsCoverTheScreenAndTheRevealTakesThemAway) {
    auto* probe = make<TopLayerProbe>();
    probe->transitionType = TopLayer::TRANSITION_BARS;
    probe->transitionOutPieces();
    const std::vector<DisplayObject*> bars = topLayerTestPieces(*probe);
    ASSERT_EQ(bars.size(), 10u);
    for (size_t i = 0; i < bars.size(); ++i) {
        EXPECT_EQ(bars[i]->getName(), "transitionBar");
        EXPECT_EQ(bars[i]->x, -50.0f + 60.0f * float(i));
        EXPECT_EQ(bars[i]->y, 160.0f);
        EXPECT_EQ(bars[i]->height, 400.0f);
        EXPECT_EQ(bars[i]->scaleX, 0.0f);
        EXPECT_GE(bars[i]->rotationZ, -3.0f);
        EXPECT_LT(bars[i]->rotationZ, 3.0f);
    }
    frames().run(2.2);
    for (DisplayObject* bar : bars) EXPECT_NEAR(bar->scaleX, 1.0f, 1e-4f);
    std::vector<TypedReference<DisplayObject>> held(bars.begin(), bars.end());
    probe->transitionInPieces();
    for (DisplayObject* bar : bars) EXPECT_EQ(bar->getName(), "");
    frames().run(2.3);
    for (const auto& bar : held) EXPECT_EQ(bar.get(), nullptr);
}

TEST_F(TopLayerTest, CircleClosesOnTheCentreAndOpensAgain) {
    auto* probe = make<TopLayerProbe>();
    probe->transitionType = TopLayer::TRANSITION_CIRCLE;
    probe->transitionOutPieces();
    DisplayObject* container = probe->getTransitionContainer();
    TypedReference<DisplayObject> circle(container->getChildByName("transitionCircle"));
    TypedReference<DisplayObject> background(container->getChildByName("transitionBg"));
    ASSERT_TRUE(circle.get() && background.get());
    const float open = (std::sqrt(480.0f * 480.0f + 320.0f * 320.0f) + 200.0f) / TopLayer::kCircleMaskSize;
    EXPECT_NEAR(circle->scaleX, open, 1e-4f);
    EXPECT_EQ(circle->x, 240.0f);
    EXPECT_EQ(circle->y, 160.0f);
    EXPECT_EQ(circle->getColor(), 0);
    EXPECT_TRUE(background->hasMaskOwner()) << "masked by the circle";
    EXPECT_NE(circle->maskId, 0);
    frames().run(1.5);
    EXPECT_NEAR(circle->scaleX, 0.3f, 1e-4f);
    EXPECT_NEAR(circle->scaleY, 0.3f, 1e-4f);
    probe->transitionInPieces();
    frames().run(1.0);
    EXPECT_TRUE(circle.get() && background.get());
    frames().run(0.6);
    EXPECT_EQ(circle.get(), nullptr);
    EXPECT_EQ(background.get(), nullptr);
}

TEST_F(TopLayerTest, TheCircleBackgroundFadesOnceTheCircleIsGone) {
    top->transitionType = TopLayer::TRANSITION_CIRCLE;
    ASSERT_TRUE(application->setState(1));
    DisplayObject* container = top->getTransitionContainer();
    TypedReference<DisplayObject> background(container->getChildByName("transitionBg"));
    frames().step(3);
    EXPECT_EQ(background->alpha, 1.0f);
    container->getChildByName("transitionCircle")->destroy(true);
    frames().step(2);
    ASSERT_TRUE(background.get());
    EXPECT_LT(background->alpha, 1.0f);
    frames().run(0.2);
    EXPECT_EQ(background.get(), nullptr);
}

TEST_F(TopLayerTest, NoneAppliesAtOnceAndAnOtherValueReportsAfterAFrame) {
    EventLog log;
    log.listen(*top, "top");
    top->transitionType = TopLayer::TRANSITION_NONE;
    ASSERT_TRUE(application->setState(3));
    EXPECT_EQ(application->getState(), 3);
    EXPECT_FALSE(application->isLayerInTransition(top));
    top->transitionType = 42;
    ASSERT_TRUE(application->setState(4));
    EXPECT_EQ(application->getState(), 3);
    EXPECT_TRUE(application->isLayerInTransition(top));
    EXPECT_TRUE(topLayerTestPieces(*top).empty());
    for (int frame = 0; frame < 3 && application->getState() != 4; ++frame) frames().step(1);
    EXPECT_EQ(application->getState(), 4) << "event 0 after dt";
    EXPECT_GE(log.count(0), 1u);
    frames().step(3);
    EXPECT_EQ(log.count(0), 2u) << "the reveal of the other value reports too";
    EXPECT_FALSE(application->isLayerInTransition(top));
}

// --- The blocking window -------------------------------------------------------------------------------

TEST_F(TopLayerTest, ABlockingWindowHoldsTheSceneUntilItCloses) {
    GlobalEvents::addEventListener(GlobalEvents::UPDATE_SCENE, FunctionFunctor(&topLayerTestCountSceneUpdate));
    gTopLayerTestSceneUpdates = 0;
    auto* window = make<Window>();
    window->setSize(100, 100);
    application->setTopLayerBlockingWindow(static_cast<Window*>(window));
    EXPECT_TRUE(listed(window));
    EXPECT_TRUE(window->isOpen());
    EXPECT_EQ(window->openMode, 0);
    EXPECT_TRUE(application->isTopLayerBlocking());
    EXPECT_FALSE(application->setState(1));
    frames().step(3);
    EXPECT_EQ(gTopLayerTestSceneUpdates, 0);
    window->close(false);
    EXPECT_FALSE(application->isTopLayerBlocking());
    frames().step(2);
    EXPECT_EQ(gTopLayerTestSceneUpdates, 2);
    EXPECT_EQ(top->getBlockingWindow(), window) << "still held";
    GlobalEvents::removeEventListener(GlobalEvents::UPDATE_SCENE, FunctionFunctor(&topLayerTestCountSceneUpdate));
}

TEST_F(TopLayerTest, ClearingReleasesTheWindowAndTheSameWindowChangesNothing) {
    auto* window = make<Window>();
    TypedReference<Window> held(window);
    top->setBlockingWindow(static_cast<Window*>(window));
    top->setBlockingWindow(static_cast<Window*>(window));
    frames().step(2);
    ASSERT_EQ(held.get(), window) << "the window held again is not released";
    EXPECT_TRUE(listed(window));
    EXPECT_TRUE(window->isOpen());

    auto* next = make<Window>();
    top->setBlockingWindow(static_cast<Window*>(next));
    EXPECT_FALSE(listed(window));
    EXPECT_EQ(top->getBlockingWindow(), next);
    frames().step(1);
    EXPECT_EQ(held.get(), nullptr) << "the replaced one is released at the end of the frame";

    TypedReference<Window> second(next);
    top->setBlockingWindow(nullptr);
    EXPECT_EQ(top->getBlockingWindow(), nullptr);
    EXPECT_FALSE(listed(next));
    EXPECT_FALSE(application->isTopLayerBlocking());
    frames().step(1);
    EXPECT_EQ(second.get(), nullptr);
}

// --- Ping readout ------------------------------------------------------------------------------------

TEST_F(TopLayerTest, ThePingReadoutFollowsTheRoundTrip) {
    NetworkStatusDouble network;
    setNetworkStatus(&network);
    struct Row {
        int roundTrip;
        bool inRoom;
        bool showPing;
        float alpha;
        const char* text;
        int32_t colour;
    };
    const Row rows[] = {
        {0, true, true, 0.0f, nullptr, 0},          {120, false, true, 0.0f, nullptr, 0},
        {120, true, false, 0.0f, nullptr, 0},       {120, true, true, 0.6f, "Ping: 120", 0xFFFF66},
        {100, true, true, 0.6f, "Ping: 100", 0x66FF66}, {101, true, true, 0.6f, "Ping: 101", 0xFFFF66},
        {250, true, true, 0.6f, "Ping: 250", 0xFFFF66}, {251, true, true, 0.6f, "Ping: 251", 0xFF6666},
    };
    TextField* ping = top->getPingText();
    for (const Row& row : rows) {
        network.roundTrip = row.roundTrip;
        network.inRoom = row.inRoom;
        top->showPing = row.showPing;
        top->update();
        EXPECT_NEAR(ping->alpha, row.alpha, 1e-6f) << row.roundTrip;
        if (!row.text) continue;
        EXPECT_EQ(ping->getText(), row.text);
        EXPECT_EQ(ping->getColor(), row.colour) << row.roundTrip;
    }
}

// --- Rotate prompt -------------------------------------------------------------------------------------

TEST_F(TopLayerTest, TheRotatePromptOpensOnlyOnATouchDeviceHeldTheWrongWay) {
    OrientationController orientation;
    orientation.initPreference(-1, 1);
    OrientationController::setCurrent(&orientation);
    top->update();
    EXPECT_FALSE(top->rotatePromptShown) << "never on the desktop";
    EXPECT_EQ(top->getWindowByName("orientationPrompt"), nullptr);

    setDeviceClass(0);
    top->update();
    auto* prompt = dynamic_cast<ConfirmWindow*>(top->getWindowByName("orientationPrompt"));
    ASSERT_NE(prompt, nullptr);
    EXPECT_TRUE(prompt->isOpen());
    EXPECT_EQ(prompt->openMode, 1);
    EXPECT_EQ(prompt->getConfirmButton()->alpha, 0.0f);
    Button* cancel = prompt->getCancelButton();
    EXPECT_NEAR(cancel->x, (prompt->width - cancel->getScaledWidth()) * 0.5f, 1e-4f);
    EXPECT_EQ(top->showRotatePrompt(), nullptr);
    top->update();
    int prompts = 0;
    for (const auto& entry : top->getWindows()) prompts += entry.get() && entry->getName() == "orientationPrompt";
    EXPECT_EQ(prompts, 1);

    prompt->cancel();
    EXPECT_EQ(orientation.getPreferredOrientation(), 1) << "asks for the supported orientation";
}

// --- Busy indicator and pointer marker ----------------------------------------------------------------

TEST_F(TopLayerTest, TheBusyIndicatorIsMadeOnlyWhenAskedFor) {
    const int32_t before = top->getNumChildren();
    EXPECT_EQ(top->getBusyIndicator(false), nullptr);
    EXPECT_EQ(top->getNumChildren(), before);
    DisplayObject* busy = top->getBusyIndicator(true);
    ASSERT_NE(busy, nullptr);
    EXPECT_EQ(top->getBusyIndicator(false), busy);
    EXPECT_EQ(busy->parent, top);
    EXPECT_EQ(busy->width, 5.0f);
    EXPECT_EQ(busy->getColor(), 0x00FF00);
    EXPECT_EQ(busy->pivotX, 2.5f);
    Animation* bob = globalAnimator().findAnimation(busy, &busy->pivotY);
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(bob->endValue(), 1.5f);
    EXPECT_EQ(bob->duration(), 0.6f);
    EXPECT_EQ(bob->repeatsLeft(), -1);
    frames().run(0.6);
    EXPECT_NEAR(busy->pivotY, 1.5f, 0.01f);
    frames().run(0.6);
    EXPECT_NEAR(busy->pivotY, 0.0f, 0.01f);
}

TEST_F(TopLayerTest, ThePointerMarkerShowsOnlyForPointerInput) {
    safeAreaBounds().setInsets(20.0f / 480.0f, 0.0f, 10.0f / 320.0f, 0.0f);
    safeAreaBounds().applySafeArea();
    struct Row {
        int mode;
        bool hiddenForNavigation;
        bool shown;
    };
    const Row rows[] = {{0, false, true}, {1, false, false}, {2, true, false}};
    for (const Row& row : rows) {
        if (row.mode == 0) usePointerInput();
        if (row.mode == 1) useTouchInput();
        if (row.mode == 2) useGamePadInput();
        Mouse::current()->hiddenForNavigation = row.hiddenForNavigation;
        setPointerInput(true);
        movePointer(200.0f, 100.0f);
        frames().step(1);
        DisplayObject* marker = top->getPointerMarker();
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(FocusCursor::cursorObject(), marker);
        EXPECT_EQ(marker->isVisibleInHierarchy(), row.shown) << row.mode;
        if (!row.shown) continue;
        EXPECT_NEAR(marker->x, 200.0f - safeAreaBounds().getX(), 1e-4f);
        EXPECT_NEAR(marker->y, 100.0f - safeAreaBounds().getY(), 1e-4f);
        EXPECT_EQ(top->getChildIndex(marker), top->getNumChildren() - 1);
    }
    usePointerInput();
    Mouse::current()->hiddenForNavigation = false;
    setPointerInput(false);
    frames().step(1);
    EXPECT_FALSE(top->getPointerMarker()->isVisibleInHierarchy()) << "the latest input came from navigation";
}

TEST_F(TopLayerTest, TheMouseSetsTheMarkersAlphaThroughTheRegistration) {
    frames().step(1);
    DisplayObject* marker = top->getPointerMarker();
    ASSERT_NE(marker, nullptr);
    const PointerUiRegistration& ui = pointerUiRegistration();
    ASSERT_TRUE(ui.hasCursorSprite && ui.setCursorSpriteAlpha);
    EXPECT_TRUE(ui.hasCursorSprite());
    EXPECT_NE(ui.topmostWindowPointerMode, nullptr) << "the other entries are kept";
    ui.setCursorSpriteAlpha(0.0f);
    EXPECT_EQ(marker->alpha, 0.0f);
    ui.setCursorSpriteAlpha(1.0f);
    EXPECT_EQ(marker->alpha, 1.0f);
}

// --- Text input ----------------------------------------------------------------------------------------

struct TopLayerTestTextHeard : ReferenceObject {
    void hear(Event*) { ++heard; }
    int heard = 0;
};

TEST_F(TopLayerTest, EachTextInputIsANewWindowOnTheLayer) {
    TopLayerTestTextHeard listener;
    struct Row {
        int32_t maxLength;
        int32_t expected;
    };
    const Row rows[] = {{0, 256}, {-1, 256}, {12, 12}};
    std::vector<Window*> made;
    for (const Row& row : rows) {
        auto* window = dynamic_cast<InputTextFieldWindow*>(
            top->showTextInput("Name", SpecificFunctor<TopLayerTestTextHeard, Event*>(&listener, &TopLayerTestTextHeard::hear),
                               "", row.maxLength));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->maxLength, row.expected) << row.maxLength;
        EXPECT_TRUE(listed(window));
        EXPECT_TRUE(window->isOpen());
        EXPECT_EQ(window->destroyOnClose, 1);
        for (Window* earlier : made) EXPECT_NE(window, earlier);
        made.push_back(window);
    }
    made[0]->dispatchEvent(InputTextFieldWindow::TEXT_ACCEPTED);
    EXPECT_EQ(listener.heard, 1);
}

// --- The helpers' interface --------------------------------------------------------------------------

TEST_F(TopLayerTest, TheHelpersReachTheTopLayerAndCloseBothLayersWindows) {
    auto* scene = new UILayer2D();
    application->set2DLayer(scene);
    auto* sceneWindow = new Window();
    scene->addWindow(sceneWindow);
    sceneWindow->open(false, 0);
    Object* alert = showAlert("Hello");
    ASSERT_NE(alert, nullptr);
    auto* alertWindow = dynamic_cast<Window*>(alert);
    ASSERT_NE(alertWindow, nullptr);
    EXPECT_TRUE(listed(alertWindow));
    EXPECT_TRUE(alertWindow->isOpen());
    closeAllWindows();
    EXPECT_FALSE(sceneWindow->isOpen());
    EXPECT_FALSE(alertWindow->isOpen());
    EXPECT_FALSE(keld::isUiBusy());
    application->setTopLayerBlockingWindow(static_cast<Window*>(make<Window>()));
    EXPECT_TRUE(keld::isUiBusy());
}

TEST_F(TopLayerTest, ADeadTopLayerLeavesNoInterfaceBehind) {
    EXPECT_NE(topLayerInterface(), nullptr);
    application->setTopLayer(nullptr);
    deleteDeferredObjects();
    EXPECT_EQ(topLayerInterface(), nullptr);
    EXPECT_EQ(showAlert("Nobody"), nullptr);
}

}  // namespace
}  // namespace keld::testing
