#pragma once
// The layout-entry steps that the label button and the label toggle read
// alike: the background's texture and size, comma lists of colours, label
// boxes relative to the background, the prompt placement of "hotkey", the
// icon and the placement that runs again once the size is final. Numbers
// are read as layout texts read them: never NaN or infinite.

#include <cstdint>
#include <string>
#include <string_view>

namespace keld {

class Button;
class Data;
class DisplayObject;
class TextField;
class UIComponent;

// The key's number (its double) or the fallback; never NaN or infinite.
float labelEntryNumber(const Data& entry, std::string_view key, float fallback);

// Up to three comma-separated integers (atoi, spaces removed); a missing
// part is -1.
struct LabelEntryRgb {
    int32_t parts[3] = {-1, -1, -1};
    int count = 0;
    bool complete() const { return count == 3; }
    // (red << 16) | (green << 8) | blue; negative when a part is missing.
    int32_t packed() const;
};
LabelEntryRgb labelEntryReadRgb(std::string_view text);
// The parts present become the object's red, green and blue bytes.
void labelEntryApplyRgb(DisplayObject& object, const LabelEntryRgb& rgb);

// The component's keys of the whole entry, the default sounds on, then the
// background's texture and size (below); null without a background.
DisplayObject* labelEntryBaseAndBackground(Button& button, const Data& entry);
// A colour with all three parts makes an untextured background a plain
// coloured rectangle.
void labelEntryPlainBackground(DisplayObject& background, const LabelEntryRgb& rgb);

// "texture" with its companions into the background (see the source).
void labelEntryBackgroundTexture(DisplayObject& background, const Data& entry);
// "w", "h" and "wh_balance" on the background.
void labelEntryBackgroundSize(DisplayObject& background, const Data& entry);

// The button's own quad draws nothing: no texture (size 0 x 0), not a
// plain rectangle, a single quad.
void labelEntryEmptyOwnQuad(Button& button);
// "enabled", "btnId", "actionId" and "sound".
void labelEntryButtonKeys(Button& button, const Data& entry);

// A label box "w[,h]" against the background's size: 0 the size, a
// magnitude at most 1 a share added, otherwise units added. False (nothing
// written) unless both results are above 0.
bool labelEntryBox(std::string_view text, float backgroundWidth, float backgroundHeight, float& outWidth,
                   float& outHeight);

// Where the label keys of one prefix go.
struct LabelEntryLabel {
    TextField* label = nullptr;
    float* offsetX = nullptr;
    float* offsetY = nullptr;
    int32_t* verticalAlignment = nullptr;
    bool* fitLabelWidth = nullptr;
    // The label button's order: the format before the colour, and the text
    // recorded as the label's "sdkText".
    bool buttonOrder = true;
};
// The keys prefix + "t", "st", "ww", "x", "y", "ay", "color" and "wh"
// (boxes against the background's size; without "wh" and with a data file
// of version 2 or more, the background's size).
void labelEntryLabelKeys(const Data& entry, std::string_view prefix, const DisplayObject& owner,
                         const DisplayObject& background, const LabelEntryLabel& target);

// "hotkey": up to five comma parts, the prompt's letters, offsets and action.
void labelEntryHotkey(Button& button, std::string_view text);
// "icon_t" with "icon_sc", "icon_x" and "icon_y"; the icon is moved to the
// label's index so that it is drawn below it.
void labelEntryIcon(Button& button, const Data& entry, const DisplayObject* label);
// "rx", "ry", the position reset, "x", "y", "ori" with "ref".
void labelEntryPlacement(UIComponent& component, const Data& entry);

}  // namespace keld
