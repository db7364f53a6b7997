// Texts (invalid and overlong UTF-8 included, up to 100 KB) and any ints
// through the engine's text field and the desktop's text view: selections
// stay within the text, the view's limit holds in code points, and a valid
// UTF-8 input leaves valid UTF-8 behind (every cut on a code-point boundary).
#include <SDL2/SDL.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/string/Utf8.h"
#include "engine/input/TextEntry.h"
#include "engine/ui/text/InputTextField.h"
#include "engine/ui/text/TextFieldBridge.h"
#include "engine/ui/text/TextViewPlatform.h"
#include "fuzz/ByteReader.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/StrictUtf8.h"
#include "platform/linux/LinuxInputTextField.h"
#include "platform/linux/LinuxTextViewPlatform.h"

namespace {

using keld::InputTextField;
using keld::linux_platform::LinuxInputTextField;
using UiTextReader = keld::fuzz::ByteReader;

constexpr size_t kUiTextLongest = 100 * 1024;

std::string uiTextTake(UiTextReader& in) {
    size_t length = in.take<uint16_t>();
    // Now and then the longest text: the limit's own case.
    if (length == 0xFFFF) length = kUiTextLongest;
    length = std::min(length, in.size - std::min(in.at, in.size));
    std::string text(reinterpret_cast<const char*>(in.data + in.at), length);
    in.at += length;
    if (text.size() < 64 && in.more() && (in.take<uint8_t>() & 1)) {
        // Repeated up to 100 KB from a short seed.
        while (text.size() < kUiTextLongest && !text.empty()) text += text;
        text.resize(std::min(text.size(), kUiTextLongest));
    }
    return text;
}

void uiTextCheckSelection(const InputTextField& field) {
    const int32_t n = keld::inputTextCodePoints(field.getText());
    const int64_t start = field.getSelectionStart(), length = field.getSelectionLength();
    if (start < 0 || start > n || start + length < 0 || start + length > n) std::abort();
}

}  // namespace

KELD_FUZZ_TARGET(ui_text)(const uint8_t* data, size_t size) {
    static const bool installed = [] {
        keld::setTextViewPlatform(&keld::linux_platform::linuxTextViewPlatform());
        return true;
    }();
    (void)installed;
    UiTextReader in{data, size};
    auto field = std::make_unique<InputTextField>(in.take<uint8_t>() % 3, 100.0f, 100.0f, 200.0f, 30.0f);
    field->setMaxLength(in.take<int32_t>() % 4096);
    field->activate();
    field->requestFocus();
    keld::syncTextFields();
    auto* view = static_cast<LinuxInputTextField*>(keld::bridgedTextView(field.get()));
    if (!view) std::abort();
    bool allValid = true;
    while (in.more()) {
        switch (in.take<uint8_t>() % 6) {
            case 0: {
                const std::string text = uiTextTake(in);
                allValid = allValid && fuzzStrictUtf8(text);
                field->setText(text);
                keld::syncTextFields();
                break;
            }
            case 1: {
                const int32_t start = in.take<int32_t>(), length = in.take<int32_t>();
                field->setSelection(start, length);
                keld::syncTextFields();
                break;
            }
            case 2: {
                const std::string text = uiTextTake(in);
                allValid = allValid && fuzzStrictUtf8(text);
                view->typeText(text);
                break;
            }
            case 3: {
                static constexpr int kUiTextKeys[] = {SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_DELETE, SDL_SCANCODE_LEFT,
                                                      SDL_SCANCODE_RIGHT,     SDL_SCANCODE_HOME,   SDL_SCANCODE_END};
                view->pressKey(kUiTextKeys[in.take<uint8_t>() % 6]);
                break;
            }
            case 4:
                field->selectAll();
                field->requestFocus();
                keld::syncTextFields();
                break;
            default: {
                // The window's cut: maxLength code points.
                const std::string text = uiTextTake(in);
                const int32_t limit = in.take<uint8_t>();
                const std::string cut = keld::utf8SubstringByCount(text, 0, limit);
                if (keld::inputTextCodePoints(cut) > limit) std::abort();
                if (fuzzStrictUtf8(text) && !fuzzStrictUtf8(cut)) std::abort();
                break;
            }
        }
        uiTextCheckSelection(*field);
        if (allValid && !fuzzStrictUtf8(view->getText())) std::abort();
        if (allValid && !fuzzStrictUtf8(field->getText())) std::abort();
    }
    field.reset();
    keld::syncTextFields();
    keld::textEntryEvents().clear();
    return 0;
}
