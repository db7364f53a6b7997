// Sliders on the UI rig: the label formats (two decimals, truncation,
// rounding, saturation), snapping with its one event, dragging into a
// value, reversed sliders, the empty range and travel, the track press,
// "GenericConfirm" held and tapped under global navigation, the wheel's
// amounts, rate mode's glide back, the property map's placement, the
// embedded scroller's adjust mode, and the child factory's "slider".
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/data/Data.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/component/ChildFactory.h"
#include "engine/ui/slider/Slider.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

class SliderTest : public UiTest {
protected:
    void TearDown() override {
        FocusManager::setGlobalNavigation(savedNavigation_);
        UiTest::TearDown();
    }
    // A slider on the layer at (100, 100) with a track of that size.
    Slider* slider(float trackWidth = 100.0f, float trackHeight = 20.0f) {
        auto* s = addToLayer<Slider>();
        s->setChildColorAlpha(Slider::kTrackId, 0x444444, 1.0f, trackWidth, trackHeight);
        s->track()->layout();
        s->setPosition(100.0f, 100.0f, 0.0f);
        s->layout();
        return s;
    }
    static std::string text(TextField* field) { return field ? field->getText() : "(none)"; }
    // The thumb moved to a fraction of the travel, as a drag leaves it.
    static void dragThumbTo(Slider* s, double fraction) {
        Button* thumb = s->thumb();
        const float length = s->track()->width - s->startInset - s->endInset;
        thumb->setPosition(s->startInset + float(fraction) * length, thumb->y, thumb->z);
    }

    bool savedNavigation_ = FocusManager::globalNavigation();
};

TEST_F(SliderTest, PartsTheirIdsAndTheirOrder) {
    Slider* s = slider();
    EXPECT_EQ(s->getClassName(), "Slider");
    EXPECT_EQ(s->kindCode, 9);
    EXPECT_EQ(s->getChildById(1004), s->thumb());
    EXPECT_EQ(s->getChildAt(1), s->thumb());
    EXPECT_FLOAT_EQ(s->thumb()->width, 15.0f);
    EXPECT_FLOAT_EQ(s->thumb()->height, 30.0f);
    EXPECT_FALSE(s->track()->rollOver);
    EXPECT_FALSE(s->thumb()->keepPressOnDragOff);
    EXPECT_FLOAT_EQ(s->width, 100.0f);
    EXPECT_FLOAT_EQ(s->height, 20.0f);
    ASSERT_NE(s->dragLabel(), nullptr);
    EXPECT_FALSE(s->dragLabel()->isVisibleInHierarchy());
    EXPECT_EQ(s->scroller().itemCount(), 1);
}

TEST_F(SliderTest, LabelFormats) {
    struct Row {
        const char* name;
        double minimum, maximum, value;
        const char* valueText;
        const char* maxText;
    };
    const Row rows[] = {
        {"unit range: two decimals", 0, 1, 0.5, "0.50", "1.00"},
        {"above 1: truncated", 0, 100, 99.9, "99", "100"},
        {"negative values truncate toward zero", -10, 10, -2.7, "-2", "10"},
        {"beyond int32: saturated", 0, 1e12, 1e12, "2147483647", "2147483647"},
    };
    for (const Row& row : rows) {
        Slider* s = slider();
        s->setRange(row.minimum, row.maximum);
        s->setValue(false, row.value);
        EXPECT_EQ(text(s->valueLabel()), row.valueText) << row.name;
        EXPECT_EQ(text(s->maxLabel()), row.maxText) << row.name;
    }
}

TEST_F(SliderTest, RangeRoundsTheMinimumAndSetMinimumTruncates) {
    Slider* s = slider();
    s->setRange(0.6, 10);
    EXPECT_EQ(text(s->minLabel()), "1");
    s->setMinimum(0.6);
    EXPECT_EQ(text(s->minLabel()), "0");
}

TEST_F(SliderTest, StepSnapsAndSendsOneEventPerChange) {
    Slider* s = slider();
    s->step = 0.25f;
    EventLog log;
    log.listen(*s);
    s->setValue(false, 0.37);
    EXPECT_DOUBLE_EQ(s->getValue(), 0.25);
    EXPECT_EQ(log.count(Slider::SLIDER_VALUE_CHANGED), 1u);
    log.clear();
    s->setValue(false, 0.3);
    EXPECT_EQ(log.count(Slider::SLIDER_VALUE_CHANGED), 0u);
    // Forced, the same value still sends it.
    s->setValue(true, 0.25);
    EXPECT_EQ(log.count(Slider::SLIDER_VALUE_CHANGED), 1u);
}

TEST_F(SliderTest, DraggingSnapsTheThumbsFractionAndReportsTheChange) {
    Slider* s = slider();
    s->step = 0.25f;
    s->grabThumb();
    EventLog log;
    log.listen(*s);
    dragThumbTo(s, 0.4);
    frames().step();
    EXPECT_DOUBLE_EQ(s->getValue(), 0.5);
    EXPECT_EQ(log.count(Slider::SLIDER_VALUE_CHANGED), 1u);
    log.clear();
    frames().step();
    EXPECT_EQ(log.count(Slider::SLIDER_VALUE_CHANGED), 0u);
    s->releaseThumb();
    EXPECT_FALSE(s->updating);
}

// A drag reads the thumb's fraction over the whole range, from its start.
TEST_F(SliderTest, DraggingReadsTheRangeFromItsStart) {
    struct Row {
        double minimum, maximum, fraction, value;
    };
    const Row rows[] = {
        {10, 30, 0.5, 20}, {10, 30, 0.25, 15}, {10, 30, 0.0, 10}, {-20, -10, 0.5, -15}, {0, 8, 0.5, 4},
    };
    for (const Row& r : rows) {
        Slider* s = slider();
        s->setRange(r.minimum, r.maximum);
        s->grabThumb();
        dragThumbTo(s, r.fraction);
        frames().step();
        EXPECT_DOUBLE_EQ(s->getValue(), r.value) << r.minimum << ".." << r.maximum << " at " << r.fraction;
        s->releaseThumb();
    }
}

TEST_F(SliderTest, ReversedHorizontalSliderHasItsMaximumOnTheLeft) {
    Slider* s = slider();
    s->reversed = true;
    s->layout();
    s->grabThumb();
    dragThumbTo(s, 0.0);
    frames().step();
    EXPECT_DOUBLE_EQ(s->getValue(), 1.0);
    EXPECT_LT(s->maxLabel()->x, s->track()->x);
    EXPECT_GT(s->minLabel()->x, s->track()->x + s->track()->width);
    s->releaseThumb();
    s->setValue(false, 0.25);
    EXPECT_FLOAT_EQ(s->thumb()->x, 75.0f);
}

TEST_F(SliderTest, EmptyRangeAndTravelGiveFractionZero) {
    Slider* s = slider(20.0f, 20.0f);
    s->startInset = 10.0f;
    s->endInset = 10.0f;
    s->setRange(5, 5);
    s->layout();
    EXPECT_DOUBLE_EQ(s->thumbFraction(), 0.0);
    EXPECT_FLOAT_EQ(s->thumb()->x, 10.0f);
    s->grabThumb();
    frames().step();
    EXPECT_DOUBLE_EQ(s->getValue(), 5.0);
    EXPECT_FALSE(std::isnan(s->thumb()->x));
    EXPECT_EQ(text(s->valueLabel()), "5");
}

TEST_F(SliderTest, NaNAndInfiniteValuesKeepTheThumbFinite) {
    Slider* s = slider();
    s->setValue(false, 0.5);
    s->setValue(false, std::nan(""));
    EXPECT_DOUBLE_EQ(s->getValue(), 0.5);
    s->setValue(true, std::nan(""));
    EXPECT_DOUBLE_EQ(s->getValue(), 0.5);
    s->setValue(false, INFINITY);
    EXPECT_DOUBLE_EQ(s->getValue(), 1.0);
    EXPECT_TRUE(std::isfinite(s->thumb()->x));
}

TEST_F(SliderTest, TrackPressMovesTheThumbThereAndGrabsIt) {
    Slider* s = slider();
    EventLog log;
    log.listen(*s);
    // The stage point 40 units into the track (the slider sits at 100, 100).
    EXPECT_TRUE(route(makePress(140.0f, 110.0f)));
    EXPECT_TRUE(s->isGrabbedBy(-1));
    EXPECT_TRUE(s->isGrabbedBy(0));
    EXPECT_FALSE(s->isGrabbedBy(3));
    EXPECT_FLOAT_EQ(s->thumb()->x, 40.0f);
    EXPECT_NEAR(s->getValue(), 0.4, 1e-6);
    EXPECT_EQ(log.count(Slider::SLIDER_VALUE_CHANGED), 1u);
}

TEST_F(SliderTest, PressOnThumbOnlyIgnoresThePressBesideIt) {
    Slider* s = slider();
    s->pressOnThumbOnly = true;
    route(makePress(170.0f, 110.0f));
    EXPECT_FALSE(s->isGrabbedBy(-1));
    EXPECT_FLOAT_EQ(s->thumb()->x, 0.0f);
}

TEST_F(SliderTest, ConfirmHeldReleasesOnTheKeyUpAndTappedStaysGrabbed) {
    FocusManager::setGlobalNavigation(true);
    Slider* s = slider();
    s->setFocused(true);
    dispatch(*s, makeAction("GenericConfirm", kInputKeyDown));
    EXPECT_TRUE(s->grabbed);
    frames().run(0.4);
    dispatch(*s, makeAction("GenericConfirm", kInputKeyUp));
    EXPECT_FALSE(s->grabbed) << "held 0.4 s: released at the key up";

    dispatch(*s, makeAction("GenericConfirm", kInputKeyDown));
    frames().run(0.1);
    dispatch(*s, makeAction("GenericConfirm", kInputKeyUp));
    EXPECT_TRUE(s->grabbed) << "tapped: still grabbed";
    frames().run(1.0);
    EXPECT_TRUE(s->grabbed);
    dispatch(*s, makeAction("GenericConfirm", kInputKeyDown));
    EXPECT_FALSE(s->grabbed) << "the next press releases";
}

TEST_F(SliderTest, MoveActionDrivesTheHeldThumbAtKeySpeed) {
    FocusManager::setGlobalNavigation(true);
    Slider* s = slider();
    s->setFocused(true);
    dispatch(*s, makeAction("GenericConfirm", kInputKeyDown));
    EXPECT_FALSE(dispatch(*s, makeAction("GenericPrimaryMenuMove", kInputKeyDown, kInputDeviceKeyboard, true, 1, 0)));
    frames().run(0.5);
    // 90 units a second for 0.5 s.
    EXPECT_NEAR(s->thumb()->x, 45.0f, 0.01f);
    EXPECT_NEAR(s->getValue(), 0.45, 1e-4);
    dispatch(*s, makeAction("GenericPrimaryMenuMove", kInputKeyUp, kInputDeviceKeyboard, true, 0, 0));
    frames().run(0.5);
    EXPECT_NEAR(s->thumb()->x, 45.0f, 0.01f);
    // Unfocused, nothing is taken.
    s->setFocused(false);
    EXPECT_FALSE(s->grabbed);
    EXPECT_TRUE(dispatch(*s, makeAction("GenericPrimaryMenuMove", kInputKeyDown, kInputDeviceKeyboard, true, 1, 0)));
}

TEST_F(SliderTest, WheelReadsItsAmountsNotThePointersPlace) {
    Slider* s = slider();
    s->wheelEnabled = true;
    s->setValue(false, 0.5);
    InputEvent across = makeWheel(300.0f, 200.0f, 1.0f);  // amounts (0, 1)
    EXPECT_TRUE(dispatch(*s, across));
    EXPECT_DOUBLE_EQ(s->getValue(), 0.5);
    InputEvent along = makeWheel(300.0f, 200.0f, 0.0f);
    along.deltaX = -1.0f;  // amounts (-1, 0)
    EXPECT_FALSE(dispatch(*s, along));
    EXPECT_NEAR(s->getValue(), 0.51, 1e-9);
    s->wheelEnabled = false;
    EXPECT_TRUE(dispatch(*s, along));
    EXPECT_NEAR(s->getValue(), 0.51, 1e-9);
}

TEST_F(SliderTest, RateModeThumbGlidesBackAndTheValueStays) {
    struct Row {
        int32_t orientation;
        float share;
    };
    for (const Row row : {Row{Slider::kHorizontal, 0.2f}, Row{Slider::kVertical, 0.1f}}) {
        Slider* s = slider(100.0f, 100.0f);
        s->setOrientation(row.orientation);
        s->setValue(false, 0.5);
        s->setMode(Slider::kRateMode);
        EXPECT_TRUE(s->updating);
        s->grabThumb();
        float& axis = row.orientation == Slider::kVertical ? s->thumb()->y : s->thumb()->x;
        axis = 80.0f;  // deflection 0.6: value 0.5 + 0.6 x 0.3
        frames().step();
        EXPECT_NEAR(s->getValue(), 0.68, 1e-5);
        s->releaseThumb();
        const double held = s->getValue();
        const float before = axis;
        frames().step();
        EXPECT_NEAR(axis, before + (50.0f - before) * row.share, 1e-4) << row.orientation;
        frames().step(30);
        EXPECT_NEAR(axis, 50.0f, 1.5f);
        EXPECT_DOUBLE_EQ(s->getValue(), held);
        EXPECT_TRUE(s->updating) << "rate mode keeps its frame updates";
    }
}

TEST_F(SliderTest, RateModeThumbAtTheEndRunsTheValueOn) {
    Slider* s = slider();
    s->setRange(0, 10);
    s->setValue(false, 5);
    s->setMode(Slider::kRateMode);
    s->grabThumb();
    s->thumb()->x = 100.0f;
    frames().step(15);  // half a second at 3 a second (0.3 of the range)
    EXPECT_NEAR(s->getValue(), 6.5, 0.11);
}

TEST_F(SliderTest, PropertyMapPlacesAtZeroWithoutXAndY) {
    auto* s = addToLayer<Slider>();
    s->setPosition(30.0f, 40.0f, 0.0f);
    Data entry;
    entry.child("w").setText("120");
    entry.child("h").setText("10");
    entry.child("handle_t").setText("8,24");
    entry.child("handle_sc").setText("2");
    entry.child("lbl_min_t").setText("lo\\n");
    s->setProperties(entry);
    EXPECT_FLOAT_EQ(s->x, 0.0f);
    EXPECT_FLOAT_EQ(s->y, 0.0f);
    EXPECT_FLOAT_EQ(s->z, 0.0f);
    EXPECT_FLOAT_EQ(s->width, 120.0f);
    EXPECT_FLOAT_EQ(s->height, 10.0f);
    EXPECT_FLOAT_EQ(s->thumb()->width, 8.0f);
    EXPECT_FLOAT_EQ(s->thumb()->scaleX, 2.0f);
    EXPECT_EQ(s->minPrefix, "lo\n");
    EXPECT_FALSE(s->track()->rollOver);

    Data placed;
    placed.child("w").setText("50");
    placed.child("x").setText("12");
    placed.child("y").setText("7");
    s->setProperties(placed);
    EXPECT_FLOAT_EQ(s->x, 12.0f);
    EXPECT_FLOAT_EQ(s->y, 7.0f);
}

TEST_F(SliderTest, ConfirmWithNavigationOffAdjustsThroughTheScroller) {
    FocusManager::setGlobalNavigation(false);
    useGamePadInput();
    setPointerInput(false);
    Slider* s = slider();
    s->setRange(0, 10);
    s->setValue(false, 4);
    auto* window = make<FocusManager>();
    window->setOwner(layer);
    window->addItem(s, 0, 0);
    window->activate(false, false);
    ASSERT_TRUE(s->isFocused());
    window->confirmFocused(true);
    ASSERT_TRUE(s->scroller().isActive());
    EXPECT_FLOAT_EQ(s->scroller().scrollX, 4.0f);
    // The scroller's position is the value.
    EventLog log;
    log.listen(*s);
    s->scroller().scrollFocusTo(7.0f, 0.0f);
    EXPECT_DOUBLE_EQ(s->getValue(), 7.0);
    EXPECT_EQ(log.count(Slider::SLIDER_VALUE_CHANGED), 1u);
    // Losing focus ends the adjustment.
    window->clearFocus();
    EXPECT_FALSE(s->scroller().isActive());
}

TEST_F(SliderTest, ChildFactoryMakesSliders) {
    DisplayObject* made = createChildOfType("slider");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getClassName(), "Slider");
    delete made;
}

}  // namespace
}  // namespace keld::testing
