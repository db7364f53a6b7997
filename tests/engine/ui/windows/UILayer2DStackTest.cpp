// The UI layer's window stack: construction, the backdrop below the top
// modal window, its fades and taps, the queries, closing suspended, the
// topmost objects, back requests, the window's own layer paths and the hooks
// the button and the pointer read.
#include <cmath>

#include "UILayer2DTestSupport.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/input/PointerUiRegistration.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/layout/LayoutManager.h"

namespace keld::testing {
namespace {

class UiLayerStackTest : public UiLayerTest {};

TEST_F(UiLayerStackTest, ConstructionMakesADisabledClearScreenAndTheMessageColumnOnTop) {
    EXPECT_EQ(uiLayer->getClassName(), "UILayer2D");
    Button* s = screen();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getName(), "windowScreen");
    EXPECT_EQ(s->parent, uiLayer);
    EXPECT_FALSE(s->isEnabled());
    EXPECT_FALSE(uiLayer->isWindowScreenEnabled());
    EXPECT_EQ(s->alpha, 0.0f);
    EXPECT_FALSE(s->releaseOnWindowShown);
    EXPECT_FALSE(s->showHandCursor);
    // (screen + 1000)^2, centred on the layer.
    EXPECT_FLOAT_EQ(s->width, 2000.0f);
    EXPECT_FLOAT_EQ(s->height, 1600.0f);
    EXPECT_FLOAT_EQ(s->x, -500.0f);
    EXPECT_FLOAT_EQ(s->y, -500.0f);
    const DisplayObject* back = s->getChildById(UIComponent::kBackgroundId);
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->alpha, 0.5f);
    Layout* messages = uiLayer->getLayerMessages();
    ASSERT_NE(messages, nullptr);
    EXPECT_EQ(messages->alignment, Layout::kAlignCentre);
    EXPECT_EQ(messages->margin, 2.0f);
    EXPECT_EQ(messages->spacing, 10.0f);
    EXPECT_EQ(uiLayer->layoutManager->getComponent("layerMessages"), messages);
    EXPECT_EQ(uiLayer->children().back(), messages);
    // A child added later stays below the column.
    auto* sprite = addToLayer<Sprite>();
    EXPECT_EQ(uiLayer->children().back(), messages);
    EXPECT_EQ(indexOf(sprite), uiLayer->getNumChildren() - 2);
}

TEST_F(UiLayerStackTest, SetSizePlacesTheScreenAgain) {
    uiLayer->setSize(800.0f, 400.0f);
    EXPECT_FLOAT_EQ(screen()->x, (800.0f - 2000.0f) * 0.5f);
    EXPECT_FLOAT_EQ(screen()->y, (400.0f - 1600.0f) * 0.5f);
}

TEST_F(UiLayerStackTest, TheBackdropStaysDirectlyBelowTheTopModalWindow) {
    auto* first = addLayerWindow(200, 120);
    auto* second = addLayerWindow(200, 120);
    EventLog log;
    log.listen(*uiLayer, "layer");
    first->open(true, 3);
    EXPECT_EQ(indexOf(screen()), indexOf(first) - 1);
    second->open(true, 3);
    EXPECT_EQ(indexOf(screen()), indexOf(second) - 1);
    EXPECT_GT(indexOf(second), indexOf(first));
    EXPECT_EQ(uiLayer->getTopWindow(), second);
    EXPECT_EQ(uiLayer->getWindowBelow(second), first);
    EXPECT_TRUE(second->isTopWindow());
    EXPECT_FALSE(first->isTopWindow());
    second->close(true);
    EXPECT_EQ(indexOf(screen()), indexOf(first) - 1);
    EXPECT_TRUE(uiLayer->isWindowScreenEnabled());
    first->close(true);
    EXPECT_FALSE(uiLayer->isWindowScreenEnabled());
    frames().run(0.1);
    EXPECT_GT(screen()->alpha, 0.0f);
    EXPECT_LT(screen()->alpha, 1.0f);
    frames().run(0.2);
    EXPECT_EQ(screen()->alpha, 0.0f);
    EXPECT_EQ(log.ids(), (std::vector<int>{21213, 21213, 21214, 21214}));
}

TEST_F(UiLayerStackTest, BackdropAlphaAfterItsFadeFollowsTheMode) {
    struct Row {
        int32_t mode;
        float alpha;
        bool backdrop;
    };
    for (const Row& row : {Row{1, 1.0f, true}, Row{2, 1.0f, true}, Row{3, 1.0f, true}, Row{4, 0.001f, true},
                           Row{5, 0.001f, true}, Row{0, 0.0f, false}, Row{6, 0.0f, false}}) {
        SCOPED_TRACE(row.mode);
        auto* w = addLayerWindow(200, 120);
        w->open(true, row.mode);
        EXPECT_EQ(uiLayer->isWindowScreenEnabled(), row.backdrop);
        frames().run(0.2);
        EXPECT_FLOAT_EQ(screen()->alpha, row.alpha);
        w->close(false);
        frames().run(0.3);
    }
}

TEST_F(UiLayerStackTest, ATapOnTheBackdropClosesOnlyModesThreeAndFive) {
    for (int32_t mode : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(mode);
        auto* w = addLayerWindow(200, 120);
        w->open(true, mode);
        frames().run(0.3);
        route(makePress(5.0f, 5.0f));
        route(makeTap(5.0f, 5.0f));
        const bool closes = mode == 3 || mode == 5;
        EXPECT_EQ(w->isOpen(), !closes);
        // Closed with the animation: still closing a moment later.
        if (closes) EXPECT_TRUE(w->isClosing());
        w->close(false);
        frames().run(0.3);
    }
}

TEST_F(UiLayerStackTest, AClosedWindowOnTopIsNotTheTopWindow) {
    auto* open = addLayerWindow(200, 120);
    auto* closed = addLayerWindow(200, 120);
    open->open(true, 0);
    uiLayer->setChildIndex(closed, uiLayer->getNumChildren() - 1);
    ASSERT_EQ(uiLayer->children().back(), closed);
    EXPECT_EQ(uiLayer->getTopWindow(), open);
    EXPECT_EQ(uiLayer->getWindowBelow(closed), nullptr);
}

TEST_F(UiLayerStackTest, OpeningWithANegativeModeKeepsTheWindowsMode) {
    auto* w = addLayerWindow(200, 120);
    w->openMode = 4;
    uiLayer->openWindow(w, -1, true);
    EXPECT_EQ(w->openMode, 4);
    EXPECT_TRUE(uiLayer->isWindowScreenEnabled());
    // A second open through the layer does nothing.
    EventLog log;
    log.listen(*w, "w");
    w->open(true, 2);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(w->openMode, 4);
}

TEST_F(UiLayerStackTest, WindowsNotOfTheLayerAreNotOpenedByIt) {
    auto* loose = make<Window>();
    uiLayer->openWindow(loose, 3, true);
    EXPECT_FALSE(loose->isOpen());
    EXPECT_FALSE(uiLayer->isWindowScreenEnabled());
    // A window of another layer keeps it.
    auto* other = make<UILayer2D>();
    other->addWindow(loose);
    EXPECT_EQ(uiLayer->addWindow(loose), loose);
    EXPECT_EQ(loose->layer.get(), other);
    EXPECT_TRUE(uiLayer->getWindows().empty());
}

TEST_F(UiLayerStackTest, LargeOpenWindowsAreMeasuredAgainstThreeQuartersOfTheBounds) {
    struct Row {
        float w, h;
        bool large;
    };
    for (const Row& row : {Row{750, 450, true}, Row{749, 450, false}, Row{750, 449, false}, Row{1000, 600, true}}) {
        SCOPED_TRACE(row.w * 10000 + row.h);
        auto* w = addLayerWindow(row.w, row.h);
        w->open(false, 0);
        EXPECT_EQ(uiLayer->hasLargeOpenWindow(false, 0.0f, 0.0f), row.large);
        EXPECT_EQ(uiLayer->hasLargeOpenWindow(true, -1.0f, -1.0f), row.large);
        w->close(false);
    }
    // Opening (animated) counts only with the flag.
    auto* w = addLayerWindow(900, 500);
    w->open(true, 0);
    ASSERT_TRUE(w->isOpening());
    EXPECT_FALSE(uiLayer->hasLargeOpenWindow(false, 0.0f, 0.0f));
    EXPECT_TRUE(uiLayer->hasLargeOpenWindow(true, 0.0f, 0.0f));
    EXPECT_TRUE(uiLayer->hasLargeOpenWindow(true, 100.0f, 100.0f));
}

TEST_F(UiLayerStackTest, SuspendedClosingHoldsUntilTheTimeIsUp) {
    auto* w = addLayerWindow(200, 120);
    w->open(true, 3);
    uiLayer->suspendWindowClosing(1.0f);
    frames().run(0.5);
    w->close(true);
    EXPECT_TRUE(w->isOpen());
    frames().run(0.6);
    w->close(true);
    EXPECT_FALSE(w->isOpen());
    // Resumed early, the pending resume goes too.
    uiLayer->suspendWindowClosing(5.0f);
    uiLayer->resumeWindowClosing();
    EXPECT_TRUE(uiLayer->windowClosingAllowed);
}

TEST_F(UiLayerStackTest, TopmostObjectsRiseToTheTopOfTheirParents) {
    auto* holder = addToLayer<DisplayObject>();
    auto* pinned = add<DisplayObject>(holder);
    add<DisplayObject>(holder);
    auto* kept = addToLayer<DisplayObject>();
    uiLayer->addTopmostObject(pinned);
    uiLayer->addTopmostObject(kept);
    auto* w = addLayerWindow(200, 120);
    w->open(true, 3);
    auto* later = addToLayer<Sprite>();
    EXPECT_EQ(holder->children().back(), pinned);
    const auto& list = uiLayer->children();
    ASSERT_GE(list.size(), 4u);
    // Messages first, then this test's object, over the window and the new child.
    EXPECT_EQ(list[list.size() - 1], kept);
    EXPECT_EQ(list[list.size() - 3], w);
    EXPECT_EQ(list[list.size() - 4], screen());
    EXPECT_LT(indexOf(later), indexOf(w));
    // Disabled it stays where it is; enabled it rises again.
    uiLayer->disableTopmostObject(kept);
    addToLayer<Sprite>();
    EXPECT_NE(uiLayer->children().back(), kept);
    uiLayer->enableTopmostObject(kept);
    EXPECT_EQ(uiLayer->children().back(), kept);
    // A destroyed object leaves the list.
    const size_t before = uiLayer->getTopmostObjects().size();
    kept->destroy(true);
    EXPECT_EQ(uiLayer->getTopmostObjects().size(), before - 1);
    uiLayer->removeTopmostObject(pinned);
    EXPECT_EQ(uiLayer->getTopmostObjects().size(), before - 2);
}

TEST_F(UiLayerStackTest, ATapOnAnEmptyPartReachesTheChildrenWithoutAModalWindow) {
    auto* button = addToLayer<Button>();
    button->setChildColor(UIComponent::kBackgroundId, 0xFFFFFF, 100, 100);
    button->layout();
    button->setPosition(10, 10, 0);
    EventLog log;
    log.listen(*button, "b");
    route(makePress(50, 50));
    route(makeTap(50, 50));
    EXPECT_EQ(log.count(Button::CLICKED), 1u);
    // With a modal window open elsewhere, the backdrop takes it.
    auto* w = addLayerWindow(200, 120);
    w->setPosition(700, 400, 0);
    w->open(true, 1);
    frames().run(0.3);
    log.clear();
    route(makePress(50, 50));
    route(makeTap(50, 50));
    EXPECT_EQ(log.count(Button::CLICKED), 0u);
}

TEST_F(UiLayerStackTest, ABackRequestClosesABackClosableTopWindowAndStops) {
    struct Later : ReferenceObject {
        void hear(Event*) { ++heard; }
        int heard = 0;
    } later;
    GlobalEvents::addEventListener(GlobalEvents::BACK_REQUESTED, SpecificFunctor<Later, Event*>(&later, &Later::hear));
    auto* w = addLayerWindow(200, 120);
    EventLog log;
    log.listen(*w, "w");
    w->open(true, 3);
    log.clear();
    GlobalEvents::dispatchEvent(GlobalEvents::BACK_REQUESTED);
    EXPECT_FALSE(w->isOpen());
    EXPECT_EQ(log.ids().front(), Window::CLOSE_BUTTON_USED);
    EXPECT_EQ(later.heard, 0);
    // Not back-closable, or no window: the request goes on.
    w->closeOnBack = 0;
    frames().run(0.3);
    w->open(true, 3);
    GlobalEvents::dispatchEvent(GlobalEvents::BACK_REQUESTED);
    EXPECT_TRUE(w->isOpen());
    EXPECT_EQ(later.heard, 1);
    GlobalEvents::removeEventListenersOf(&later);
}

TEST_F(UiLayerStackTest, AnUnanimatedCloseEndsAtOnceAndADestroyOnCloseWindowLeaves) {
    auto* w = addLayerWindow<FinishLoggingWindow>(200, 120);
    w->destroyOnClose = 1;
    TypedReference<Window> alive(w);
    w->open(false, 3);
    // Unanimated the open ends at once too: seen, not opening.
    EXPECT_EQ(w->alpha, 1.0f);
    EXPECT_FALSE(w->isOpening());
    w->close(false);
    EXPECT_EQ(w->alpha, 0.0f);
    EXPECT_EQ(w->log.back(), "finishClose closing");
    EXPECT_TRUE(uiLayer->getWindows().empty());
    EXPECT_FALSE(uiLayer->containsChild(w));
    deleteDeferredObjects();
    EXPECT_EQ(alive.get(), nullptr);
}

TEST_F(UiLayerStackTest, AnimatedCloseHandsTheWindowBackAtItsEnd) {
    auto* w = addLayerWindow(200, 120);
    w->destroyOnClose = 1;
    TypedReference<Window> alive(w);
    w->open(true, 3);
    frames().run(0.3);
    w->close(true);
    EXPECT_EQ(uiLayer->getWindows().size(), 1u);
    frames().run(0.3);
    EXPECT_EQ(alive.get(), nullptr);
    EXPECT_TRUE(uiLayer->getWindows().empty());
}

TEST_F(UiLayerStackTest, ADeletedWindowLeavesTheLayerAndTheBackdropFollows) {
    auto* below = addLayerWindow(200, 120);
    auto* top = addLayerWindow(200, 120);
    below->open(true, 3);
    top->open(true, 3);
    delete top;
    EXPECT_EQ(uiLayer->getWindows().size(), 1u);
    EXPECT_EQ(indexOf(screen()), indexOf(below) - 1);
    uiLayer->removeWindow(below);
    EXPECT_EQ(below->layer.get(), nullptr);
    EXPECT_FALSE(uiLayer->containsChild(below));
    EXPECT_FALSE(uiLayer->isWindowScreenEnabled());
    // Without a layer it opens and closes on its own again.
    below->close(false);
    EXPECT_FALSE(below->isOpen());
}

TEST_F(UiLayerStackTest, MutedWindowSoundsSilenceOnlyTheOpenSound) {
    auto* w = addLayerWindow(200, 120);
    w->openSound = "open.wav";
    w->closeSound = "close.wav";
    uiLayer->muteWindowSounds();
    uiLayer->muteWindowSounds();
    uiLayer->unmuteWindowSounds();
    EXPECT_FALSE(uiLayer->windowSoundsEnabled());
    w->open(true, 3);
    w->close(true);
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"play close.wav"}));
    uiLayer->unmuteWindowSounds();
    uiLayer->unmuteWindowSounds();
    EXPECT_TRUE(uiLayer->windowSoundsEnabled());
    frames().run(0.3);
    sounds.clear();
    w->open(true, 3);
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"play open.wav"}));
}

TEST_F(UiLayerStackTest, QueriesByIdNameAndOpenState) {
    auto* a = addLayerWindow(200, 120);
    auto* b = addLayerWindow(200, 120);
    a->windowId = 7;
    b->setName("shop");
    EXPECT_EQ(uiLayer->getWindowById(7), a);
    EXPECT_EQ(uiLayer->getWindowById(8), nullptr);
    EXPECT_EQ(uiLayer->getWindowByName("shop"), b);
    EXPECT_EQ(uiLayer->getWindowByName("sho"), nullptr);
    EXPECT_FALSE(uiLayer->hasOpenWindow(true));
    b->openAfterDelay(1.0f);
    EXPECT_FALSE(uiLayer->hasOpenWindow(false));
    EXPECT_TRUE(uiLayer->hasOpenWindow(true));
    EXPECT_FALSE(uiLayer->hasOpenMarkedWindow(true));
    b->close(false);
    EXPECT_FALSE(b->isPending());
}

TEST_F(UiLayerStackTest, FrontAndBackReorderOpenWindows) {
    auto* a = addLayerWindow(200, 120);
    auto* b = addLayerWindow(200, 120);
    auto* c = addLayerWindow(200, 120);
    for (Window* w : {a, b, c}) w->open(true, 3);
    uiLayer->bringWindowToFront(a);
    EXPECT_EQ(uiLayer->getTopWindow(), a);
    EXPECT_EQ(indexOf(screen()), indexOf(a) - 1);
    uiLayer->sendWindowToBack(a);
    EXPECT_LT(indexOf(a), indexOf(b));
    EXPECT_LT(indexOf(a), indexOf(c));
    EXPECT_EQ(uiLayer->getTopWindow(), c);
}

TEST_F(UiLayerStackTest, CloseAllClosesEveryWindowAndClearsTheBackdrop) {
    auto* a = addLayerWindow(200, 120);
    auto* b = addLayerWindow(200, 120);
    auto* c = addLayerWindow(200, 120);
    for (Window* w : {a, b, c}) w->open(true, 3);
    EventLog log;
    log.listen(*uiLayer, "layer");
    uiLayer->closeAllWindowsExcept(b);
    EXPECT_TRUE(b->isOpen());
    EXPECT_FALSE(a->isOpen() || c->isOpen());
    EXPECT_EQ(indexOf(screen()), indexOf(b) - 1);
    uiLayer->suspendWindowClosing(10.0f);
    uiLayer->closeAllWindows();
    EXPECT_FALSE(b->isOpen());
    EXPECT_FALSE(uiLayer->isWindowScreenEnabled());
    EXPECT_EQ(log.count(UILayer2D::WINDOW_CLOSED), 3u);
}

TEST_F(UiLayerStackTest, TheButtonAndThePointerReadTheApplicationsLayers) {
    auto* w = addLayerWindow(200, 120);
    const PointerUiRegistration& registration = pointerUiRegistration();
    ASSERT_NE(registration.topmostWindowPointerMode, nullptr);
    ASSERT_NE(registration.windowPointerMode, nullptr);
    EXPECT_FALSE(Button::isWindowScreenEnabled());
    EXPECT_FALSE(registration.topmostWindowPointerMode());
    w->open(true, 3);
    EXPECT_TRUE(Button::isWindowScreenEnabled());
    EXPECT_TRUE(registration.topmostWindowPointerMode());
    w->showsPointer = 0;
    EXPECT_FALSE(registration.topmostWindowPointerMode());
    // The top layer's window comes first.
    auto* top = new UILayer2D();
    application->setTopLayer(top);
    auto* topWindow = make<Window>();
    top->addWindow(topWindow);
    topWindow->open(true, 0);
    EXPECT_EQ(topmostApplicationWindow(), topWindow);
    EXPECT_TRUE(registration.topmostWindowPointerMode());
    w->close(false);
    EXPECT_FALSE(Button::isWindowScreenEnabled());
    top->openWindow(topWindow, -1, false);
    topWindow->close(false);
    topWindow->open(true, 1);
    EXPECT_TRUE(Button::isWindowScreenEnabled());
    topWindow->close(false);
}

class UiLayerViewTest : public UiTest {};

TEST_F(UiLayerViewTest, TheViewCentreMapsToTheLayerCentreAtFullSizeDepth) {
    auto* view = make<UILayer2D>();
    view->stopFollowingScreenSize();
    view->setPosition(0.0f, 0.0f, 0.0f);
    view->setScale(1.0f, 1.0f, 1.0f);
    view->width = 480.0f;
    view->height = 320.0f;
    const Vector3 p = view->viewToLayer(0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(p.x, 240.0f);
    EXPECT_FLOAT_EQ(p.y, 160.0f);
    EXPECT_NEAR(p.z, 386.2742f, 1e-3f);
    view->setPosition(40.0f, 0.0f, 0.0f);
    view->setScale(2.0f, 2.0f, 2.0f);
    const Vector3 q = view->viewToLayer(10.0f, -20.0f, 5.0f);
    EXPECT_FLOAT_EQ(q.x, (10.0f + 240.0f - 40.0f) / 2.0f);
    EXPECT_FLOAT_EQ(q.y, (-20.0f + 160.0f) / 2.0f);
    EXPECT_NEAR(q.z, 391.2742f, 1e-3f);
}

}  // namespace
}  // namespace keld::testing
