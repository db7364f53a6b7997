// Progress bars on the UI rig: the parts and their order, segment counts
// (given, fixed lengths, too short, too long, empty ranges), full and empty
// segments, colour stops, the label, the continuous fill and the cropped
// image forwards and reversed, value animations with their one 2100, the
// flash overlay, finishing animations, the fill sound, and that a value
// change builds nothing again.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/sprite/Fill.h"
#include "engine/display/text/TextField.h"
#include "engine/sound/Sound.h"
#include "engine/ui/component/ChildFactory.h"
#include "engine/ui/progress/ProgressBar.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

// A playing sound that remembers being stopped.
struct ProgressFakeSound : Sound {
    void stop() override { ++stops; }
    int stops = 0;
};

// The recorder, answering each defined sound with a fake instance.
class ProgressSoundRecorder : public UiSoundRecorder {
public:
    Sound* playDefinedSound(const SoundDefinition& sound) override {
        calls.push_back("defined " + sound.fileName);
        played.push_back(std::make_unique<ProgressFakeSound>());
        return played.back().get();
    }
    std::vector<std::unique_ptr<ProgressFakeSound>> played;
};

// Counts the builds.
struct CountingProgressBar : ProgressBar {
    using ProgressBar::ProgressBar;
    void buildBar(const std::string& image, int32_t frames, bool fit, double newSegmentValue, float newSpacing,
                  float w, float h) override {
        ++builds;
        ProgressBar::buildBar(image, frames, fit, newSegmentValue, newSpacing, w, h);
    }
    int builds = 0;
};

class ProgressBarTest : public UiTest {
protected:
    // A colour-fill bar of that size on the layer.
    ProgressBar* colourBar(float w, float h, double minimum = 0, double maximum = 1, double value = 0) {
        return addToLayer<ProgressBar>(0xFFFFFF, w, h, minimum, maximum, value);
    }
    static Sprite* segment(ProgressBar& bar, size_t i) { return bar.segments.at(i).get(); }
    // Full segments: shown at the bar's alpha.
    static int fullCount(ProgressBar& bar) {
        int n = 0;
        for (auto& s : bar.segments) n += s.get()->alpha == bar.barAlpha ? 1 : 0;
        return n;
    }
};

TEST_F(ProgressBarTest, PartsKindAndDrawingOrder) {
    auto* bar = colourBar(100, 10);
    EXPECT_EQ(bar->getClassName(), "ProgressBar");
    EXPECT_EQ(bar->kindCode, 5);
    ASSERT_EQ(bar->segments.size(), 1u);
    // Frame, segments, decoration, cap 1, cap 2, label.
    const std::vector<DisplayObject*> order = {bar->getChildById(1000), segment(*bar, 0), bar->getChildById(2099),
                                               bar->getChildById(2098), bar->getChildById(2097),
                                               bar->getChildById(1001)};
    ASSERT_EQ(bar->getNumChildren(), int32_t(order.size()));
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(bar->getChildAt(int32_t(i)), order[i]) << i;
    EXPECT_EQ(bar->label()->fontName, "Arial.ttf");
    EXPECT_EQ(bar->label()->fontSize, 6);
    EXPECT_EQ(segment(*bar, 0)->getClassName(), "Fill");
    // The overlay sits just above the frame.
    ProgressBar* overlay = bar->showOverlay(-1, 0.5, -1);
    EXPECT_EQ(bar->getChildAt(1), overlay);
    EXPECT_FLOAT_EQ(overlay->barAlpha, 0.5f);
    EXPECT_FLOAT_EQ(overlay->frame()->alpha, 0.0f);
    EXPECT_EQ(bar->showOverlay(0xFF0000, 0.25, -1), overlay);
    EXPECT_EQ(overlay->barColor, 0xFF0000);
    EXPECT_FLOAT_EQ(overlay->barAlpha, 1.0f);
    EXPECT_DOUBLE_EQ(overlay->getValue(), 0.25);
    // Either base reaches the bar's setters.
    Progress& model = *bar;
    model.setRange(0, 10);
    EXPECT_DOUBLE_EQ(bar->getMaximum(), 10);
}

TEST_F(ProgressBarTest, UnchangedValueAndColourDoNothing) {
    auto* bar = colourBar(100, 10, 0, 1, 0.5);
    bar->animate = true;
    Sprite* fill = segment(*bar, 0);
    fill->setColorHex(0x123456);
    bar->setValue(false, 0.5);
    bar->setBarColor(0xFFFFFF);
    EXPECT_EQ(bar->animator().animationCount(), 0);
    EXPECT_EQ(fill->getColor(), 0x123456);
    bar->setBarColor(0x00FF00);
    EXPECT_EQ(fill->getColor(), 0x00FF00);
}

TEST_F(ProgressBarTest, SegmentCounts) {
    struct Row {
        const char* name;
        double maximum;
        double segmentValue;
        double fixedLength;
        float spacing;
        float length;
        size_t count;
        double segmentValueAfter;
    };
    const Row rows[] = {
        {"given value", 10, 2, 0, 2, 100, 5, 2},
        {"fixed length", 10, 0, 10, 2, 100, 8, 10.0 / 8},
        {"fixed longer than the bar", 10, 0, 150, 2, 100, 1, 10},
        {"fixed below a pixel", 1000, 0, 0.001, 0, 100, 100, 10},
        {"under a pixel", 1000, 1, 0, 0, 100, 100, 1},
        {"under a pixel with gaps", 1000, 1, 0, 2, 100, 34, 1},
        {"empty range", 0, 2, 0, 2, 100, 1, 2},
        {"inverted range", -10, 2, 0, 2, 100, 1, 2},
        {"no segment value", 10, 0, 0, 2, 100, 1, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto* bar = colourBar(r.length, 10, 0, r.maximum, 0);
        bar->fixedSegmentLength = r.fixedLength;
        bar->buildBar("", 1, false, r.segmentValue, r.spacing, r.length, 10);
        EXPECT_EQ(bar->segments.size(), r.count);
        EXPECT_DOUBLE_EQ(bar->segmentValue, r.segmentValueAfter);
        EXPECT_LE(bar->segments.size(), size_t(r.length) + 1);
        for (auto& s : bar->segments) {
            EXPECT_TRUE(std::isfinite(s.get()->x));
            EXPECT_GE(s.get()->width, 0.0f);
        }
    }
}

TEST_F(ProgressBarTest, FullAndEmptySegments) {
    auto* bar = colourBar(100, 10, 0, 10, 3);
    bar->buildBar("", 1, false, 2, 2, 100, 10);
    ASSERT_EQ(bar->segments.size(), 5u);
    EXPECT_EQ(fullCount(*bar), 2);
    // Gaps of 2 between segments that fill the length.
    EXPECT_FLOAT_EQ(segment(*bar, 4)->x + segment(*bar, 4)->width, 100);
    EXPECT_FLOAT_EQ(segment(*bar, 1)->x - segment(*bar, 0)->width, 2);
    EXPECT_FLOAT_EQ(segment(*bar, 2)->alpha, 0.0f);
    // Dimmed empties.
    bar->dimEmpty = true;
    bar->emptyColor = 0x202020;
    bar->setValue(true, 3);
    EXPECT_FLOAT_EQ(segment(*bar, 2)->alpha, 0.1f);
    EXPECT_EQ(segment(*bar, 2)->getColor(), 0x202020);
    bar->emptyAlpha = 0.4f;
    bar->setValue(true, 3);
    EXPECT_FLOAT_EQ(segment(*bar, 4)->alpha, 0.4f);
    // The label follows the last full segment.
    EXPECT_FLOAT_EQ(bar->label()->x, segment(*bar, 1)->x + segment(*bar, 1)->width);
    // The one fixed segment of a short bar still shows the value.
    bar->setSegmentLength("", 1, false, 150, 2, 100, 10);
    ASSERT_EQ(bar->segments.size(), 1u);
    EXPECT_EQ(fullCount(*bar), 1);
}

TEST_F(ProgressBarTest, ColourStops) {
    auto* bar = colourBar(100, 10);
    bar->setBarColor(0x0000FF);
    EXPECT_TRUE(bar->addColorStop(0xFF0000, 0.3f));
    EXPECT_TRUE(bar->addColorStop(0xFFFF00, 0.6f));
    // A stop holds at its own position (0.75 is exact as a float).
    EXPECT_TRUE(bar->addColorStop(0xFF00FF, 0.75f));
    const std::pair<double, int32_t> rows[] = {
        {0.2, 0xFF0000}, {0.3, 0xFF0000}, {0.5, 0xFFFF00}, {0.75, 0xFF00FF}, {0.8, 0x0000FF}};
    for (const auto& [fraction, colour] : rows) {
        bar->setValue(false, fraction);
        EXPECT_EQ(segment(*bar, 0)->getColor(), colour) << fraction;
    }
    EXPECT_TRUE(bar->addColorStop(0x00FF00, 1.5f));
    EXPECT_FLOAT_EQ(bar->stopPositions.back(), 1.0f);
    EXPECT_FALSE(bar->addColorStop(0x00FFFF, 1.0f));
    EXPECT_EQ(bar->stopPositions, (std::vector<float>{0.3f, 0.6f, 0.75f, 1.0f}));
    EXPECT_EQ(bar->stopColors, (std::vector<int32_t>{0xFF0000, 0xFFFF00, 0xFF00FF, 0x00FF00}));
    EXPECT_FALSE(bar->removeColorStop(0.5f));
    EXPECT_TRUE(bar->removeColorStop(0.6f));
    EXPECT_EQ(bar->stopColors, (std::vector<int32_t>{0xFF0000, 0xFF00FF, 0x00FF00}));
}

TEST_F(ProgressBarTest, TheLabelRoundsUpWithCommas) {
    auto* bar = colourBar(100, 10, 0, 5000, 0);
    bar->showLabel = true;
    bar->labelText = " gold";
    bar->setValue(false, 1234.2);
    EXPECT_EQ(bar->label()->getText(), "1,235 gold");
    bar->showLabel = false;
    bar->setValue(false, 10);
    EXPECT_EQ(bar->label()->getText(), "");
}

TEST_F(ProgressBarTest, ContinuousFillForwardAndReversed) {
    auto* bar = colourBar(200, 20);
    bar->labelOffset = {3, 1};
    Sprite* fill = segment(*bar, 0);
    bar->setValue(false, 0.25);
    EXPECT_FLOAT_EQ(fill->x, 0);
    EXPECT_FLOAT_EQ(fill->scaleX, 0.25f);
    EXPECT_FLOAT_EQ(bar->label()->x, 50 + 3);
    EXPECT_FLOAT_EQ(bar->label()->y, 1);
    EXPECT_FLOAT_EQ(bar->cap2()->x, 50);
    bar->reversed = true;
    bar->setValue(true, 0.25);
    EXPECT_FLOAT_EQ(fill->x, 150);
    EXPECT_FLOAT_EQ(fill->scaleX, 0.25f);
    // Vertical: the fill grows along y.
    bar->reversed = false;
    bar->setDirection(ProgressBar::kVertical);
    fill = segment(*bar, 0);
    bar->setValue(true, 0.25);
    EXPECT_FLOAT_EQ(fill->scaleY, 0.25f);
    EXPECT_FLOAT_EQ(fill->scaleX, 1.0f);
    EXPECT_FLOAT_EQ(bar->label()->y, 20 * 0.25f + 1);
}

TEST_F(ProgressBarTest, AnimatedFillRunsFromWhereItStands) {
    auto* bar = colourBar(200, 20);
    bar->animate = true;
    Sprite* fill = segment(*bar, 0);
    bar->setValue(false, 1);
    EXPECT_FLOAT_EQ(fill->scaleX, 0);
    frames().run(0.1);
    EXPECT_GT(fill->scaleX, 0.0f);
    EXPECT_LT(fill->scaleX, 1.0f);
    frames().run(0.2);
    EXPECT_FLOAT_EQ(fill->scaleX, 1);
    EXPECT_FLOAT_EQ(bar->cap2()->x, 200);
}

TEST_F(ProgressBarTest, CroppedImageForwardReversedAndTooThin) {
    addTexture("bar_crop.png", 100, 10);
    auto* bar = addToLayer<ProgressBar>("bar_crop.png", 0xFFFFFF, 100.0f, 10.0f);
    ASSERT_TRUE(bar->singleImage);
    ASSERT_EQ(bar->segments.size(), 1u);
    Sprite* image = segment(*bar, 0);
    struct Row {
        bool reversed;
        double value;
        bool visible;
        float regionWidth;
        float x;
    };
    const Row rows[] = {{false, 0.5, true, 50, 0}, {true, 0.5, true, 50, 50}, {false, 0.004, false, 0, 0},
                        {true, 0.004, false, 0, 0}, {false, 1, true, 100, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.value);
        SCOPED_TRACE(r.reversed);
        bar->reversed = r.reversed;
        bar->setValue(true, r.value);
        EXPECT_EQ(image->visibilityCounter >= 1, r.visible);
        if (!r.visible) continue;
        EXPECT_FLOAT_EQ(image->textureRegion.x, 0);
        EXPECT_FLOAT_EQ(image->textureRegion.width, r.regionWidth);
        EXPECT_FLOAT_EQ(image->width, r.regionWidth);
        EXPECT_FLOAT_EQ(image->x, r.x);
    }
    // Stretched instead: the whole image scaled.
    bar->reversed = false;
    bar->stretchFill = true;
    bar->setValue(true, 0.5);
    EXPECT_FLOAT_EQ(image->getScaledWidth(), 50);
}

TEST_F(ProgressBarTest, AnAnimatedSingleImageRunsFromWhereItWas) {
    addTexture("bar_stretch.png", 100, 10);
    auto* bar = addToLayer<ProgressBar>("bar_stretch.png", 0xFFFFFF, 100.0f, 10.0f);
    bar->stretchFill = true;
    bar->cap2()->setDimensions(4, 10);
    bar->setValue(false, 0.2);
    Sprite* image = segment(*bar, 0);
    EXPECT_FLOAT_EQ(image->scaleX, 0.2f);
    EXPECT_FLOAT_EQ(bar->cap2()->x, 20);
    bar->animate = true;
    bar->setValue(false, 0.8);
    // Put back, then on its way; the empty label and the sizeless cap 1
    // draw nothing and go straight to their places.
    EXPECT_FLOAT_EQ(image->scaleX, 0.2f);
    EXPECT_FLOAT_EQ(bar->cap2()->x, 20);
    EXPECT_FLOAT_EQ(bar->label()->x, 80);
    EXPECT_EQ(bar->animator().animationCount(), 2);
    frames().run(0.1);
    EXPECT_GT(image->scaleX, 0.2f);
    EXPECT_LT(image->scaleX, 0.8f);
    frames().run(0.2);
    EXPECT_FLOAT_EQ(image->scaleX, 0.8f);
    EXPECT_FLOAT_EQ(bar->cap2()->x, 80);
}

TEST_F(ProgressBarTest, AValueAnimationEndsWithOne2100) {
    auto* bar = colourBar(100, 10);
    bar->animate = true;
    EventLog log;
    log.listen(*bar);
    bar->animateValue(-1, 0, 1, 0.5f, 0);
    EXPECT_TRUE(bar->isValueAnimating(true));
    frames().run(0.3);
    EXPECT_TRUE(bar->isValueAnimating(false));
    EXPECT_DOUBLE_EQ(bar->getValue(), 0);
    frames().run(0.3);
    EXPECT_EQ(log.ids(), (std::vector<int>{2100}));
    EXPECT_DOUBLE_EQ(bar->getValue(), 1);
    EXPECT_FALSE(bar->animate);
    EXPECT_FALSE(bar->isValueAnimating(true));
    // Waiting out its delay it is pending, not started.
    bar->animateValueTo(0, 0.5, 0.2f, 1.0f);
    EXPECT_TRUE(bar->isValueAnimating(true));
    EXPECT_FALSE(bar->isValueAnimating(false));
}

TEST_F(ProgressBarTest, FinishAnimationsEndsEverythingAtOnce) {
    ProgressSoundRecorder recorder;
    auto* bar = colourBar(100, 10);
    bar->animate = true;
    bar->fillSoundDefinition.fileName = "fill.wav";
    bar->fillSoundDefinition.loop = 1;
    EventLog log;
    log.listen(*bar);
    bar->setValue(false, 0.5);
    ASSERT_EQ(recorder.played.size(), 1u);
    EXPECT_TRUE(recorder.played[0]->keptAlive);
    bar->animateValue(-1, 0.5, 1, 2.0f, 0);
    frames().step();
    bar->finishAnimations();
    EXPECT_EQ(bar->animator().animationCount(), 0);
    EXPECT_FLOAT_EQ(segment(*bar, 0)->scaleX, 1.0f);
    EXPECT_EQ(log.ids(), (std::vector<int>{2100}));
    EXPECT_EQ(recorder.played[0]->stops, 1);
    EXPECT_FALSE(recorder.played[0]->keptAlive);
    EXPECT_EQ(bar->playingFillSound(), nullptr);
    frames().run(1);
    EXPECT_EQ(log.ids(), (std::vector<int>{2100}));
}

TEST_F(ProgressBarTest, FillSoundPlaysWhileTheFillMoves) {
    ProgressSoundRecorder recorder;
    auto* bar = colourBar(100, 10);
    bar->fillSoundDefinition.fileName = "fill.wav";
    bar->fillSoundDefinition.loop = 1;
    // A looping sound plays only for animated changes.
    bar->setValue(false, 0.2);
    EXPECT_TRUE(recorder.played.empty());
    bar->animate = true;
    bar->animationDelay = 0.1f;
    bar->setValue(false, 0.6);
    EXPECT_TRUE(recorder.played.empty());
    frames().run(0.2);
    ASSERT_EQ(recorder.played.size(), 1u);
    EXPECT_EQ(recorder.played[0]->stops, 0);
    // Stopped after delay + duration.
    frames().run(0.2);
    EXPECT_EQ(recorder.played[0]->stops, 1);
    EXPECT_EQ(bar->playingFillSound(), nullptr);
    // The same value again plays nothing.
    bar->setValue(true, 0.6);
    frames().run(0.5);
    EXPECT_EQ(recorder.played.size(), 1u);
}

TEST_F(ProgressBarTest, FlashLeavesNoOverlayBehind) {
    auto* bar = colourBar(100, 10, 0, 1, 0.5);
    const int children = bar->getNumChildren();
    bar->flash(0xFFFFFF, 0.1f, 0.1f, 0.2f);
    EXPECT_EQ(bar->overlayBar(), nullptr);
    EXPECT_EQ(bar->getNumChildren(), children + 1);
    auto* first = static_cast<ProgressBar*>(bar->getChildAt(-1));
    ASSERT_EQ(first->getClassName(), "ProgressBar");
    TypedReference<ProgressBar> firstAlive(first);
    frames().run(0.1);
    bar->flash(0xFFFFFF, 0.1f, 0.1f, 0.2f);
    EXPECT_EQ(bar->overlayBar(), nullptr);
    auto* second = static_cast<ProgressBar*>(bar->getChildAt(-1));
    EXPECT_NE(second, first);
    EXPECT_EQ(bar->getNumChildren(), children + 2);
    frames().run(0.6);
    EXPECT_EQ(bar->getNumChildren(), children);
    EXPECT_EQ(firstAlive.get(), nullptr);
}

TEST_F(ProgressBarTest, AnEmptyRangeOrNaNShowsEmptyWithoutNaN) {
    auto* bar = colourBar(100, 10, 2, 2, 2);
    bar->buildBar("", 1, false, 0.5, 2, 100, 10);
    const auto finite = [&] {
        for (DisplayObject* part : bar->children()) {
            EXPECT_TRUE(std::isfinite(part->x) && std::isfinite(part->y)) << part->getClassName();
            EXPECT_TRUE(std::isfinite(part->scaleX) && std::isfinite(part->scaleY)) << part->getClassName();
        }
    };
    finite();
    EXPECT_EQ(fullCount(*bar), 0);
    bar->setRange(0, 1);
    bar->setValue(false, std::nan(""));
    finite();
    bar->setRange(-INFINITY, INFINITY);
    bar->setValue(true, 1);
    finite();
}

TEST_F(ProgressBarTest, AValueChangeBuildsNothing) {
    auto* bar = addToLayer<CountingProgressBar>(0xFFFFFF, 100.0f, 10.0f);
    bar->animate = true;
    const int builds = bar->builds;
    for (double v : {0.1, 0.7, 0.3}) bar->setValue(false, v);
    bar->setBarColor(0xFF0000);
    EXPECT_EQ(bar->builds, builds);
    bar->setRange(0, 10);
    EXPECT_EQ(bar->builds, builds + 1);
}

TEST_F(ProgressBarTest, LayoutCentresTheFrameDecorationAndACentredLabel) {
    auto* bar = colourBar(100, 20);
    bar->frame()->setDimensions(110, 30);
    bar->decoration()->setDimensions(10, 10);
    bar->decorationOffset = {1, 2};
    bar->labelCentered = true;
    bar->layout();
    EXPECT_FLOAT_EQ(bar->frame()->x, -5);
    EXPECT_FLOAT_EQ(bar->frame()->y, -5);
    EXPECT_FLOAT_EQ(bar->decoration()->x, 46);
    EXPECT_FLOAT_EQ(bar->decoration()->y, 7);
    EXPECT_FLOAT_EQ(bar->label()->width, 100);
}

TEST_F(ProgressBarTest, TheChildFactoryMakesBars) {
    DisplayObject* made = createChildOfType("progressbar");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getClassName(), "ProgressBar");
    delete made;
}

}  // namespace
}  // namespace keld::testing
