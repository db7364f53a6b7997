#pragma once
// The look of binding glyphs: icon size and theme, the font of the labels
// printed on key caps, and the icon names of keys, pad buttons and the mouse.
// One process-wide record, read by the glyph rebuild, the prompts and the
// text fields (through the localisation hooks).
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/localisation/LocalisationHooks.h"

namespace keld {

struct InputGlyph;
class TextField;

class InputIcons {
public:
    // The bundle's font of glyph labels when no style is set (Liberation Sans).
    static constexpr std::string_view kDefaultLabelFont = "Arial.ttf";
    // Both offsets' start value.
    static constexpr std::string_view kDefaultOffset = "auto*-0.125";

    float iconSize = 1.25f;               // size factor written into every glyph
    bool light = false;                   // "light" icons when set, "dark" otherwise
    std::string backgroundIcon = "shadow";  // behind a custom pad image
    int32_t fontSize = 14;                // of glyph labels
    float widthScale = 1.0f;
    float heightScale = 0.58f;
    std::string styleName;   // text style of glyph labels; empty: the default font
    std::string pauseLabel;  // label on the Pause button; empty shows the pause icon
    // Where a key-cap label sits from the glyph's centre, in label units.
    float labelOffsetX = 0.0f;
    float labelOffsetY = 1.0f;
    std::string mouseOffset{kDefaultOffset};  // y of mouse and whole-D-pad glyphs
    std::string labelOffset{kDefaultOffset};  // y of glyphs with a label
    // A button's prompt glyph box.
    float glyphScale = 0.25f;  // its base scale
    int32_t shadowSize = 50;   // width and height of the shadow behind a custom pad image
    int32_t promptAlign[2] = {3, 1};  // every button's first promptAlignH, promptAlignV
    // A new glyph box's labelOffset (the first pair) and iconOffset (the second).
    float textOffset[4] = {0.0f, 1.0f, 0.0f, 0.0f};

    // The record; made on first use and never destroyed.
    static InputIcons& settings();
    // Back to the start values (tests).
    static void resetSettings();

    // prefix + "dark"/"light" + suffix for a device (28 keys, 29 pad, other)
    // and a code (negative: a long key cap).
    static std::string iconName(int device, int code);
    static void appendIconName(std::string& out, int device, int code);
    // "size:auto*<iconSize>" with two decimals; a tenth larger for the pad's
    // sticks, stick clicks and whole D-pad.
    static std::string sizeTextFor(int device, int code);
    static void appendSizeText(std::string& out, int device, int code);
    static std::string sizeText(const InputGlyph& record);
    // How much of an icon a label may fill, in x and y.
    static InputGlyphPair getIconScale(std::string_view iconName);
    // The label style when one is set; otherwise the default label font at
    // fontSize, white, alpha kept.
    static void applyLabelFont(TextField& field);
};

}  // namespace keld
