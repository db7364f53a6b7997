// Drop-downs: life, opening and closing the list, the picker window and the
// label that shows the selection.
#include "engine/ui/dropdown/DropDown.h"

#include <algorithm>

#include "engine/app/KeldApplication.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/display/AnimatedValue.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/component/ChildFactory.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/lists/List.h"
#include "engine/ui/windows/UILayer2D.h"
#include "engine/ui/windows/Window.h"

namespace keld {

namespace {

DisplayObject* dropDownMakeForEntry() { return new DropDown(); }

void dropDownRegister() { registerChildType("dropdown", &dropDownMakeForEntry); }
void dropDownUnregister() {
    // A factory registered after this one stays.
    const ChildFactory previous = registerChildType("dropdown", nullptr);
    if (previous != &dropDownMakeForEntry && previous) registerChildType("dropdown", previous);
}

int dropDownFactoryCount = 0;
const Initializer dropDownFactoryInitializer(dropDownFactoryCount, &dropDownRegister, &dropDownUnregister);

// The label ids a row's text is looked up under, in order.
constexpr int32_t kDropDownLabelIds[] = {LabelToggle::kOnLabelId, LabelToggle::kOffLabelId, UIComponent::kLabelId};

}  // namespace

// --- Life -------------------------------------------------------------------------------------------------

DropDown::DropDown() {
    className_ = "DropDown";
    toggleManager.muteSelected = false;
    toggleManager.promptsEnabled = false;
    if (FocusManager* focus = toggleManager.focusManager()) focus->setOwner(this);
    toggleManager.addEventListener(ToggleManager::SELECTION_CHANGED,
                                   SpecificFunctor<DropDown, Event*>(this, &DropDown::onSelectionChanged));
    auto* rows = new List(List::kVertical, kListWidth, kListHeight);
    rows->alpha = 0.0f;
    rows->queueCumulative();
    list.reset(rows);
}

DropDown::~DropDown() {
    globalDelayObject().cancelDelayedCallsOf(this);
    if (List* rows = list.get()) {
        // The fade's end must not detach a list that is going anyway.
        globalAnimator().stopAnimationsOf(rows);
        listenToItemClicks(false);
        list.reset();
        if (rows->parent) {
            rows->parent->destroyChild(rows);
        } else {
            rows->destroyLater();
        }
    }
    if (Window* window = pickerWindow.get()) {
        window->removeEventListener(Window::CLOSED,
                                    SpecificFunctor<DropDown, Event*>(this, &DropDown::onPickerHidden));
    }
    pickerWindow.reset();
}

// --- Opening and closing ------------------------------------------------------------------------------------

void DropDown::setState(bool value) {
    const bool was = on;
    LabelToggle::setState(value);
    if (on == was) return;
    if (on) {
        attachList();
        positionList();
        openList();
    } else {
        closeList();
    }
}

void DropDown::open() { setState(true); }

void DropDown::close() {
    closePicker();
    setState(false);
}

void DropDown::showList() {
    if (!pickerMode) attachList();
    positionList();
    openList();
}

void DropDown::hideList() {
    closeList();
    closePicker();
}

void DropDown::toggleList() {
    if (pickerMode) {
        if (pickerWindow.get()) {
            hideList();
        } else {
            showList();
        }
        return;
    }
    const List* rows = list.get();
    if (rows && rows->alpha > 0.0f) {
        hideList();
    } else {
        showList();
    }
}

void DropDown::closePicker() {
    if (Window* window = pickerWindow.get()) window->close(true);
}

void DropDown::onPickerHidden(Event* event) {
    auto* window = event ? dynamic_cast<Window*>(event->target) : nullptr;
    if (!window) return;
    window->removeEventListener(Window::CLOSED, SpecificFunctor<DropDown, Event*>(this, &DropDown::onPickerHidden));
    if (window != pickerWindow.get()) return;
    if (List* rows = list.get()) rows->removeFromParent();
    pickerWindow.reset();
    setState(false);
}

void DropDown::attachList() {
    List* rows = list.get();
    if (!rows) return;
    if (listAtRoot) {
        DisplayObject* top = parent;
        if (!top) return;
        while (top->parent) top = top->parent;
        if (rows->parent != top) {
            rows->removeFromParent();
            top->addChild(rows);
        } else {
            top->setChildIndex(rows, top->getNumChildren() - 1);
        }
        return;
    }
    markListOnTop(true);
    if (rows->parent != this) {
        rows->removeFromParent();
        addChild(rows);
    } else {
        setChildIndex(rows, getNumChildren() - 1);
    }
}

void DropDown::resizePart(DisplayObject* part, float newWidth, float newHeight) {
    if (!part) return;
    if (part->isSprite()) {
        static_cast<Sprite*>(part)->setDimensions(newWidth, newHeight);
        return;
    }
    part->width = newWidth;
    part->height = newHeight;
    part->invalidateAnimated(AnimatedProperty::Dimension);
}

void DropDown::detachList(Event* event) {
    if (List* rows = list.get()) rows->removeFromParent();
}

void DropDown::markListOnTop(bool value) {
    List* rows = list.get();
    if (rows && rows->onTop != value) rows->setOnTop(value);
}

void DropDown::listenToItemClicks(bool value) {
    List* rows = list.get();
    if (!rows) return;
    const SpecificFunctor<DropDown, Event*> listener(this, &DropDown::onItemClicked);
    for (DisplayObject* item : rows->items) {
        if (!item) continue;
        item->removeEventListener(Button::CLICKED, listener);
        if (value) item->addEventListener(Button::CLICKED, listener);
    }
}

void DropDown::openList() {
    List* rows = list.get();
    if (!rows) return;
    // 1. The picker window, once.
    if (pickerMode && !(pickerWindow.get() && rows->parent == pickerWindow.get())) {
        rows->removeFromParent();
        if (!pickerWindow.get()) buildPicker();
    }
    // 2. Fade in.
    AnimatorObject& animator = globalAnimator();
    animator.stopAnimationsOf(rows);
    if (Animation* fade = animateAlpha(rows, 0, 0, kListFade, 1.0f, 0.0f)) {
        fade->addEventListener(Animation::EVENT_FINISHED,
                               SpecificFunctor<DropDown, Event*>(this, &DropDown::onListShown));
    }
    // 3.
    scrollOpenedList();
    // 4.
    if (!pickerMode && listOnTop) markListOnTop(true);
    // 5. Focus on the selection, the group live.
    if (FocusManager* focus = rows->getLayoutFocusManager()) {
        if (ToggleButton* selected = toggleManager.getSelectedToggle()) {
            focus->focusObject(selected, false);
        } else {
            focus->focusCell(0, 0, true);
        }
    }
    toggleManager.activate();
    // 6. Cancel closes it.
    acquireInputActionLayer(1, false);
    addInputAction(kCancelAction);
    updatePrompt();
    if (listFollows) startFrameUpdates();
    dispatchEvent(DROPDOWN_OPENED);
}

void DropDown::buildPicker() {
    List* rows = list.get();
    const SafeAreaBounds& bounds = safeAreaBounds();
    const float s = componentScale();
    const Vector3 p = localToScreen(width * 0.5f, 0.0f, 0.0f, true);
    // 2. As tall as the screen.
    setListHeight(bounds.getHeightInLayoutUnits());
    if (DisplayObject* back = rows->getChildById(kBackgroundId)) {
        const float sy = back->scaleY != 0.0f ? back->scaleY : 1.0f;
        resizePart(back, back->width, bounds.getScreenHeight() / sy * (1.0f / s));
        back->setPosition(back->x, -bounds.getY(), back->z);
    }
    // 3. Room above the first row and below the last, so that every row
    // can be scrolled to the drop-down's height.
    const float above = std::max(0.0f, bounds.getHeight() / s - p.y - height * scaleY);
    const float below = std::max(0.0f, p.y);
    // 4.
    rows->setClipping(false);
    rows->updateClipEachFrame = false;
    rows->inputOutsideViewport = true;
    // 5.
    Layout* arranged = rows->getLayout();
    const SpecificFunctor<DropDown, Event*> clicked(this, &DropDown::onItemClicked);
    for (size_t i = 0; i < rows->items.size(); ++i) {
        DisplayObject* item = rows->items[i];
        if (!item) continue;
        if (arranged) {
            arranged->clearGapBefore(item);
            arranged->clearGapAfter(item);
            if (i == 0 && above > 0.0f) arranged->setGapBefore(item, above);
        }
        if (closeOnSelect) {
            item->removeEventListener(Button::CLICKED, clicked);
            item->addEventListener(Button::CLICKED, clicked);
        }
    }
    if (arranged && !rows->items.empty() && below > 0.0f && rows->items.back()) {
        arranged->setGapAfter(rows->items.back(), below);
    }
    // 6.
    rows->layout();
    auto* window = new Window();
    pickerWindow.reset(window);
    window->openMode = 3;
    window->animatedTransitions = 0;
    window->destroyOnClose = 1;
    window->setSize(rows->width * rows->scaleX, bounds.getHeightInLayoutUnits());
    window->setScale(s, s, s);
    const float scaledWidth = window->width * window->scaleX;
    float left = p.x - scaledWidth * 0.5f;
    left = std::min(left, bounds.getWidth() - scaledWidth - kPickerMargin);
    left = std::max(left, kPickerMargin);
    window->setPosition(left, window->y, window->z);
    window->centred = 0;
    // 7.
    window->addChild(rows);
    window->addEventListener(Window::CLOSED, SpecificFunctor<DropDown, Event*>(this, &DropDown::onPickerHidden));
    KeldApplication* app = KeldApplication::current();
    UILayer2D* uiLayer = app ? dynamic_cast<UILayer2D*>(app->sceneLayer2D()) : nullptr;
    if (uiLayer) uiLayer->addWindow(window);
    if (FocusManager* focus = window->windowFocusManager()) {
        focus->clearItems();
        focus->addItem(rows, 0, 0);
        focus->usePrimaryMoveAction();
    }
    window->open(true, -1);
}

void DropDown::scrollOpenedList() {
    List* rows = list.get();
    const int32_t selected = toggleManager.firstOnIndex();
    if (pickerMode && selected >= 0) {
        const SafeAreaBounds& bounds = safeAreaBounds();
        const Vector3 q = localToScreen(0.0f, height, 0.0f, true);
        rows->scrollToItemIndex(selected, 0, 0.0f, 0.0f, -std::max(0.0f, bounds.getHeight() - q.y));
        const float y = rows->getScrollY();
        const float m = rows->getMaxScrollY();
        const float from = y >= m - kPickerHintDistance * 0.5f ? y - kPickerHintDistance : y + kPickerHintDistance;
        rows->scrollToPosition(0.0f, from, 0.0f, 0.0f);
        rows->scrollToPosition(0.0f, y, kHintDuration, 0.0f);
    } else if (scrollHint) {
        rows->scrollToPosition(0.0f, kScrollHintDistance, 0.0f, 0.0f);
        rows->scrollToPosition(0.0f, 0.0f, kHintDuration, 0.0f);
    } else if (selected >= 0) {
        rows->scrollToItemIndex(selected, -1, 0.0f, 0.0f, 0.0f);
    }
}

void DropDown::closeList() {
    toggleManager.deactivate();
    releaseInputActionLayer(1);
    removeInputAction(kCancelAction);
    if (pickerWindow.get()) {
        // The window's hidden event comes back through onPickerHidden.
        closePicker();
        return;
    }
    listenToItemClicks(false);
    if (List* rows = list.get()) {
        globalAnimator().stopAnimationsOf(rows);
        if (Animation* fade = animateAlpha(rows, 0, 0, kListFade, 0.0f, 0.0f)) {
            fade->addEventListener(Animation::EVENT_FINISHED,
                                   SpecificFunctor<DropDown, Event*>(this, &DropDown::detachList));
        } else {
            detachList(nullptr);
        }
        if (FocusManager* focus = rows->getLayoutFocusManager()) focus->deactivate();
        if (listOnTop) markListOnTop(false);
    }
    updatePrompt();
    dispatchEvent(DROPDOWN_CLOSED);
}

void DropDown::onItemClicked(Event* event) { closeList(); }

// --- The label ------------------------------------------------------------------------------------------

void DropDown::onSelectionChanged(Event* event) { updateLabel(true); }

void DropDown::updateLabel(bool notify) {
    std::string text;
    if (ToggleButton* selected = toggleManager.getSelectedToggle()) {
        const TextField* label = nullptr;
        if (selected->isUIComponent()) {
            for (const int32_t id : kDropDownLabelIds) {
                DisplayObject* part = selected->getChildById(id);
                if (part && part->isTextField()) {
                    label = static_cast<const TextField*>(part);
                    break;
                }
            }
        }
        text = !label || labelFromName ? selected->getName() : label->getSourceText();
    }
    setLabelText(text, std::string());
    if (closeOnSelect) close();
    if (notify) dispatchEvent(DROPDOWN_SELECTION_CHANGED);
}

// --- Overrides ------------------------------------------------------------------------------------------

void DropDown::setProperties(const Data& entry) {
    itemProperties = entry;
    LabelToggle::setProperties(entry);
    if (List* rows = list.get()) {
        const float sw = width * scaleX;
        rows->setSize(sw, std::max(kListHeight, 3.0f * height * scaleY));
    }
}

void DropDown::layout() {
    ToggleButton::layout();
    if (List* rows = list.get()) rows->layout();
    positionList();
}

void DropDown::onFrame(Event* event) {
    Button::onFrame(event);
    if (listFollows && on) positionList();
}

}  // namespace keld
