// The alert window: its set-up, the confirm action that waits for the end
// of the open transition, the listeners dropped after a close, and the
// centred message.
#include "engine/ui/windows/AlertWindow.h"

#include <cstdarg>
#include <cstdio>

#include "engine/core/string/Utf8.h"
#include "engine/display/text/TextField.h"
#include "engine/core/object/Functor.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/windows/UILayer2D.h"

namespace keld {

namespace {

char alertWindowFormatBuffer[AlertWindow::kFormatBufferBytes];

constexpr float kAlertWidth = 200.0f;
constexpr float kAlertHeight = 120.0f;
constexpr int32_t kAlertCentredLines = 6;
constexpr float kAlertLineSpacing = 6.0f;

}  // namespace

AlertWindow::AlertWindow() {
    destroyOnClose = 1;
    openMode = 3;
    filtersActions = true;
    className_ = "AlertWindow";
    auto* message = new TextField(std::string(kDefaultLabelFont), 6, 8, 9);
    message->setWordWrap(true);
    message->setAlign(kAlertCentredLines, -1);
    message->setLineSpacing(kAlertLineSpacing);
    message->enableRichText();
    messageField.reset(message);
    addChildWithId(kMessageId, message);
    setSize(kAlertWidth, kAlertHeight);
    // An invisible button as large as the window.
    setChildColorAlpha(kCloseButtonId, 0x000000, 0.0f, kAlertWidth, kAlertHeight);
    setChildColor(kBackgroundId, 0x333333, width, height);
    layout();
}

void AlertWindow::finishOpen(Event* event) {
    Window::finishOpen(event);
    if (Button* button = getCloseButton()) button->addInputAction(kConfirmAction);
}

void AlertWindow::show() {
    Window::show();
    if (Button* button = getCloseButton()) button->removeInputAction(kConfirmAction);
}

void AlertWindow::hide() {
    Window::hide();
    if (isOpen()) return;
    removeAllEventListeners();
    // The layer still hears its window.
    if (UILayer2D* owner = layer.get())
        addEventListenerForAll(SpecificFunctor<DisplayObject, Event*>(owner, &DisplayObject::onEvent));
}

void AlertWindow::layout() {
    Window::layout();
    TextField* message = messageField.get();
    if (layoutRoot() || !message) return;
    const float fieldWidth = width - 2.0f * marginX;
    if (message->width != fieldWidth) {
        message->width = fieldWidth;
        message->invalidateAnimated(AnimatedProperty::Dimension);
    }
    const float px = message->alignX == kAlertCentredLines
                         ? (width - fieldWidth) * 0.5f + messageOffsetX
                         : (width - message->getTextWidth(false)) * 0.5f + messageOffsetX;
    const float textHeight = message->getTextHeight(false);
    Button* button = getCloseButton();
    const float buttonHeight = button ? button->getScaledHeight() : 0.0f;
    float py = 0.0f;
    if (button && buttonHeight >= height * 0.5f) {
        py = (height - textHeight - message->lineSpacing) * 0.5f + messageOffsetY;
        button->centerIn(this, false);
    } else {
        py = (height - buttonHeight - textHeight - message->lineSpacing) * 0.5f + messageOffsetY;
    }
    message->setPosition(px, py, message->z);
}

void AlertWindow::acquireInputLayers() {
    if (openMode == 0 && !getCloseButton()) return;
    acquireInputActionLayer(1, false);
    acquireInputActionLayer(0, false);
}

void AlertWindow::setMessage(std::string_view text) {
    if (TextField* message = messageField.get()) message->setText(text);
    layout();
}

void AlertWindow::setMessagef(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string_view text = formatWholeUtf8(alertWindowFormatBuffer, kFormatBufferBytes, format, arguments);
    va_end(arguments);
    setMessage(text);
}

std::string AlertWindow::getMessage() const {
    const TextField* message = messageField.get();
    if (!message) return std::string();
    return message->richText ? message->richSource : message->getText();
}

}  // namespace keld
