#pragma once
// The game's sprite-atlas frames: five sheets, 501 frame names in
// registration order, and two density sets. The 1x set holds every name;
// the 4x set (the first four sheets' 496 names, on the same sheet files)
// replaces those records on high-density screens, so a frame keeps its size
// on screen while the sheet's 4x picture is sampled.
//
// Ten frames have fixed rectangles; the others are shelf-packed, in name
// order, around them inside their sheet, with their 4x rectangles four
// times the 1x ones. Registering loads no sheet.

#include <cstdint>
#include <span>
#include <string_view>

namespace keld::game {

struct AtlasSheet {
    std::string_view file;
    // The 1x picture's size, and the 4x picture's (0 x 0: no 4x set).
    int32_t width, height;
    int32_t highWidth, highHeight;
    // The size of the packed frames in the 1x set.
    int32_t frameWidth, frameHeight;
};

struct AtlasFrameRect {
    float width = 0.0f, height = 0.0f, x = 0.0f, y = 0.0f;
};

struct AtlasFrameEntry {
    std::string_view name;
    uint8_t sheet;
    AtlasFrameRect low;
    // Zero on a sheet without a 4x set.
    AtlasFrameRect high;
};

class AtlasFrameTable {
public:
    static constexpr int kSheetCount = 5;
    static constexpr int kNameCount = 501;
    static constexpr int kHighDensityCount = 496;
    // The 4x set is wanted with the engine's high-density option on, or at
    // this many pixels a stage unit.
    static constexpr int kHighDensityOption = 3;
    static constexpr float kHighDensityPixelScale = 2.9f;
    static constexpr float kLowScale = 1.0f;
    static constexpr float kHighScale = 4.0f;

    static std::span<const AtlasSheet> sheets();
    // Every name in registration order with both rectangles (packed once).
    static std::span<const AtlasFrameEntry> entries();
    // Null for a name the table does not have.
    static const AtlasFrameEntry* find(std::string_view name);

    static bool wantsHighDensity(bool highDensityOption, float pixelScale);
    // The 1x set, then, when wanted, the 4x set over it: the registrations
    // made (501 or 997).
    static int registerAll(bool highDensityOption, float pixelScale);
    // The same for this screen: the engine's option 3 and its content scale.
    static int registerForScreen();
};

}  // namespace keld::game
