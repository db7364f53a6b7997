#pragma once
// What shows one binding of an input action on screen: the icon, the label
// printed on it or the image drawn instead. Every action keeps one record per
// binding device (keyboard, mouse, game pad).
#include <cstdint>
#include <string>

namespace keld {

struct BindingGlyph {
    bool present = false;  // the binding can be shown
    bool custom = false;   // a custom pad image
    int32_t code = -1;     // the pad button shown (pad record); -1 otherwise
    int32_t device = -1;   // 28 in the key record, 29 in the pad record, -1 for the mouse
    std::string icon;      // icon image name (key cap, button, mouse)
    std::string text;      // label on the icon; the whole glyph markup when icon is empty
    bool dark = false;     // the label takes the "DARK." style
    std::string image;     // image drawn on the icon instead of a label
    std::string yOffset;   // vertical offset of the plain glyph form
    float rotation = 0.0f; // of the image, in degrees

    // Back to empty with the given device; the strings keep their storage, so
    // rebuilding a warm record allocates nothing.
    void reset(int32_t deviceCode) {
        present = false;
        custom = false;
        code = -1;
        device = deviceCode;
        icon.clear();
        text.clear();
        dark = false;
        image.clear();
        yOffset.clear();
        rotation = 0.0f;
    }
};

}  // namespace keld
