#include "engine/ui/text/OSInputTextField.h"

#include "engine/input/TextEntry.h"
#include "engine/ui/text/InputTextField.h"
#include "engine/ui/text/TextFieldBridge.h"

namespace keld {

OSInputTextField::OSInputTextField(const InputTextField& field)
    : alignment(field.alignment),
      textColor(field.textColor),
      backgroundColor(field.backgroundColor),
      maxLength(field.maxLength) {}

OSInputTextField::~OSInputTextField() = default;

void OSInputTextField::sync(InputTextField& field, bool force) {
    maxLength = field.maxLength;
    if (field.appearanceDirty || force) {
        field.appearanceDirty = 0;
        setStyle(field.style);
        setTextColor(field.textColor);
        setBackgroundColor(field.backgroundColor);
        setAlignment(field.alignment);
    }
    if (field.fontDirty || force) {
        field.fontDirty = 0;
        setFont(field.fontIndex, float(field.fontSize));
    }
    if (field.textDirty || force) {
        field.textDirty = 0;
        setText(field.text);
    }
    if (field.selectionDirty || force) {
        field.selectionDirty = 0;
        setSelection(field.selectionStart, field.selectionLength);
    }
    if (field.frameDirty || force) {
        field.frameDirty = 0;
        updateFrame(field);
    }
    const float angle = textFieldPassRotation();
    if (angle != field.rotationSnapshot || force) {
        updateFrame(field);
        field.rotationSnapshot = angle;
    }
    if (field.activeChanged) {
        field.activeChanged = 0;
        const bool on = field.active != 0;
        setInteractive(on);
        setActive(on);
        setHidden(!on);
        if (!on) onDeactivated();
    }
    if (field.focusRequested) {
        field.focusRequested = 0;
        focus();
        selectAll();
    }
}

void OSInputTextField::postEditingEnded(std::string_view text) { queueTextEntry(text); }

void OSInputTextField::postCancelled() { queueTextEntryEscape(); }

bool OSInputTextField::storeText(std::string_view text, int32_t selectionStart, int32_t selectionLength) {
    ScopedLock bridge(textBridgeLock());
    if (!field_) return false;
    field_->storeFromView(text, selectionStart, selectionLength);
    return true;
}

bool OSInputTextField::isBound() const {
    ScopedLock bridge(textBridgeLock());
    return field_ != nullptr;
}

void bindTextView(OSInputTextField& view, InputTextField* field) { view.field_ = field; }

}  // namespace keld
