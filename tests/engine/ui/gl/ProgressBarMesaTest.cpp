// Progress bars drawn by the engine on Mesa (recorded as version 30 and 20):
// a white colour fill over a black frame in the frame's 2D layer, one unit
// per pixel from the bottom left, read back along the bar's middle row. The
// fill must be white from its start to the fraction of the length (within
// a pixel) and the frame black after it, from the far end when reversed; a
// bar of five segments at 3 of 10 shows two white segments and three
// invisible ones over the frame. The frames are written as PNG artifacts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "engine/ui/gl/UiMesaTest.h"
#include "engine/ui/progress/ProgressBar.h"
#include "support/TestArtifacts.h"

namespace keld::testing {
namespace {

constexpr int kBarMesaWidth = 240, kBarMesaHeight = 40;
constexpr int kBarMesaClear = 60;
// The bar's lower-left corner on screen.
constexpr int kBarMesaLeft = 20, kBarMesaBottom = 10;
constexpr float kBarMesaLength = 200, kBarMesaThickness = 20;

class ProgressBarMesaTest : public UiMesaTest {
protected:
    ProgressBarMesaTest() : UiMesaTest(kBarMesaWidth, kBarMesaHeight) {}
    void releaseUiObjects() override { bar = nullptr; }

    // A white colour-fill bar over a black frame of its size.
    void makeScene() {
        makeLayerScene(kBarMesaClear);
        bar = new ProgressBar(0xFFFFFF, kBarMesaLength, kBarMesaThickness);
        Sprite* frame = bar->frame();
        frame->setUntextured(true);
        frame->setColorHex(0x000000);
        frame->setDimensions(kBarMesaLength, kBarMesaThickness);
        bar->layout();
        bar->setPosition(float(kBarMesaLeft), float(kBarMesaBottom), 0.0f);
        layer->addChild(bar);
    }

    // The bar's middle row: the red channel of each pixel along its length.
    std::vector<int> middleRow(const std::string& name) {
        app->runFrame();
        const Bytes pixels = readScreen(kBarMesaWidth, kBarMesaHeight);
        keld::test::writeReadBackPng(pixels, kBarMesaWidth, kBarMesaHeight,
                                     freshTestArtifact("progress_bar_" + name + "_Es" + std::to_string(GetParam()) +
                                                       ".png"));
        std::vector<int> row;
        const int y = kBarMesaBottom + int(kBarMesaThickness) / 2;
        for (int x = kBarMesaLeft; x < kBarMesaLeft + int(kBarMesaLength); ++x) {
            row.push_back(pixels[(size_t(y) * kBarMesaWidth + size_t(x)) * 4]);
        }
        return row;
    }

    ProgressBar* bar = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Versions, ProgressBarMesaTest, ::testing::Values(30, 20), versionName);

TEST_P(ProgressBarMesaTest, AColourFillCoversItsFractionOfTheLength) {
    makeScene();
    if (HasFatalFailure()) return;
    struct Row {
        const char* name;
        double fraction;
        bool reversed;
    };
    const Row rows[] = {{"fill_30", 0.3, false}, {"fill_75", 0.75, false}, {"reversed_30", 0.3, true},
                        {"reversed_75", 0.75, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        bar->reversed = r.reversed;
        bar->setValue(true, r.fraction);
        const std::vector<int> row = middleRow(r.name);
        const double edge = kBarMesaLength * r.fraction;
        int misses = 0;
        for (int i = 0; i < int(row.size()); ++i) {
            // Pixels within a pixel of the edge may go either way.
            const double along = r.reversed ? kBarMesaLength - (i + 0.5) : i + 0.5;
            if (std::abs(along - edge) <= 1.0) continue;
            const bool white = along < edge;
            if ((white && row[size_t(i)] < 250) || (!white && row[size_t(i)] > 5)) {
                if (misses++ == 0) ADD_FAILURE() << "pixel " << i << " is " << row[size_t(i)];
            }
        }
        EXPECT_EQ(misses, 0);
    }
}

TEST_P(ProgressBarMesaTest, FullSegmentsWhiteEmptyOnesInvisible) {
    makeScene();
    if (HasFatalFailure()) return;
    bar->setRange(0, 10);
    bar->buildBar("", 1, false, 2, 2, kBarMesaLength, kBarMesaThickness);
    bar->setValue(false, 3);
    ASSERT_EQ(bar->segments.size(), 5u);
    const std::vector<int> row = middleRow("segments");
    // Segments 38.4 long, 2 apart.
    const float step = 38.4f + 2.0f;
    for (int s = 0; s < 5; ++s) {
        SCOPED_TRACE(s);
        const int middle = int(float(s) * step + 19.2f);
        EXPECT_EQ(row[size_t(middle)] >= 250, s < 2) << row[size_t(middle)];
        EXPECT_EQ(row[size_t(middle)] <= 5, s >= 2) << row[size_t(middle)];
    }
    // The gap between two full segments shows the frame.
    EXPECT_LE(row[39], 5);
}

}  // namespace
}  // namespace keld::testing
