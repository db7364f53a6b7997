// Progress bars from layout entries: the colour fill the frame's size, image
// segments as long as the image, direction, frame and bar colours, the
// label keys, the caps' scales, nine-slice insets of the bar image, the
// frame's texture, and the range, value and animate switch after every
// application.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/data/Data.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/progress/ProgressBar.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

class ProgressBarPropertiesTest : public UiTest {
protected:
    // A bar on the layer configured by the keys.
    ProgressBar* fromEntry(const std::vector<std::pair<std::string, std::string>>& keys) {
        Data entry;
        for (const auto& [key, text] : keys) entry.child(key).setText(text);
        auto* bar = addToLayer<ProgressBar>();
        bar->setProperties(entry);
        return bar;
    }
};

TEST_F(ProgressBarPropertiesTest, WithoutBarKeysOneColourFillTheFramesSize) {
    ProgressBar* bar = fromEntry({{"w", "120"}, {"h", "12"}, {"color_bar", "255,0,0"}, {"x", "7"}});
    EXPECT_FLOAT_EQ(bar->frame()->width, 120);
    EXPECT_FLOAT_EQ(bar->width, 120);
    EXPECT_FLOAT_EQ(bar->height, 12);
    ASSERT_EQ(bar->segments.size(), 1u);
    Sprite* fill = bar->segments[0].get();
    EXPECT_EQ(fill->getClassName(), "Fill");
    EXPECT_FLOAT_EQ(fill->width, 120);
    EXPECT_FLOAT_EQ(fill->height, 12);
    EXPECT_EQ(fill->getColor(), 0xFF0000);
    EXPECT_EQ(bar->direction, ProgressBar::kHorizontal);
    EXPECT_FLOAT_EQ(bar->x, 7);
    EXPECT_TRUE(bar->animate);
    // The bar's own quad draws nothing.
    EXPECT_TRUE(bar->getTextureName().empty());
    EXPECT_FALSE(bar->isUntextured());
}

TEST_F(ProgressBarPropertiesTest, ImageSegmentsAsLongAsTheImage) {
    addTexture("pip.png", 10, 6);
    ProgressBar* bar = fromEntry({{"w", "100"}, {"h", "6"}, {"bar_t", "pip.png"}, {"bar_sp", "3"}});
    // trunc((100 + 3) / (10 + 3)) = 7 segments.
    ASSERT_EQ(bar->segments.size(), 7u);
    EXPECT_DOUBLE_EQ(bar->fixedSegmentLength, 10);
    EXPECT_FLOAT_EQ(bar->segments[1].get()->x - bar->segments[0].get()->x - bar->segments[0].get()->width, 3);
    EXPECT_EQ(bar->segments[0].get()->getTextureName(), "pip.png");
}

TEST_F(ProgressBarPropertiesTest, DirectionColoursLabelAndCaps) {
    addTexture("cap.png", 4, 8);
    struct Row {
        const char* name;
        std::vector<std::pair<std::string, std::string>> keys;
        void (*check)(ProgressBar&);
    };
    const Row rows[] = {
        {"vertical", {{"bar_dirV", "1"}}, [](ProgressBar& b) { EXPECT_EQ(b.direction, ProgressBar::kVertical); }},
        {"dirV 0", {{"bar_dirV", "0"}}, [](ProgressBar& b) { EXPECT_EQ(b.direction, ProgressBar::kHorizontal); }},
        {"no dirV", {}, [](ProgressBar& b) { EXPECT_EQ(b.direction, ProgressBar::kHorizontal); }},
        {"white frame", {{"color", "255"}}, [](ProgressBar& b) { EXPECT_EQ(b.frame()->getColor(), 0xFFFFFF); }},
        {"frame colour",
         {{"color", "10, 20,30"}},
         [](ProgressBar& b) {
             EXPECT_EQ(b.frame()->getColor(), 0x0A141E);
             EXPECT_TRUE(b.frame()->isUntextured());
         }},
        {"huge parts", {{"color_bar", "99999999999,5,5"}}, [](ProgressBar& b) { EXPECT_GE(b.barColor, 0); }},
        {"newline label",
         {{"lbl_t", "\\nHP"}},
         [](ProgressBar& b) {
             EXPECT_TRUE(b.showLabel);
             EXPECT_EQ(b.labelText, "\nHP");
             EXPECT_EQ(b.label()->getText().substr(0, 2), "0\n");
         }},
        {"label keys",
         {{"lbl_c", "1"}, {"lbl_x", "4"}, {"lbl_y", "2"}, {"lbl_color", "255,0"}},
         [](ProgressBar& b) {
             EXPECT_TRUE(b.labelCentered);
             EXPECT_FLOAT_EQ(b.labelOffset.x, 4);
             EXPECT_FLOAT_EQ(b.labelOffset.y, 2);
             EXPECT_EQ(b.label()->getColor(), 0xFF00FF);
             EXPECT_FALSE(b.showLabel);
         }},
        {"bar alpha",
         {{"a", "0.5"}, {"bar_a", "0.25"}},
         [](ProgressBar& b) {
             EXPECT_FLOAT_EQ(b.frame()->alpha, 0.5f);
             EXPECT_FLOAT_EQ(b.alpha, 1.0f);
             EXPECT_FLOAT_EQ(b.barAlpha, 0.25f);
         }},
        {"one cap scale",
         {{"cap1_t", "cap.png"}, {"cap1_sc", "2"}, {"cap1_x", "-1"}},
         [](ProgressBar& b) {
             EXPECT_FLOAT_EQ(b.cap1()->scaleX, 2);
             EXPECT_FLOAT_EQ(b.cap1()->scaleY, 2);
             EXPECT_FLOAT_EQ(b.cap1Offset.x, -1);
             EXPECT_EQ(b.cap1()->getTextureName(), "cap.png");
         }},
        {"two cap scales",
         {{"cap2_t", "cap.png"}, {"cap2_sc", "2, 0.5"}},
         [](ProgressBar& b) {
             EXPECT_FLOAT_EQ(b.cap2()->scaleX, 2);
             EXPECT_FLOAT_EQ(b.cap2()->scaleY, 0.5f);
             EXPECT_FLOAT_EQ(b.cap1()->scaleX, 1);
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<std::pair<std::string, std::string>> keys = {{"w", "80"}, {"h", "10"}};
        keys.insert(keys.end(), r.keys.begin(), r.keys.end());
        ProgressBar* bar = fromEntry(keys);
        r.check(*bar);
    }
}

TEST_F(ProgressBarPropertiesTest, NineSlicedBarImage) {
    addTexture("slice.png", 20, 10);
    ProgressBar* bar =
        fromEntry({{"w", "100"}, {"h", "10"}, {"bar_t", "slice.png"}, {"9h_bar", "4,6"}, {"9v_bar", "0.2"}});
    EXPECT_FLOAT_EQ(bar->minFillLength, 10);
    // top, right, bottom, left.
    EXPECT_FLOAT_EQ(bar->nineSlice[0], 2);
    EXPECT_FLOAT_EQ(bar->nineSlice[1], 6);
    EXPECT_FLOAT_EQ(bar->nineSlice[2], 2);
    EXPECT_FLOAT_EQ(bar->nineSlice[3], 4);
    ASSERT_EQ(bar->segments.size(), 1u);
    EXPECT_TRUE(bar->singleImage);
    Sprite* image = bar->segments[0].get();
    EXPECT_TRUE(image->isNineSlice());
    // Lengthened with the value, never below the insets' sum.
    bar->animate = false;
    bar->setValue(false, 0.5);
    EXPECT_FLOAT_EQ(image->width, 10 + 0.5f * 90);
    EXPECT_FLOAT_EQ(image->height, 10);
    bar->setValue(false, 0);
    EXPECT_FLOAT_EQ(image->scaleX, 0);
    bar->setValue(false, 1);
    EXPECT_FLOAT_EQ(image->scaleX, 1);
    EXPECT_FLOAT_EQ(image->width, 100);
}

TEST_F(ProgressBarPropertiesTest, TheFrameTextureAndItsAnimation) {
    addTexture("frame.png", 40, 8);
    ProgressBar* bar = fromEntry({{"texture", "frame.png"}, {"anim", "1"}});
    EXPECT_EQ(bar->frame()->getTextureName(), "frame.png");
    EXPECT_EQ(bar->frame()->frameCount, 2);
    EXPECT_EQ(bar->frame()->frameColumns, 2);
    EXPECT_FLOAT_EQ(bar->frame()->width, 20);
    EXPECT_FLOAT_EQ(bar->width, 20);
}

TEST_F(ProgressBarPropertiesTest, EveryApplicationEndsAtZeroOfOneAnimated) {
    Data entry;
    entry.child("w").setText("50");
    entry.child("h").setText("5");
    entry.child("bar_sz").setText("8");
    entry.child("bar_sp").setText("2");
    auto* bar = addToLayer<ProgressBar>();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        bar->setProperties(entry);
        EXPECT_DOUBLE_EQ(bar->getMinimum(), 0);
        EXPECT_DOUBLE_EQ(bar->getMaximum(), 1);
        EXPECT_DOUBLE_EQ(bar->getValue(), 0);
        EXPECT_TRUE(bar->animate);
        // trunc(52 / 10) = 5 segments.
        EXPECT_EQ(bar->segments.size(), 5u);
        bar->setRange(0, 10);
        bar->setValue(false, 7);
        bar->animate = false;
    }
}

}  // namespace
}  // namespace keld::testing
