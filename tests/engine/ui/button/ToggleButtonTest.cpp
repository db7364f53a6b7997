// Toggle buttons and label toggles: the state's events, the press preview
// at touch and desktop classes, clicks on non-deselectable and muted
// toggles, the two appearances, the labels, toString, and the label
// toggle's reading of layout entries.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/data/Data.h"
#include "engine/display/text/TextField.h"
#include "engine/input/actions/InputActionController.h"
#include "engine/ui/button/LabelToggle.h"
#include "engine/ui/component/ChildFactory.h"
#include "tests/engine/ui/button/ButtonTestSupport.h"

namespace keld::testing {
namespace {

using ToggleIds = std::vector<int>;
using ToggleKeys = std::vector<std::pair<std::string, std::string>>;

class ToggleButtonTest : public ButtonTest {
protected:
    void SetUp() override {
        ButtonTest::SetUp();
        useDataFile("toggleButtonV1", "<version>1</version>");
        // Mouse mode would preview like the desktop.
        InputActionController::instance()->mouseMode = 0;
    }

    // The log without the press and look events of the button itself.
    std::vector<int> toggleIds() const {
        std::vector<int> ids;
        for (int id : log.ids()) {
            if (id < 1900 || id == Button::CLICK_FEEDBACK) ids.push_back(id);
        }
        return ids;
    }

    LabelToggle* fromEntry(const ToggleKeys& keys) {
        Data entry;
        for (const auto& [key, text] : keys) entry.child(key).setText(text);
        auto* toggle = addToLayer<LabelToggle>();
        log.listen(*toggle, "t");
        toggle->setProperties(entry);
        return toggle;
    }
};

TEST_F(ToggleButtonTest, StateChangesFireTheirEvents) {
    auto* toggle = makeButton<ToggleButton>(0, 0, 50, 20);
    struct Step {
        const char* name;
        void (*run)(ToggleButton&);
        ToggleIds ids;
        bool on;
    };
    const Step steps[] = {
        {"toggle on", [](ToggleButton& t) { t.toggle(); }, {9, 7}, true},
        {"toggle off", [](ToggleButton& t) { t.toggle(); }, {9, 8}, false},
        {"turnOn", [](ToggleButton& t) { t.turnOn(); }, {10, 3022}, true},
        {"turnOn while on", [](ToggleButton& t) { t.turnOn(); }, {}, true},
        {"turnOff", [](ToggleButton& t) { t.turnOff(); }, {11}, false},
        {"turnOff while off", [](ToggleButton& t) { t.turnOff(); }, {}, false},
        {"setState", [](ToggleButton& t) { t.setState(true); }, {}, true},
    };
    for (const Step& step : steps) {
        log.clear();
        step.run(*toggle);
        EXPECT_EQ(toggleIds(), step.ids) << step.name;
        EXPECT_EQ(toggle->isOn(), step.on) << step.name;
    }
    // Activated by navigation: no click feedback.
    toggle->setState(false);
    toggle->navigationActivation = true;
    log.clear();
    toggle->turnOn();
    EXPECT_EQ(toggleIds(), (ToggleIds{10}));
}

TEST_F(ToggleButtonTest, PressingAnOnTogglePreviewsByDeviceClass) {
    for (int deviceClass : {0, 2}) {
        setDeviceClass(deviceClass);
        auto* toggle = makeButton<ToggleButton>(0, 0, 50, 20);
        toggle->setState(true);
        toggle->setPressed(true);
        EXPECT_EQ(toggle->isShownOn(), deviceClass == 2) << deviceClass;
        toggle->setPressed(false);
        EXPECT_TRUE(toggle->isShownOn());
        toggle->setState(false);
        toggle->setPressed(true);
        EXPECT_TRUE(toggle->isShownOn()) << deviceClass;
        toggle->setPressed(false);
    }
    // Focused with focusShowsOn, or in mouse mode, previews as the desktop.
    setDeviceClass(0);
    auto* toggle = makeButton<ToggleButton>(0, 0, 50, 20);
    toggle->setState(true);
    toggle->setPressed(true);
    InputActionController::instance()->mouseMode = 1;
    EXPECT_TRUE(toggle->isShownOn());
}

TEST_F(ToggleButtonTest, ClicksOnNonDeselectableAndMutedToggles) {
    auto* toggle = makeButton<ToggleButton>(0, 0, 50, 20);
    route(makePress(10, 10, 0, kInputDeviceTouch));
    route(makeRelease(10, 10, 0, kInputDeviceTouch));
    EXPECT_TRUE(toggle->isOn());
    toggle->setDeselectable(false);
    route(makePress(10, 10, 0, kInputDeviceTouch));
    route(makeRelease(10, 10, 0, kInputDeviceTouch));
    EXPECT_TRUE(toggle->isOn());
    toggle->setDeselectable(true);
    toggle->muted = true;
    log.clear();
    route(makePress(10, 10, 0, kInputDeviceTouch));
    route(makeRelease(10, 10, 0, kInputDeviceTouch));
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(log.count(ToggleButton::TOGGLED), 0u);
    EXPECT_EQ(log.count(Button::CLICKED), 1u);
}

TEST_F(ToggleButtonTest, AppearancesApplyOnlyValuesInUse) {
    addTexture("on.png", 8, 8);
    addTexture("off.png", 8, 8);
    auto* toggle = makeButton<ToggleButton>(0, 0, 50, 20);
    toggle->alpha = 0.7f;
    toggle->setOnOffAlpha(0.0f, 0.5f);
    EXPECT_FLOAT_EQ(toggle->alpha, 0.5f);
    toggle->setState(true);
    // onAlpha 0 leaves the alpha untouched.
    EXPECT_FLOAT_EQ(toggle->alpha, 0.5f);
    toggle->setOnOffBackgroundAlpha(0.0f, -1.0f);
    EXPECT_FLOAT_EQ(toggle->background()->alpha, 0.0f);
    toggle->setOnOffColors(0xFF0000, 0x0000FF);
    EXPECT_EQ(toggle->background()->getColor(), 0xFF0000);
    toggle->setOnOffTextures("on.png", "off.png");
    EXPECT_EQ(toggle->background()->getTextureName(), "on.png");
    toggle->setState(false);
    EXPECT_EQ(toggle->background()->getColor(), 0x0000FF);
    EXPECT_EQ(toggle->background()->getTextureName(), "off.png");
    // The scale animates there in 0.25 s.
    toggle->setOnOffScale(1.5f, 1.0f);
    toggle->setState(true);
    frames().run(0.1);
    EXPECT_GT(toggle->scaleX, 1.0f);
    EXPECT_LT(toggle->scaleX, 1.5f);
    frames().run(0.3);
    EXPECT_FLOAT_EQ(toggle->scaleX, 1.5f);
    EXPECT_FLOAT_EQ(toggle->scaleY, 1.5f);
}

TEST_F(ToggleButtonTest, LabelToggleShowsOneLabelAndDescribesItself) {
    auto* toggle = makeButton<LabelToggle>(0, 0, 60, 20);
    EXPECT_EQ(toggle->getClassName(), "LabelToggle");
    EXPECT_EQ(toggle->kindCode, 4);
    EXPECT_EQ(toggle->getChildById(LabelToggle::kOnLabelId), toggle->onLabel());
    EXPECT_EQ(toggle->getChildById(LabelToggle::kOffLabelId), toggle->offLabel());
    toggle->setOnText("On");
    toggle->setOffText("Off");
    EXPECT_FLOAT_EQ(toggle->onLabel()->alpha, 0.0f);
    EXPECT_FLOAT_EQ(toggle->offLabel()->alpha, 1.0f);
    toggle->setState(true);
    EXPECT_FLOAT_EQ(toggle->onLabel()->alpha, 1.0f);
    EXPECT_FLOAT_EQ(toggle->offLabel()->alpha, 0.0f);
    addTexture("tick", 8, 8);
    toggle->setChildTexture(UIComponent::kBackgroundId, "tick", 0, 0, 0, 0);
    const std::string text = toggle->toString();
    const std::string tail = ":on=On&off=Off&tex=tick";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    // Left-aligned labels take their own offsets.
    toggle->fitLabelWidth = false;
    toggle->onLabelOffsetX = 4;
    toggle->offLabelOffsetX = 9;
    toggle->setLabelAlignment(2);
    EXPECT_FLOAT_EQ(toggle->onLabel()->x, 4);
    EXPECT_FLOAT_EQ(toggle->offLabel()->x, 9);
    DisplayObject* built = createChildOfType("togglebutton");
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->getClassName(), "LabelToggle");
    built->destroy(false);
}

// --- The label toggle's layout entries ----------------------------------------------------

TEST_F(ToggleButtonTest, EntryAlphaOnAndOff) {
    LabelToggle* own = fromEntry({{"w", "40"}, {"h", "20"}, {"a", "1,0.4"}});
    EXPECT_FLOAT_EQ(own->alpha, 0.4f);
    own->setState(true);
    EXPECT_FLOAT_EQ(own->alpha, 1.0f);
    LabelToggle* back = fromEntry({{"w", "40"}, {"h", "20"}, {"a", "bg1,0.4"}});
    EXPECT_FLOAT_EQ(back->alpha, 1.0f);
    EXPECT_FLOAT_EQ(back->background()->alpha, 0.4f);
    back->setState(true);
    EXPECT_FLOAT_EQ(back->background()->alpha, 1.0f);
    LabelToggle* both = fromEntry({{"w", "40"}, {"h", "20"}, {"a", "0.5"}});
    EXPECT_FLOAT_EQ(both->alpha, 0.5f);
    both->setState(true);
    EXPECT_FLOAT_EQ(both->alpha, 0.5f);
}

TEST_F(ToggleButtonTest, EntryScaleOnAndOff) {
    LabelToggle* pair = fromEntry({{"w", "40"}, {"h", "20"}, {"sx", "1.1,1"}, {"sy", "3"}});
    EXPECT_FLOAT_EQ(pair->scaleX, 1.0f);
    EXPECT_FLOAT_EQ(pair->scaleY, 1.0f);
    pair->setState(true);
    frames().run(0.5);
    EXPECT_FLOAT_EQ(pair->scaleX, 1.1f);
    EXPECT_FLOAT_EQ(pair->scaleY, 1.1f);
    pair->setState(false);
    frames().run(0.5);
    EXPECT_FLOAT_EQ(pair->scaleX, 1.0f);
    LabelToggle* same = fromEntry({{"w", "40"}, {"h", "20"}, {"sx", "2"}});
    EXPECT_FLOAT_EQ(same->scaleY, 2.0f);
    LabelToggle* neither = fromEntry({{"w", "40"}, {"h", "20"}});
    EXPECT_FLOAT_EQ(neither->scaleY, neither->scaleX);
    LabelToggle* own = fromEntry({{"w", "40"}, {"h", "20"}, {"sx", "2"}, {"sy", "0.5"}});
    EXPECT_FLOAT_EQ(own->scaleX, 2.0f);
    EXPECT_FLOAT_EQ(own->scaleY, 0.5f);
}

TEST_F(ToggleButtonTest, EntryColoursWithWhiteForTheMissingSide) {
    LabelToggle* green = fromEntry({{"w", "40"}, {"h", "20"}, {"color", "0,255,0"}});
    EXPECT_EQ(green->onColor, 0x00FF00);
    EXPECT_EQ(green->offColor, 0xFFFFFF);
    EXPECT_EQ(green->background()->getColor(), 0xFFFFFF);
    green->setState(true);
    EXPECT_EQ(green->background()->getColor(), 0x00FF00);
    LabelToggle* offOnly = fromEntry({{"w", "40"}, {"h", "20"}, {"color_off", "1,2,3"}});
    EXPECT_EQ(offOnly->onColor, 0xFFFFFF);
    EXPECT_EQ(offOnly->offColor, 0x010203);
    LabelToggle* partial = fromEntry({{"w", "40"}, {"h", "20"}, {"color", "9,9"}, {"color_off", "1,2,3"}});
    EXPECT_LT(partial->onColor, 0);
}

TEST_F(ToggleButtonTest, EntryLabelsSelectionAndGroupName) {
    LabelToggle* selected = fromEntry(
        {{"w", "60"}, {"h", "20"}, {"lbl_t", "ON"}, {"lbl_off_t", "OFF"}, {"sel", "1"}, {"tm", "tabs"}});
    EXPECT_TRUE(selected->isOn());
    EXPECT_EQ(selected->getOnText(), "ON");
    EXPECT_EQ(selected->getOffText(), "OFF");
    EXPECT_FLOAT_EQ(selected->onLabel()->alpha, 1.0f);
    EXPECT_FLOAT_EQ(selected->offLabel()->alpha, 0.0f);
    EXPECT_TRUE(toggleIds().empty());
    EXPECT_EQ(selected->getStringProperty("toggleManagerType"), "tabs");
    LabelToggle* plain = fromEntry({{"w", "60"}, {"h", "20"}, {"lbl_t", "ON"}, {"lbl_off_t", "OFF"}});
    EXPECT_FALSE(plain->isOn());
    EXPECT_FLOAT_EQ(plain->offLabel()->alpha, 1.0f);
    EXPECT_FLOAT_EQ(plain->onLabel()->alpha, 0.0f);
    // Boxes per label.
    LabelToggle* boxed = fromEntry({{"w", "100"}, {"h", "40"}, {"lbl_wh", "-8,-8"}, {"lbl_off_y", "3"}});
    EXPECT_FALSE(boxed->fitLabelWidth);
    EXPECT_FLOAT_EQ(boxed->onLabel()->height, 32);
    EXPECT_FLOAT_EQ(boxed->offLabelOffsetY, 3);
}

}  // namespace
}  // namespace keld::testing
