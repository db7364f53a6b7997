#pragma once
// The check scene's textures, generated (the build writes them into the
// bundle, tests into their own):
// - the sky: six square faces of one cube map, each its own colour under a
//   faint grid, so a picture shows which face a view direction meets;
// - the ground: a two-green checker that repeats;
// - the sphere: one plain colour, so its shading is the light alone;
// - the overlay's sprite sheet: frames whose texels all differ, so a picture
//   shows whether a sprite kept them (no filtering, no offset, no scaling).
// Colours stay white on the objects themselves: a tinted material blends.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/MathTypes.h"
#include "platform/linux/DisplayListScene.h"

namespace keld::app {

// The cube map's name; its faces are "check_sky@ctu.png" ... "check_sky@ctb.png".
inline constexpr const char* kSkyCubeName = "check_sky";
inline constexpr const char* kGroundTextureFile = "check_ground.png";
inline constexpr const char* kSphereTextureFile = "check_sphere.png";
inline constexpr int32_t kSkyFaceSize = 128;
inline constexpr int kSkyFaceCount = 6;
inline constexpr uint8_t kSphereRgb[3] = {235, 228, 214};

// The sprite sheet and its frames, in sheet texels from the top left.
inline constexpr const char* kAtlasSheetFile = "check_atlas.png";
inline constexpr int32_t kAtlasWidth = 64;
inline constexpr int32_t kAtlasHeight = 32;
struct AtlasFrameBox {
    const char* name;
    int32_t x, y, width, height;
};
inline constexpr int kAtlasFrameCount = 3;
inline constexpr AtlasFrameBox kAtlasFrames[kAtlasFrameCount] = {
    {"check_badge_small", 0, 0, 16, 16},
    {"check_badge_wide", 0, 16, 32, 16},
    {"check_badge_large", 32, 0, 32, 32},
};
// The sheet's texel: red grows across, green down, blue by quadrant, so no
// two texels share a colour and any shift by one texel shows.
void atlasTexel(int32_t x, int32_t rowFromTop, uint8_t rgb[3]);

// Face i (the texture loader's order: up, down, left, right, front, back)
// is the cube side whose outward axis is, in world space, +y, -y, -x, +x,
// +z, -z.
struct SkyFace {
    const char* tag;
    Vector3 axis;
    uint8_t rgb[3];
};
inline constexpr SkyFace kSkyFaces[kSkyFaceCount] = {
    {"ctu", {0, 1, 0}, {70, 120, 210}},    // deep blue overhead
    {"ctd", {0, -1, 0}, {90, 75, 60}},     // earth below
    {"ctl", {-1, 0, 0}, {235, 170, 120}},  // peach
    {"ctr", {1, 0, 0}, {130, 200, 230}},   // pale cyan
    {"ctf", {0, 0, 1}, {190, 160, 230}},   // lavender
    {"ctb", {0, 0, -1}, {150, 215, 160}},  // pale green
};

// The face a world direction meets: its largest component decides. -1 for
// a zero direction.
int skyFaceOf(const Vector3& direction);

// The sky's six faces in loader order, then the ground, the sphere and the
// sprite sheet.
std::vector<linux_platform::SceneTexture> checkSceneTextures();
// Writes them as PNGs into the folder (with a trailing "/"); false when one
// cannot be written.
bool writeCheckSceneTextures(const std::string& folder);

}  // namespace keld::app
