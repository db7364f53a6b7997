#include "app/scenes/CheckSceneTextures.h"

#include <cmath>


namespace keld::app {

namespace {

// Grid lines every this many texels, two wide, at 85% of the face colour:
// enough to see the sky turn, too faint to be taken for another face.
constexpr int32_t kGridStep = 32;
constexpr int kGridShadePercent = 85;
constexpr int32_t kGroundSize = 64;
constexpr uint8_t kGroundRgb[2][3] = {{104, 140, 80}, {88, 122, 66}};
// Smaller pictures are stored padded to this size.
constexpr int32_t kPlainSize = 32;

linux_platform::SceneTexture makeTexture(std::string file, int32_t size) {
    linux_platform::SceneTexture t;
    t.file = std::move(file);
    t.width = t.height = size;
    t.rgba.assign(size_t(size) * size_t(size) * 4, 255);
    return t;
}

void put(linux_platform::SceneTexture& t, int32_t x, int32_t row, const uint8_t rgb[3], int percent = 100) {
    uint8_t* p = &t.rgba[(size_t(row) * size_t(t.width) + size_t(x)) * 4];
    for (int c = 0; c < 3; ++c) p[c] = uint8_t(rgb[c] * percent / 100);
}

}  // namespace

int skyFaceOf(const Vector3& d) {
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    if (ax == 0.0f && ay == 0.0f && az == 0.0f) return -1;
    if (ay >= ax && ay >= az) return d.y > 0.0f ? 0 : 1;
    if (ax >= az) return d.x < 0.0f ? 2 : 3;
    return d.z > 0.0f ? 4 : 5;
}

void atlasTexel(int32_t x, int32_t row, uint8_t rgb[3]) {
    rgb[0] = uint8_t(20 + 3 * x);
    rgb[1] = uint8_t(20 + 6 * row);
    rgb[2] = uint8_t(40 + 60 * ((x >= kAtlasWidth / 2 ? 1 : 0) + (row >= kAtlasHeight / 2 ? 2 : 0)));
}

std::vector<linux_platform::SceneTexture> checkSceneTextures() {
    std::vector<linux_platform::SceneTexture> textures;
    for (const SkyFace& face : kSkyFaces) {
        auto t = makeTexture(std::string(kSkyCubeName) + "@" + face.tag + ".png", kSkyFaceSize);
        for (int32_t row = 0; row < kSkyFaceSize; ++row) {
            for (int32_t x = 0; x < kSkyFaceSize; ++x) {
                const bool line = (x + 1) % kGridStep < 2 || (row + 1) % kGridStep < 2;
                put(t, x, row, face.rgb, line ? kGridShadePercent : 100);
            }
        }
        textures.push_back(std::move(t));
    }
    auto ground = makeTexture(kGroundTextureFile, kGroundSize);
    for (int32_t row = 0; row < kGroundSize; ++row) {
        for (int32_t x = 0; x < kGroundSize; ++x) {
            put(ground, x, row, kGroundRgb[(x * 2 / kGroundSize + row * 2 / kGroundSize) % 2]);
        }
    }
    textures.push_back(std::move(ground));
    auto sphere = makeTexture(kSphereTextureFile, kPlainSize);
    for (int32_t row = 0; row < kPlainSize; ++row) {
        for (int32_t x = 0; x < kPlainSize; ++x) put(sphere, x, row, kSphereRgb);
    }
    textures.push_back(std::move(sphere));
    auto sheet = makeTexture(kAtlasSheetFile, kAtlasWidth);
    sheet.height = kAtlasHeight;
    sheet.rgba.resize(size_t(kAtlasWidth) * size_t(kAtlasHeight) * 4);
    for (int32_t row = 0; row < kAtlasHeight; ++row) {
        for (int32_t x = 0; x < kAtlasWidth; ++x) {
            uint8_t rgb[3];
            atlasTexel(x, row, rgb);
            put(sheet, x, row, rgb);
        }
    }
    textures.push_back(std::move(sheet));
    return textures;
}

bool writeCheckSceneTextures(const std::string& folder) {
    return linux_platform::writeSceneTextures(folder, checkSceneTextures());
}

}  // namespace keld::app
