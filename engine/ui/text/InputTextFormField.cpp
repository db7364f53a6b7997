#include "engine/ui/text/InputTextFormField.h"

#include <algorithm>
#include <cmath>

#include "engine/app/KeldApplication.h"
#include "engine/core/object/Event.h"
#include "engine/core/os/FrameClock.h"
#include "engine/core/string/Utf8.h"
#include "engine/display/sprite/Fill.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/text/InputTextField.h"
#include "engine/ui/windows/InputTextFieldWindow.h"

namespace keld {

namespace {

constexpr const char* kFormFieldFont = "Arial.ttf";
constexpr int32_t kFormFieldFontSize = 6;
constexpr float kFormFieldCaretMove = 1e-4f;

void formFieldSetAlpha(DisplayObject& object, float value) {
    if (object.alpha == value) return;
    object.alpha = value;
    object.invalidateAnimated(AnimatedProperty::Alpha);
}

void formFieldSetBox(DisplayObject& object, float w, float h) {
    if (object.width == w && object.height == h) return;
    object.width = w;
    object.height = h;
    object.invalidateAnimated(AnimatedProperty::Dimension);
}

void formFieldPlace(DisplayObject& object, float px, float py) {
    if (object.x == px && object.y == py) return;
    object.setPosition(px, py, object.z);
}

}  // namespace

InputTextFormField::InputTextFormField(const std::string& textStyle, const std::string& placeholderStyle,
                                       float boxWidth, float boxHeight) {
    className_ = "InputTextFormField";
    sizeFromBackground = true;
    auto* quad = new Fill(0xFFFFFF, 1.5f, 10.0f, 0.0f);
    caret = quad;
    auto* placeholder = new TextField(kFormFieldFont, kFormFieldFontSize, 8, 9);
    placeholderField = placeholder;
    auto* text = new TextField(kFormFieldFont, kFormFieldFontSize, 8, 9);
    text->setAlign(text->alignX, 0);
    text->setWordWrap(true);
    text->setColorHex(0x333333);
    textField = text;
    auto* quads = new Sprite();
    quads->setDimensions(0.0f, 0.0f);
    selectionLayer = quads;
    addChildWithId(kPlaceholderId, placeholder);
    addChildWithId(kSelectionLayerId, quads);
    addChildWithId(kTextId, text);
    addChildWithId(kCaretId, quad);
    if (!placeholderStyle.empty()) placeholder->setStyle(placeholderStyle);
    if (!textStyle.empty()) text->setStyle(textStyle);
    setChildColorAlpha(kBackgroundId, 0xFFFFFF, 1.0f, boxWidth, boxHeight);
    startFrameUpdates();
    layout();
}

InputTextFormField::~InputTextFormField() {
    stopFrameUpdates();
    InputTextField::events().removeEventListenersOf(this);
    inputField.reset();
    selectionQuads.clear();
}

// --- Queries ----------------------------------------------------------------------------------------

bool InputTextFormField::isEditing() const {
    const InputTextField* field = inputField.get();
    return field && field->isActive();
}

std::string InputTextFormField::getText() const {
    const TextField* text = textField.get();
    return text ? text->getText() : std::string();
}

std::string InputTextFormField::getSelectedText() const {
    if (!isEditing()) return std::string();
    const int32_t length = getSelectionLength();
    if (length < 1) return std::string();
    return utf8SubstringByCount(getText(), getSelectionStart(), length);
}

int32_t InputTextFormField::getSelectionStart() const {
    const InputTextField* field = inputField.get();
    return field ? field->getSelectionStart() : -1;
}

int32_t InputTextFormField::getSelectionLength() const {
    const InputTextField* field = inputField.get();
    return field ? field->getSelectionLength() : 0;
}

int32_t InputTextFormField::lineOfCharacter(int32_t index) const {
    const TextField* text = textField.get();
    return text ? text->lineOfChar(index) : 0;
}

int32_t InputTextFormField::characterAt(float px, float py) const {
    const TextField* text = textField.get();
    return text ? text->charAtPoint(-1, px, py) : 0;
}

Vector2 InputTextFormField::caretPosition(int32_t index) const {
    const TextField* text = textField.get();
    if (!text) return {};
    if (text->getText().empty()) return text->getEndPosition();
    // The layout's caret stands before the character, and after the last
    // glyph of its line at the end: nothing past the text is read.
    const float cx = text->caretRect(index).x;
    const int32_t n = lineOfCharacter(index);
    const float a = text->getLineAdvance();
    const float h = text->height;
    float cy = -1.0f;
    switch (text->alignY) {
        case 0: cy = h + text->lineSpacing - float(n + 1) * a; break;
        case 1: cy = float(n) * a; break;
        case 6: cy = h * 0.5f - (float(n) + 0.5f) * a; break;
        default: break;
    }
    return {cx, cy};
}

// --- Setters ------------------------------------------------------------------------------------------

void InputTextFormField::setTextField(InputTextField* field) { inputField = field; }

void InputTextFormField::setText(std::string_view value, bool force) {
    if (isEditing() && !force) return;
    if (TextField* text = textField.get()) text->setText(value);
    layout();
}

void InputTextFormField::setSelection(int32_t start, int32_t length) {
    if (!isEditing()) return;
    inputField.get()->setSelection(start, length);
    layout();
}

void InputTextFormField::selectAll() { setSelection(0, inputTextCodePoints(getText())); }

void InputTextFormField::clearSelectionHighlights() {
    if (DisplayObject* quads = selectionLayer.get()) quads->destroyAllChildren();
    selectionQuads.clear();
    lastSelectionStart = -1;
    lastSelectionLength = -1;
}

// --- Selection highlight --------------------------------------------------------------------------------

float InputTextFormField::lineLeftEnd(int32_t line) const {
    const TextField* text = textField.get();
    const float lineWidth = float(text->getLineWidth(line));
    if (text->alignX == 6) return (text->width - lineWidth) * 0.5f;
    if (text->alignX == 3) return text->width - lineWidth;
    return 0.0f;
}

float InputTextFormField::lineRightEnd(int32_t line) const {
    const TextField* text = textField.get();
    const float lineWidth = float(text->getLineWidth(line));
    if (text->alignX == 6) return (text->width + lineWidth) * 0.5f;
    if (text->alignX == 3) return text->width;
    return lineWidth;
}

void InputTextFormField::placeSelectionQuad(size_t index, float from, float to, float y, float quadHeight) {
    if (index >= selectionQuads.size() || !selectionQuads[index].get()) {
        auto* quad = new Fill(selectionColor, 1.0f, 1.0f, selectionAlpha);
        selectionLayer.get()->addChild(quad);
        // Made while the field draws in the top queue: it joins it.
        quad->refreshTopBottomFlags();
        if (index >= selectionQuads.size()) {
            selectionQuads.emplace_back(quad);
        } else {
            selectionQuads[index] = quad;
        }
    }
    Fill& quad = *selectionQuads[index].get();
    quad.setDimensions(to - from, quadHeight);
    formFieldSetAlpha(quad, selectionAlpha);
    quad.setColorHex(selectionColor, -1.0f);
    const TextField* text = textField.get();
    formFieldPlace(quad, text->x + from, text->y + y);
}

void InputTextFormField::updateSelectionHighlight() {
    const int32_t s = getSelectionStart();
    const int32_t l = getSelectionLength();
    if (!isEditing() || l == 0 || !textField.get() || !selectionLayer.get()) {
        clearSelectionHighlights();
        // A bare caret is a selection laid out too: the next frame does not
        // lay out again for it.
        if (isEditing()) {
            lastSelectionStart = s;
            lastSelectionLength = l;
        }
        return;
    }
    const int32_t start = l < 0 ? s + l : s;
    const int32_t end = start + std::abs(l);
    const int32_t first = lineOfCharacter(start);
    const int32_t last = lineOfCharacter(end);
    const Vector2 from = caretPosition(start);
    const float xe = caretPosition(end).x;
    // The caret's height once the frame has set it: the line height.
    const TextField& text = *textField.get();
    const float advance = text.getLineAdvance();
    const float quadHeight = advance - text.lineSpacing;
    size_t used = 0;
    if (!(xe == from.x && first == last)) {
        float segmentStart = from.x;
        float y = from.y;
        for (int32_t line = first;; ++line) {
            const float segmentEnd = line < last ? lineRightEnd(line) : xe;
            placeSelectionQuad(used++, segmentStart, segmentEnd, y, quadHeight);
            if (line >= last) break;
            y -= advance;
            segmentStart = lineLeftEnd(line + 1);
            if (line + 1 == last && segmentStart == xe) break;
        }
    }
    for (size_t i = used; i < selectionQuads.size(); ++i) {
        if (Fill* quad = selectionQuads[i].get()) formFieldSetAlpha(*quad, 0.0f);
    }
    lastSelectionStart = s;
    lastSelectionLength = l;
}

int32_t InputTextFormField::visibleSelectionQuads() const {
    int32_t n = 0;
    for (const auto& quad : selectionQuads) n += quad.get() && quad.get()->alpha > 0.0f ? 1 : 0;
    return n;
}

Fill* InputTextFormField::selectionQuad(int32_t index) const {
    return index >= 0 && size_t(index) < selectionQuads.size() ? selectionQuads[size_t(index)].get() : nullptr;
}

// --- Overrides --------------------------------------------------------------------------------------------

bool InputTextFormField::dispatchInput(InputEvent& event) {
    if (!isInputEnabled() || !isEnabled()) return true;
    return Button::dispatchInput(event);
}

void InputTextFormField::clickFeedback(InputEvent* event) {
    Button::clickFeedback(event);
    const TextField* placeholder = placeholderField.get();
    const std::string title = placeholder ? placeholder->getText() : std::string();
    InputTextFieldWindow* window = openTextInputWindow(
        title, SpecificFunctor<InputTextFormField, Event*>(this, &InputTextFormField::onTextWindowResult),
        std::string(), maxLength);
    if (!window) return;
    window->allowBlank = 1;
    window->allowEmpty = 1;
    window->initialText = getText();
    window->setText(window->initialText, std::string());
}

void InputTextFormField::onTextWindowResult(Event* event) {
    const auto* values = dynamic_cast<const DataEvent*>(event);
    if (!values) return;
    const std::string text = values->getString("text");
    if (text == getText()) return;
    setText(text, true);
    dispatchEvent(TEXT_COMMITTED);
}

void InputTextFormField::onFrame(Event* event) {
    Button::onFrame(event);
    Fill* bar = caret.get();
    TextField* text = textField.get();
    InputTextField* field = inputField.get();
    if (!isEditing()) {
        setOnTop(false);
        if (bar) formFieldSetAlpha(*bar, 0.0f);
        if (field) field->setCaret(0);
        // Editing just ended: the highlight goes and the placeholder of an
        // empty text comes back.
        if (mirroring_) {
            mirroring_ = false;
            layout();
        }
        return;
    }
    mirroring_ = true;
    setOnTop(true);
    const int32_t s = getSelectionStart();
    const int32_t l = getSelectionLength();
    field->setMaxLength(maxLength);
    if (text && !field->textEquals(text->getText())) {
        setText(field->getText(), true);
    } else if (s != lastSelectionStart || l != lastSelectionLength) {
        layout();
    }
    if (!bar || !text) return;
    const Vector2 at = caretPosition(s);
    const float lineHeight = text->getLineAdvance() - text->lineSpacing;
    if (bar->height != lineHeight) bar->setDimensions(bar->width, lineHeight);
    const float cx = text->x + at.x, cy = text->y + at.y;
    if (std::fabs(bar->x - cx) >= kFormFieldCaretMove || std::fabs(bar->y - cy) >= kFormFieldCaretMove) {
        bar->setPosition(cx, cy, bar->z);
        // Shown at once, for a whole period, whatever the clock reads.
        formFieldSetAlpha(*bar, 1.0f);
        blinkStart = float(currentTime());
        return;
    }
    const float now = float(currentTime());
    const float elapsed = now - blinkStart;
    if (bar->alpha > 0.0f ? elapsed > blinkPeriod : elapsed > blinkPeriod * 0.5f) {
        blinkStart = now;
        formFieldSetAlpha(*bar, bar->alpha > 0.0f ? 0.0f : 1.0f);
    }
}

void InputTextFormField::layout() {
    Button::layout();
    TextField* text = textField.get();
    TextField* placeholder = placeholderField.get();
    if (!text || !placeholder) return;
    const float boxWidth = width - 2.0f * paddingX, boxHeight = height - 2.0f * paddingY;
    formFieldSetBox(*text, boxWidth, boxHeight);
    formFieldSetBox(*placeholder, boxWidth, boxHeight);
    formFieldPlace(*text, paddingX + textOffsetX, paddingY + textOffsetY);
    if (placeholderInside) {
        placeholder->setAlign(placeholder->alignX, 0);
        formFieldPlace(*placeholder, text->x + placeholderOffsetX, paddingY + placeholderOffsetY);
        formFieldSetAlpha(*placeholder, text->getText().empty() && !isEditing() ? 1.0f : 0.0f);
    } else {
        placeholder->setAlign(placeholder->alignX, 1);
        formFieldPlace(*placeholder, paddingX + placeholderOffsetX, height + placeholderOffsetY);
        formFieldSetAlpha(*placeholder, 1.0f);
    }
    updateSelectionHighlight();
}

}  // namespace keld
