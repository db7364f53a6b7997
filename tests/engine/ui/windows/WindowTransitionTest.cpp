// Windows: the transitions (the default pop-in and pop-out, the layout's
// own animations, no animation), re-centring on a screen change, the close
// that ends at once, and layout documents.
#include "engine/core/object/GlobalEvents.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/layout/LayoutManager.h"
#include "WindowTestSupport.h"

namespace keld::testing {
namespace {

class WindowTransitionTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        frames().setRate(100.0f);
    }
    static Animation* running(Window* w, float* value) { return globalAnimator().findAnimation(w, value); }
    static void expectAnimation(Animation* a, float end, float duration, int easing) {
        ASSERT_NE(a, nullptr);
        EXPECT_FLOAT_EQ(a->endValue(), end);
        EXPECT_FLOAT_EQ(a->duration(), duration);
        EXPECT_EQ(a->easing(), easing);
    }
    // The UI bounds become w x h and the screen change is announced.
    static void resizeScreen(float w, float h) {
        setStageSize(w, h);
        safeAreaBounds().applySafeArea();
        GlobalEvents::dispatchEvent(GlobalEvents::SCREEN_RESIZED);
    }
};

TEST_F(WindowTransitionTest, DefaultPopInStartsSmallAndTransparentAndFinishesWithTheYAnimation) {
    auto* w = makeWindow<FinishLoggingWindow>(200, 120);
    w->show();
    w->animateIn();
    EXPECT_EQ(w->alpha, 0.0f);
    EXPECT_FLOAT_EQ(w->scaleX, 0.9f);
    EXPECT_FLOAT_EQ(w->scaleY, 0.9f);
    EXPECT_FLOAT_EQ(w->x, 410.0f);
    EXPECT_FLOAT_EQ(w->y, 246.0f);
    EXPECT_EQ(w->centred, 1);
    expectAnimation(running(w, &w->alpha), 1.0f, 0.15f, 2);
    expectAnimation(running(w, &w->scaleX), 1.0f, 0.2f, 5);
    expectAnimation(running(w, &w->scaleY), 1.0f, 0.2f, 5);
    expectAnimation(running(w, &w->x), 400.0f, 0.2f, 5);
    expectAnimation(running(w, &w->y), 240.0f, 0.2f, 5);
    frames().step(16);
    EXPECT_EQ(w->alpha, 1.0f);
    EXPECT_TRUE(w->log.empty());
    EXPECT_TRUE(w->isOpening());
    frames().step(5);
    EXPECT_EQ(w->log, (std::vector<std::string>{"finishOpen open"}));
    EXPECT_FLOAT_EQ(w->x, 400.0f);
    EXPECT_FLOAT_EQ(w->y, 240.0f);
    EXPECT_FLOAT_EQ(w->scaleX, 1.0f);
    EXPECT_FALSE(w->isOpening());
}

TEST_F(WindowTransitionTest, DefaultPopOutShrinksTowardsTheCentreAndFinishesTheClose) {
    auto* w = makeWindow<FinishLoggingWindow>(200, 120);
    w->setPosition(400, 240, 0);
    w->open(true, -1);
    w->hide();
    w->animateOut();
    expectAnimation(running(w, &w->alpha), 0.0f, 0.2f, 2);
    expectAnimation(running(w, &w->scaleX), 0.9f, 0.2f, 5);
    expectAnimation(running(w, &w->scaleY), 0.9f, 0.2f, 5);
    expectAnimation(running(w, &w->x), 410.0f, 0.2f, 5);
    expectAnimation(running(w, &w->y), 246.0f, 0.2f, 5);
    w->log.clear();
    frames().step(19);
    EXPECT_TRUE(w->log.empty());
    EXPECT_TRUE(w->isClosing());
    frames().step(2);
    EXPECT_EQ(w->log, (std::vector<std::string>{"finishClose closing"}));
    EXPECT_EQ(w->alpha, 0.0f);
    EXPECT_FALSE(w->isClosing());
}

TEST_F(WindowTransitionTest, LayoutAnimationsCarryTheTransition) {
    auto* w = makeWindow<FinishLoggingWindow>(200, 120);
    auto* root = new DisplayObject();
    w->getLayoutManager()->setContainer(root);
    // In over 1 s, out over half that.
    root->addMoveTransition(0, 0, 0.0f, 1.0f, -50.0f, 0.0f);
    root->playTransitionsOut(0.0f);
    frames().step(60);
    w->alpha = 0.0f;
    w->show();
    w->animateIn();
    EXPECT_EQ(w->alpha, 1.0f);
    EXPECT_EQ(w->scaleX, 1.0f);
    EXPECT_TRUE(w->log.empty());
    frames().step();
    EXPECT_EQ(w->log, (std::vector<std::string>{"finishOpen open"}));
    frames().step(100);

    w->log.clear();
    w->hide();
    w->animateOut();
    frames().step(48);
    EXPECT_EQ(w->alpha, 1.0f);
    EXPECT_TRUE(w->log.empty());
    frames().step(2);
    EXPECT_NEAR(w->alpha, 0.0f, 1e-3f);
    EXPECT_EQ(w->log, (std::vector<std::string>{"finishClose closing"}));
    // The layout is still moving out: the window went a frame before.
    EXPECT_TRUE(root->isTransitionRunning(false));
}

TEST_F(WindowTransitionTest, WithoutAnimatedTransitionsAlphaSwitchesAndTheFinishFollowsAFrameLater) {
    auto* w = makeWindow<FinishLoggingWindow>(200, 120);
    w->animatedTransitions = 0;
    w->alpha = 0.0f;
    w->show();
    w->animateIn();
    EXPECT_EQ(w->alpha, 1.0f);
    EXPECT_TRUE(w->log.empty());
    frames().step();
    EXPECT_EQ(w->log, (std::vector<std::string>{"finishOpen open"}));
    w->hide();
    w->animateOut();
    EXPECT_EQ(w->alpha, 0.0f);
    EXPECT_EQ(w->log.size(), 1u);
    frames().step();
    EXPECT_EQ(w->log.back(), "finishClose closing");
}

TEST_F(WindowTransitionTest, AFinishStillToComeIsDroppedByTheOppositeTurn) {
    auto* w = makeWindow<FinishLoggingWindow>(200, 120);
    w->animatedTransitions = 0;
    w->show();
    w->animateIn();
    w->hide();
    frames().step(3);
    // The open's finish ran in hide; the one scheduled is not run again.
    EXPECT_EQ(w->log, (std::vector<std::string>{"finishOpen open"}));
    EXPECT_TRUE(w->isClosing());
    w->log.clear();
    w->animateOut();
    w->show();
    frames().step(3);
    EXPECT_EQ(w->log, (std::vector<std::string>{"finishClose closing"}));
    EXPECT_TRUE(w->isOpening());
    // The same with the default pop-in and pop-out.
    w->animatedTransitions = 1;
    w->log.clear();
    w->animateIn();
    frames().step(5);
    w->hide();
    w->animateOut();
    frames().step(30);
    EXPECT_EQ(w->log, (std::vector<std::string>{"finishOpen open", "finishClose closing"}));
}

TEST_F(WindowTransitionTest, ReplacedTransitionsRunInPlaceOfTheDefaults) {
    static std::vector<std::string> calls;
    calls.clear();
    Window::openTransition = [](Window& w) {
        calls.push_back("in");
        w.finishOpen(nullptr);
    };
    Window::closeTransition = [](Window& w) {
        calls.push_back("out");
        w.finishClose(nullptr);
    };
    auto* w = makeWindow(200, 120);
    w->show();
    w->animateIn();
    EXPECT_FALSE(w->isOpening());
    w->hide();
    w->animateOut();
    EXPECT_FALSE(w->isClosing());
    EXPECT_EQ(calls, (std::vector<std::string>{"in", "out"}));
    EXPECT_EQ(w->alpha, 1.0f);
}

TEST_F(WindowTransitionTest, AScreenChangeRetargetsTheRunningMoveAndOtherwiseCentresAtOnce) {
    auto* w = makeWindow(200, 120);
    w->show();
    w->animateIn();
    frames().step(5);
    resizeScreen(800.0f, 600.0f);
    expectAnimation(running(w, &w->x), 300.0f, 0.2f, 5);
    expectAnimation(running(w, &w->y), 240.0f, 0.2f, 5);
    EXPECT_LT(w->x, 400.0f + 10.0f);
    EXPECT_GT(w->x, 300.0f);
    frames().step(20);
    EXPECT_FLOAT_EQ(w->x, 300.0f);
    EXPECT_FLOAT_EQ(w->y, 240.0f);
    // Open, centred, nothing running: straight to the new centre.
    resizeScreen(1000.0f, 500.0f);
    EXPECT_FLOAT_EQ(w->x, 400.0f);
    EXPECT_FLOAT_EQ(w->y, 190.0f);
}

TEST_F(WindowTransitionTest, NothingMovesWhenClosedOrNotCentred) {
    auto* closed = makeWindow(200, 120);
    closed->setPosition(5, 6, 0);
    auto* uncentred = makeWindow(200, 120);
    uncentred->setPosition(7, 8, 0);
    uncentred->open(true, -1);
    ASSERT_EQ(uncentred->centred, 0);
    resizeScreen(800.0f, 600.0f);
    EXPECT_EQ(closed->x, 5.0f);
    EXPECT_EQ(closed->y, 6.0f);
    EXPECT_EQ(uncentred->x, 7.0f);
    EXPECT_EQ(uncentred->y, 8.0f);
    uncentred->close(false);
}

TEST_F(WindowTransitionTest, ResetScaleOnResizeTakesTheScaleBackToOne) {
    auto* w = makeWindow(200, 120);
    w->resetScaleOnResize = 1;
    w->setScale(2.0f, 3.0f, 1.0f);
    resizeScreen(800.0f, 600.0f);
    EXPECT_EQ(w->scaleX, 1.0f);
    EXPECT_EQ(w->scaleY, 1.0f);
}

TEST_F(WindowTransitionTest, CloseAtOnceEndsTransparentAndClosed) {
    auto* w = makeWindow<FinishLoggingWindow>(200, 120);
    w->destroyOnClose = 1;
    TypedReference<Window> alive(w);
    w->show();
    w->animateIn();
    frames().step(3);
    w->hide();
    w->finishCloseAtOnce();
    EXPECT_EQ(w->alpha, 0.0f);
    EXPECT_FALSE(w->isClosing());
    EXPECT_EQ(w->log.back(), "finishClose closing");
    frames().step();
    EXPECT_EQ(alive.get(), nullptr);
}

class WindowLayoutDocumentTest : public WindowTest {};

struct LayoutEventWindow : Window {
    void onLayoutEvent(Event* event) override { heard.push_back(event->type); }
    std::vector<int> heard;
};

TEST_F(WindowLayoutDocumentTest, LoadLayoutFillsTheWindowAndBindsTheCloseButton) {
    useDataFile("windowDoc", "<version>2</version><scenes name=\"winScene\">"
                             "<objects name=\"panel\" type=\"uicomponent\"><self type=\"base\" ori=\"6\" w=\"50\" h=\"40\"/>"
                             "<closeBtn type=\"button\" w=\"20\" h=\"20\"/></objects></scenes>");
    auto* w = makeWindow<LayoutEventWindow>(200, 120);
    w->setChildColor(Window::kBackgroundId, 0x333333, 200, 120);
    w->loadLayout("winScene", "");
    EXPECT_EQ(w->layoutName, "winScene");
    EXPECT_EQ(w->width, 1000.0f);
    EXPECT_EQ(w->height, 600.0f);
    EXPECT_EQ(w->backgroundSprite()->width, 0.0f);
    EXPECT_EQ(w->backgroundSprite()->height, 0.0f);
    DisplayObject* root = w->getLayoutManager()->container();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->parent, w);
    DisplayObject* panel = w->getLayoutManager()->getComponent("panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parent, root);
    auto* closer = dynamic_cast<Button*>(w->getLayoutManager()->getComponent("closeBtn"));
    ASSERT_NE(closer, nullptr);
    EXPECT_EQ(closer->getInputAction(), Window::kCancelAction);
    EXPECT_FALSE(closer->isPromptEnabled());
    EXPECT_TRUE(closer->actionsEnabled);
    // A built child's events reach the window through the manager, once
    // even after a second load.
    w->loadLayout("winScene", "");
    auto* child = dynamic_cast<EventDispatcher*>(w->getLayoutManager()->getComponent("closeBtn"));
    ASSERT_NE(child, nullptr);
    child->dispatchEvent(4242);
    EXPECT_EQ(w->heard, (std::vector<int>{4242}));
}

TEST_F(WindowLayoutDocumentTest, WithoutTheSceneOrACloseButtonNothingBreaks) {
    useDataFile("windowDoc", "<version>2</version><scenes name=\"plain\">"
                             "<objects name=\"panel\" type=\"uicomponent\"><self type=\"base\" ori=\"6\" w=\"50\" h=\"40\"/>"
                             "</objects></scenes>");
    auto* w = makeWindow(200, 120);
    w->loadLayout("missing", "");
    EXPECT_EQ(w->getLayoutManager()->container(), nullptr);
    w->loadLayout("plain", "");
    EXPECT_NE(w->getLayoutManager()->getComponent("panel"), nullptr);
    EXPECT_EQ(w->getLayoutManager()->getComponent("closeBtn"), nullptr);
    w->open(true, -1);
    w->close(false);
}

}  // namespace
}  // namespace keld::testing
