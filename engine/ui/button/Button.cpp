#include "engine/ui/button/Button.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Device.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/object/ApplicationEvents.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/DisplayKinds.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/input/InputLock.h"
#include "engine/input/Mouse.h"
#include "engine/input/glyphs/ButtonList.h"
#include "engine/input/glyphs/InputIcons.h"
#include "engine/ui/focus/FocusManager.h"

namespace keld {

Button* Button::listHead = nullptr;
Button* Button::listTail = nullptr;
int32_t Button::listCount = 0;

namespace {

Button::WindowScreenQuery buttonWindowScreenQuery = nullptr;

// The nearest ancestor that is a scroll pane, or null.
const DisplayObject* buttonScrollPaneOf(const DisplayObject* object) {
    for (const DisplayObject* up = object ? object->parent : nullptr; up; up = up->parent) {
        if (up->isUIComponent() && static_cast<const UIComponent*>(up)->isScrollPane()) return up;
    }
    return nullptr;
}

ButtonListCalls buttonListCalls() {
    ButtonListCalls calls;
    calls.first = [] { return Button::firstButton(); };
    calls.next = [](Button* button) { return button->nextInList(); };
    calls.resetPointerPress = [](Button* button, int index) { button->onPointerIndexPressed(index); };
    calls.releasePointerPress = [](Button* button, int index) { button->onPointerIndexReleased(index); };
    calls.cancelPointerPress = [](Button* button, int index) { button->onOtherButtonPressed(index); };
    calls.sameScrollPane = [](Button* a, Button* b) { return buttonScrollPaneOf(a) == buttonScrollPaneOf(b); };
    calls.isReleased = [](Button* button) { return button->isReleased(); };
    calls.refreshPrompt = [](Button* button) { button->updatePrompt(); };
    calls.refreshInputState = [](Button* button) { button->updateActionVisibility(); };
    return calls;
}

void installButtonListAtStart() { Button::installList(); }
void removeButtonListAtExit() { resetButtonList(); }

INITIALIZER(installButtonListAtStart, removeButtonListAtExit);

}  // namespace

// --- Life ------------------------------------------------------------------------------------------

Button::Button() {
    className_ = "Button";
    kindCode = DisplayKind::kButton;
    tooltipDelay = Device::deviceClass() == 2 ? 0.2f : 0.4f;
    tooltipBlocksClick = Device::deviceClass() != 2;
    promptAlignH = InputIcons::settings().promptAlign[0];
    promptAlignV = InputIcons::settings().promptAlign[1];
    auto* back = new Sprite();
    addChildWithId(kBackgroundId, back);
    backgroundSprite.reset(back);
    applicationEvents().addEventListener(ApplicationEventIds::WINDOW_OPENED,
                                         SpecificFunctor<Button, Event*>(this, &Button::onWindowShown));
    linkIntoList();
}

Button::~Button() {
    unlinkFromList();
    if (updating) stopFrameUpdates();
    applicationEvents().removeEventListener(ApplicationEventIds::WINDOW_OPENED,
                                            SpecificFunctor<Button, Event*>(this, &Button::onWindowShown));
    listenForBindings(false);
    releaseHoldAndTooltip();
    if (handCursorShown) setHandCursor(false);
}

void Button::installList() { installButtonList(buttonListCalls()); }

void Button::linkIntoList() {
    if (prevButton || nextButton || listHead == this) return;
    prevButton = listTail;
    if (listTail) {
        listTail->nextButton = this;
    } else {
        listHead = this;
    }
    listTail = this;
    ++listCount;
}

void Button::unlinkFromList() {
    if (!prevButton && !nextButton && listHead != this) return;
    (prevButton ? prevButton->nextButton : listHead) = nextButton;
    (nextButton ? nextButton->prevButton : listTail) = prevButton;
    prevButton = nextButton = nullptr;
    --listCount;
}

std::string& Button::defaultPressSound() {
    static auto* name = new std::string();
    return *name;
}

std::string& Button::defaultReleaseSound() {
    static auto* name = new std::string();
    return *name;
}

std::string& Button::defaultClickSound() {
    static auto* name = new std::string();
    return *name;
}

Button::WindowScreenQuery Button::setWindowScreenQuery(WindowScreenQuery query) {
    WindowScreenQuery previous = buttonWindowScreenQuery;
    buttonWindowScreenQuery = query;
    return previous;
}

bool Button::isWindowScreenEnabled() { return buttonWindowScreenQuery && buttonWindowScreenQuery(); }

// --- Overrides -------------------------------------------------------------------------------------

void Button::setInputEnabled(bool on, float delay) {
    UIComponent::setInputEnabled(on, delay);
    if (!isInputEnabled()) cancelPress();
}

void Button::onDisplayStateChanged() {
    UIComponent::onDisplayStateChanged();
    updateActionVisibility();
    updatePrompt();
}

bool Button::isInputTarget(bool lenient) const {
    if (!UIComponent::isInputTarget(lenient)) return false;
    return lenient || !hasUsableInputAction();
}

void Button::collectFocusItems(FocusManagerBase* manager, int32_t skipBound, int32_t skipSelf, int32_t depth) {
    if (manager && (depth > 0 || !skipSelf) && (!skipBound || !hasUsableInputAction())) manager->addItem(this, 0, 0);
    UIComponent::collectFocusItems(manager, skipBound, skipSelf, depth);
}

void Button::setParent(DisplayObject* newParent) {
    UIComponent::setParent(newParent);
    if (newParent && promptGlyph) updatePrompt();
}

// --- Queries ---------------------------------------------------------------------------------------

bool Button::isBoundTo(const std::string& name) const {
    if (name.empty()) return false;
    return std::find(actions.begin(), actions.end(), name) != actions.end();
}

float Button::getPressDuration() const {
    if (!pressed || pressTime <= 0.0f) return 0.0f;
    return float(currentTime()) - pressTime;
}

bool Button::isLongPress() const {
    if (!pressAction.empty()) return false;
    return float(currentTime()) - pressTime > longPressTime;
}

bool Button::isPressedByPointer() const {
    return pressed && pointerId >= 0 && pointerId != kFocusPointer && pointerId != kActionPointer;
}

bool Button::showsPressedLook() const {
    if (pressed) return true;
    return isFocused() && pressedWhileFocused && FocusManager::isNavigationHighlightAllowed() &&
           FocusManager::isNavigationInputActive();
}

bool Button::isStillHeld() const {
    if (!pressed) return false;
    if (pointerPress) {
        Mouse* mouse = Mouse::current();
        return mouse->slot(Mouse::kLeftSlot).down || mouse->slot(Mouse::kRightSlot).down;
    }
    if (softPress) return false;
    return distanceFromPress(pointerX, pointerY) < tapSlop;
}

bool Button::isSamePointer(const InputEvent& event) const {
    if (pressAction.empty()) return pointerId == event.index;
    return event.actionName == pressAction;
}

bool Button::matchesInputEvent(const InputEvent& event) const {
    if (event.device == kInputDeviceGamePad && anyPadButton) return true;
    if (event.device == kInputDeviceKeyboard && anyKey) return true;
    return isBoundTo(event.actionName);
}

bool Button::isActivatable() const {
    if (!isInputEnabled() || !isEnabled()) return false;
    if (inputLocked() && !ignoresInputLock) return false;
    for (const DisplayObject* up = parent; up; up = up->parent) {
        if (!up->isInputEnabled() || !(up->alpha > 0.0f)) return false;
    }
    return true;
}

bool Button::ignoresEvent(const InputEvent& event) const {
    if (!inputTargetEnabled) return true;
    if (inputTargetEnabled == 1 && hiddenReasons != 0 && event.actionName.empty()) return true;
    return false;
}

float Button::distanceFromPress(float px, float py) const { return std::hypot(px - pressX, py - pressY); }

// --- Per-frame updates -------------------------------------------------------------------------------

void Button::startFrameUpdates() {
    if (updating) return;
    updating = GlobalEvents::addEventListener(GlobalEvents::UPDATE_SCENE,
                                              SpecificFunctor<Button, Event*>(this, &Button::onFrame));
}

void Button::stopFrameUpdates() {
    if (!updating) return;
    GlobalEvents::removeEventListener(GlobalEvents::UPDATE_SCENE,
                                      SpecificFunctor<Button, Event*>(this, &Button::onFrame));
    updating = false;
}

void Button::updateFrameListening() {
    if (updating) return;
    if (tooltip || holdEnabled || (frameStepping && background() && backgroundFrameCount() > 1)) startFrameUpdates();
}

int32_t Button::backgroundFrameCount() const {
    const DisplayObject* back = background();
    if (!back) return 1;
    return back->isSprite() ? static_cast<const Sprite*>(back)->animationFrameCount : std::max(back->frameCount, 1);
}

void Button::setForceTouch(float threshold, bool required, float hitX, float hitY, float hitWidth,
                           float hitHeight) {
    forceThreshold = threshold;
    forceRequired = required;
    setCustomHitRectangle(Rectangle(hitX, hitY, hitWidth, hitHeight));
}

void Button::clearForceTouch() {
    forceThreshold = 0.0f;
    customHitArea = false;
}

void Button::disableAndCancel() {
    disable(0.0f);
    if (!isEnabled()) cancelPress();
}

}  // namespace keld
