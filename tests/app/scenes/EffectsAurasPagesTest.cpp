// The pages "effects-auras" and "effects-shields" as the program draws them
// at frame 60 (effects_<page>.png in the folder KELD_EFFECTS_PAGES_PNGS
// names): every aura station but type 40 is white where it shows (the
// auras are white), the shields are cyan over the ground and the stopping
// one fainter than the open one, and the fortify sparks are orange on both
// sides of the building's footprint.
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

constexpr int kAuraPageWidth = 1280, kAuraPageHeight = 720;

struct AuraPageCell {
    int brightest = 0;
    std::array<int, 3> brightestRgb{};
    // Green and blue above red, summed over the cell.
    int64_t cyan = 0;
    // Orange pixels left and right of the station's point.
    int orangeLeft = 0, orangeRight = 0;
};

class EffectsPagesAuras : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::getenv("KELD_EFFECTS_PAGES_PNGS");
        if (!folder_) GTEST_SKIP() << "run by the skarnveld_effects_pages_png ctest";
        app::registerAppScenes();
    }
    bool load(const std::string& page) {
        page_ = app::findEffectsPage(page);
        return page_ && readPicture(std::string(folder_) + "effects_" + page + ".png", picture_);
    }
    AuraPageCell cell(const std::string& label) const {
        AuraPageCell c;
        for (const app::EffectsStation& s : page_->stations) {
            if (s.label != label) continue;
            const Vector2 at = app::effectsScreenPixel(s.point, kAuraPageWidth, kAuraPageHeight);
            const int cx = int(at.x), row = kAuraPageHeight - int(at.y);
            for (int y = std::max(0, row - 90); y < std::min(kAuraPageHeight, row - 6); ++y) {
                for (int x = std::max(0, cx - 50); x < std::min(kAuraPageWidth, cx + 50); ++x) {
                    const uint8_t* px = picture_.at(x, y);
                    const int r = px[0], g = px[1], b = px[2];
                    if (r + g + b > c.brightest) {
                        c.brightest = r + g + b;
                        c.brightestRgb = {r, g, b};
                    }
                    c.cyan += (g - r) + (b - r);
                    if (r > 150 && r >= g && g >= b + 40) (x < cx ? c.orangeLeft : c.orangeRight) += 1;
                }
            }
        }
        return c;
    }

    const char* folder_ = nullptr;
    const app::EffectsPage* page_ = nullptr;
    Picture picture_;
};

TEST_F(EffectsPagesAuras, TheAurasAreWhite) {
    ASSERT_TRUE(load("auras"));
    ASSERT_EQ(page_->stations.size(), 41u);
    for (const app::EffectsStation& s : page_->stations) {
        if (s.endedAtFrame60) continue;
        SCOPED_TRACE(s.label);
        const std::array<int, 3> rgb = cell(s.label).brightestRgb;
        EXPECT_LE(std::max({rgb[0], rgb[1], rgb[2]}) - std::min({rgb[0], rgb[1], rgb[2]}), 24);
    }
}

TEST_F(EffectsPagesAuras, ShieldsAreCyanAndTheFortifySparksOrangeRoundTheBuilding) {
    ASSERT_TRUE(load("shields"));
    for (const char* label : {"shield opening", "shield open", "shield stopping"}) {
        EXPECT_GT(cell(label).cyan, 20000) << label;
    }
    EXPECT_GT(cell("shield open").cyan, cell("shield stopping").cyan) << "the stopped one fades";
    const AuraPageCell fortify = cell("fortify");
    EXPECT_GE(fortify.orangeLeft, 8);
    EXPECT_GE(fortify.orangeRight, 8);
}

}  // namespace
}  // namespace keld::testing
