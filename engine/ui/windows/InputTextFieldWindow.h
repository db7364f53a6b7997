#pragma once
// The text-input window: a full-screen modal window that darkens the screen,
// shows a title and takes one text through an InputTextField (the platform's
// text view) mirrored by a form field. When the view ends editing the text
// is checked (length, blank, banned words, URL form) and either reported in
// 81293 ("text") as the window closes, or refused with a message.
//
// openTextInputWindow makes one on the application's top layer for a
// request, destroyed once it closes.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/object/Functor.h"
#include "engine/core/object/Reference.h"
#include "engine/ui/windows/Window.h"

namespace keld {

class InputTextField;
class InputTextFormField;
class UILayer2D;

class InputTextFieldWindow : public Window {
public:
    // A text was accepted: DataEvent, string "text".
    static constexpr int TEXT_ACCEPTED = 81293;
    static constexpr int32_t kFormFieldId = 572;
    static constexpr int32_t kInvalidTextLabel = 1125;
    static constexpr int32_t kInvalidUrlLabel = 1464;

    // Makes its own input field.
    InputTextFieldWindow();
    // Takes the field (owned from now on; null: one is made).
    explicit InputTextFieldWindow(InputTextField* field);
    ~InputTextFieldWindow() override;

    // --- Virtual operations added, in slot order ----------------------------------------------
    virtual void build();
    virtual void setTitle(const std::string& text, const std::string& style);
    // Cut to maxLength code points.
    virtual void setText(std::string_view text, const std::string& style);
    virtual std::string getResult() const { return result; }
    virtual void onFrameUpdate(Event* event);
    virtual void placeContents();

    // --- Overrides ------------------------------------------------------------------------------
    void onOpened() override;
    void finishOpen(Event* event) override;
    void onClosed() override;
    void animateIn() override;
    void animateOut() override;
    void centerOnScreen(Event* event) override;
    void layout() override;
    // The text-field events, the top layer's alerts and closed windows.
    void onEvent(Event* event) override;

    InputTextField* getInputField() const { return inputField; }
    InputTextFormField* getFormField() const { return formField.get(); }

    // --- Fields -------------------------------------------------------------------------------------
    std::string result;
    InputTextField* inputField = nullptr;
    TypedReference<InputTextFormField> formField;
    float contentOffsetX = 0.0f, contentOffsetY = 0.0f;
    uint8_t censorBannedWords = 0;
    uint8_t rejectBannedWords = 1;
    uint8_t allowBlank = 0;
    uint8_t allowEmpty = 0;
    uint8_t closeOnEmpty = 1;
    uint8_t requireURL = 0;
    uint8_t rejectionAsAlert = 1;
    uint8_t raiseField = 1;
    int32_t maxLength = 24;
    float titleGap = 6.0f;
    std::string initialText;

private:
    void setUpWindow(InputTextField* field);
    void takeText(Event* event);
    // The top layer when it is a UI layer, else the window's own.
    UILayer2D* alertLayer() const;
    bool frameListening_ = false;
    TypedReference<UILayer2D> alertSource_;
};

// A new text-input window on the application's top layer (a UI layer),
// destroyed once it closes: titled, maxLength the given length (256 below 1),
// the listener on its 81293, opening. Null without such a layer.
InputTextFieldWindow* openTextInputWindow(const std::string& title, const GenericFunctor& listener,
                                          const std::string& titleStyle, int32_t maxLength);
// The same on the given layer (TopLayer::showTextInput); null without one.
InputTextFieldWindow* openTextInputWindowOn(UILayer2D* layer, const std::string& title,
                                            const GenericFunctor& listener, const std::string& titleStyle,
                                            int32_t maxLength);

}  // namespace keld
