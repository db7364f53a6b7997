// Windows without a layer: open and close, show and hide with their order
// of finishes, the events and sounds, delayed opens and the global counts.
#include <random>

#include "engine/core/object/ApplicationEvents.h"
#include "WindowTestSupport.h"

namespace keld::testing {
namespace {

class WindowOpenCloseTest : public WindowTest {};

TEST_F(WindowOpenCloseTest, OpenWithoutLayerShowsAtOnceAndKeepsTheMode) {
    auto* w = makeWindow(200, 120);
    w->alpha = 0.5f;
    w->openSound = "open.wav";
    EventLog log;
    log.listen(*w, "w");
    log.listen(applicationEvents(), "app");
    w->open(true, 3);
    EXPECT_TRUE(w->isOpen());
    EXPECT_FALSE(w->isOpening());
    EXPECT_FALSE(w->isClosing());
    EXPECT_EQ(w->openMode, 0);
    EXPECT_TRUE(w->isEnabled());
    // No transition and no backdrop: the window is where and as it was.
    EXPECT_EQ(w->alpha, 0.5f);
    EXPECT_EQ(Window::openWindowCount, 1);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"w 5501", "app 5501"}));
    EXPECT_EQ(log.entries()[1].data, w);
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"play open.wav"}));
}

TEST_F(WindowOpenCloseTest, OpeningTwiceRepeatsTheWholeShow) {
    auto* w = makeWindow<FinishLoggingWindow>(200, 120);
    Window::defaultOpenSound() = "default-open.wav";
    EventLog log;
    log.listen(*w, "w");
    w->open(true, -1);
    w->open(true, -1);
    EXPECT_EQ(log.ids(), (std::vector<int>{5501, 5501}));
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"play default-open.wav", "play default-open.wav"}));
    EXPECT_EQ(w->log, (std::vector<std::string>{"finishOpen open", "finishOpen open"}));
    EXPECT_EQ(Window::openWindowCount, 1);
    // show alone sets opening again each time.
    w->show();
    EXPECT_TRUE(w->isOpening());
    EXPECT_EQ(Window::openWindowCount, 1);
}

TEST_F(WindowOpenCloseTest, HideWhileOpeningFinishesTheOpenFirst) {
    auto* w = makeWindow<FinishLoggingWindow>(200, 120);
    w->show();
    ASSERT_TRUE(w->isOpening());
    w->hide();
    EXPECT_EQ(w->log, (std::vector<std::string>{"finishOpen open"}));
    EXPECT_TRUE(w->isClosing());
    EXPECT_FALSE(w->isOpen());
    EXPECT_FALSE(w->isEnabled());
    EXPECT_EQ(Window::openWindowCount, 0);
    w->log.clear();
    // show during the close finishes the close first.
    w->show();
    EXPECT_EQ(w->log, (std::vector<std::string>{"finishClose closing"}));
    EXPECT_TRUE(w->isOpening());
    EXPECT_FALSE(w->isClosing());
    EXPECT_EQ(Window::openWindowCount, 1);
}

TEST_F(WindowOpenCloseTest, ReopeningADestroyOnCloseWindowDuringItsCloseHasNoLastingEffect) {
    auto* w = makeWindow(200, 120);
    w->destroyOnClose = 1;
    TypedReference<Window> alive(w);
    w->show();
    w->hide();
    w->show();
    EXPECT_EQ(Window::openWindowCount, 1);
    frames().step();
    EXPECT_EQ(alive.get(), nullptr);
    EXPECT_EQ(Window::openWindowCount, 0);
}

TEST_F(WindowOpenCloseTest, CloseWithoutLayerHidesAndFinishesAtOnce) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy);
        sounds.clear();
        auto* w = makeWindow<FinishLoggingWindow>(200, 120);
        w->destroyOnClose = destroy;
        w->closeSound = "close.wav";
        TypedReference<Window> alive(w);
        EventLog log;
        log.listen(*w, "w");
        log.listen(applicationEvents(), "app");
        w->open(false, -1);
        log.clear();
        sounds.clear();
        w->close(false);
        EXPECT_EQ(log.lines(), (std::vector<std::string>{"w 5500", "app 5500"}));
        EXPECT_EQ(sounds.calls, (std::vector<std::string>{"play close.wav"}));
        EXPECT_EQ(w->log.back(), "finishClose closing");
        EXPECT_FALSE(w->isClosing());
        EXPECT_EQ(Window::openWindowCount, 0);
        frames().step();
        EXPECT_EQ(alive.get() == nullptr, destroy);
        if (!destroy) w->destroy(true);
        frames().step();
    }
}

TEST_F(WindowOpenCloseTest, CloseSoundPlaysEvenForAWindowThatWasNotOpen) {
    auto* w = makeWindow(200, 120);
    Window::defaultCloseSound() = "shut.wav";
    w->close(true);
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"play shut.wav"}));
    EXPECT_EQ(Window::openWindowCount, 0);
}

TEST_F(WindowOpenCloseTest, OpenAfterDelayIsPendingOnceAndHideCancelsIt) {
    auto* w = makeWindow(200, 120);
    w->openAfterDelay(1.0f);
    frames().run(0.5);
    w->openAfterDelay(1.0f);
    EXPECT_TRUE(w->isPendingOpen());
    EXPECT_TRUE(w->isPending());
    EXPECT_EQ(Window::pendingOpenCount, 1);
    frames().run(0.9);
    EXPECT_FALSE(w->isOpen());
    frames().run(0.2);
    EXPECT_TRUE(w->isOpen());
    EXPECT_FALSE(w->isPendingOpen());
    EXPECT_EQ(Window::pendingOpenCount, 0);

    auto* v = makeWindow(200, 120);
    EventLog log;
    log.listen(*v, "v");
    v->openAfterDelay(1.0f);
    v->hide();
    EXPECT_FALSE(v->isPendingOpen());
    EXPECT_EQ(Window::pendingOpenCount, 0);
    frames().run(2.0);
    EXPECT_FALSE(v->isOpen());
    EXPECT_EQ(log.ids(), (std::vector<int>{5500}));
}

TEST_F(WindowOpenCloseTest, ADyingWindowGivesBackItsCountsAndItsDelayedCallsAreSkipped) {
    auto* w = makeWindow(200, 120);
    auto* v = makeWindow(200, 120);
    w->open(true, -1);
    v->openAfterDelay(0.5f);
    v->closeAfterDelay(0.5f);
    EXPECT_EQ(Window::openWindowCount, 1);
    EXPECT_EQ(Window::pendingOpenCount, 1);
    w->destroy(false);
    v->destroy(false);
    EXPECT_EQ(Window::openWindowCount, 0);
    EXPECT_EQ(Window::pendingOpenCount, 0);
    frames().run(1.0);
}

TEST_F(WindowOpenCloseTest, CloseAfterDelayClosesOnceForEachCall) {
    auto* w = makeWindow(200, 120);
    EventLog log;
    log.listen(*w, "w");
    w->open(true, -1);
    w->closeAfterDelay(0.2f);
    w->closeAfterDelay(0.3f);
    frames().run(0.5);
    EXPECT_EQ(log.ids(), (std::vector<int>{5501, 5500, 5500}));
}

TEST_F(WindowOpenCloseTest, UpdatesWhileOpenOnlyWhileOpen) {
    struct Counting : Window {
        void update(Event*) override { ++updates; }
        int updates = 0;
    };
    auto* w = makeWindow<Counting>(200, 120);
    w->updatesWhileOpen = 1;
    frames().step(2);
    EXPECT_EQ(w->updates, 0);
    w->open(true, -1);
    w->open(true, -1);
    frames().step(3);
    EXPECT_EQ(w->updates, 3);
    w->close(false);
    frames().step(2);
    EXPECT_EQ(w->updates, 3);
}

TEST_F(WindowOpenCloseTest, FocusManagerIsActivatedWhileOpenWhenItHasItems) {
    auto* w = makeWindow(200, 120);
    auto* item = add<UIComponent>(w);
    item->setSize(20, 20);
    w->windowFocusManager()->addItem(item, 0, 0);
    w->open(true, -1);
    EXPECT_TRUE(w->windowFocusManager()->isActive());
    EXPECT_TRUE(w->windowFocusManager()->isModal());
    w->close(true);
    EXPECT_FALSE(w->windowFocusManager()->isActive());

    w->focusEnabled = 0;
    w->open(true, -1);
    EXPECT_FALSE(w->windowFocusManager()->isActive());
    w->close(true);
}

TEST_F(WindowOpenCloseTest, PointerTakesTheShownWindowsFlag) {
    auto* w = makeWindow(200, 120);
    for (uint8_t shows : {uint8_t(0), uint8_t(1)}) {
        w->showsPointer = shows;
        w->show();
        EXPECT_EQ(Mouse::current()->windowPointerMode, shows != 0);
        w->hide();
    }
}

// Random sequences over ten windows: the counts always equal the flags of
// the windows alive.
TEST_F(WindowOpenCloseTest, CountsFollowTheFlagsOverRandomSequences) {
    std::mt19937 random(1234);
    std::vector<TypedReference<Window>> windows;
    for (int i = 0; i < 10; ++i) windows.emplace_back(makeWindow(200, 120));
    for (int step = 0; step < 600; ++step) {
        auto& slot = windows[random() % windows.size()];
        if (!slot.get()) {
            slot.reset(makeWindow(200, 120));
            slot->destroyOnClose = uint8_t(random() % 2);
        }
        Window* w = slot.get();
        switch (random() % 7) {
            case 0: w->open(random() % 2 != 0, -1); break;
            case 1: w->close(random() % 2 != 0); break;
            case 2: w->hide(); break;
            case 3: w->openAfterDelay(float(random() % 3) * 0.05f); break;
            case 4: w->show(); break;
            case 5: w->destroy(random() % 2 != 0); break;
            default: frames().step(); break;
        }
        int open = 0, pending = 0;
        for (const auto& each : windows) {
            if (const Window* live = each.get()) {
                open += live->opened;
                pending += live->pendingOpen;
            }
        }
        ASSERT_EQ(Window::openWindowCount, open) << "step " << step;
        ASSERT_EQ(Window::pendingOpenCount, pending) << "step " << step;
    }
    for (auto& each : windows) {
        if (Window* w = each.get()) w->destroy(true);
    }
    frames().step();
}

}  // namespace
}  // namespace keld::testing
