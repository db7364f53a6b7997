// The confirm window: its two buttons, the answers, the dimming while input
// waits to come back, and the layout of the buttons and the message.
#include "engine/ui/windows/ConfirmWindow.h"

#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/display/text/TextField.h"
#include "engine/localisation/Labels.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/button/LabelButton.h"

namespace keld {

namespace {

constexpr const char* kConfirmWindowConfirmAction = "GenericConfirm";
constexpr const char* kConfirmWindowCancelAction = "GenericCancel";
constexpr int32_t kConfirmWindowOkLabel = 0;
constexpr int32_t kConfirmWindowCancelLabel = 1;
constexpr int32_t kConfirmWindowButtonColour = 0x999999;
constexpr float kConfirmWindowButtonWidth = 100.0f;
constexpr float kConfirmWindowButtonHeight = 30.0f;
constexpr float kConfirmWindowDimFactor = 0.3f;
// The binding variant that forces the prompt glyph on.
constexpr uint8_t kConfirmWindowPromptOn = 1;

const char* confirmWindowActionOf(int32_t id) {
    return id == ConfirmWindow::kConfirmButtonId ? kConfirmWindowConfirmAction : kConfirmWindowCancelAction;
}

void confirmWindowSetAlpha(DisplayObject* object, float alpha) {
    object->alpha = alpha;
    object->invalidateAnimated(AnimatedProperty::Alpha);
}

}  // namespace

ConfirmWindow::ConfirmWindow() {
    className_ = "ConfirmWindow";
    openMode = 1;
    confirmWindow = 1;
    filtersActions = true;
    showsPointer = 1;
    for (int32_t id : {kConfirmButtonId, kCancelButtonId}) {
        auto* button = new LabelButton();
        button->setInputActionWithVariant(confirmWindowActionOf(id), kConfirmWindowPromptOn);
        button->setChildColor(kBackgroundId, kConfirmWindowButtonColour, kConfirmWindowButtonWidth,
                              kConfirmWindowButtonHeight);
        button->setChildText(kLabelId, std::string(), std::string(kDefaultLabelFont), 6, -1);
        button->addEventListenerForAll(SpecificFunctor<DisplayObject, Event*>(this, &DisplayObject::onEvent));
        addChildWithId(id, button);
        (id == kConfirmButtonId ? confirmButton : cancelButton) = button;
    }
    if (Button* own = getCloseButton()) confirmWindowSetAlpha(own, 0.0f);
    setDefaultLabels();
    enable(0.0f);
}

ConfirmWindow::~ConfirmWindow() { destroyAllChildren(); }

// --- Buttons and labels ------------------------------------------------------------------------------

Button* ConfirmWindow::setButton(int32_t id, Button* button) {
    if (!button || (id != kConfirmButtonId && id != kCancelButtonId)) return button;
    TypedReference<Button>& slot = id == kConfirmButtonId ? confirmButton : cancelButton;
    Button* current = slot.get();
    // Released and then kept, it would be freed while in use.
    if (current == button) return button;
    if (current) {
        current->removeEventListenersOf(this);
        current->removeFromParent();
        current->destroy(true);
    }
    slot = button;
    button->setInputActionWithVariant(confirmWindowActionOf(id), kConfirmWindowPromptOn);
    button->addEventListenerForAll(SpecificFunctor<DisplayObject, Event*>(this, &DisplayObject::onEvent));
    if (layoutRoot() && button->parent) {
        childrenById[id] = TypedReference<DisplayObject>(button);
    } else {
        addChildWithId(id, button);
    }
    layout();
    return button;
}

void ConfirmWindow::setButtonLabels(const std::string& confirmText, const std::string& cancelText) {
    // An empty font keeps the label's own.
    if (Button* button = confirmButton.get()) button->setChildText(kLabelId, confirmText, std::string(), 0, -1);
    if (Button* button = cancelButton.get()) button->setChildText(kLabelId, cancelText, std::string(), 0, -1);
    layout();
}

void ConfirmWindow::setDefaultLabels() {
    setButtonLabels(getLabel(kConfirmWindowOkLabel), getLabel(kConfirmWindowCancelLabel));
}

void ConfirmWindow::refreshButtonLabels() {
    for (Button* button : {confirmButton.get(), cancelButton.get()}) {
        auto* labelled = dynamic_cast<LabelButton*>(button);
        TextField* label = labelled ? labelled->label() : nullptr;
        if (label && label->layoutDirty) label->layout(0);
    }
}

// --- Answers -------------------------------------------------------------------------------------------------

void ConfirmWindow::onEvent(Event* event) {
    AlertWindow::onEvent(event);
    if (!event || event->type != Button::CLICKED) return;
    if (event->target && event->target == confirmButton.get()) {
        confirm();
    } else if (event->target && event->target == cancelButton.get()) {
        cancel();
    }
}

void ConfirmWindow::answer(bool confirmed) {
    if (!isOpen()) return;
    result = confirmed;
    // A listener may close or release the window: it lives to the end.
    Reference self(this);
    dispatchEvent(confirmed ? CONFIRMED : CANCELLED);
    if (!self.get()) return;
    if (confirmed ? closeOnConfirm : closeOnCancel) close(true);
}

void ConfirmWindow::confirm() { answer(true); }

void ConfirmWindow::cancel() { answer(false); }

// --- Overrides -------------------------------------------------------------------------------------------------

void ConfirmWindow::setInputEnabled(bool on, float delay) {
    AlertWindow::setInputEnabled(on, delay);
    Button* buttons[2] = {confirmButton.get(), cancelButton.get()};
    float* saved[2] = {&savedConfirmAlpha, &savedCancelAlpha};
    for (int i = 0; i < 2; ++i) {
        Button* button = buttons[i];
        if (!button) continue;
        if (isInputEnabled()) {
            if (*saved[i] >= 0.0f) {
                confirmWindowSetAlpha(button, *saved[i]);
                *saved[i] = -1.0f;
            }
        } else if (delay > 0.0f && *saved[i] < 0.0f) {
            // Dimmed once: a second call keeps the first alpha to go back to.
            *saved[i] = button->alpha;
            confirmWindowSetAlpha(button, button->alpha * kConfirmWindowDimFactor);
        }
    }
}

void ConfirmWindow::show() { Window::show(); }

void ConfirmWindow::finishOpen(Event* event) { Window::finishOpen(event); }

void ConfirmWindow::onOpened() {
    AlertWindow::onOpened();
    result = false;
    if (relabelOnOpen) {
        setDefaultLabels();
        relabelOnOpen = false;
    }
}

void ConfirmWindow::acquireInputLayers() {
    acquireInputActionLayer(1, false);
    acquireInputActionLayer(0, false);
}

void ConfirmWindow::layout() {
    if (layoutRoot()) {
        Window::layout();
        return;
    }
    AlertWindow::layout();
    Button* confirmB = confirmButton.get();
    Button* cancelB = cancelButton.get();
    if (!confirmB || !cancelB) return;
    Button* first = confirmFirst ? confirmB : cancelB;
    Button* second = confirmFirst ? cancelB : confirmB;
    const float y = marginY;
    float firstX = 0.0f, secondX = 0.0f;
    if (centerButtons) {
        firstX = (width - cancelB->getScaledWidth() - confirmB->getScaledWidth() - buttonGap) * 0.5f;
        secondX = firstX + first->getScaledWidth() + buttonGap;
    } else {
        secondX = width - marginX - second->getScaledWidth();
        firstX = secondX - buttonGap - first->getScaledWidth();
    }
    first->setPosition(firstX + buttonOffsetX + (shiftByPivot ? first->pivotX : 0.0f),
                       y + buttonOffsetY + (shiftByPivot ? first->pivotY : 0.0f), first->z);
    second->setPosition(secondX + buttonOffsetX + (shiftByPivot ? second->pivotX : 0.0f),
                        y + buttonOffsetY + (shiftByPivot ? second->pivotY : 0.0f), second->z);
    if (TextField* message = messageField.get()) {
        const float confirmHeight = confirmB->getScaledHeight();
        const float textHeight = message->getTextHeight(false);
        const float py = (height - confirmHeight - confirmB->y - textHeight - message->lineSpacing) * 0.5f +
                         confirmHeight + marginY + messageOffsetY;
        message->setPosition(message->x, py, message->z);
    }
}

}  // namespace keld
