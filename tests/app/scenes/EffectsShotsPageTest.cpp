// The page "effects-shots" as the program draws it at frame 60
// (effects_shots.png in the folder KELD_EFFECTS_PAGES_PNGS names): in a
// station's cell, the blood stations show clearly red pixels and hardly any
// of another hue, and the musket smoke is lighter than the ground and grey
// (its channels within a few levels of each other).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "app/scenes/AppScenes.h"
#include "app/scenes/EffectsGallery.h"
#include "support/ProgramPicture.h"

namespace keld::testing {
namespace {

constexpr int kWidth = 1280, kHeight = 720;

class EffectsPagesShots : public ::testing::Test {
protected:
    void SetUp() override {
        const char* folder = std::getenv("KELD_EFFECTS_PAGES_PNGS");
        if (!folder) GTEST_SKIP() << "run by the skarnveld_effects_pages_png ctest";
        app::registerAppScenes();
        page_ = app::findEffectsPage("shots");
        ASSERT_NE(page_, nullptr);
        ASSERT_TRUE(readPicture(std::string(folder) + "effects_shots.png", picture_));
        lo_ = {255, 255, 255};
        hi_ = {0, 0, 0};
        // The far ground above the stations: bare and unlit by the bolts.
        for (int row = 180; row < 230; row += 2) {
            for (int x = 0; x < kWidth; x += 3) {
                const uint8_t* px = picture_.at(x, row);
                for (size_t c = 0; c < 3; ++c) {
                    lo_[c] = std::min(lo_[c], int(px[c]));
                    hi_[c] = std::max(hi_[c], int(px[c]));
                }
            }
        }
    }
    struct CellHues {
        int red = 0;    // red ahead of green and blue by 40 or more
        int other = 0;  // green or blue ahead of the others by 40 or more
        int light = 0;  // lighter than the lightest ground by 12 in every channel
        int64_t lightSpread = 0;  // summed channel spread of the light ones
    };
    CellHues hues(const std::string& label) const {
        CellHues h;
        for (const app::EffectsStation& s : page_->stations) {
            if (s.label != label) continue;
            const Vector2 at = app::effectsScreenPixel(s.point, kWidth, kHeight);
            const int cx = int(at.x), row = kHeight - int(at.y);
            for (int y = std::max(0, row - 70); y < std::min(kHeight, row - 6); ++y) {
                for (int x = std::max(0, cx - 40); x < std::min(kWidth, cx + 40); ++x) {
                    const uint8_t* px = picture_.at(x, y);
                    const int r = px[0], g = px[1], b = px[2];
                    if (r >= g + 40 && r >= b + 40) ++h.red;
                    if ((g >= r + 40 && g >= b + 40) || (b >= r + 40 && b >= g + 40)) ++h.other;
                    if (r > hi_[0] + 12 && g > hi_[1] + 12 && b > hi_[2] + 12) {
                        ++h.light;
                        h.lightSpread += std::max({r, g, b}) - std::min({r, g, b});
                    }
                }
            }
        }
        return h;
    }

    const app::EffectsPage* page_ = nullptr;
    Picture picture_;
    std::array<int, 3> lo_{}, hi_{};
};

TEST_F(EffectsPagesShots, BloodIsRedAndMusketSmokeGrey) {
    for (const char* label : {"bleed", "bleed no landing", "bleed ground", "extra blood"}) {
        SCOPED_TRACE(label);
        const CellHues h = hues(label);
        EXPECT_GE(h.red, 15);
        EXPECT_LE(h.other * 10, h.red);
    }
    const CellHues smoke = hues("musket smoke");
    EXPECT_GE(smoke.light, 40);
    EXPECT_LE(smoke.lightSpread, int64_t(smoke.light) * 12) << "grey";
    EXPECT_EQ(smoke.red, 0);
}

}  // namespace
}  // namespace keld::testing
