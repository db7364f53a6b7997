// The effects pages as the program draws them at frame 60 (1280 x 720,
// effects_<page>.png in the folder KELD_EFFECTS_PAGES_PNGS names, written by
// the skarnveld_effects_pages ctest): each station's cell, just above its
// point, differs from the bare ground unless its effect has ended; on the
// explosions page the 0.1 s fire is the brightest fire (additive above normal-
// blended), the late normal-blended fire darkens the ground, and the blue burst's
// brightest pixel is blue-dominant (blue at least the others: its centre may
// saturate), blue leading over the burst's pixels.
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

constexpr int kPageWidth = 1280, kPageHeight = 720;
// How far outside the bare ground's colours a pixel of an effect lies at least.
constexpr int kGroundSlack = 8;

struct CellReading {
    int differing = 0;
    int brightest = 0;
    int darkest = 765;
    std::array<int, 3> brightestRgb{};
    // Summed over the pixels that differ from the ground.
    std::array<int64_t, 3> sum{};
};

class EffectsPages : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::getenv("KELD_EFFECTS_PAGES_PNGS");
        if (!folder_) GTEST_SKIP() << "run by the skarnveld_effects_pages_png ctest";
        app::registerAppScenes();
    }
    // The ground's colours where no station stands: the bottom band.
    void readGround(const Picture& p) {
        lo_ = {255, 255, 255};
        hi_ = {0, 0, 0};
        for (int row = kPageHeight - 40; row < kPageHeight - 4; row += 2) {
            for (int x = 0; x < kPageWidth; x += 3) {
                const uint8_t* px = p.at(x, row);
                for (int c = 0; c < 3; ++c) {
                    lo_[size_t(c)] = std::min(lo_[size_t(c)], int(px[c]));
                    hi_[size_t(c)] = std::max(hi_[size_t(c)], int(px[c]));
                }
            }
        }
    }
    CellReading readCell(const Picture& p, const app::EffectsStation& s,
                         const app::EffectsCamera& camera = app::EffectsCamera{}) const {
        const Vector2 at = app::effectsScreenPixel(camera, s.point, kPageWidth, kPageHeight);
        const int cx = int(at.x), row = kPageHeight - int(at.y);
        CellReading r;
        // A station with a wide reach (a large ring) is read over a wider cell.
        const int up = int(70.0f * s.reach), side = int(40.0f * s.reach);
        for (int y = std::max(0, row - up); y < std::min(kPageHeight, row - 6); ++y) {
            for (int x = std::max(0, cx - side); x < std::min(kPageWidth, cx + side); ++x) {
                const uint8_t* px = p.at(x, y);
                // The labels' near-black text is not the effect.
                if (px[0] < 40 && px[1] < 40 && px[2] < 40) continue;
                bool outside = false;
                for (int c = 0; c < 3; ++c) {
                    outside = outside || int(px[c]) < lo_[size_t(c)] - kGroundSlack || int(px[c]) > hi_[size_t(c)] + kGroundSlack;
                }
                r.differing += outside;
                if (outside) {
                    for (int c = 0; c < 3; ++c) r.sum[size_t(c)] += px[c];
                }
                const int b = px[0] + px[1] + px[2];
                r.darkest = std::min(r.darkest, b);
                if (b > r.brightest) {
                    r.brightest = b;
                    r.brightestRgb = {px[0], px[1], px[2]};
                }
            }
        }
        return r;
    }

    const char* folder_ = nullptr;
    std::array<int, 3> lo_{}, hi_{};
};

TEST_F(EffectsPages, EveryStationShowsItsEffectUnlessItEnded) {
    ASSERT_FALSE(app::effectsPages().empty());
    for (const app::EffectsPage& page : app::effectsPages()) {
        SCOPED_TRACE(page.name);
        Picture p;
        ASSERT_TRUE(readPicture(std::string(folder_) + "effects_" + page.name + ".png", p));
        ASSERT_EQ(p.width(), kPageWidth);
        ASSERT_EQ(p.height(), kPageHeight);
        readGround(p);
        for (const app::EffectsStation& s : page.stations) {
            SCOPED_TRACE(s.label);
            const CellReading r = readCell(p, s, page.camera);
            if (s.endedAtFrame60) EXPECT_LT(r.differing, 10);
            else EXPECT_GE(r.differing, 40);
        }
    }
}

TEST_F(EffectsPages, TheFreshFireIsBrightestAndTheBlueBurstIsBlue) {
    const app::EffectsPage* page = app::findEffectsPage("explosions");
    ASSERT_NE(page, nullptr);
    Picture p;
    ASSERT_TRUE(readPicture(std::string(folder_) + "effects_explosions.png", p));
    readGround(p);
    std::map<std::string, CellReading> cells;
    for (const app::EffectsStation& s : page->stations) cells[s.label] = readCell(p, s);
    ASSERT_EQ(cells.size(), 15u);
    EXPECT_GT(cells["fire 0.1 s"].brightest, cells["fire 0.5 s"].brightest);
    EXPECT_GT(cells["fire 0.1 s"].brightest, cells["fire 1.5 s"].brightest);
    // Additive fire outshines the same burst blended normally.
    EXPECT_GT(cells["fire 0.1 s"].brightest, cells["fire normal 0.1 s"].brightest + 60);
    // Late, the normal-blended station's smoke lies darker than the ground.
    EXPECT_LT(cells["fire normal 1.5 s"].darkest, lo_[0] + lo_[1] + lo_[2] - 30);
    for (const char* blue : {"sparks blue 0.1 s", "sparks blue 0.5 s"}) {
        SCOPED_TRACE(blue);
        const std::array<int, 3> rgb = cells[blue].brightestRgb;
        EXPECT_GE(rgb[2], rgb[0]);
        EXPECT_GE(rgb[2], rgb[1]);
        // Its hot centre may saturate to white; over the whole burst blue leads.
        const std::array<int64_t, 3> sum = cells[blue].sum;
        EXPECT_GT(sum[2], sum[0]);
        EXPECT_GT(sum[2], sum[1]);
    }
}

TEST_F(EffectsPages, TheVoidIsDarkTheSnowPaleAndTheShockwaveCyan) {
    const app::EffectsPage* page = app::findEffectsPage("bursts");
    ASSERT_NE(page, nullptr);
    Picture p;
    ASSERT_TRUE(readPicture(std::string(folder_) + "effects_bursts.png", p));
    readGround(p);
    std::map<std::string, CellReading> cells;
    for (const app::EffectsStation& s : page->stations) cells[s.label] = readCell(p, s);
    ASSERT_EQ(cells.size(), 20u);
    const int groundLow = lo_[0] + lo_[1] + lo_[2];
    for (const char* dark : {"void 0.5 s", "void 3.2 s"}) EXPECT_LT(cells[dark].darkest, groundLow - 150) << dark;
    for (const char* pale : {"snow 0.2 s", "snow 0.9 s"}) {
        SCOPED_TRACE(pale);
        const std::array<int, 3> rgb = cells[pale].brightestRgb;
        EXPECT_GT(rgb[0] + rgb[1] + rgb[2], hi_[0] + hi_[1] + hi_[2] + 120);
        EXPECT_LT(std::max({rgb[0], rgb[1], rgb[2]}) - std::min({rgb[0], rgb[1], rgb[2]}), 20) << "grey-white";
    }
    for (const char* dirt : {"dirt 0.2 s", "dirt spikes 0.9 s"}) {
        const std::array<int64_t, 3> sum = cells[dirt].sum;
        EXPECT_GT(sum[0], sum[2]) << dirt << ": brown";
    }
    const std::array<int64_t, 3> ring = cells["shockwave 0.9 s"].sum;
    EXPECT_GT(ring[1], ring[0]);
    EXPECT_GT(ring[2], ring[0]);
}

}  // namespace
}  // namespace keld::testing
