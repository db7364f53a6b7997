// The UI layer's services over its stack: alerts and prompts with reuse,
// layer messages with de-duplication and the throttle on the process clock,
// fades, flashes, the item viewer, and the arranging mode over open windows.
#include <cmath>

#include "UILayer2DTestSupport.h"
#include "engine/core/os/Clock.h"
#include "engine/display/sprite/Fill.h"
#include "engine/display/text/TextField.h"
#include "engine/input/PinchGesture.h"
#include "engine/localisation/Labels.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/layout/LayoutManager.h"
#include "engine/ui/progress/LabelBox.h"
#include "engine/ui/windows/ConfirmWindow.h"

namespace keld::testing {
namespace {

constexpr int kUiLayerTestLabelId = 9871;

class UiLayerOverlayTest : public UiLayerTest {
protected:
    Layout* messages() const { return uiLayer->getLayerMessages(); }
    int32_t messageCount() const { return messages()->getNumChildren(); }
};

// --- Layer messages ----------------------------------------------------------------------------

TEST_F(UiLayerOverlayTest, RepeatedMessagesRefreshInTheDefaultModeAndStackInModeZero) {
    EXPECT_NE(uiLayer->showLayerMessage("hello", 0, 3.0f), nullptr);
    EXPECT_EQ(uiLayer->showLayerMessage("hello", 0, 3.0f), nullptr);
    EXPECT_EQ(messageCount(), 1);
    EXPECT_NE(uiLayer->showLayerMessageWithMode("hello", 0, 0, 3.0f), nullptr);
    EXPECT_EQ(messageCount(), 2);
    auto* box = static_cast<LabelBox*>(messages()->getChildAt(0));
    EXPECT_EQ(box->getClassName(), "LabelBox");
    EXPECT_FALSE(box->autoSize);
    EXPECT_FLOAT_EQ(box->background()->width, 1000.0f - 2.0f * 2.0f);
    EXPECT_TRUE(box->label()->richText);
}

TEST_F(UiLayerOverlayTest, ModeNewestRefreshesOnlyTheLastMessageAndModeAnyTheFirstMatch) {
    for (int32_t mode : {UILayer2D::kMessageRefreshNewest, UILayer2D::kMessageRefreshAny}) {
        SCOPED_TRACE(mode);
        uiLayer->hideAllLayerMessages(0.0f);
        frames().run(0.1);
        ASSERT_EQ(messageCount(), 0);
        uiLayer->showLayerMessageWithMode("a", 0, 0, -1.0f);
        uiLayer->showLayerMessageWithMode("b", 0, 0, -1.0f);
        LabelBox* shown = uiLayer->showLayerMessageWithMode("a", 0, mode, -1.0f);
        EXPECT_EQ(shown != nullptr, mode == UILayer2D::kMessageRefreshNewest);
        EXPECT_EQ(messageCount(), mode == UILayer2D::kMessageRefreshNewest ? 3 : 2);
    }
}

TEST_F(UiLayerOverlayTest, AMessageOfThreeSecondsFadesFromThreeAndIsGoneAtThreePointSix) {
    LabelBox* box = uiLayer->showLayerMessage("timed", 0, 3.0f);
    ASSERT_NE(box, nullptr);
    TypedReference<LabelBox> alive(box);
    EXPECT_EQ(box->alpha, 1.0f);
    frames().run(2.9);
    EXPECT_EQ(box->alpha, 1.0f);
    frames().run(0.2);
    EXPECT_LT(box->alpha, 1.0f);
    EXPECT_GT(box->alpha, 0.0f);
    frames().run(0.6);
    EXPECT_EQ(alive.get(), nullptr);
    EXPECT_EQ(messageCount(), 0);
}

TEST_F(UiLayerOverlayTest, RefreshingRestartsTheFadeOut) {
    LabelBox* box = uiLayer->showLayerMessage("again", 0, 1.0f);
    TypedReference<LabelBox> alive(box);
    frames().run(0.9);
    uiLayer->showLayerMessage("again", 0, 1.0f);
    frames().run(0.9);
    ASSERT_NE(alive.get(), nullptr);
    EXPECT_EQ(box->alpha, 1.0f);
    EXPECT_TRUE(uiLayer->hideLayerMessage("again"));
    EXPECT_FALSE(uiLayer->hideLayerMessage("other"));
    frames().run(0.7);
    EXPECT_EQ(alive.get(), nullptr);
}

TEST_F(UiLayerOverlayTest, TheThrottleRunsOnTheProcessClockThroughLongRunsAndSuspension) {
    FakeClock& clock = frames().clock();
    // Every message new: the answer tells shown from suppressed.
    uiLayer->defaultMessageMode = 0;
    const auto show = [&] { return uiLayer->showLayerMessageThrottled("t", "key", 0, 2.0f, -1.0f) != nullptr; };
    for (double start : {0.0, 30.0 * 86400.0}) {
        SCOPED_TRACE(start);
        clock.advance(start);
        uiLayer->messageThrottle.clear();
        EXPECT_TRUE(show());
        clock.advance(1.999);
        EXPECT_FALSE(show());
        clock.advance(0.001);
        EXPECT_TRUE(show());
        clock.advance(1.0);
        // At once, and the interval starts again from here.
        EXPECT_NE(uiLayer->showLayerMessageNow("t", "key", 0, 2.0f, -1.0f), nullptr);
        clock.advance(1.5);
        EXPECT_FALSE(show());
        clock.advance(0.5);
        EXPECT_TRUE(show());
    }
    // Suspended and resumed inside the interval: the stored time still holds.
    application->suspend();
    EXPECT_EQ(uiLayer->showLayerMessage("s", 0, -1.0f), nullptr);
    clock.advance(1.0);
    application->resume();
    EXPECT_FALSE(show());
    clock.advance(1.0);
    EXPECT_TRUE(show());
    // A bad interval suppresses nothing, a huge one stays finite.
    EXPECT_NE(uiLayer->showLayerMessageThrottled("n", "nan", 0, std::nanf(""), -1.0f), nullptr);
    EXPECT_NE(uiLayer->showLayerMessageThrottled("n", "nan", 0, std::nanf(""), -1.0f), nullptr);
    EXPECT_NE(uiLayer->showLayerMessageThrottled("h", "huge", 0, 1e30f, -1.0f), nullptr);
    EXPECT_EQ(uiLayer->showLayerMessageThrottled("h", "huge", 0, 1e30f, -1.0f), nullptr);
}

TEST_F(UiLayerOverlayTest, AnEscapedPeerLineIsShownLiterallyWithoutAnImage) {
    const std::string line = escapeLabelArgument("[{fill:num:100000000}]");
    LabelBox* box = uiLayer->showLayerMessage(line, 0, -1.0f);
    ASSERT_NE(box, nullptr);
    TextField* field = box->label();
    EXPECT_EQ(field->getSourceText(), line);
    EXPECT_EQ(field->getText(), line);
    EXPECT_FALSE(field->hasChildren());
}

// --- Alerts and prompts ---------------------------------------------------------------------------

TEST_F(UiLayerOverlayTest, AClosedAlertStillInTheLayerIsReused) {
    Window* first = uiLayer->showAlert("one", -1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->openMode, 3);
    first->destroyOnClose = 0;
    first->close(true);
    frames().run(0.3);
    Window* second = uiLayer->showAlert("two", 4);
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->openMode, 4);
    EXPECT_EQ(static_cast<AlertWindow*>(second)->getMessage(), "two");
    // Open, it is not reused; a confirm is of another kind.
    Window* third = uiLayer->showAlert("three", -1);
    EXPECT_NE(third, first);
    EXPECT_EQ(uiLayer->showAlert("", -1), nullptr);
    third->close(false);
    second->close(false);
}

TEST_F(UiLayerOverlayTest, APromptWithALabelShowsTheLabelsText) {
    registerLabel(0, kUiLayerTestLabelId, "UiLayerTestPrompt", "from the label");
    uiLayer->setPromptText("both", "from the text");
    uiLayer->setPromptLabel("both", kUiLayerTestLabelId);
    uiLayer->setPromptText("text", "only text");
    EventLog log;
    log.listen(*uiLayer, "layer");
    auto* alert = static_cast<AlertWindow*>(uiLayer->showPrompt("both", -1));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getMessage(), "from the label");
    EXPECT_EQ(alert->getName(), "both");
    EXPECT_EQ(uiLayer->showPrompt("none", -1), nullptr);
    EXPECT_EQ(log.ids(), (std::vector<int>{21213, 21215}));
    // The key names one window: shown again, the same one.
    alert->destroyOnClose = 0;
    alert->close(false);
    EXPECT_EQ(uiLayer->showPrompt("both", -1), alert);
    EXPECT_EQ(static_cast<AlertWindow*>(uiLayer->showPrompt("text", -1))->getMessage(), "only text");
    uiLayer->closeAllAlerts();
    EXPECT_FALSE(uiLayer->isAlertOpen("both"));
    EXPECT_FALSE(uiLayer->isAlertOpen("text"));
}

TEST_F(UiLayerOverlayTest, RemovingAnOpenAlertByNameTakesItOutAndNamesStayUnique) {
    Window* alert = uiLayer->createAlert("news", "hi", false);
    ASSERT_NE(alert, nullptr);
    EXPECT_FALSE(alert->isOpen());
    EXPECT_EQ(uiLayer->createAlert("news", "again", false), nullptr);
    alert->open(true, -1);
    EXPECT_TRUE(uiLayer->isAlertOpen("news"));
    uiLayer->removeAlertByName("news");
    EXPECT_EQ(uiLayer->getAlertByName("news"), nullptr);
    EXPECT_TRUE(uiLayer->getWindows().empty());
    EXPECT_EQ(alert->layer.get(), nullptr);
    EXPECT_FALSE(uiLayer->isWindowScreenEnabled());
    alert->close(false);
}

TEST_F(UiLayerOverlayTest, ClosingAnUnknownAlertStillTellsTheLayer) {
    EventLog log;
    log.listen(*uiLayer, "layer");
    uiLayer->closeAlertNamed("nobody");
    EXPECT_EQ(log.ids(), (std::vector<int>{21216}));
}

TEST_F(UiLayerOverlayTest, AConfirmCallsItsFunctorOnConfirmation) {
    struct Heard : ReferenceObject {
        void hear(Event* event) { types.push_back(event ? event->type : -1); }
        std::vector<int> types;
    } heard;
    Window* window = uiLayer->showConfirm("sure?", SpecificFunctor<Heard, Event*>(&heard, &Heard::hear), -1);
    auto* confirm = dynamic_cast<ConfirmWindow*>(window);
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->openMode, 3);
    EXPECT_FLOAT_EQ(confirm->backgroundSprite()->width, 250.0f);
    EXPECT_EQ(uiLayer->showConfirm("", SpecificFunctor<Heard, Event*>(&heard, &Heard::hear), -1), nullptr);
    frames().run(0.3);
    confirm->confirm();
    EXPECT_EQ(heard.types, (std::vector<int>{ConfirmWindow::CONFIRMED}));
    frames().run(0.3);
}

TEST_F(UiLayerOverlayTest, ReleasingAlertsDestroysThem) {
    TypedReference<Window> a(uiLayer->createAlert("a", "x", false));
    TypedReference<Window> b(uiLayer->createAlert("b", "y", true));
    uiLayer->releaseAllAlerts();
    deleteDeferredObjects();
    EXPECT_EQ(a.get(), nullptr);
    EXPECT_EQ(b.get(), nullptr);
    EXPECT_TRUE(uiLayer->getWindows().empty());
}

// --- Fades and flashes -------------------------------------------------------------------------------

TEST_F(UiLayerOverlayTest, AFadeInWithADelayShowsTheObjectWithinAFrameOfIt) {
    auto* sprite = addToLayer<Sprite>();
    uiLayer->fadeIn(sprite, 0.0f, 0.5f);
    EXPECT_EQ(sprite->alpha, 0.0f);
    frames().run(0.45);
    EXPECT_EQ(sprite->alpha, 0.0f);
    frames().step(2);
    // Summed frame steps may leave the last step a hair short of the end.
    EXPECT_NEAR(sprite->alpha, 1.0f, 1e-5f);
    uiLayer->fadeIn(sprite, -1.0f, 0.0f);
    EXPECT_EQ(sprite->alpha, 1.0f);
}

TEST_F(UiLayerOverlayTest, AFlashCoversTheScreenHoldsThenFadesAndGoes) {
    Fill* fill = uiLayer->flash(0xFF0000, 0.8f, 0.5f, 1.0f, 0.0f);
    TypedReference<Fill> alive(fill);
    EXPECT_FLOAT_EQ(fill->width, 2000.0f);
    EXPECT_FLOAT_EQ(fill->height, 1600.0f);
    EXPECT_FLOAT_EQ(fill->x, 500.0f);
    EXPECT_FLOAT_EQ(fill->y, 300.0f);
    EXPECT_FLOAT_EQ(fill->pivotX, 1000.0f);
    EXPECT_TRUE(fill->onTop);
    EXPECT_TRUE(fill->visibilityCounter >= 1);
    EXPECT_FLOAT_EQ(fill->alpha, 0.8f);
    frames().run(0.95);
    EXPECT_FLOAT_EQ(fill->alpha, 0.8f);
    frames().run(0.6);
    EXPECT_EQ(alive.get(), nullptr);

    struct Hidden : UILayer2D {
        bool areFlashesVisible() const override { return false; }
    };
    auto* hidden = make<Hidden>();
    Fill* unseen = hidden->flash(0xFF0000, 0.8f, 0.5f, 1.0f, 0.0f);
    EXPECT_LT(unseen->visibilityCounter, 1);
    Fill* pulse = hidden->flashPulse(0x00FF00, 0.6f, 1.0f, 0.0f, 0.0f);
    EXPECT_LT(pulse->visibilityCounter, 1);
    EXPECT_EQ(pulse->alpha, 0.0f);
}

// --- The item viewer ---------------------------------------------------------------------------------

struct UiLayerViewerLayer : UILayer2D {
    bool isViewerOpen() const override { return open; }
    bool showViewerItem(int32_t index) override {
        shown.push_back(index);
        return true;
    }
    bool open = false;
    std::vector<int32_t> shown;
};

TEST_F(UiLayerOverlayTest, TheViewerStepsRoundItsItems) {
    auto* viewer = make<UiLayerViewerLayer>();
    viewer->showNextViewerItem();
    EXPECT_TRUE(viewer->shown.empty());
    viewer->viewerItems = {"a", "b", "c"};
    for (int i = 0; i < 4; ++i) viewer->showNextViewerItem();
    EXPECT_EQ(viewer->shown, (std::vector<int32_t>{0, 1, 2, 0}));
    viewer->viewerIndex = -1;
    viewer->shown.clear();
    viewer->showPreviousViewerItem();
    viewer->showPreviousViewerItem();
    EXPECT_EQ(viewer->shown, (std::vector<int32_t>{2, 1}));
    viewer->closeViewerItem();
    EXPECT_EQ(viewer->viewerIndex, -1);
}

TEST_F(UiLayerOverlayTest, AnOpenViewerZoomsItsTargetOnAPinchAndTakesEverything) {
    auto* viewer = make<UiLayerViewerLayer>();
    auto* target = new Sprite();
    viewer->addChild(target);
    viewer->zoomTarget = target;
    pinchValues().pinchDistance = 1000.0f;
    InputEvent pinch = makePointerRecord(kInputPinchOut, 0, 0, 0, kInputDevicePointer);
    viewer->open = true;
    EXPECT_FALSE(viewer->dispatchInput(pinch));
    EXPECT_FLOAT_EQ(target->scaleX, 1.0f + 1000.0f * 0.00006f);
    EXPECT_FLOAT_EQ(target->scaleZ, target->scaleX);
    InputEvent in = makePointerRecord(kInputPinchIn, 0, 0, 0, kInputDevicePointer);
    EXPECT_FALSE(viewer->dispatchInput(in));
    EXPECT_FLOAT_EQ(target->scaleX, 1.0f);
    InputEvent key = makeKeyDown(3);
    EXPECT_FALSE(viewer->dispatchInput(key));
    viewer->open = false;
    EXPECT_TRUE(viewer->dispatchInput(key));
    viewer->closeViewerItem();
    EXPECT_EQ(viewer->zoomTarget.get(), nullptr);
    pinchValues().pinchDistance = 0.0f;
}

// --- Arranging over open windows ---------------------------------------------------------------------------

TEST_F(UiLayerOverlayTest, ArrangingHidesOpenWindowsAndTheScreenAndGivesThemBack) {
    auto* a = addLayerWindow(200, 120);
    auto* b = addLayerWindow(200, 120);
    a->open(false, 3);
    b->open(false, 0);
    LayoutManager* manager = uiLayer->layoutManager;
    ASSERT_TRUE(manager->setEditMode(1));
    for (DisplayObject* object : {static_cast<DisplayObject*>(a), static_cast<DisplayObject*>(b),
                                  static_cast<DisplayObject*>(screen())}) {
        EXPECT_EQ(object->cullMode, 2);
        EXPECT_FALSE(object->inputEnabled);
    }
    ASSERT_TRUE(manager->setEditMode(0));
    for (DisplayObject* object : {static_cast<DisplayObject*>(a), static_cast<DisplayObject*>(b),
                                  static_cast<DisplayObject*>(screen())}) {
        EXPECT_EQ(object->cullMode, 0);
        EXPECT_TRUE(object->inputEnabled);
    }
    a->close(false);
    b->close(false);
}

}  // namespace
}  // namespace keld::testing
