// The pages "effects-sky" and "effects-weather" as the program draws them at
// frame 60 (effects_sky.png and effects_weather.png in the folder
// KELD_EFFECTS_PAGES_PNGS names): on the sky page the sun's glare is nearly
// white and the torch blooms grow less orange with their distance from the
// hero, gone at 2600 sizes; on the weather page the snow is pale, the embers
// orange and the rain blue-grey.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <string>

#include "app/scenes/AppScenes.h"
#include "app/scenes/EffectsGallery.h"
#include "support/ProgramPicture.h"

namespace keld::testing {
namespace {

constexpr int kSkyWidth = 1280, kSkyHeight = 720;

struct SkyCell {
    int brightest = 0;
    // Over the pixels away from the bare ground.
    std::array<int64_t, 3> sum{};
    int differing = 0;
    int64_t orange = 0;  // summed red over blue
};

class EffectsPagesSkyWeather : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::getenv("KELD_EFFECTS_PAGES_PNGS");
        if (!folder_) GTEST_SKIP() << "run by the skarnveld_effects_pages_png ctest";
        app::registerAppScenes();
    }
    // The page's cells above their stations, against the ground of the
    // picture's bottom band.
    std::map<std::string, SkyCell> cells(const std::string& name) {
        std::map<std::string, SkyCell> out;
        const app::EffectsPage* page = app::findEffectsPage(name);
        EXPECT_NE(page, nullptr);
        Picture p;
        EXPECT_TRUE(readPicture(std::string(folder_) + "effects_" + name + ".png", p));
        if (!page || p.width() != kSkyWidth) return out;
        std::array<int, 3> lo{255, 255, 255}, hi{0, 0, 0};
        for (int row = kSkyHeight - 40; row < kSkyHeight - 4; row += 2) {
            for (int x = 0; x < kSkyWidth; x += 3) {
                for (size_t c = 0; c < 3; ++c) {
                    lo[c] = std::min(lo[c], int(p.at(x, row)[c]));
                    hi[c] = std::max(hi[c], int(p.at(x, row)[c]));
                }
            }
        }
        for (const app::EffectsStation& s : page->stations) {
            const Vector2 at = app::effectsScreenPixel(page->camera, s.point, kSkyWidth, kSkyHeight);
            const int cx = int(at.x), row = kSkyHeight - int(at.y);
            SkyCell cell;
            for (int y = std::max(0, row - 70); y < std::min(kSkyHeight, row - 6); ++y) {
                for (int x = std::max(0, cx - 40); x < std::min(kSkyWidth, cx + 40); ++x) {
                    const uint8_t* px = p.at(x, y);
                    if (px[0] < 40 && px[1] < 40 && px[2] < 40) continue;  // label text
                    cell.brightest = std::max(cell.brightest, px[0] + px[1] + px[2]);
                    bool away = false;
                    for (size_t c = 0; c < 3; ++c) away = away || px[c] < lo[c] - 8 || px[c] > hi[c] + 8;
                    if (!away) continue;
                    ++cell.differing;
                    for (size_t c = 0; c < 3; ++c) cell.sum[c] += px[c];
                    cell.orange += int(px[0]) - int(px[2]);
                }
            }
            out[s.label] = cell;
        }
        return out;
    }

    const char* folder_ = nullptr;
};

TEST_F(EffectsPagesSkyWeather, TheGlareIsWhiteAndTheBloomsFadeWithDistance) {
    std::map<std::string, SkyCell> sky = cells("sky");
    ASSERT_EQ(sky.size(), 5u);
    EXPECT_GT(sky["sun and ring"].brightest, 600);
    const int64_t near = sky["torch by the hero"].orange;
    const int64_t half = sky["torch 2375 S"].orange;
    const int64_t gone = sky["torch 2600 S"].orange;
    EXPECT_GT(near, 2 * half) << near << " " << half;
    EXPECT_GT(half, 0);
    EXPECT_EQ(gone, 0);
}

TEST_F(EffectsPagesSkyWeather, SnowIsPaleEmbersOrangeAndRainBlueGrey) {
    std::map<std::string, SkyCell> weather = cells("weather");
    ASSERT_EQ(weather.size(), 7u);
    EXPECT_GT(weather["snow"].brightest, 650);
    const SkyCell& embers = weather["embers"];
    EXPECT_GT(embers.sum[0], embers.sum[2] + 40 * int64_t(embers.differing)) << "red well above blue";
    const SkyCell& rain = weather["rain"];
    EXPECT_GT(rain.sum[2], rain.sum[0]) << "blue above red";
}

}  // namespace
}  // namespace keld::testing
