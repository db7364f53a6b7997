#include "engine/ui/text/InputTextField.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/app/InputEventBuffer.h"
#include "engine/input/TextEntry.h"
#include "engine/ui/text/TextFieldBridge.h"

namespace keld {

namespace {

InputTextField* inputTextListHead = nullptr;
InputTextField* inputTextListTail = nullptr;
int32_t inputTextListCount = 0;
std::atomic<float> inputTextScaleX{1.0f};
std::atomic<float> inputTextScaleY{1.0f};

void inputTextUnlink(InputTextField& field) {
    if (field.prev) field.prev->next = field.next;
    if (field.next) field.next->prev = field.prev;
    if (inputTextListHead == &field) inputTextListHead = field.next;
    if (inputTextListTail == &field) inputTextListTail = field.prev;
    field.prev = field.next = nullptr;
    --inputTextListCount;
}

// Start into [0, n], length into [-start, n - start]; widened, so INT_MIN and
// INT_MAX clamp without overflow.
void inputTextClampSelection(int32_t n, int32_t start, int32_t length, int32_t& outStart, int32_t& outLength) {
    outStart = std::clamp(start, 0, n);
    outLength = int32_t(std::clamp<int64_t>(length, -int64_t(outStart), int64_t(n) - outStart));
}

}  // namespace

int32_t inputTextCodePoints(std::string_view text) {
    int32_t n = 0;
    for (const char c : text) n += (uint8_t(c) & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

InputTextField::InputTextField(int32_t alignmentCode, float newX, float newY, float newWidth, float newHeight) {
    reset();
    ScopedLock hold(textFieldLock());
    width = newWidth;
    height = newHeight;
    alignment = alignmentCode;
    backgroundColor = 1;
    textColor = 2;
    style = 0;
    appearanceDirty = 1;
    // The original platform's 6-unit offset on newer systems belongs to its
    // own views: none here.
    x = newX;
    y = newY;
    frameDirty = 1;
}

InputTextField::~InputTextField() {
    // The bridge lock first: a sync or tick running now finishes with the
    // field still listed, and none after it sees the field.
    ScopedLock bridge(textBridgeLock());
    retireTextView(this);
    ScopedLock hold(textFieldLock());
    if (listed_) inputTextUnlink(*this);
    listed_ = false;
}

EventDispatcher& InputTextField::events() { return textEntryDispatcher(); }

Mutex& InputTextField::textFieldLock() {
    static Mutex* lock = new Mutex();
    return *lock;
}

InputTextField* InputTextField::first() { return inputTextListHead; }

int32_t InputTextField::fieldCount() {
    ScopedLock hold(textFieldLock());
    return inputTextListCount;
}

void InputTextField::reset() {
    ScopedLock hold(textFieldLock());
    rotationSnapshot = 0.0f;
    active = 0;
    maxLength = 1000;
    x = y = 0.0f;
    width = 200.0f;
    height = 30.0f;
    backgroundColor = textColor = 0;
    style = 0;
    fontIndex = 0;
    fontSize = 10;
    text.clear();
    alignment = 0;
    selectionStart = selectionLength = 0;
    appearanceDirty = 1;
    fontDirty = 0;
    textDirty = 1;
    frameDirty = 1;
    focusRequested = 0;
    activeChanged = 1;
    selectionDirty = 1;
    if (listed_) return;
    listed_ = true;
    prev = inputTextListTail;
    next = nullptr;
    if (inputTextListTail) inputTextListTail->next = this;
    inputTextListTail = this;
    if (!inputTextListHead) inputTextListHead = this;
    ++inputTextListCount;
}

void InputTextField::setAppearance(int32_t newTextColor, int32_t newBackgroundColor, int32_t newStyle) {
    ScopedLock hold(textFieldLock());
    textColor = newTextColor;
    backgroundColor = newBackgroundColor;
    style = newStyle;
    appearanceDirty = 1;
}

void InputTextField::setPosition(float newX, float newY) {
    ScopedLock hold(textFieldLock());
    x = newX;
    y = newY;
    frameDirty = 1;
}

float InputTextField::getScaledHeight() const {
    const float sy = platformScaleY();
    ScopedLock hold(textFieldLock());
    return sy != 0.0f ? height / sy : height;
}

void InputTextField::setFont(int32_t index, int32_t size) {
    ScopedLock hold(textFieldLock());
    fontIndex = index;
    fontSize = size;
    fontDirty = 1;
}

void InputTextField::setText(std::string_view value) {
    ScopedLock hold(textFieldLock());
    text.assign(value);
    textDirty = 1;
    // A shorter text would leave the selection past its end.
    int32_t s = 0, l = 0;
    inputTextClampSelection(inputTextCodePoints(text), selectionStart, selectionLength, s, l);
    if (s == selectionStart && l == selectionLength) return;
    selectionStart = s;
    selectionLength = l;
    selectionDirty = 1;
}

void InputTextField::selectAll() {
    ScopedLock hold(textFieldLock());
    const int32_t n = inputTextCodePoints(text);
    setSelection(n, -n);
}

void InputTextField::setSelection(int32_t start, int32_t length) {
    ScopedLock hold(textFieldLock());
    int32_t s = 0, l = 0;
    inputTextClampSelection(inputTextCodePoints(text), start, length, s, l);
    if (s == selectionStart && l == selectionLength) return;
    selectionStart = s;
    selectionLength = l;
    selectionDirty = 1;
}

void InputTextField::activate() {
    ScopedLock hold(textFieldLock());
    if (active) return;
    active = 1;
    activeChanged = 1;
}

void InputTextField::deactivate() {
    ScopedLock hold(textFieldLock());
    if (!active) return;
    active = 0;
    activeChanged = 1;
}

void InputTextField::requestFocus() {
    ScopedLock hold(textFieldLock());
    focusRequested = 1;
}

void InputTextField::setMaxLength(int32_t value) {
    ScopedLock hold(textFieldLock());
    maxLength = value;
}

bool InputTextField::handleInput(const InputEvent& event) {
    ScopedLock hold(textFieldLock());
    if (!active) return true;
    if (event.type != kInputTap) return true;
    if (event.device != kInputDeviceTouch && event.device != kInputDevicePointer) return true;
    // Whole numbers, as the original did.
    float left = std::trunc(x);
    if (alignment == 1) left = std::trunc(left - width * 0.5f);
    if (alignment == 2) left = std::trunc(left - width);
    if (event.x >= left && event.x <= left + width && event.y >= y && event.y <= y + height) {
        focusRequested = 1;
        return false;
    }
    return true;
}

std::string InputTextField::getText() const {
    ScopedLock hold(textFieldLock());
    return text;
}

bool InputTextField::textEquals(std::string_view other) const {
    ScopedLock hold(textFieldLock());
    return std::string_view(text) == other;
}

bool InputTextField::isActive() const {
    ScopedLock hold(textFieldLock());
    return active != 0;
}

int32_t InputTextField::getSelectionStart() const {
    ScopedLock hold(textFieldLock());
    return selectionStart;
}

int32_t InputTextField::getSelectionLength() const {
    ScopedLock hold(textFieldLock());
    return selectionLength;
}

int32_t InputTextField::getMaxLength() const {
    ScopedLock hold(textFieldLock());
    return maxLength;
}

void InputTextField::storeFromView(std::string_view value, int32_t start, int32_t length) {
    ScopedLock hold(textFieldLock());
    text.assign(value);
    inputTextClampSelection(inputTextCodePoints(text), start, length, selectionStart, selectionLength);
}

float InputTextField::platformScaleX() { return inputTextScaleX.load(); }
float InputTextField::platformScaleY() { return inputTextScaleY.load(); }
void InputTextField::setPlatformScale(float sx, float sy) {
    inputTextScaleX.store(sx);
    inputTextScaleY.store(sy);
}

}  // namespace keld
