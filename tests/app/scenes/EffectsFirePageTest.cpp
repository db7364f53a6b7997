// The page "effects-fire" as the program draws it at frame 60
// (effects_fire.png in the folder KELD_EFFECTS_PAGES_PNGS names): in a
// station's cell the snow collapse's dust is lighter than the earth
// collapse's, the earth dust brown; the bolts are yellow (red and green
// above blue) and the flames warm.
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

constexpr int kFireWidth = 1280, kFireHeight = 720;

class EffectsPagesFire : public ::testing::Test {
protected:
    void SetUp() override {
        const char* folder = std::getenv("KELD_EFFECTS_PAGES_PNGS");
        if (!folder) GTEST_SKIP() << "run by the skarnveld_effects_pages_png ctest";
        app::registerAppScenes();
        page_ = app::findEffectsPage("fire");
        ASSERT_NE(page_, nullptr);
        ASSERT_TRUE(readPicture(std::string(folder) + "effects_fire.png", picture_));
        // The bare ground: the bottom band, below every station.
        for (int row = kFireHeight - 40; row < kFireHeight - 4; row += 2) {
            for (int x = 0; x < kFireWidth; x += 3) {
                const uint8_t* px = picture_.at(x, row);
                for (size_t c = 0; c < 3; ++c) {
                    lo_[c] = std::min(lo_[c], int(px[c]));
                    hi_[c] = std::max(hi_[c], int(px[c]));
                }
            }
        }
    }
    // The pixels of a station's cell outside the ground's colours (labels'
    // near-black text left out): how many, and their summed channels.
    struct CellSum {
        int count = 0;
        std::array<int64_t, 3> sum{};
        int64_t brightness() const { return count ? (sum[0] + sum[1] + sum[2]) / count : 0; }
    };
    CellSum cell(const std::string& label) const {
        CellSum c;
        for (const app::EffectsStation& s : page_->stations) {
            if (s.label != label) continue;
            const Vector2 at = app::effectsScreenPixel(s.point, kFireWidth, kFireHeight);
            const int cx = int(at.x), row = kFireHeight - int(at.y);
            for (int y = std::max(0, row - 70); y < std::min(kFireHeight, row - 6); ++y) {
                for (int x = std::max(0, cx - 40); x < std::min(kFireWidth, cx + 40); ++x) {
                    const uint8_t* px = picture_.at(x, y);
                    if (px[0] < 40 && px[1] < 40 && px[2] < 40) continue;
                    bool outside = false;
                    for (size_t k = 0; k < 3; ++k) outside = outside || px[k] < lo_[k] - 8 || px[k] > hi_[k] + 8;
                    if (!outside) continue;
                    ++c.count;
                    for (size_t k = 0; k < 3; ++k) c.sum[k] += px[k];
                }
            }
        }
        return c;
    }

    const app::EffectsPage* page_ = nullptr;
    Picture picture_;
    std::array<int, 3> lo_{255, 255, 255}, hi_{0, 0, 0};
};

TEST_F(EffectsPagesFire, SnowDustIsLighterThanEarthDustBoltsYellowFlamesWarm) {
    const CellSum earth = cell("collapse earth");
    const CellSum snow = cell("collapse snow");
    ASSERT_GE(earth.count, 200);
    ASSERT_GE(snow.count, 200);
    EXPECT_GT(snow.brightness(), earth.brightness() + 60);
    EXPECT_GT(earth.sum[0], earth.sum[2]) << "brown";
    for (const char* bolt : {"bolt", "bolt up", "bolt down", "bolt flickers"}) {
        SCOPED_TRACE(bolt);
        const CellSum c = cell(bolt);
        EXPECT_GT(c.sum[0], c.sum[2]);
        EXPECT_GT(c.sum[1], c.sum[2]);
    }
    for (const char* flame : {"flame", "flame four tongues"}) {
        SCOPED_TRACE(flame);
        const CellSum c = cell(flame);
        EXPECT_GT(c.sum[0], c.sum[2] + c.sum[2] / 4);
        EXPECT_GE(c.sum[0], c.sum[1]);
    }
}

}  // namespace
}  // namespace keld::testing
