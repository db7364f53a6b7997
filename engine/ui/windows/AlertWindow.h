#pragma once
// The engine's message box: a small dark window with one centred,
// word-wrapped message and no visible button. An invisible close button
// covers the whole window, so a tap anywhere, "GenericCancel", or (once the
// window has finished opening) "GenericConfirm" closes it; it destroys
// itself after closing. Modal (mode 3) with the action filter on.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ui/windows/Window.h"

namespace keld {

class AlertWindow : public Window {
public:
    static constexpr int32_t kMessageId = 1003;
    // setMessagef's buffer: longer output is cut before the last character
    // that no longer fits whole in 2047 bytes.
    static constexpr size_t kFormatBufferBytes = 2048;
    static constexpr const char* kConfirmAction = "GenericConfirm";

    // 200 x 120, background 0x333333, the message field, the invisible
    // close button over the whole window.
    AlertWindow();

    // --- Overrides ----------------------------------------------------------------------
    // The base, then the close button also answers "GenericConfirm".
    void finishOpen(Event* event) override;
    // The base, then "GenericConfirm" dropped: a confirm during the open
    // transition does not close the alert.
    void show() override;
    // The base; unless open again, every listener on the alert is dropped,
    // so callers hear the 5500 of this close and nothing after it.
    void hide() override;
    // The window's layout, then the message centred (nothing more with a
    // layout document loaded).
    void layout() override;
    // Layers 1 and 0 in a modal mode or with a close button.
    void acquireInputLayers() override;

    // --- Virtual operations added, in slot order ----------------------------------------------
    // Then layout.
    virtual void setMessage(std::string_view text);
    virtual void setMessagef(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The text as given (markup included).
    virtual std::string getMessage() const;

    TextField* getMessageField() const { return messageField.get(); }

    // --- Fields --------------------------------------------------------------------------------
    float messageOffsetX = 0.0f, messageOffsetY = 0.0f;
    TypedReference<TextField> messageField;
    // The layer reads it: 1 for a confirm window, 0 for a plain alert.
    uint8_t confirmWindow = 0;
};

}  // namespace keld
