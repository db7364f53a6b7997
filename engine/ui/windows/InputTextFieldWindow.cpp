// The text-input window: building, placement, the fade in and out, and the
// checks of a text the platform view ended with.
#include "engine/ui/windows/InputTextFieldWindow.h"

#include <algorithm>

#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/ApplicationEvents.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/string/ChatFilter.h"
#include "engine/core/string/PathNames.h"
#include "engine/core/string/Utf8.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/graphics/providers/UIBounds.h"
#include "engine/input/Mouse.h"
#include "engine/localisation/Labels.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/text/InputTextField.h"
#include "engine/ui/text/InputTextFormField.h"
#include "engine/ui/text/TextViewPlatform.h"
#include "engine/ui/windows/UILayer2D.h"

namespace keld {

namespace {

constexpr float kTextWindowParked = -1000.0f;
constexpr float kTextWindowFadeIn = 0.2f * 0.75f;
constexpr float kTextWindowFadeOut = 0.2f;
constexpr int kTextWindowEaseQuadOut = 2;
constexpr float kTextWindowMessageSeconds = 2.0f;
constexpr float kTextWindowFormHeight = 100.0f;
constexpr float kTextWindowFormMaxWidth = 400.0f;
constexpr const char* kTextWindowFont = "Arial.ttf";

UILayer2D* textWindowTopLayer() {
    KeldApplication* application = KeldApplication::current();
    return application ? dynamic_cast<UILayer2D*>(application->topLayer()) : nullptr;
}

}  // namespace

// --- Life ----------------------------------------------------------------------------------------------

InputTextFieldWindow::InputTextFieldWindow() { setUpWindow(nullptr); }

InputTextFieldWindow::InputTextFieldWindow(InputTextField* field) { setUpWindow(field); }

void InputTextFieldWindow::setUpWindow(InputTextField* field) {
    className_ = "InputTextFieldWindow";
    openMode = 3;
    filtersActions = true;
    extraInputLayers.insert(1);
    inputField = field;
    build();
}

InputTextFieldWindow::~InputTextFieldWindow() {
    if (frameListening_) {
        GlobalEvents::removeEventListener(
            GlobalEvents::UPDATE_SCENE,
            SpecificFunctor<InputTextFieldWindow, Event*>(this, &InputTextFieldWindow::onFrameUpdate));
    }
    InputTextField::events().removeEventListenersOf(this);
    applicationEvents().removeEventListenersOf(this);
    if (UILayer2D* source = alertSource_.get()) source->removeEventListenersOf(this);
    if (inputField) inputField->destroy(true);
    inputField = nullptr;
}

// --- Building --------------------------------------------------------------------------------------------

void InputTextFieldWindow::build() {
    IUIBounds* bounds = uiBounds();
    const float w = bounds ? bounds->getScreenWidth() : stageWidth();
    const float h = bounds ? bounds->getScreenHeight() : stageHeight();
    setSize(w, h);
    if (!inputField) {
        inputField = new InputTextField(1, w * 0.5f, h * 0.5f, 0.6f * stageWidth(),
                                        Device::deviceClass() == 0 ? 60.0f : 300.0f);
        inputField->setFont(0, 14);
        inputField->setAppearance(2, 0, 0);
        inputField->setMaxLength(maxLength);
    }
    inputField->setPosition(kTextWindowParked, kTextWindowParked);
    inputField->deactivate();

    if (TextField* title = getTitleField()) {
        title->setFont(kTextWindowFont, 6, 8, 9);
        title->setAlign(6, -1);
        title->setWordWrap(true);
        title->setColorHex(0xCCCCCC, -1.0f);
        title->setLineSpacing(4.0f);
    }

    auto* form = new InputTextFormField(std::string(), std::string(), w * 0.5f, kTextWindowFormHeight);
    if (TextField* text = form->textFieldPart()) {
        text->setFont(kTextWindowFont, 8, 8, 9);
        text->setAlign(6, -1);
        text->setColorHex(0xFFFFFF, -1.0f);
    }
    form->setTextField(inputField);
    if (DisplayObject* back = form->background()) {
        back->alpha = 0.0f;
        back->invalidateAnimated(AnimatedProperty::Alpha);
    }
    formField = form;
    addChildWithId(kFormFieldId, form);

    setChildColorAlpha(kBackgroundId, 0x000000, 0.8f, w, h);

    const SpecificFunctor<DisplayObject, Event*> hook(this, &DisplayObject::onEvent);
    InputTextField::events().addEventListenerForAll(hook);
    // A window closing over this one gives the view back.
    applicationEvents().addEventListener(ApplicationEventIds::WINDOW_CLOSED, hook);
    if (UILayer2D* top = textWindowTopLayer()) {
        top->addEventListener(UILayer2D::ALERT_SHOWN, hook);
        alertSource_ = top;
    }
    if (Button* close = getCloseButton()) close->setActionsAndPromptEnabled(true, false);
    layout();
}

void InputTextFieldWindow::setTitle(const std::string& text, const std::string& style) {
    if (TextField* title = getTitleField()) {
        title->setText(text);
        if (!style.empty()) title->setStyle(style);
    }
    layout();
}

void InputTextFieldWindow::setText(std::string_view text, const std::string& style) {
    std::string value(text);
    if (maxLength > 0 && inputTextCodePoints(value) > maxLength) value = utf8SubstringByCount(value, 0, maxLength);
    if (inputField) inputField->setText(value);
    if (!style.empty()) {
        if (InputTextFormField* form = formField.get()) {
            if (TextField* part = form->textFieldPart()) part->setStyle(style);
        }
    }
}

void InputTextFieldWindow::onFrameUpdate(Event*) {
    if (!isOpen()) return;
    // The engine draws the text unless the platform's views draw their own.
    if (!textViewPlatform().drawsTextViews()) return;
    if (InputTextFormField* form = formField.get(); form && form->alpha != 0.0f) {
        form->alpha = 0.0f;
        form->invalidateAnimated(AnimatedProperty::Alpha);
    }
}

// --- Placement --------------------------------------------------------------------------------------------

void InputTextFieldWindow::layout() {
    Window::layout();
    InputTextFormField* form = formField.get();
    if (!form) return;
    const float w = width, h = height;
    const float formWidth = std::min(kTextWindowFormMaxWidth, w > h ? w * 0.5f : w * 0.8f);
    if (auto* back = dynamic_cast<Sprite*>(form->background())) {
        if (back->width != formWidth) back->setDimensions(formWidth, back->height);
    }
    form->layout();
    if (TextField* title = getTitleField(); title && title->width != formWidth) {
        title->width = formWidth;
        title->invalidateAnimated(AnimatedProperty::Dimension);
    }
    placeContents();
}

void InputTextFieldWindow::placeContents() {
    InputTextFormField* form = formField.get();
    TextField* title = getTitleField();
    if (!form || !title) return;
    const float w = width, h = height;
    const float th = title->getText().empty() ? 0.0f : title->getTextHeight(false);
    float formY = h * 0.8f + contentOffsetY - form->height;
    if (!title->getText().empty()) formY -= th + titleGap;
    form->setPosition((w - form->width) * 0.5f + contentOffsetX, formY, form->z);
    title->setPosition((w - title->width) * 0.5f + contentOffsetX,
                       std::min(h * 0.7f + titleGap + contentOffsetY, h - th - titleGap), title->z);
}

void InputTextFieldWindow::centerOnScreen(Event*) { layout(); }

// --- Opening and closing ------------------------------------------------------------------------------------

void InputTextFieldWindow::onOpened() {
    result.clear();
    setText("", std::string());
    layout();
}

void InputTextFieldWindow::finishOpen(Event* event) {
    if (raiseField && inputField) {
        placeContents();
        const TextField* title = getTitleField();
        const float titleY = title ? title->y : height;
        const float px = width * 0.5f + contentOffsetX;
        const float py = std::min(titleY - titleGap - 10.0f, height * 0.7f + contentOffsetY);
        const Vector3 stage = localToGlobal(nullptr, false, px, py, 0.0f);
        inputField->setPosition(stage.x, stage.y - inputField->getScaledHeight());
    }
    if (InputTextFormField* form = formField.get()) form->maxLength = maxLength;
    if (inputField) {
        inputField->setMaxLength(maxLength);
        inputField->setText(initialText);
        inputField->activate();
        inputField->requestFocus();
    }
    if (!frameListening_) {
        frameListening_ = GlobalEvents::addEventListener(
            GlobalEvents::UPDATE_SCENE,
            SpecificFunctor<InputTextFieldWindow, Event*>(this, &InputTextFieldWindow::onFrameUpdate));
    }
    Window::finishOpen(event);
    // The platform's view gets the system's pointer.
    if (Mouse* mouse = Mouse::current(); mouse && mouse->isPointerModeActive()) mouse->setCursorStyle(0);
}

void InputTextFieldWindow::onClosed() {
    if (inputField) {
        inputField->setPosition(kTextWindowParked, kTextWindowParked);
        inputField->deactivate();
    }
    if (frameListening_) {
        GlobalEvents::removeEventListener(
            GlobalEvents::UPDATE_SCENE,
            SpecificFunctor<InputTextFieldWindow, Event*>(this, &InputTextFieldWindow::onFrameUpdate));
        frameListening_ = false;
    }
    if (Mouse* mouse = Mouse::current(); mouse && mouse->isPointerModeActive()) mouse->setCursorStyle(1);
}

void InputTextFieldWindow::animateIn() {
    // Over the whole screen, whatever the UI bounds' corner.
    if (IUIBounds* bounds = uiBounds()) setPosition(-bounds->getX(), -bounds->getY(), z);
    setAlphaAtOnce(0.0f);
    const SpecificFunctor<Window, Event*> finish(this, &Window::finishOpen);
    globalDelayObject().cancelDelayedCall(finish);
    if (Animation* fade = animateAlpha(this, kTextWindowEaseQuadOut, 1, kTextWindowFadeIn, 1.0f, 0.0f)) {
        delayCall(finish, nullptr, fade->delay() + fade->duration());
    } else {
        finishOpen(nullptr);
    }
}

void InputTextFieldWindow::animateOut() {
    if (IUIBounds* bounds = uiBounds()) setPosition(-bounds->getX(), -bounds->getY(), z);
    const SpecificFunctor<Window, Event*> finish(this, &Window::finishClose);
    globalDelayObject().cancelDelayedCall(finish);
    if (Animation* fade = animateAlpha(this, kTextWindowEaseQuadOut, 1, kTextWindowFadeOut, 0.0f, 0.0f)) {
        delayCall(finish, nullptr, fade->delay() + fade->duration());
    } else {
        finishCloseAtOnce();
    }
}

// --- Taking the text ------------------------------------------------------------------------------------------

UILayer2D* InputTextFieldWindow::alertLayer() const {
    if (UILayer2D* top = textWindowTopLayer()) return top;
    return layer.get();
}

void InputTextFieldWindow::onEvent(Event* event) {
    if (!event) return;
    if (event->type == ApplicationEventIds::WINDOW_CLOSED && event->data != this &&
        event->data != static_cast<Window*>(this)) {
        if (isOpen() && inputField) {
            inputField->activate();
            inputField->requestFocus();
        }
        return;
    }
    if (event->type == UILayer2D::ALERT_SHOWN && event->target == alertSource_.get()) {
        // An alert of the top layer covers the window now.
        if (isOpen() && inputField) inputField->deactivate();
        return;
    }
    if ((event->type == InputTextField::CANCELLED || event->type == InputTextField::EDITING_ENDED) &&
        dynamic_cast<DataEvent*>(event)) {
        if (isOpen() && isInputEnabled()) takeText(event);
        return;
    }
    Window::onEvent(event);
}

void InputTextFieldWindow::takeText(Event* event) {
    const auto& values = static_cast<const DataEvent&>(*event);
    if (values.ints.find("esc") != values.ints.end()) {
        close(true);
        return;
    }
    std::string text = inputField ? inputField->getText() : std::string();
    if (auto given = values.strings.find("text"); given != values.strings.end() && !given->second.empty()) {
        text = given->second;
    }
    if (text.empty() && !allowEmpty) {
        result.clear();
        if (closeOnEmpty) {
            close(true);
        } else if (inputField) {
            inputField->requestFocus();
        }
        return;
    }
    const int32_t limit = inputField ? inputField->getMaxLength() : maxLength;
    if (limit >= 0 && inputTextCodePoints(text) > limit) text = utf8SubstringByCount(text, 0, limit);

    bool rejected = false, badUrl = false;
    if (!allowBlank && !text.empty() && allCharactersAllowed(text, " ")) rejected = true;
    if (!rejected && rejectBannedWords && containsBannedWord(text)) rejected = true;
    if (!rejected && requireURL && !isValidURL(text)) rejected = badUrl = true;

    if (!rejected) {
        if (censorBannedWords) text = censorText(text);
        result = text;
        DataEvent accepted(TEXT_ACCEPTED);
        accepted.setString("text", result);
        dispatch(accepted);
        close(true);
        setText("", std::string());
        return;
    }
    const std::string message = getLabel(badUrl ? kInvalidUrlLabel : kInvalidTextLabel);
    UILayer2D* messages = alertLayer();
    if (rejectionAsAlert) {
        if (messages) messages->showAlert(message, -1);
        setText("", std::string());
        close(true);
        return;
    }
    if (messages) messages->showLayerMessage(message, 0, kTextWindowMessageSeconds);
    if (inputField) inputField->requestFocus();
}

// --- The top layer's request ---------------------------------------------------------------------------------

InputTextFieldWindow* openTextInputWindow(const std::string& title, const GenericFunctor& listener,
                                          const std::string& titleStyle, int32_t maxLength) {
    return openTextInputWindowOn(textWindowTopLayer(), title, listener, titleStyle, maxLength);
}

InputTextFieldWindow* openTextInputWindowOn(UILayer2D* top, const std::string& title,
                                            const GenericFunctor& listener, const std::string& titleStyle,
                                            int32_t maxLength) {
    if (!top) return nullptr;
    auto* window = new InputTextFieldWindow();
    window->destroyOnClose = 1;
    top->addWindow(window);
    window->setTitle(title, titleStyle);
    window->maxLength = maxLength < 1 ? 256 : maxLength;
    window->addEventListener(InputTextFieldWindow::TEXT_ACCEPTED, listener);
    window->open(true, -1);
    return window;
}

}  // namespace keld
