#pragma once
// The two-button message window: the alert's message with a confirm and a
// cancel button, answered by a touch, a click, "GenericConfirm" or
// "GenericCancel". The answer is dispatched (CONFIRMED or CANCELLED) and
// kept as the result; by default the window then closes itself.
#include <cstdint>
#include <string>

#include "engine/core/object/Reference.h"
#include "engine/ui/windows/AlertWindow.h"

namespace keld {

class LabelButton;

class ConfirmWindow : public AlertWindow {
public:
    // Events on the window, without data.
    static constexpr int CONFIRMED = 5600;
    static constexpr int CANCELLED = 5601;
    static constexpr int32_t kConfirmButtonId = 1004;
    static constexpr int32_t kCancelButtonId = 1005;

    // Open mode 1, so that "GenericCancel" is the cancel button's; the two
    // buttons with the default labels; the alert's own button hidden.
    ConfirmWindow();
    // Every child goes first.
    ~ConfirmWindow() override;

    // --- Overrides ----------------------------------------------------------------------
    // A click of either button answers.
    void onEvent(Event* event) override;
    // With a delay, turning input off dims both buttons to 0.3 of their
    // alpha until input is back.
    void setInputEnabled(bool on, float delay = 0.0f) override;
    // The alert's layout, then the buttons, then the message centred above
    // them (only the window's layout with a layout document loaded).
    void layout() override;
    // The window's show and finish of the open: "GenericConfirm" belongs
    // to the confirm button, never to the alert's hidden one.
    void show() override;
    void finishOpen(Event* event) override;
    void onOpened() override;
    void onClosed() override {}
    // Layers 1 and 0, always.
    void acquireInputLayers() override;

    // --- Virtual operations added, in slot order ----------------------------------------------
    // Replaces the button of id 1004 or 1005; any other id, a null button or
    // the installed button itself is returned and nothing changes.
    virtual Button* setButton(int32_t id, Button* button);
    virtual void setButtonLabels(const std::string& confirmText, const std::string& cancelText);
    // "OK" and "Cancel" in the current language.
    virtual void setDefaultLabels();
    virtual void refreshButtonLabels();
    virtual bool getResult() const { return result; }
    virtual bool wasConfirmed() const { return result; }
    // Nothing while closed.
    virtual void confirm();
    virtual void cancel();

    Button* getConfirmButton() const { return confirmButton.get(); }
    Button* getCancelButton() const { return cancelButton.get(); }

    // --- Fields --------------------------------------------------------------------------------
    bool result = false;
    bool shiftByPivot = true;
    // A button's alpha while dimmed; -1 = not dimmed.
    float savedConfirmAlpha = -1.0f;
    float savedCancelAlpha = -1.0f;
    TypedReference<Button> confirmButton;
    TypedReference<Button> cancelButton;
    float buttonGap = 10.0f;
    float buttonOffsetX = 0.0f, buttonOffsetY = 0.0f;
    // The confirm button is the left one.
    bool confirmFirst = false;
    // Centre the pair; otherwise it sits at the right edge.
    bool centerButtons = false;
    // The default labels again at the next open.
    bool relabelOnOpen = false;
    bool closeOnConfirm = true;
    bool closeOnCancel = true;

private:
    void answer(bool confirmed);
};

}  // namespace keld
