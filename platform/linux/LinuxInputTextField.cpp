#include "platform/linux/LinuxInputTextField.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/app/Device.h"
#include "engine/core/string/Utf8.h"
#include "engine/input/TextEntry.h"
#include "engine/ui/text/InputTextField.h"

namespace keld::linux_platform {

namespace {

LinuxInputTextField* linuxFocusedView = nullptr;
int linuxViewWindowWidth = 0, linuxViewWindowHeight = 0;

// The byte offset of code point `index` (the end for one past the last).
size_t linuxViewByteOf(std::string_view text, int32_t index) {
    size_t at = 0;
    int32_t seen = -1;
    for (; at < text.size(); ++at) {
        if ((uint8_t(text[at]) & 0xC0) != 0x80 && ++seen == index) return at;
    }
    return text.size();
}

// Whole characters only: anything that is not a Unicode scalar value (bad
// bytes, cut sequences, surrogates, overlong forms) is left out, so the view's
// text stays valid UTF-8 whatever arrives.
std::string linuxViewCleanText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        uint32_t c = 0;
        if (!nextUtf8CodePoint(text, at, c)) break;
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || c == 0) continue;
        char encoded[4];
        size_t n = 0;
        if (c < 0x80) {
            encoded[n++] = char(c);
        } else if (c < 0x800) {
            encoded[n++] = char(0xC0 | (c >> 6));
            encoded[n++] = char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            encoded[n++] = char(0xE0 | (c >> 12));
            encoded[n++] = char(0x80 | ((c >> 6) & 0x3F));
            encoded[n++] = char(0x80 | (c & 0x3F));
        } else {
            encoded[n++] = char(0xF0 | (c >> 18));
            encoded[n++] = char(0x80 | ((c >> 12) & 0x3F));
            encoded[n++] = char(0x80 | ((c >> 6) & 0x3F));
            encoded[n++] = char(0x80 | (c & 0x3F));
        }
        out.append(encoded, n);
    }
    return out;
}

}  // namespace

int32_t utf16Units(std::string_view text) {
    int32_t units = 0;
    for (char ch : text) {
        const uint8_t b = uint8_t(ch);
        // A four-byte character lies beyond the Basic Multilingual Plane: a
        // surrogate pair.
        if ((b & 0xC0) != 0x80) units += b >= 0xF0 ? 2 : 1;
    }
    return units;
}

std::string_view utf16Prefix(std::string_view text, int32_t units) {
    int32_t used = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        const uint8_t b = uint8_t(text[at]);
        if ((b & 0xC0) == 0x80) continue;
        used += b >= 0xF0 ? 2 : 1;
        if (used > units) return text.substr(0, at);
    }
    return text;
}

LinuxInputTextField::LinuxInputTextField(const InputTextField& field) : OSInputTextField(field) {}

LinuxInputTextField::~LinuxInputTextField() {
    if (linuxFocusedView == this) endFocus();
}

LinuxInputTextField* LinuxInputTextField::focusedView() { return linuxFocusedView; }

void LinuxInputTextField::setWindowSize(int windowWidth, int windowHeight) {
    linuxViewWindowWidth = windowWidth;
    linuxViewWindowHeight = windowHeight;
}

void LinuxInputTextField::setInteractive(bool interactive) {
    interactive_ = interactive;
    if (!interactive && linuxFocusedView == this) endFocus();
}

void LinuxInputTextField::setAlignment(int32_t code) {
    if (code >= 0 && code <= 2) alignment = code;
}

void LinuxInputTextField::setFont(int32_t index, float size) {
    fontIndex_ = index >= 0 && index < InputTextField::kFontCount ? index : 0;
    fontSize_ = size;
}

void LinuxInputTextField::setTextColor(int32_t code) {
    if (code >= 0 && code <= 2) textColor = code;
}

void LinuxInputTextField::setBackgroundColor(int32_t code) {
    if (code >= 0 && code <= 2) backgroundColor = code;
}

void LinuxInputTextField::setSelection(int32_t start, int32_t length) {
    const int32_t n = inputTextCodePoints(text_);
    // A negative length selects to the left of start.
    int64_t from = start, count = length;
    if (count < 0) {
        from += count;
        count = -count;
    }
    from = std::clamp<int64_t>(from, 0, n);
    count = std::clamp<int64_t>(count, 0, n - from);
    selectionStart_ = int32_t(from);
    selectionLength_ = int32_t(count);
}

void LinuxInputTextField::selectAll() {
    selectionStart_ = 0;
    selectionLength_ = inputTextCodePoints(text_);
}

void LinuxInputTextField::setFrame(InputTextField& field) {
    float left = field.x;
    if (field.alignment == 1) left -= field.width * 0.5f;
    if (field.alignment == 2) left -= field.width;
    const float stageW = stageWidth(), stageH = stageHeight();
    const float sx = stageW > 0.0f && linuxViewWindowWidth > 0 ? float(linuxViewWindowWidth) / stageW : 1.0f;
    const float sy = stageH > 0.0f && linuxViewWindowHeight > 0 ? float(linuxViewWindowHeight) / stageH : 1.0f;
    // Window points run down from the top; the stage's y up from the bottom.
    frame_[0] = int(std::lround(left * sx));
    frame_[1] = int(std::lround((stageH - field.y - field.height) * sy));
    frame_[2] = int(std::lround(field.width * sx));
    frame_[3] = int(std::lround(field.height * sy));
    if (linuxFocusedView == this) {
        SDL_Rect rect{frame_[0], frame_[1], frame_[2], frame_[3]};
        SDL_SetTextInputRect(&rect);
    }
}

void LinuxInputTextField::setText(std::string_view text) {
    text_.assign(text);
    setSelection(selectionStart_, selectionLength_);
}

void LinuxInputTextField::focus() {
    if (linuxFocusedView && linuxFocusedView != this) linuxFocusedView->endFocus();
    const bool already = linuxFocusedView == this;
    linuxFocusedView = this;
    SDL_Rect rect{frame_[0], frame_[1], frame_[2], frame_[3]};
    SDL_SetTextInputRect(&rect);
    SDL_StartTextInput();
    if (!already) queueTextEntryBegan();
}

void LinuxInputTextField::onDeactivated() {
    if (linuxFocusedView == this) endFocus();
}

void LinuxInputTextField::endFocus() {
    linuxFocusedView = nullptr;
    SDL_StopTextInput();
}

// --- Editing ---------------------------------------------------------------------------------------

bool LinuxInputTextField::replaceSelection(std::string_view insert) {
    const size_t from = linuxViewByteOf(text_, selectionStart_);
    const size_t to = linuxViewByteOf(text_, selectionStart_ + selectionLength_);
    const int32_t current = utf16Units(text_);
    const int32_t kept = current - utf16Units(std::string_view(text_).substr(from, to - from));
    bool whole = true;
    if (maxLength >= 0 && int64_t(kept) + utf16Units(insert) > maxLength) {
        // Too long: at the limit the change is refused; short of it, the
        // first characters that fit go in (never half a character, and the
        // text after the caret stays).
        if (current >= maxLength) return false;
        insert = utf16Prefix(insert, maxLength - kept);
        whole = false;
    }
    text_.replace(from, to - from, insert);
    selectionStart_ += inputTextCodePoints(insert);
    selectionLength_ = 0;
    store();
    return whole;
}

void LinuxInputTextField::paste(std::string_view pasted) {
    if (linuxFocusedView != this) return;
    const std::string clean = linuxViewCleanText(pasted);
    if (!clean.empty()) replaceSelection(clean);
}

void LinuxInputTextField::pasteClipboard(bool primarySelection) {
    if (linuxFocusedView != this) return;
    if (primarySelection ? !SDL_HasPrimarySelectionText() : !SDL_HasClipboardText()) return;
    char* text = primarySelection ? SDL_GetPrimarySelectionText() : SDL_GetClipboardText();
    if (!text) return;
    const std::string pasted(text);
    SDL_free(text);
    paste(pasted);
}

void LinuxInputTextField::typeText(std::string_view rawTyped) {
    if (linuxFocusedView != this) return;
    const std::string clean = linuxViewCleanText(rawTyped);
    const std::string_view typed = clean;
    if (typed.empty()) return;
    // A line break ends editing instead of being inserted.
    const size_t lineBreak = typed.find_first_of("\r\n");
    if (lineBreak != std::string_view::npos) {
        if (lineBreak > 0) replaceSelection(typed.substr(0, lineBreak));
        pressKey(SDL_SCANCODE_RETURN);
        return;
    }
    replaceSelection(typed);
}

void LinuxInputTextField::moveCaret(int32_t position) {
    selectionStart_ = std::clamp(position, 0, inputTextCodePoints(text_));
    selectionLength_ = 0;
    store();
}

void LinuxInputTextField::pressKey(int scancode, int modifiers) {
    if (linuxFocusedView != this) return;
    const int32_t n = inputTextCodePoints(text_);
    if (scancode == SDL_SCANCODE_V && (modifiers & (KMOD_CTRL | KMOD_GUI)) != 0) {
        pasteClipboard(false);
        return;
    }
    switch (scancode) {
        case SDL_SCANCODE_BACKSPACE:
            if (selectionLength_ == 0 && selectionStart_ > 0) {
                --selectionStart_;
                selectionLength_ = 1;
            }
            if (selectionLength_ > 0) replaceSelection({});
            break;
        case SDL_SCANCODE_DELETE:
            if (selectionLength_ == 0 && selectionStart_ < n) selectionLength_ = 1;
            if (selectionLength_ > 0) replaceSelection({});
            break;
        case SDL_SCANCODE_LEFT:
            moveCaret(selectionLength_ > 0 ? selectionStart_ : selectionStart_ - 1);
            break;
        case SDL_SCANCODE_RIGHT:
            moveCaret(selectionLength_ > 0 ? selectionStart_ + selectionLength_ : selectionStart_ + 1);
            break;
        case SDL_SCANCODE_HOME: moveCaret(0); break;
        case SDL_SCANCODE_END: moveCaret(n); break;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            endFocus();
            postEditingEnded(text_);
            break;
        case SDL_SCANCODE_ESCAPE:
            endFocus();
            postCancelled();
            break;
        default: break;
    }
}

void LinuxInputTextField::store() { storeText(text_, selectionStart_, selectionLength_); }

}  // namespace keld::linux_platform
