// The button's state machine: the event sequences of pointer, tap, force,
// key, wheel, window, focus and navigation input, the click rule, the tap
// animation, the sounds and the cancels from outside.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/object/ApplicationEvents.h"
#include "engine/input/glyphs/ButtonList.h"
#include "tests/engine/ui/button/ButtonTestSupport.h"

namespace keld::testing {
namespace {

using ButtonIds = std::vector<int>;

class ButtonStateTest : public ButtonTest {};

// --- Pointer press and release -------------------------------------------------------------

TEST_F(ButtonStateTest, ReleaseInPlaceClicksWithSoundAndTapAnimation) {
    auto* b = makeButton(100, 100, 100, 40);
    b->clickSound = "click.wav";
    b->setPressedScale(0.8f, 1.0f);
    // Touch: nothing hovers over the button afterwards.
    EXPECT_TRUE(route(makePress(120, 120, 0, kInputDeviceTouch)));
    EXPECT_EQ(log.ids(), (ButtonIds{1937}));
    frames().run(1.0);
    EXPECT_FLOAT_EQ(b->scaleX, 0.8f);
    // Back to normal first, so the release's jump to the pressed values shows.
    b->scaleX = b->scaleY = 1.0f;
    EXPECT_TRUE(route(makeRelease(125, 120, 0, kInputDeviceTouch)));
    EXPECT_EQ(log.ids(), (ButtonIds{1937, 3022, 1938, 1939}));
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"play click.wav"}));
    EXPECT_FLOAT_EQ(b->scaleX, 0.8f);
    frames().step(2);
    EXPECT_GT(b->scaleX, 0.8f);
    EXPECT_LT(b->scaleX, 1.0f);
    frames().run(0.2);
    EXPECT_FLOAT_EQ(b->scaleX, 1.0f);
    EXPECT_FALSE(b->isPressed());
}

TEST_F(ButtonStateTest, MouseReleasedOverTheButtonHighlightsItAgain) {
    auto* b = makeButton(100, 100, 100, 40);
    route(makePress(120, 120));
    route(makeRelease(121, 120));
    EXPECT_EQ(log.ids(), (ButtonIds{1937, 3022, 1938, 1939}));
    EXPECT_TRUE(b->isPressed());
    EXPECT_EQ(b->pointerId, 0);
    // Not while navigation input is in use, nor when off.
    b->cancelPress();
    setPointerInput(false);
    route(makePress(120, 120));
    route(makeRelease(121, 120));
    EXPECT_FALSE(b->isPressed());
    setPointerInput(true);
    b->hoverRepress = false;
    route(makePress(120, 120));
    route(makeRelease(121, 120));
    EXPECT_FALSE(b->isPressed());
}

TEST_F(ButtonStateTest, ReleasesThatDoNotClick) {
    struct Row {
        const char* name;
        float moveX;
        double heldSeconds;
    };
    const Row rows[] = {{"moved the drag slop", 10.0f, 0.5}, {"held past the long press", 0.0f, 2.1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* b = makeButton(100, 100, 100, 40);
        b->clickSound = "click.wav";
        b->keepPressOnDragOff = true;
        log.clear();
        sounds.clear();
        route(makePress(120, 120));
        frames().run(row.heldSeconds);
        route(makeRelease(120 + row.moveX, 120));
        EXPECT_EQ(log.ids(), (ButtonIds{1937, 1938}));
        EXPECT_TRUE(sounds.calls.empty());
        b->destroy();
    }
}

TEST_F(ButtonStateTest, TapClicksWhateverTheDistanceAndDoubleTapFollows) {
    makeButton(100, 100, 100, 40);
    route(makePress(110, 110, 0, kInputDeviceTouch));
    EXPECT_TRUE(route(makeTap(160, 110, 1, 0, kInputDeviceTouch)));
    EXPECT_EQ(log.ids(), (ButtonIds{1937, 3022, 1938, 1939}));
    log.clear();
    route(makePress(110, 110, 0, kInputDeviceTouch));
    route(makeTap(190, 130, 2, 0, kInputDeviceTouch));
    EXPECT_EQ(log.ids(), (ButtonIds{1937, 3022, 1938, 1939, 1944}));
}

TEST_F(ButtonStateTest, TapEndingOutsideGivesFeedbackAndCancelOnly) {
    auto* b = makeButton(100, 100, 100, 40);
    b->clickSound = "click.wav";
    route(makePress(110, 110));
    EXPECT_FALSE(route(makeTap(300, 300)));
    EXPECT_EQ(log.ids(), (ButtonIds{1937, 3022, 1942}));
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"play click.wav"}));
    EXPECT_FALSE(b->isPressed());
}

TEST_F(ButtonStateTest, DraggingOffCancelsAndDraggingBackRollsOver) {
    makeButton(100, 100, 100, 40);
    // The mouse's primary button goes down (its own record is not routed).
    pointerReport(kPointerPress, 110, 110);
    route(makePress(110, 110));
    route(makeDrag(300, 110, 190, 0));
    EXPECT_EQ(log.ids(), (ButtonIds{1937, 1942, 1938}));
    log.clear();
    // The primary button is still down: the roll-over presses.
    route(makeDrag(120, 110, -180, 0));
    EXPECT_EQ(log.ids(), (ButtonIds{1943, 1937}));
    log.clear();
    route(makeDrag(300, 110, 180, 0));
    pointerReport(kPointerRelease, 300, 110);
    route(makeRelease(300, 110));
    log.clear();
    // Hovering only: highlighted, not pressed.
    route(makeHover(120, 110));
    EXPECT_EQ(log.ids(), (ButtonIds{1943}));
}

// --- Force ------------------------------------------------------------------------------------

TEST_F(ButtonStateTest, ForcePressClicksInPlace) {
    auto* b = makeButton(100, 100, 100, 40);
    b->forceThreshold = 0.5f;
    route(makePress(110, 110));
    route(makeForce(110, 110, 0.6f));
    EXPECT_TRUE(b->isForcePressed());
    route(makeRelease(110, 110));
    EXPECT_EQ(log.ids(), (ButtonIds{1937, 1946, 3022, 1947, 1948, 1938, 1939}));
}

TEST_F(ButtonStateTest, ForceDroppingInPlaceEndsAndClicksTheForce) {
    auto* b = makeButton(100, 100, 100, 40);
    b->forceThreshold = 0.5f;
    route(makePress(110, 110));
    route(makeForce(110, 110, 0.6f));
    log.clear();
    route(makeForce(112, 110, 0.2f));
    EXPECT_EQ(log.ids(), (ButtonIds{1947, 1948}));
    EXPECT_TRUE(b->isPressed());
    EXPECT_FALSE(b->isForcePressed());
}

// --- Keys, pads and the wheel -------------------------------------------------------------------

TEST_F(ButtonStateTest, BoundKeyPressesAndClicksNeverAsALongPress) {
    auto* b = makeButton<KeyBoundButton>(100, 100, 100, 40);
    EXPECT_TRUE(route(makeKeyDown(42, "Jump")));
    EXPECT_EQ(log.ids(), (ButtonIds{1937}));
    EXPECT_EQ(b->pointerId, Button::kActionPointer);
    frames().run(3.0);
    EXPECT_FALSE(b->isLongPress());
    EXPECT_TRUE(route(makeKeyUp(42, "Jump")));
    EXPECT_EQ(log.ids(), (ButtonIds{1937, 3022, 1938, 1939}));
    // Another key is not the button's.
    log.clear();
    EXPECT_FALSE(route(makeKeyDown(7)));
    EXPECT_TRUE(log.empty());
}

TEST_F(ButtonStateTest, PadRecordWithoutAPadIsPassedOn) {
    auto* b = makeButton(100, 100, 100, 40);
    b->anyPadButton = true;
    EXPECT_FALSE(route(makePadDown(kPadA)));
    EXPECT_TRUE(log.empty());
    connectGamePad();
    EXPECT_TRUE(route(makePadDown(kPadA)));
    EXPECT_EQ(log.ids(), (ButtonIds{1937}));
}

TEST_F(ButtonStateTest, WheelUpClicksInPlace) {
    auto* b = makeButton(100, 100, 100, 40);
    b->hoverRepress = false;
    EXPECT_FALSE(route(makeWheel(110, 110, 1.0f)));
    EXPECT_TRUE(log.empty());
    b->wheelUpClicks = true;
    EXPECT_FALSE(route(makeWheel(110, 110, -1.0f)));
    EXPECT_TRUE(route(makeWheel(110, 110, 1.0f)));
    EXPECT_EQ(log.ids(), (ButtonIds{1937, 3022, 1938, 1939}));
    EXPECT_FALSE(b->isPressed());
}

// --- Windows, enabling, other pointers --------------------------------------------------------------

TEST_F(ButtonStateTest, ModalWindowReleasesAHeldButtonWithoutClick) {
    auto* b = makeButton(100, 100, 100, 40);
    route(makePress(110, 110));
    log.clear();
    // A window without a screen leaves the press alone.
    applicationEvents().dispatchEvent(ApplicationEventIds::WINDOW_OPENED);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(b->isPressed());
    buttonTestWindowScreenOn() = true;
    applicationEvents().dispatchEvent(ApplicationEventIds::WINDOW_OPENED);
    EXPECT_EQ(log.ids(), (ButtonIds{1938}));
    EXPECT_FALSE(b->isPressed());
    route(makeRelease(110, 110));
    EXPECT_EQ(log.ids(), (ButtonIds{1938}));
}

TEST_F(ButtonStateTest, DisabledLockedOrInputOffButtonsTakeNothing) {
    auto* b = makeButton(100, 100, 100, 40);
    b->disable();
    EXPECT_FALSE(route(makePress(110, 110)));
    b->enable();
    setInputLocked(true);
    EXPECT_FALSE(route(makePress(110, 110)));
    b->ignoresInputLock = true;
    EXPECT_TRUE(route(makePress(110, 110)));
    EXPECT_EQ(log.ids(), (ButtonIds{1937}));
    log.clear();
    b->darkenOnPress();
    EXPECT_EQ(b->background()->getColor(), 0xBFBFBF);
    b->setInputEnabled(false);
    EXPECT_FALSE(b->isPressed());
    EXPECT_EQ(b->background()->getColor(), 0xFFFFFF);
    EXPECT_TRUE(log.empty());
}

TEST_F(ButtonStateTest, HiddenButtonsTakeNoPointerInputButKeepTheirKeys) {
    struct Row {
        const char* name;
        bool parentHidden;
        int device;
        bool tap;
    };
    const Row rows[] = {{"itself hidden, mouse", false, kInputDevicePointer, false},
                        {"itself hidden, touch tap", false, kInputDeviceTouch, true},
                        {"parent hidden, mouse", true, kInputDevicePointer, false},
                        {"parent hidden, touch tap", true, kInputDeviceTouch, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* parent = addToLayer<UIComponent>();
        auto* b = makeButton<KeyBoundButton>(100, 100, 100, 40);
        parent->addChild(b);
        log.clear();
        (row.parentHidden ? static_cast<DisplayObject*>(parent) : b)->hide();
        EXPECT_FALSE(route(makePress(120, 120, 0, row.device)));
        EXPECT_FALSE(route(row.tap ? makeTap(120, 120, 1, 0, row.device) : makeRelease(120, 120, 0, row.device)));
        EXPECT_TRUE(log.empty());
        EXPECT_FALSE(b->isPressed());
        // Its key still presses and clicks it.
        EXPECT_TRUE(route(makeKeyDown(42, "Jump")));
        EXPECT_TRUE(route(makeKeyUp(42, "Jump")));
        EXPECT_EQ(log.ids(), (ButtonIds{1937, 3022, 1938, 1939}));
        parent->destroy();
    }
}

TEST_F(ButtonStateTest, AButtonHiddenWhilePressedEndsThePressWithoutAClick) {
    auto* b = makeButton(100, 100, 100, 40);
    route(makePress(120, 120, 0, kInputDeviceTouch));
    b->hide();
    EXPECT_FALSE(route(makeTap(120, 120, 1, 0, kInputDeviceTouch)));
    EXPECT_EQ(log.ids(), (ButtonIds{1937, 1942, 1938}));
    EXPECT_FALSE(b->isPressed());
}

TEST_F(ButtonStateTest, SecondPointerChangesNothing) {
    auto* b = makeButton(100, 100, 100, 40);
    route(makePress(110, 110, 0));
    const float pressedAt = b->pressTime;
    frames().run(0.5);
    route(makePress(150, 120, 1, kInputDeviceTouch));
    route(makeRelease(150, 120, 1, kInputDeviceTouch));
    EXPECT_EQ(log.ids(), (ButtonIds{1937}));
    EXPECT_EQ(b->pointerId, 0);
    EXPECT_FLOAT_EQ(b->pressX, 110.0f);
    EXPECT_FLOAT_EQ(b->pressTime, pressedAt);
}

TEST_F(ButtonStateTest, NavigationHighlightAdoptsTheNextTapAnywhere) {
    auto* b = makeButton(100, 100, 100, 40);
    b->highlightByNavigation();
    EXPECT_EQ(b->pointerId, Button::kNavigationPointer);
    EXPECT_EQ(log.ids(), (ButtonIds{1943}));
    int clickedIndex = -1;
    struct Ear : ReferenceObject {
        int* out;
        void hear(Event* e) { *out = static_cast<ButtonEvent*>(e)->inputEvent->index; }
    } ear;
    ear.out = &clickedIndex;
    b->addEventListener(Button::CLICKED, SpecificFunctor<Ear, Event*>(&ear, &Ear::hear));
    EXPECT_TRUE(route(makeTap(400, 300, 1, 3)));
    EXPECT_EQ(log.ids(), (ButtonIds{1943, 3022, 1938, 1939}));
    EXPECT_EQ(clickedIndex, 3);
    b->removeEventListenersOf(&ear);
}

TEST_F(ButtonStateTest, DefaultClickSoundGoesThroughTheThrottle) {
    Button::defaultClickSound() = "tap.wav";
    auto* a = makeButton(0, 0, 50, 40, "a");
    auto* c = makeButton(100, 0, 50, 40, "c");
    a->useDefaultSounds = c->useDefaultSounds = true;
    a->activateByNavigation();
    c->activateByNavigation();
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"throttled tap.wav defaultTap 0.1", "throttled tap.wav defaultTap 0.1"}));
    // Interface sounds off: silence; a muted button never clicks aloud.
    sounds.clear();
    setUiSoundsEnabled(false);
    a->activateByNavigation();
    setUiSoundsEnabled(true);
    c->muted = true;
    c->activateByNavigation();
    EXPECT_TRUE(sounds.calls.empty());
}

// --- Focus and navigation ------------------------------------------------------------------------------

TEST_F(ButtonStateTest, FocusGainedFlashesThePressAndKeepsThePressedLook) {
    FocusManager::setGlobalNavigation(false);
    useGamePadInput();
    setPointerInput(false);
    auto* b = makeButton(100, 100, 100, 40);
    b->darkenOnPress();
    b->setFocused(true, 2);
    EXPECT_EQ(log.ids(), (ButtonIds{3020, 1943, 1937, 1942, 1938}));
    EXPECT_FALSE(b->isPressed());
    EXPECT_TRUE(b->showsPressedLook());
    EXPECT_EQ(b->background()->getColor(), 0xBFBFBF);
    // A click while focused keeps the pressed look too.
    b->activateByNavigation();
    EXPECT_EQ(b->background()->getColor(), 0xBFBFBF);
    log.clear();
    b->setFocused(false, 2);
    EXPECT_EQ(log.ids(), (ButtonIds{3021}));
    EXPECT_EQ(b->background()->getColor(), 0xFFFFFF);
}

TEST_F(ButtonStateTest, FocusOfKindOneIsAPress) {
    FocusManager::setGlobalNavigation(false);
    auto* b = makeButton(100, 100, 100, 40);
    b->setFocused(true, 1);
    EXPECT_EQ(log.ids(), (ButtonIds{3020, 1937}));
    EXPECT_EQ(b->pointerId, Button::kActionPointer);
    log.clear();
    b->setFocused(false, 1);
    EXPECT_EQ(log.ids(), (ButtonIds{3021, 1942, 1938}));
}

TEST_F(ButtonStateTest, NavigationActivationClicksWithoutFeedbackEvent) {
    auto* b = makeButton(100, 100, 100, 40);
    b->activateByNavigation();
    EXPECT_EQ(log.ids(), (ButtonIds{1937, 1938, 1939}));
    log.clear();
    b->highlightByNavigation();
    b->unhighlightByNavigation();
    EXPECT_EQ(log.ids(), (ButtonIds{1943, 1942, 1938}));
    // Not activatable: nothing.
    log.clear();
    b->disable();
    b->activateByNavigation();
    EXPECT_TRUE(log.empty());
}

TEST_F(ButtonStateTest, FocusConfirmActivatesAndDispatches3019) {
    FocusManager::setGlobalNavigation(false);
    auto* b = makeButton(100, 100, 100, 40);
    EXPECT_TRUE(b->activateFocus());
    EXPECT_EQ(log.ids(), (ButtonIds{1937, 1938, 1939, 3019}));
}

// --- The global list and the broadcasts --------------------------------------------------------------------

TEST_F(ButtonStateTest, ListLinksEveryButtonInCreationOrder) {
    const int32_t before = Button::buttonCount();
    auto* a = makeButton(0, 0, 50, 40, "a");
    auto* c = makeButton(100, 0, 50, 40, "c");
    auto* d = makeButton(200, 0, 50, 40, "d");
    EXPECT_EQ(Button::buttonCount(), before + 3);
    EXPECT_EQ(Button::lastButton(), d);
    EXPECT_EQ(a->nextInList(), c);
    c->destroy();
    deleteDeferredObjects();
    EXPECT_EQ(a->nextInList(), d);
    EXPECT_EQ(d->prevButton, a);
    EXPECT_EQ(Button::buttonCount(), before + 2);
}

TEST_F(ButtonStateTest, OtherPressesOfThePointerAreCancelledQuietly) {
    auto* a = makeButton(0, 0, 50, 40, "a");
    auto* c = makeButton(100, 0, 50, 40, "c");
    route(makePress(110, 10));
    log.clear();
    ASSERT_TRUE(isButtonListInstalled());
    cancelOtherPresses(a, 0);
    EXPECT_FALSE(c->isPressed());
    EXPECT_TRUE(log.empty());
    // The touch broadcasts reach the button holding the index.
    route(makePress(110, 10, 2, kInputDeviceTouch));
    EXPECT_EQ(c->pointerId, 2);
    broadcastPointerPress(2);
    EXPECT_FALSE(c->isPressed());
}

TEST_F(ButtonStateTest, ButtonsInOneScrollPaneShareIt) {
    struct Pane : UIComponent {
        bool isScrollPane() const override { return true; }
    };
    auto* pane = addToLayer<Pane>();
    auto* inside = add<Button>(pane);
    auto* alsoInside = add<Button>(pane);
    auto* outside = addToLayer<Button>();
    inside->setPressed(true);
    inside->pointerId = 0;
    outside->setPressed(true);
    outside->pointerId = 0;
    cancelOtherPresses(alsoInside, 0);
    EXPECT_FALSE(inside->isPressed());
    EXPECT_TRUE(outside->isPressed());
}

TEST_F(ButtonStateTest, FrameCheckCancelsAPressWhoseParentFadedOut) {
    auto* parent = addToLayer<UIComponent>();
    auto* b = add<Button>(parent);
    b->startFrameUpdates();
    b->setPressed(true);
    frames().step();
    EXPECT_TRUE(b->isPressed());
    parent->alpha = 0.0f;
    frames().step();
    EXPECT_FALSE(b->isPressed());
}

}  // namespace
}  // namespace keld::testing
