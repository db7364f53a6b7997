#include "engine/input/glyphs/InputGlyphs.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "engine/app/Device.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/input/KeyState.h"
#include "engine/input/Mouse.h"
#include "engine/input/actions/ActionLayer.h"
#include "engine/input/actions/InputAction.h"
#include "engine/input/actions/InputActionRegistry.h"
#include "engine/input/glyphs/InputIcons.h"
#include "engine/localisation/InputTokens.h"
#include "engine/localisation/LocalisationHooks.h"

namespace keld {
namespace {

constexpr const char* kEsc = "[{key_med_dark:size:auto*1.25:label:HK.ESC:y:auto*-0.125}]";
constexpr const char* kMouseLeft = "[{key_mouse_left:size:auto*1.25:y:auto*-0.125}]";
constexpr const char* kDpad = "[{button_dark_dpad:size:auto*1.38:y:auto*-0.125}]";

class InputGlyphsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Device::setDeviceClass(2);
        Device::switchToPointerInput();
        setKeyboardPresent(true);
    }
    void TearDown() override {
        resetInputActions();
        InputIcons::resetSettings();
        setKeyboardPresent(false);
        Device::setDeviceClass(0);
        Device::switchToTouchInput();
        resetLocalisationHooks();
    }
    // A configured action with its glyphs built; the test owns it.
    InputAction& action(int key, int pad, int mouseKind = -1, int mouseButton = -1) {
        auto& made = actions.emplace_back(std::make_unique<InputAction>());
        made->configure("Test", 0, -1, -1, key, pad, 1);
        made->mouseKind = mouseKind;
        made->mouseButton = mouseButton;
        rebuildActionGlyphs(*made);
        return *made;
    }
    std::vector<std::unique_ptr<InputAction>> actions;
};

TEST_F(InputGlyphsTest, KeyMarkup) {
    struct Row {
        const char* name;
        int key;
        const char* want;
    };
    const Row rows[] = {
        {"esc", 75, kEsc},
        {"enter",
         73,
         "[{key_med_dark:size:auto*1.25:label:HK.IMG.key_icon_enter,size,auto*0.5,rotation,0.END:y:auto*-0.125}]"},
        {"letter", 5, "[{key_dark:size:auto*1.25:label:HK.A:y:auto*-0.125}]"},
        {"space", 60, "[{key_long_dark:size:auto*1.25:label:HK.SPACE:y:auto*-0.125}]"},
        {"left arrow",
         76,
         "[{key_dark:size:auto*1.25:label:HK.IMG.key_icon_arrow,size,auto*0.5,rotation,-90.END:y:auto*-0.125}]"},
        {"down arrow",
         79,
         "[{key_dark:size:auto*1.25:label:HK.IMG.key_icon_arrow,size,auto*0.5,rotation,180.END:y:auto*-0.125}]"},
        {"no key", -1, ""},
    };
    for (const Row& row : rows) {
        const InputAction& a = action(row.key, -1);
        EXPECT_EQ(getGlyphMarkup(a, 28), row.want) << row.name;
        EXPECT_EQ(a.keyGlyph.present, row.key >= 0) << row.name;
    }
    EXPECT_EQ(action(73, -1).keyGlyph.text, "");
    EXPECT_EQ(getGlyphMarkup(action(75, 0), 30), "");
}

TEST_F(InputGlyphsTest, MouseMarkup) {
    struct Row {
        const char* name;
        int kind, button;
        const char* want;
    };
    const Row rows[] = {
        {"left tap", 0, 0, kMouseLeft},
        {"extra button", 6, 4, "[{key_mouse_extra_click:size:auto*1.25:label:HK.DARK.5:y:auto*-0.125}]"},
        {"largest button number", 6, INT_MAX,
         "[{key_mouse_extra_click:size:auto*1.25:label:HK.DARK.2147483648:y:auto*-0.125}]"},
        {"right any", 1, 1, "[{key_mouse_right:size:auto*1.25:y:auto*-0.125}]"},
        {"move", 2, -1, "[{key_mouse_move:size:auto*1.25:y:auto*-0.125}]"},
        {"drag right", 2, 1, "[{key_mouse_drag_right:size:auto*1.25:y:auto*-0.125}]"},
        {"drag middle", 2, 2, "[{key_mouse_wheel_click:size:auto*1.25:y:auto*-0.125}]"},
        {"wheel up", 3, -1, "[{key_mouse_wheel_up:size:auto*1.25:y:auto*-0.125}]"},
        {"wheel down", 4, -1, "[{key_mouse_wheel_down:size:auto*1.25:y:auto*-0.125}]"},
        {"wheel", 5, 2, "[{key_mouse_wheel:size:auto*1.25:y:auto*-0.125}]"},
        {"tap of any button", 0, -1, ""},
        {"button without kind", -1, 1, ""},
    };
    for (const Row& row : rows) {
        const InputAction& a = action(-1, -1, row.kind, row.button);
        EXPECT_EQ(getGlyphMarkup(a, 27), row.want) << row.name;
        EXPECT_TRUE(a.mouseGlyph.present) << row.name;
    }
    EXPECT_FALSE(action(-1, -1).mouseGlyph.present);
}

TEST_F(InputGlyphsTest, DirectionalKeys) {
    const InputAction& wasd = action(104, -1);
    EXPECT_EQ(wasd.keyGlyph.icon, "key_long_dark");
    EXPECT_EQ(wasd.keyGlyph.text, "WASD");
    EXPECT_EQ(getGlyphMarkup(wasd, 28), "[{key_long_dark:size:auto*1.25:label:HK.WASD:y:auto*-0.125}]");

    InputAction& single = action(-1, 8);
    single.keyDirections = {-1, -1, 5, -1};
    rebuildActionGlyphs(single);
    EXPECT_EQ(single.keyGlyph.icon, "key_dark");
    EXPECT_EQ(single.keyGlyph.text, "A");

    const std::string arrows = getGlyphMarkup(action(105, -1), 28);
    EXPECT_EQ(arrows,
              "[{key_long_dark:size:auto*1.25:label:HK."
              "IMG.key_icon_arrow,size,auto*0.5,rotation,0.END"
              "IMG.key_icon_arrow,size,auto*0.5,rotation,-90.END"
              "IMG.key_icon_arrow,size,auto*0.5,rotation,180.END"
              "IMG.key_icon_arrow,size,auto*0.5,rotation,90.END:y:auto*-0.125}]");
    EXPECT_EQ(keyDirectionsText(action(75, -1)), "ESC");
}

TEST_F(InputGlyphsTest, PadGlyphs) {
    struct Row {
        const char* name;
        int pad;
        bool light;
        const char* pauseLabel;
        bool present;
        int code;
        const char* icon;
        const char* text;
    };
    const Row rows[] = {
        {"whole d-pad", 19, false, "", true, -1, "", kDpad},
        {"pause icon", 10, false, "", true, 10, "button_dark_pause", ""},
        {"pause labelled", 10, false, "Menu", true, 10, "button_dark", "Menu"},
        {"light A", 0, true, "", true, 0, "button_light", "A"},
        {"stick", 8, false, "", true, 8, "button_dark_stick", "L"},
        {"select", 17, false, "", true, 17, "key_med_dark", "<select>"},
        {"d-down", 12, false, "", true, 12, "button_dark_down", ""},
        {"trigger", 7, false, "", true, 7, "key_med_dark", "RT"},
        {"none", -1, false, "", false, -1, "", ""},
    };
    for (const Row& row : rows) {
        InputIcons::settings().light = row.light;
        InputIcons::settings().pauseLabel = row.pauseLabel;
        const InputAction& a = action(-1, row.pad);
        EXPECT_EQ(a.padGlyph.present, row.present) << row.name;
        EXPECT_EQ(a.padGlyph.code, row.code) << row.name;
        EXPECT_EQ(a.padGlyph.icon, row.icon) << row.name;
        EXPECT_EQ(a.padGlyph.text, row.text) << row.name;
        EXPECT_EQ(a.padGlyph.device, 29) << row.name;
    }
    InputIcons::resetSettings();
    EXPECT_EQ(getGlyphMarkup(action(-1, 19), 29), kDpad);
    EXPECT_EQ(getGlyphMarkup(action(-1, 1), 29), "[{button_dark:size:auto*1.25:label:HK.B:y:auto*-0.125}]");

    InputAction& oneDirection = action(-1, 8);
    oneDirection.padButton = -1;
    oneDirection.padDirections = {-1, -1, 13, -1};
    rebuildActionGlyphs(oneDirection);
    EXPECT_EQ(oneDirection.padGlyph.icon, "button_dark_left");

    // The four D-pad buttons show the whole D-pad, whatever the stick.
    InputAction& stickAndDpad = action(-1, 8);
    stickAndDpad.padDirections = {11, 12, 13, 14};
    rebuildActionGlyphs(stickAndDpad);
    EXPECT_EQ(getGlyphMarkup(stickAndDpad, 29), kDpad);

    InputAction& custom = action(-1, 0);
    custom.customPadIcon = "my_pad_image";
    rebuildActionGlyphs(custom);
    EXPECT_TRUE(custom.padGlyph.custom);
    EXPECT_EQ(custom.padGlyph.icon, "shadow");
    EXPECT_EQ(custom.padGlyph.image, "my_pad_image");
}

TEST_F(InputGlyphsTest, PromptFollowsTheInputDevice) {
    struct Row {
        const char* name;
        int mode;
        int deviceClass;
        bool keyboard;
        int key, pad, mouseKind;
        const char* want;
    };
    const std::string both = std::string(kMouseLeft) + " / " + kEsc;
    const Row rows[] = {
        {"pad mode, no pad binding", 2, 2, true, 75, -1, 0, "   "},
        {"pad mode, d-pad", 2, 2, true, 75, 19, 0, kDpad},
        {"pointer, only a mouse binding", 0, 2, true, -1, 0, 0, kMouseLeft},
        {"pointer, key and mouse", 0, 2, true, 75, 0, 0, both.c_str()},
        {"pointer, key, no usable mouse", 0, 0, true, 75, 0, 0, kEsc},
        {"pointer, no key binding, no mouse", 0, 2, true, -1, 0, -1, "   "},
        {"touch without keyboard", 1, 2, false, 75, 0, -1, ""},
    };
    for (const Row& row : rows) {
        Device::setDeviceClass(row.deviceClass);
        if (row.mode == 2) Device::switchToGamePadInput();
        else if (row.mode == 0) Device::switchToPointerInput();
        else Device::switchToTouchInput();
        setKeyboardPresent(row.keyboard);
        const InputAction& a = action(row.key, row.pad, row.mouseKind, row.mouseKind >= 0 ? 0 : -1);
        EXPECT_EQ(getPromptText(a, 0), row.want) << row.name;
    }
}

TEST_F(InputGlyphsTest, CurrentGlyphFollowsTheInputDevice) {
    const InputAction& a = action(75, 0, 0, 0);
    const InputAction& mouseOnly = action(-1, 0, 0, 0);
    EXPECT_EQ(&getCurrentGlyph(a), &a.keyGlyph);
    EXPECT_EQ(&getCurrentGlyph(mouseOnly), &mouseOnly.mouseGlyph);
    Device::switchToGamePadInput();
    EXPECT_EQ(&getCurrentGlyph(a), &a.padGlyph);
    EXPECT_FALSE(getCurrentGlyph(action(75, -1)).present);
    Device::switchToTouchInput();
    EXPECT_FALSE(getCurrentGlyph(a).present);
}

class RegisteredGlyphsTest : public InputGlyphsTest {
protected:
    void SetUp() override {
        InputGlyphsTest::SetUp();
        auto* layer = new ActionLayer(0);
        layer->addAction("GenericConfirm", 75, 0, 1);
        registerActionLayer(0, layer);
        postProcessInputActions();
        confirm = findInputAction("GenericConfirm");
        ASSERT_NE(confirm, nullptr);
    }
    InputAction* confirm = nullptr;
};

TEST_F(RegisteredGlyphsTest, PromptByName) {
    EXPECT_EQ(getPromptTextByName("GenericConfirm"), kEsc);
    EXPECT_EQ(getPromptTextByName("nothing"), "");
    EXPECT_EQ(findInputAction(""), nullptr);
}

TEST_F(RegisteredGlyphsTest, DeviceChangeRebuildsTheGlyphs) {
    InputIcons::settings().light = true;
    Device::switchToGamePadInput();
    EXPECT_EQ(confirm->padGlyph.icon, "button_light");
    EXPECT_EQ(confirm->keyGlyph.icon, "key_med_light");
}

TEST_F(RegisteredGlyphsTest, LocalisationAsksTheGlyphs) {
    LocalisationHooks& hooks = localisationHooks();
    EXPECT_EQ(hooks.inputPromptText("GenericConfirm", 0), kEsc);
    EXPECT_EQ(hooks.inputPromptText("Chat", 0), "");
    EXPECT_EQ(hooks.inputGlyphSizeText(29, 19), "size:auto*1.38");
    EXPECT_FLOAT_EQ(hooks.inputIconScale("shadow").x, 0.94f);
    EXPECT_EQ(hooks.inputLabelFont().fontName, "Arial.ttf");
    EXPECT_EQ(hooks.inputLabelFont().size, 14);
    EXPECT_FLOAT_EQ(hooks.inputLabelOffset().y, 1.0f);

    Device::switchToGamePadInput();
    std::string text = "Press [[GenericConfirm]]";
    expandInputTokensInPlace(text);
    EXPECT_EQ(text, "Press [{<GenericConfirm>}]");
    std::string unknown = "Press [[NoSuchAction]]";
    expandInputTokensInPlace(unknown);
    EXPECT_EQ(unknown.find("<NoSuchAction>"), std::string::npos);
}

}  // namespace
}  // namespace keld
