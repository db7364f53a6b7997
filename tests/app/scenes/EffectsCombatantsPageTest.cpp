// The page "effects-combatants" as the program draws it at frame 60
// (effects_combatants.png beside effects_spawned.png in the folder
// KELD_EFFECTS_PAGES_PNGS names): the world overlay tints the whole view,
// the bare ground becoming the plain page's ground under 0xA8B2C4 at 0.35,
// while the fighter it masks out keeps its own colours: its blue stripes
// stand out more than those of the tinted fighters beside it; the orange
// glows show round their fighters, and none round fighters without one.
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

constexpr int kCombatantsWidth = 1280, kCombatantsHeight = 720;

// The mean colour of the bottom band, where no station stands.
std::array<double, 3> groundBand(const Picture& p) {
    std::array<double, 3> sum{};
    int n = 0;
    for (int row = kCombatantsHeight - 40; row < kCombatantsHeight - 4; row += 2) {
        for (int x = 0; x < kCombatantsWidth; x += 3) {
            const uint8_t* px = p.at(x, row);
            for (size_t c = 0; c < 3; ++c) sum[c] += px[c];
            ++n;
        }
    }
    for (double& v : sum) v /= double(n);
    return sum;
}

class EffectsPagesCombatants : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::getenv("KELD_EFFECTS_PAGES_PNGS");
        if (!folder_) GTEST_SKIP() << "run by the skarnveld_effects_pages_png ctest";
        app::registerAppScenes();
        page_ = app::findEffectsPage("combatants");
    }
    // How far blue leads red at most in the station's cell.
    int bluest(const Picture& p, const std::string& label) const {
        int most = -255;
        forCell(p, label, [&most](const uint8_t* px) { most = std::max(most, int(px[2]) - int(px[0])); });
        return most;
    }
    // Pixels of the station's cell where red leads blue by more than 30
    // (the page's glows are orange, paled by the overlay; the fighters
    // blue, grey and white, the tinted ground a little blue).
    int warm(const Picture& p, const std::string& label) const {
        int n = 0;
        forCell(p, label, [&n](const uint8_t* px) { n += int(px[0]) > int(px[2]) + 30; });
        return n;
    }
    template <class F>
    void forCell(const Picture& p, const std::string& label, F&& visit) const {
        for (const app::EffectsStation& s : page_->stations) {
            if (s.label != label) continue;
            const Vector2 at = app::effectsScreenPixel(page_->camera, s.point, kCombatantsWidth, kCombatantsHeight);
            const int cx = int(at.x), row = kCombatantsHeight - int(at.y);
            for (int y = std::max(0, row - 70); y < std::min(kCombatantsHeight, row - 6); ++y) {
                for (int x = std::max(0, cx - 40); x < std::min(kCombatantsWidth, cx + 40); ++x) {
                    visit(p.at(x, y));
                }
            }
        }
    }

    const char* folder_ = nullptr;
    const app::EffectsPage* page_ = nullptr;
};

TEST_F(EffectsPagesCombatants, TheOverlayTintsTheViewButNotItsFighter) {
    ASSERT_NE(page_, nullptr);
    Picture tinted, plain;
    ASSERT_TRUE(readPicture(std::string(folder_) + "effects_combatants.png", tinted));
    ASSERT_TRUE(readPicture(std::string(folder_) + "effects_spawned.png", plain));
    ASSERT_EQ(tinted.width(), kCombatantsWidth);
    ASSERT_EQ(tinted.height(), kCombatantsHeight);
    const std::array<double, 3> under = groundBand(plain);
    const std::array<double, 3> over = groundBand(tinted);
    const double overlay[3] = {168.0, 178.0, 196.0};
    for (size_t c = 0; c < 3; ++c) {
        EXPECT_NEAR(over[c], 0.65 * under[c] + 0.35 * overlay[c], 6.0) << "channel " << c;
    }
    const int masked = bluest(tinted, "overlay");
    for (const char* other : {"target", "disarm", "sinking"}) {
        EXPECT_GT(masked, bluest(tinted, other) + 25) << other;
    }
}

// The glows the page colours orange show round their fighters; the same
// fighters without a glow show none.
TEST_F(EffectsPagesCombatants, TheGlowsAreWarmAndThePlainFightersAreNot) {
    ASSERT_NE(page_, nullptr);
    Picture p;
    ASSERT_TRUE(readPicture(std::string(folder_) + "effects_combatants.png", p));
    for (const char* glow : {"charge 0.5", "charge 1", "taunt", "aura ground", "charge ring", "aura wall"}) {
        EXPECT_GE(warm(p, glow), 200) << glow;
    }
    for (const char* plain : {"disarm", "rocks", "sinking"}) EXPECT_LT(warm(p, plain), 20) << plain;
}

}  // namespace
}  // namespace keld::testing
