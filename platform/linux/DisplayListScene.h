#pragma once
// The first display list on screen: a 3D layer whose camera shows the plane
// z = 0 one unit to one pixel, holding a fill, a textured sprite, a
// nine-slice sprite, a tiled sprite and a vertex-coloured sprite side by
// side, unlit and free of fog, drawn by the renderer's main pass over the fog
// colour. Its textures are generated (the build writes them into the bundle,
// tests into their own).

#include <cstdint>
#include <string>
#include <vector>

namespace keld {
class KeldApplication;
}

namespace keld::linux_platform {

// A generated texture: RGBA, rows top first (as the PNG holds them).
struct SceneTexture {
    std::string file;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* texel(int32_t x, int32_t rowFromTop) const {
        return &rgba[(size_t(rowFromTop) * size_t(width) + size_t(x)) * 4];
    }
};

// Where the scene puts things, in pixels from the bottom left.
struct SceneBox {
    int32_t x, y, width, height;
};

struct DisplayListSceneLayout {
    // The fog colour, seen where nothing is drawn.
    static constexpr uint8_t kClear[3] = {0x20, 0x40, 0x60};
    static constexpr int32_t kFillColour = 0xE08020;
    static constexpr float kFillAlpha = 0.5f;
    static constexpr SceneBox kFill = {16, 16, 128, 64};
    static constexpr SceneBox kPicture = {160, 16, 32, 32};
    static constexpr SceneBox kNineSlice = {208, 16, 128, 96};
    static constexpr int32_t kNineSliceInset = 8;
    static constexpr SceneBox kTiled = {352, 16, 96, 48};
    static constexpr SceneBox kVertexColoured = {16, 128, 96, 64};
    // Vertices 0-3: top left, bottom left, top right, bottom right.
    static constexpr int32_t kVertexColours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
};

inline constexpr const char* kScenePictureFile = "scene_picture.png";
inline constexpr const char* kSceneFrameFile = "scene_frame.png";
inline constexpr const char* kSceneTileFile = "scene_tile.png";

// The three textures: the picture (every texel different), the nine-slice
// frame (patterned corners, flat edges and middle) and the tile.
std::vector<SceneTexture> displayListSceneTextures();
// Writes them as PNGs into the folder (with a trailing "/"); false when one
// cannot be written.
bool writeDisplayListSceneTextures(const std::string& folder);
// Writes generated textures as PNGs into the folder (with a trailing "/");
// false when one cannot be written.
bool writeSceneTextures(const std::string& folder, const std::vector<SceneTexture>& textures);

KeldApplication* newDisplayListSceneApplication();

}  // namespace keld::linux_platform
