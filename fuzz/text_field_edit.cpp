// Edits from the bytes on the desktop's text view, with field limits 0 to 20
// UTF-16 units: typed and pasted text (invalid UTF-8 among it), the deleting
// and moving keys, selections and Return. The text stays valid UTF-8 within
// its limit, and the engine's field holds what the view holds.
#include <SDL2/SDL.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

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
using TextFieldEditReader = keld::fuzz::ByteReader;

// Up to 64 bytes as they come.
std::string textFieldEditTake(TextFieldEditReader& in) {
    size_t length = in.take<uint8_t>() % 65;
    length = std::min(length, in.size - std::min(in.at, in.size));
    std::string text(reinterpret_cast<const char*>(in.data + in.at), length);
    in.at += length;
    return text;
}

}  // namespace

KELD_FUZZ_TARGET(text_field_edit)(const uint8_t* data, size_t size) {
    static const bool installed = [] {
        keld::setTextViewPlatform(&keld::linux_platform::linuxTextViewPlatform());
        return true;
    }();
    (void)installed;
    TextFieldEditReader in{data, size};
    const int32_t limit = in.take<uint8_t>() % 21;
    auto field = std::make_unique<InputTextField>(0, 100.0f, 100.0f, 200.0f, 30.0f);
    field->setMaxLength(limit);
    field->activate();
    field->requestFocus();
    keld::syncTextFields();
    auto* view = static_cast<LinuxInputTextField*>(keld::bridgedTextView(field.get()));
    if (!view) std::abort();
    while (in.more()) {
        switch (in.take<uint8_t>() % 6) {
            case 0:
                view->typeText(textFieldEditTake(in));
                break;
            case 1:
                view->paste(textFieldEditTake(in));
                break;
            case 2: {
                static constexpr int kTextFieldEditKeys[] = {SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_DELETE,
                                                             SDL_SCANCODE_LEFT,      SDL_SCANCODE_RIGHT,
                                                             SDL_SCANCODE_HOME,      SDL_SCANCODE_END};
                view->pressKey(kTextFieldEditKeys[in.take<uint8_t>() % 6]);
                break;
            }
            case 3: {
                const int32_t start = in.take<int8_t>(), length = in.take<int8_t>();
                field->setSelection(start, length);
                keld::syncTextFields();
                break;
            }
            case 4:
                field->selectAll();
                field->requestFocus();
                keld::syncTextFields();
                break;
            default:
                // Return ends editing; the focus comes back for the next edits.
                view->pressKey(SDL_SCANCODE_RETURN);
                field->requestFocus();
                keld::syncTextFields();
                break;
        }
        const std::string text = view->getText();
        if (!fuzzStrictUtf8(text)) std::abort();
        if (keld::linux_platform::utf16Units(text) > limit) std::abort();
        if (field->getText() != text) std::abort();
    }
    field.reset();
    keld::syncTextFields();
    keld::textEntryEvents().clear();
    return 0;
}
