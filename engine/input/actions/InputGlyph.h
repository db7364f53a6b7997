#pragma once
// What one binding shows on screen: the icon, the label or inline image on
// it, or a complete glyph markup. A value type; each action keeps one per
// binding device (keyboard, mouse, game pad).

#include <cstdint>
#include <string>

namespace keld {

struct InputGlyph {
    // The binding can be shown.
    bool present = false;
    // A custom pad image stands in for the button.
    bool custom = false;
    // Pad button shown (pad record); -1 in the key and mouse records.
    int32_t code = -1;
    // 28 in the key record, 29 in the pad record, -1 in the mouse record.
    int32_t device = -1;
    // Icon image name (key cap, button, mouse).
    std::string icon;
    // Label printed on the icon, or a complete glyph markup when icon is empty.
    std::string text;
    // The label is printed with the "DARK." style.
    bool dark = false;
    // Image drawn on the icon instead of a label.
    std::string image;
    // Vertical offset of the plain glyph form.
    std::string yOffset;
    // Rotation of the image in degrees.
    float rotation = 0.0f;
};

}  // namespace keld
