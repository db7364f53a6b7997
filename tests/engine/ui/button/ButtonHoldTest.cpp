// Hold, repeat, the hold ring and the tooltip, stepped at 100 frames a
// second on the fake clock: when the held, repeat and tooltip events fire,
// what the release then does, the ring's shape and where the tooltip goes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/input/KeyNames.h"
#include "engine/input/KeyState.h"
#include "engine/input/actions/ActionLayer.h"
#include "engine/input/actions/InputActionController.h"
#include "engine/input/actions/InputActionRegistry.h"
#include "engine/ui/progress/LabelBox.h"
#include "engine/ui/progress/ProgressRing.h"
#include "tests/engine/ui/button/ButtonTestSupport.h"

namespace keld::testing {
namespace {

using ButtonIds = std::vector<int>;

// Each event of the button with the application clock when it fired.
struct HoldTestTimeline : ReferenceObject {
    struct Entry {
        int type;
        double at;
        bool plain;
    };
    void heard(Event* event) {
        entries.push_back({event->type, currentTime(), dynamic_cast<ButtonEvent*>(event) == nullptr});
    }
    std::vector<double> timesOf(int type) const {
        std::vector<double> out;
        for (const Entry& e : entries) {
            if (e.type == type) out.push_back(e.at);
        }
        return out;
    }
    size_t count(int type) const { return timesOf(type).size(); }
    std::vector<Entry> entries;
};

class ButtonHoldTest : public ButtonTest {
protected:
    void SetUp() override {
        ButtonTest::SetUp();
        frames().setRate(100.0f);
        top = new Layer2D();
        application->setTopLayer(top);
    }
    void TearDown() override {
        resetInputActions();
        setKeyboardPresent(false);
        ButtonTest::TearDown();
    }

    Button* holdButton(float x = 100, float y = 100, float w = 100, float h = 40) {
        auto* b = makeButton(x, y, w, h);
        b->addEventListenerForAll(SpecificFunctor<HoldTestTimeline, Event*>(&timeline, &HoldTestTimeline::heard));
        return b;
    }
    static ProgressRing* fillOf(const Button& b) { return static_cast<ProgressRing*>(b.holdRingFill.get()); }
    static ProgressRing* trackOf(const Button& b) { return static_cast<ProgressRing*>(b.holdRingTrack.get()); }

    // The times as offsets from the press.
    static std::vector<double> since(const std::vector<double>& times, double start) {
        std::vector<double> out;
        for (double t : times) out.push_back(t - start);
        return out;
    }
    // The gaps between successive times.
    static std::vector<double> gaps(const std::vector<double>& times) {
        std::vector<double> out;
        for (size_t i = 1; i < times.size(); ++i) out.push_back(times[i] - times[i - 1]);
        return out;
    }
    static void expectTimes(const std::vector<double>& got, const std::vector<double>& want) {
        ASSERT_EQ(got.size(), want.size());
        // A countdown summed in floats may end a frame either side.
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 0.0101) << i;
    }

    Layer2D* top = nullptr;
    HoldTestTimeline timeline;
};

// --- Hold and repeat ----------------------------------------------------------------------------------

TEST_F(ButtonHoldTest, HeldStillRepeatsFasterAndFaster) {
    struct Row {
        const char* name;
        bool fixed;
        std::vector<double> gaps;
    };
    const Row rows[] = {
        {"accelerating", false, {0.25, 0.125, 0.0625, 0.05, 0.05}},
        {"fixed interval", true, {0.5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        timeline.entries.clear();
        Button* b = holdButton();
        b->setHold(row.fixed, 0.5f);
        route(makePress(120, 120, 0, kInputDeviceTouch));
        const double start = frames().now();
        frames().run(row.fixed ? 1.04 : 1.06);
        expectTimes(since(timeline.timesOf(Button::HELD), start), {0.5});
        const std::vector<double> repeats = since(timeline.timesOf(Button::REPEAT), start);
        ASSERT_FALSE(repeats.empty());
        expectTimes({repeats[0]}, {0.5});
        expectTimes(gaps(repeats), row.gaps);
        route(makeRelease(120, 120, 0, kInputDeviceTouch));
        EXPECT_EQ(timeline.count(Button::RELEASED), 1u);
        EXPECT_EQ(timeline.count(Button::CLICKED), 0u);
        b->destroy();
    }
}

TEST_F(ButtonHoldTest, HoveringMouseWithNoButtonDownNeverCompletes) {
    Button* b = holdButton();
    b->setHold(false, 0.5f);
    movePointer(120, 120);
    route(makeHover(120, 120));
    ASSERT_TRUE(b->isPressed());
    frames().run(1.0);
    EXPECT_EQ(timeline.count(Button::HELD), 0u);
    EXPECT_EQ(timeline.count(Button::REPEAT), 0u);
    EXPECT_FLOAT_EQ(b->holdCountdown, 0.5f);
}

TEST_F(ButtonHoldTest, HoldActionClicksOnceWhenTheTimeIsUp) {
    setKeyboardPresent(true);
    usePointerInput();
    auto* actionLayer = new ActionLayer(0);
    actionLayer->addAction("Fire", kKeyA, -1, 1);
    registerActionLayer(0, actionLayer);
    postProcessInputActions();
    Button* b = holdButton();
    b->setHoldInputAction("Fire", 0.5f);
    route(makeKeyDown(kKeyA, "Fire"));
    const double start = frames().now();
    frames().run(0.6);
    const std::vector<double> clicks = timeline.timesOf(Button::CLICKED);
    expectTimes(since(clicks, start), {0.5});
    for (const auto& e : timeline.entries) {
        if (e.type == Button::CLICKED) EXPECT_TRUE(e.plain);
    }
    route(makeKeyUp(kKeyA, "Fire"));
    EXPECT_EQ(timeline.count(Button::CLICKED), 1u);
    EXPECT_EQ(timeline.count(Button::RELEASED), 1u);
}

TEST_F(ButtonHoldTest, ParentFadedOutCancelsThePress) {
    auto* parent = addToLayer<UIComponent>();
    auto* b = add<Button>(parent);
    b->setChildColor(UIComponent::kBackgroundId, 0xFFFFFF, 100, 40);
    b->layout();
    b->setPosition(100, 100, 0);
    b->setHold(false, 5.0f);
    frames().step();
    route(makePress(120, 120, 0, kInputDeviceTouch));
    ASSERT_TRUE(b->isPressed());
    frames().step();
    EXPECT_TRUE(b->isPressed());
    parent->alpha = 0.0f;
    frames().step();
    EXPECT_FALSE(b->isPressed());
}

// --- The ring --------------------------------------------------------------------------------------------

TEST_F(ButtonHoldTest, StandardRingByDeviceClass) {
    struct Row {
        int deviceClass;
        float track1, track2, fill1, fill2;
    };
    const Row rows[] = {{0, 30, 35, 31, 34}, {2, 12, 15.2f, 13, 14.2f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.deviceClass);
        setDeviceClass(row.deviceClass);
        Button* b = holdButton();
        b->setHold(false, 0.5f);
        ASSERT_NE(b->holdRing.get(), nullptr);
        EXPECT_EQ(b->holdRing->parent, top);
        EXPECT_FLOAT_EQ(trackOf(*b)->radius1, row.track1);
        EXPECT_FLOAT_EQ(trackOf(*b)->radius2, row.track2);
        EXPECT_FLOAT_EQ(fillOf(*b)->radius1, row.fill1);
        EXPECT_FLOAT_EQ(fillOf(*b)->radius2, row.fill2);
        EXPECT_DOUBLE_EQ(fillOf(*b)->getMaximum(), 0.5);
        EXPECT_FLOAT_EQ(b->holdRing->alpha, 0.0f);
        b->clearHold();
        EXPECT_EQ(b->holdRing.get(), nullptr);
        EXPECT_FALSE(b->isHoldEnabled());
    }
    // A long hold still has a ring, its range at most 999 s.
    Button* b = holdButton();
    b->setHold(false, 1000.0f);
    ASSERT_NE(fillOf(*b), nullptr);
    EXPECT_DOUBLE_EQ(fillOf(*b)->getMaximum(), 999.0);
}

TEST_F(ButtonHoldTest, RingFillsWhileHeldAndBurstsWhenComplete) {
    Button* b = holdButton();
    b->setHold(false, 0.5f);
    route(makePress(120, 120, 0, kInputDeviceTouch));
    frames().run(0.25);
    ASSERT_NE(fillOf(*b), nullptr);
    EXPECT_TRUE(b->holdRingShown);
    EXPECT_GT(b->holdRing->alpha, 0.0f);
    EXPECT_NEAR(fillOf(*b)->getFraction(), 0.5, 0.03);
    // At the press point.
    EXPECT_FLOAT_EQ(b->holdRing->x, 120.0f);
    frames().run(0.3);
    EXPECT_TRUE(b->holdComplete);
    EXPECT_FALSE(b->holdRingShown);
    frames().run(0.5);
    EXPECT_FLOAT_EQ(b->holdRing->alpha, 0.0f);
    EXPECT_FLOAT_EQ(b->holdRing->scaleX, 1.2f);
}

TEST_F(ButtonHoldTest, NoTopLayerNoRing) {
    application->setTopLayer(nullptr);
    Button* b = holdButton();
    b->setHold(false, 0.5f);
    EXPECT_EQ(b->holdRing.get(), nullptr);
    route(makePress(120, 120, 0, kInputDeviceTouch));
    frames().run(0.6);
    EXPECT_EQ(timeline.count(Button::HELD), 1u);
    b->setTooltip("tip", "", nullptr);
    b->showTooltip(true, 0.0f, 0.0f);
    EXPECT_EQ(b->tooltip->parent, nullptr);
}

// --- The tooltip -------------------------------------------------------------------------------------------

TEST_F(ButtonHoldTest, TouchTooltipAfterALongPressBlocksTheClick) {
    Button* b = holdButton();
    b->setTooltip("Upgrade the wall", "", nullptr);
    timeline.entries.clear();
    route(makePress(120, 120, 0, kInputDeviceTouch));
    const double start = frames().now();
    frames().run(0.2);
    ASSERT_NE(fillOf(*b), nullptr);
    EXPECT_TRUE(b->holdRingShown);
    EXPECT_GT(fillOf(*b)->getFraction(), 0.3);
    EXPECT_LT(fillOf(*b)->getFraction(), 0.7);
    frames().run(0.3);
    expectTimes(since(timeline.timesOf(Button::TOOLTIP_SHOWN), start), {0.4});
    EXPECT_EQ(b->tooltip->parent, top);
    EXPECT_TRUE(b->isTooltipVisible());
    route(makeRelease(120, 120, 0, kInputDeviceTouch));
    EXPECT_EQ(timeline.count(Button::RELEASED), 1u);
    EXPECT_EQ(timeline.count(Button::CLICKED), 0u);
    EXPECT_EQ(timeline.count(Button::TOOLTIP_HIDDEN), 0u);
    frames().step();
    EXPECT_EQ(timeline.count(Button::TOOLTIP_HIDDEN), 1u);
    const float fading = b->tooltip->alpha;
    EXPECT_GT(fading, 0.0f);
    frames().run(0.12);
    EXPECT_FLOAT_EQ(b->tooltip->alpha, 0.0f);
}

TEST_F(ButtonHoldTest, DesktopTooltipIsQuickAndTheReleaseClicks) {
    setDeviceClass(2);
    usePointerInput();
    Button* b = holdButton();
    EXPECT_FLOAT_EQ(b->tooltipDelay, 0.2f);
    b->setTooltip("Upgrade the wall", "", nullptr);
    timeline.entries.clear();
    // The mouse's primary button goes down (its own record is not routed).
    pointerReport(kPointerPress, 120, 120);
    route(makePress(120, 120));
    const double start = frames().now();
    frames().run(0.3);
    expectTimes(since(timeline.timesOf(Button::TOOLTIP_SHOWN), start), {0.2});
    EXPECT_FLOAT_EQ(b->tooltip->scaleX, 0.75f);
    pointerReport(kPointerRelease, 121, 120);
    route(makeRelease(121, 120));
    EXPECT_EQ(timeline.count(Button::CLICKED), 1u);
}

TEST_F(ButtonHoldTest, TooltipKeptInsideTheBounds) {
    struct Row {
        const char* name;
        float buttonX, buttonY;
        int32_t alignH, alignV;
        bool left, bottom, right, top;
    };
    const Row rows[] = {
        {"left edge", 0, 100, 6, 0, true, false, false, false},
        {"right edge", 440, 100, 6, 0, false, false, true, false},
        {"above the top", 200, 290, 6, 0, false, false, false, true},
        {"below the bottom", 200, 0, 6, 1, false, true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Button* b = holdButton(row.buttonX, row.buttonY, 40, 30);
        b->tooltipAlignH = row.alignH;
        b->tooltipAlignV = row.alignV;
        b->setTooltip("A long tooltip text", "", nullptr);
        b->showTooltip(true, 0.0f, 0.0f);
        auto* tip = static_cast<LabelBox*>(b->tooltip.get());
        ASSERT_EQ(tip->parent, top);
        const float w = tip->width * tip->scaleX, h = tip->height * tip->scaleY;
        const float left = tip->x - tip->pivotX * tip->scaleX, bottom = tip->y - tip->pivotY * tip->scaleY;
        if (row.left) EXPECT_FLOAT_EQ(left, tip->paddingLeft);
        if (row.bottom) EXPECT_FLOAT_EQ(bottom, tip->paddingBottom);
        if (row.right) EXPECT_FLOAT_EQ(left + w, 480.0f - tip->paddingRight);
        if (row.top) EXPECT_FLOAT_EQ(bottom + h, 320.0f - tip->paddingTop);
        EXPECT_GE(left, 0.0f);
        EXPECT_LE(left + w, 480.0f);
        // Last among the layer's children.
        EXPECT_EQ(top->children().back(), tip);
        b->destroy();
    }
}

TEST_F(ButtonHoldTest, TooltipAboveTheButtonCentred) {
    Button* b = holdButton(200, 100, 40, 30);
    b->setTooltip("Tip", "", nullptr);
    b->showTooltip(true, 0.0f, 0.0f);
    auto* tip = static_cast<LabelBox*>(b->tooltip.get());
    const float w = tip->width * tip->scaleX;
    EXPECT_FLOAT_EQ(tip->x - tip->pivotX + w * 0.5f, 220.0f);
    EXPECT_FLOAT_EQ(tip->y - tip->pivotY, 130.0f + 5.0f);
    EXPECT_FLOAT_EQ(tip->alpha, 1.0f);
}

TEST_F(ButtonHoldTest, EmptyTextHidesAndForgetsTheTooltip) {
    Button* b = holdButton();
    b->setTooltip("Tip", "", nullptr);
    EXPECT_TRUE(b->hasTooltip);
    TypedReference<DisplayObject> old(b->tooltip.get());
    b->showTooltip(true, 0.0f, 0.0f);
    EXPECT_TRUE(b->isTooltipVisible());
    b->setTooltip("", "", nullptr);
    EXPECT_FALSE(b->hasTooltip);
    EXPECT_EQ(b->tooltip.get(), nullptr);
    EXPECT_FALSE(b->isTooltipVisible());
    frames().step();
    EXPECT_EQ(old.get(), nullptr);
}

TEST_F(ButtonHoldTest, StickyTooltipClosesOnATapThatSparesTheButton) {
    Button* b = holdButton(100, 100, 100, 40);
    b->setTooltipSticky(true);
    b->setTooltip("Tip", "", nullptr);
    ASSERT_NE(b->tooltipHitButton.get(), nullptr);
    b->showTooltip(true, 0.0f, 0.0f);
    timeline.entries.clear();
    // A tap on the tooltip that also lies on the button.
    InputEvent tap = makePress(120, 120, 0, kInputDeviceTouch);
    b->tooltipHitButton->dispatchInput(tap);
    EXPECT_EQ(timeline.count(Button::TOOLTIP_HIDDEN), 1u);
    EXPECT_FALSE(b->isEnabled());
    frames().run(0.11);
    EXPECT_TRUE(b->isEnabled());
}

TEST_F(ButtonHoldTest, DestroyedWithItsTooltipAndRing) {
    Button* b = holdButton();
    b->setHold(false, 0.5f);
    b->setTooltipSticky(true);
    b->setTooltip("Tip", "", nullptr);
    b->showTooltip(true, 0.0f, 0.0f);
    TypedReference<DisplayObject> tip(b->tooltip.get()), ring(b->holdRing.get());
    b->destroy();
    frames().run(0.2);
    EXPECT_EQ(tip.get(), nullptr);
    EXPECT_EQ(ring.get(), nullptr);
}

}  // namespace
}  // namespace keld::testing
