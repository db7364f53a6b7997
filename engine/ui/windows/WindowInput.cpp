// Windows: input by open mode, the layout of the fixed parts and the
// input-action layers a window holds while it is on top.
#include "engine/ui/windows/Window.h"

#include "engine/display/text/TextField.h"
#include "engine/ui/button/Button.h"

namespace keld {

bool Window::dispatchInput(InputEvent& event) {
    // A window in a layer sees nothing while closed.
    if (layer && !opened) return true;
    // Mode 2 swallows everything, its own buttons' events too.
    if (opened && openMode == 2) return false;
    if (!UIComponent::dispatchInput(event)) return false;
    if (isCancelRelease(event)) {
        close(true);
        return false;
    }
    if (passPress) return true;
    if (isEnabled() && isInputEnabled() && opened) return !hitTestPoint(&event, false, event.x, event.y);
    return true;
}

bool Window::isCancelRelease(const InputEvent& event) const {
    return (openMode == 3 || openMode == 5) && (event.type == kInputKeyUp || event.type == kInputPadButtonUp) &&
           event.actionName == kCancelAction;
}

bool Window::blocksInput(const InputEvent& event) const {
    return !isCancelRelease(event) && UIComponent::blocksInput(event);
}

void Window::layout() {
    UIComponent::layout();
    if (Sprite* back = background.get(); back && sizeToBackground && back->width > 0.0f && back->height > 0.0f) {
        if (width != back->width || height != back->height) setDimensions(back->width, back->height);
    }
    if (TextField* title = titleField.get()) {
        const float textHeight = title->getTextHeight(false);
        title->setPosition(marginX + titleOffsetX, height - marginY - textHeight + titleOffsetY, title->z);
    }
    Button* button = closeButton.get();
    if (placeCloseButton && button) {
        // Its far edges marginX and marginY inside the corner at (width, height).
        button->setPosition(width - (button->width - button->pivotX) * button->scaleX - marginX,
                            height - (button->height - button->pivotY) * button->scaleY - marginY, button->z);
        // A close button with no size of its own is a point in the corner:
        // its key cap hangs down from it into the window, never out past the
        // window's top edge (nor the screen's, for a window that fills it).
        // Given a size later, it takes its cap inside again.
        const bool point = button->width <= 0.0f || button->height <= 0.0f;
        const int32_t from = point ? 1 : 0, to = point ? 0 : 1;
        if (bool(closeCapHung) != point && button->promptAlignV == from) {
            closeCapHung = point ? 1 : 0;
            button->setPromptPlacement(button->promptAlignH, to, button->promptOffsetX, button->promptOffsetY,
                                       button->promptScale);
        }
    }
}

void Window::acquireInputLayers() {
    if (inputLayersDisabled) return;
    const Button* button = closeButton.get();
    if (openMode != 0 || (button && button->hasInputActions())) acquireInputActionLayer(1, false);
    for (int32_t id : extraInputLayers) acquireInputActionLayer(id, false);
}

void Window::addInputLayers(bool layer0, bool layer1, bool layer2, bool layer3) {
    const bool wanted[4] = {layer0, layer1, layer2, layer3};
    for (int32_t id = 0; id < 4; ++id) {
        if (wanted[id]) extraInputLayers.insert(id);
    }
}

}  // namespace keld
