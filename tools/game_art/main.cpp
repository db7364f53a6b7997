// Writes stand-in hero portraits into the folder given (with a trailing "/")
// through the engine's PNG writer: "hero_human1" to "hero_human11",
// "hero_dwarf1" to "hero_dwarf8" and "hero_elf1" to "hero_elf12". Each is a
// head-and-shoulders silhouette on a backdrop in the race's colour, its
// shade stepped by the number, with a headgear shape by race (helmet crest,
// beard, pointed ears) and the number shown as a row of pips. Run by the build.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/PictureTool.h"

namespace {

constexpr int kPortraitSize = 128;

struct PortraitRace {
    const char* prefix;
    int count;
    float r, g, b;  // the backdrop colour
};

constexpr PortraitRace kPortraitRaces[] = {
    {"hero_human", 11, 0.30f, 0.42f, 0.78f},
    {"hero_dwarf", 8, 0.72f, 0.42f, 0.22f},
    {"hero_elf", 12, 0.26f, 0.66f, 0.34f},
};

struct Portrait {
    std::vector<uint8_t> rgba = std::vector<uint8_t>(size_t(kPortraitSize) * kPortraitSize * 4, 255);
    void set(int x, int y, float r, float g, float b) {
        if (x < 0 || y < 0 || x >= kPortraitSize || y >= kPortraitSize) return;
        uint8_t* p = &rgba[(size_t(y) * kPortraitSize + size_t(x)) * 4];
        p[0] = uint8_t(std::lround(std::clamp(r, 0.0f, 1.0f) * 255.0f));
        p[1] = uint8_t(std::lround(std::clamp(g, 0.0f, 1.0f) * 255.0f));
        p[2] = uint8_t(std::lround(std::clamp(b, 0.0f, 1.0f) * 255.0f));
        p[3] = 255;
    }
};

bool insideEllipse(float x, float y, float cx, float cy, float rx, float ry) {
    const float dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0f;
}

Portrait makePortrait(int race, int number) {
    const PortraitRace& look = kPortraitRaces[race];
    Portrait picture;
    const float shade = 0.65f + 0.35f * float(number) / float(look.count);
    const float skin[3] = {0.93f, 0.78f, 0.64f};
    const float dark[3] = {0.16f, 0.14f, 0.13f};
    for (int y = 0; y < kPortraitSize; ++y) {
        for (int x = 0; x < kPortraitSize; ++x) {
            const float fx = x + 0.5f, fy = y + 0.5f;
            // Backdrop: lighter at the top.
            const float light = shade * (1.0f - 0.4f * fy / kPortraitSize);
            float c[3] = {look.r * light, look.g * light, look.b * light};
            const bool shoulders = insideEllipse(fx, fy, 64, 128, 50, 34);
            const bool head = insideEllipse(fx, fy, 64, 58, 24, 28);
            bool gear = false;
            if (race == 0) gear = fy < 50 && insideEllipse(fx, fy, 64, 52, 27, 30);              // helmet
            if (race == 0 && std::fabs(fx - 64) < 3 && fy > 18 && fy < 32) gear = true;          // crest
            if (race == 1) gear = fy > 64 && insideEllipse(fx, fy, 64, 72, 22, 26);              // beard
            if (race == 2) gear = (std::fabs(fy - 56 + (std::fabs(fx - 64) - 24) * 0.8f) < 3 &&  // ears
                                   std::fabs(fx - 64) > 22 && std::fabs(fx - 64) < 36);
            if (shoulders) {
                for (int i = 0; i < 3; ++i) c[i] = dark[i] + 0.25f * (i == 0 ? look.r : i == 1 ? look.g : look.b);
            }
            if (head) std::copy(skin, skin + 3, c);
            if (gear) {
                const float metal = race == 1 ? 0.45f : 0.75f;
                c[0] = c[1] = c[2] = metal;
                if (race == 1) c[0] = 0.55f;
            }
            // The number as pips along the bottom.
            const int pip = (x - 6) / 10;
            if (y >= 114 && y < 120 && pip >= 0 && pip < number && (x - 6) % 10 < 6) c[0] = c[1] = c[2] = 1.0f;
            picture.set(x, y, c[0], c[1], c[2]);
        }
    }
    return picture;
}

}  // namespace

int main(int argc, char** argv) {
    const char* folder = keld::tools::pictureToolFolder(argc, argv);
    if (!folder) return 2;
    for (int race = 0; race < 3; ++race) {
        for (int n = 1; n <= kPortraitRaces[race].count; ++n) {
            const Portrait picture = makePortrait(race, n);
            const std::string path = std::string(folder) + kPortraitRaces[race].prefix + std::to_string(n) + ".png";
            if (!keld::tools::writePicturePng(path, picture.rgba.data(), kPortraitSize, kPortraitSize)) return 1;
        }
    }
    return 0;
}
