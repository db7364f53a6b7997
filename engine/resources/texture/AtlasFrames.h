#pragma once
// Sprite-atlas frames: named rectangles of larger sheet textures, registered
// at start-up and used by display objects as if each were a texture of its
// own. Sizes and corners are in sheet pixels of the frame's scale; the
// sheet's own `scale` maps them to whichever variant was loaded.

#include <cstdint>
#include <string>
#include <string_view>

namespace keld {

struct AtlasFrame {
    std::string name;
    // A registry name, taken with TextureData::acquire.
    std::string sheet;
    float width = 0.0f;
    float height = 0.0f;
    // Top-left corner in the sheet.
    int32_t x = 0;
    int32_t y = 0;
    // 1 / the scale given at registration.
    float inverseScale = 1.0f;
    // A frame grid inside the frame (sprite-sheet animation).
    int32_t frameCount = 1;
    int32_t rows = 1;
    int32_t columns = 1;
    // Nine-slice insets in the frame's display units; used only when
    // hasNineSlice.
    bool hasNineSlice = false;
    float insetTop = 0.0f, insetRight = 0.0f, insetBottom = 0.0f, insetLeft = 0.0f;
};

// What a frame may add to its rectangle.
struct AtlasFrameLayout {
    int32_t frameCount = 1;
    int32_t rows = 1;
    int32_t columns = 1;
    bool hasNineSlice = false;
    float insetTop = 0.0f, insetRight = 0.0f, insetBottom = 0.0f, insetLeft = 0.0f;
};

// Stores the frame under its exact name, replacing an earlier one; x and y
// are truncated toward zero.
void registerAtlasFrame(std::string_view frameName, std::string_view sheetName, float width, float height, float x,
                        float y, float scale);
// The same with a frame grid and nine-slice insets.
void registerAtlasFrame(std::string_view frameName, std::string_view sheetName, float width, float height, float x,
                        float y, float scale, const AtlasFrameLayout& layout);
bool hasAtlasFrame(std::string_view name);
// Takes the frame out; false when no frame has the name. Display objects
// that show it must be gone (tests and benchmarks start from a clean table).
bool removeAtlasFrame(std::string_view name);
// Null when no frame has the name.
const AtlasFrame* findAtlasFrame(std::string_view name);

}  // namespace keld
