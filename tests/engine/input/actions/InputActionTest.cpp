#include "engine/input/actions/InputAction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/app/Device.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/input/KeyState.h"
#include "engine/input/Mouse.h"
#include "engine/input/PointerUiRegistration.h"
#include "engine/input/actions/ActionLayer.h"
#include "engine/localisation/Labels.h"
#include "engine/localisation/Languages.h"

namespace keld {
namespace {

using Dirs = std::array<int32_t, 4>;
constexpr Dirs kNoDirs{-1, -1, -1, -1};

InputAction configured(const char* name, int layer, int key, int pad) {
    InputAction a;
    a.configure(name, layer, -1, -1, key, pad, 1);
    return a;
}

TEST(InputAction, HashAndConfigurationKey) {
    InputAction a = configured("GenericConfirm", 0, kKeySpace, 0);
    EXPECT_EQ(a.hash, 0x1A52E4F7u);
    EXPECT_EQ(a.hash, hashInputName("GenericConfirm"));
    EXPECT_EQ(a.configKey, "0.GenericConfirm");
    EXPECT_EQ(configured("Look", -1, -1, 9).configKey, "-1.Look");
}

TEST(InputAction, SerialCountsEveryActionMadeBefore) {
    int32_t before = InputAction::createdCount();
    InputAction first;
    InputAction second;
    EXPECT_EQ(first.serial, before);
    EXPECT_EQ(second.serial, before + 1);
}

TEST(InputAction, SetCodesResolveIntoDirections) {
    struct Row {
        const char* name;
        int key, pad;
        int wantKey, wantPad;
        Dirs wantKeyDirs, wantPadDirs;
        bool directional;
    };
    const Row rows[] = {
        {"dpad", -1, 19, -1, -1, kNoDirs, {11, 12, 13, 14}, true},
        {"wasd", 104, -1, -1, -1, {27, 23, 5, 8}, kNoDirs, true},
        {"arrows", 105, -1, -1, -1, {78, 79, 76, 77}, kNoDirs, true},
        {"plus minus", 106, -1, -1, -1, {64, 63, 63, 64}, kNoDirs, true},
        {"left stick", -1, 8, -1, 8, kNoDirs, kNoDirs, true},
        {"right stick", -1, 9, -1, 9, kNoDirs, kNoDirs, true},
        {"plain", 60, 0, 60, 0, kNoDirs, kNoDirs, false},
    };
    for (const Row& r : rows) {
        InputAction a = configured(r.name, 2, r.key, r.pad);
        EXPECT_EQ(a.key, r.wantKey) << r.name;
        EXPECT_EQ(a.padButton, r.wantPad) << r.name;
        EXPECT_EQ(a.keyDirections, r.wantKeyDirs) << r.name;
        EXPECT_EQ(a.padDirections, r.wantPadDirs) << r.name;
        EXPECT_EQ(a.directional != 0, r.directional) << r.name;
    }
    InputAction dpad = configured("dpad", 2, -1, 19);
    EXPECT_TRUE(dpad.isPadButtonBound(12));
    EXPECT_FALSE(dpad.isPadButtonBound(19));
}

TEST(InputAction, ReconfiguringClearsTheOldDirections) {
    InputAction a = configured("a", 2, 104, 19);
    a.configure("a", 2, -1, -1, 60, 0, 1);
    EXPECT_EQ(a.directional, 0);
    EXPECT_EQ(a.keyDirections, kNoDirs);
    EXPECT_EQ(a.padDirections, kNoDirs);
}

TEST(InputAction, BindingTests) {
    InputAction unbound = configured("none", 0, -1, -1);
    EXPECT_FALSE(unbound.isKeyBound(-1));
    EXPECT_FALSE(unbound.isPadButtonBound(-1));

    InputAction a = configured("a", 0, kKeySpace, 0);
    a.addBindings(kKeyEnter, 2);
    a.addBindings(kKeyEnter, -1);
    EXPECT_EQ(a.extraKeys.size(), 1u);
    EXPECT_TRUE(a.isKeyBound(kKeySpace));
    EXPECT_TRUE(a.isKeyBound(kKeyEnter));
    EXPECT_FALSE(a.isKeyBound(kKeyTab));
    EXPECT_TRUE(a.isPadButtonBound(0));
    EXPECT_TRUE(a.isPadButtonBound(2));
    EXPECT_FALSE(a.isPadButtonBound(1));

    // Direction arrays count only for a directional action.
    a.keyDirections = {27, 23, 5, 8};
    EXPECT_FALSE(a.isKeyBound(27));
    a.directional = 1;
    EXPECT_TRUE(a.isKeyBound(27));
}

InputEvent pointer(int type, int index, float deltaY = 0.0f, int device = kInputDevicePointer) {
    InputEvent e;
    e.device = device;
    e.type = type;
    e.index = index;
    e.deltaY = deltaY;
    return e;
}

TEST(InputAction, PointerRecords) {
    struct Row {
        const char* what;
        int kind, button;
        InputEvent event;
        bool matches;
    };
    const Row rows[] = {
        {"tap of the button", 0, 0, pointer(kInputTap, 0), true},
        {"press is no tap", 0, 0, pointer(kInputPress, 0), false},
        {"tap of another button", 0, 0, pointer(kInputTap, 1), false},
        {"any record of the button", 1, 1, pointer(kInputRelease, 1), true},
        {"any record, other button", 1, 1, pointer(kInputRelease, 0), false},
        {"drag of 2, any button", 2, -1, pointer(kInputDrag, 2), true},
        {"drag of 2, button 2", 2, 2, pointer(kInputDrag, 2), true},
        {"drag of 2, button 0", 2, 0, pointer(kInputDrag, 2), false},
        {"hover, any button", 2, -1, pointer(kInputMove, 0), true},
        {"press is no drag", 2, -1, pointer(kInputPress, 0), false},
        {"wheel up", 3, 2, pointer(kInputWheel, 2, 1.0f), true},
        {"wheel down is not up", 3, 2, pointer(kInputWheel, 2, -1.0f), false},
        {"wheel down", 4, 2, pointer(kInputWheel, 2, -1.0f), true},
        {"still wheel is not up", 3, 2, pointer(kInputWheel, 2, 0.0f), false},
        {"still wheel is not down", 4, 2, pointer(kInputWheel, 2, 0.0f), false},
        {"still wheel is a wheel", 5, 2, pointer(kInputWheel, 2, 0.0f), true},
        {"click press", 6, 0, pointer(kInputPress, 0), true},
        {"click tap", 6, 0, pointer(kInputTap, 0), true},
        {"click release", 6, 0, pointer(kInputRelease, 0), true},
        {"click drag", 6, 0, pointer(kInputDrag, 0), false},
        {"no mouse binding", -1, -1, pointer(kInputTap, -1), false},
        {"touch record", 1, 0, pointer(kInputTap, 0, 0.0f, kInputDeviceTouch), false},
    };
    for (const Row& r : rows) {
        InputAction a;
        a.mouseKind = r.kind;
        a.mouseButton = r.button;
        EXPECT_EQ(a.matchesPointerEvent(r.event), r.matches) << r.what;
    }
}

TEST(InputAction, ConflictsWithAHigherLayer) {
    struct Row {
        const char* what;
        InputAction held, higher;
        bool pad, key;
    };
    InputAction confirm = configured("c", 0, kKeySpace, 0);
    InputAction confirmWithExtra = confirm;
    confirmWithExtra.addBindings(kKeyEnter, 2);
    InputAction dpad = configured("d", 2, 104, 19);
    InputAction other = configured("o", 9, kKeyTab, 1);
    InputAction dpadOnly = configured("u", 9, -1, 12);
    InputAction wKey = configured("w", 9, 27, -1);
    const Row rows[] = {
        {"same bindings", confirm, confirm, true, true},
        {"other bindings", confirm, other, false, false},
        {"extras not taken", confirmWithExtra, confirm, false, false},
        {"extras taken", confirmWithExtra, confirmWithExtra, true, true},
        {"one direction taken", dpad, dpadOnly, false, false},
        {"W taken", dpad, wKey, false, false},
        {"no primary binding", dpad, dpad, false, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.held.padConflictsWith(r.higher), r.pad) << r.what;
        EXPECT_EQ(r.held.keyConflictsWith(r.higher), r.key) << r.what;
    }
}

class InputActionDevice : public ::testing::Test {
protected:
    void TearDown() override {
        resetDeviceValues();
        resetKeyState();
        Mouse::resetCurrent();
        setPointerUiRegistration({});
    }
};

TEST_F(InputActionDevice, SetActiveKeepsOneDeviceFlag) {
    InputAction a;
    a.suppressed = 1;
    a.setActive(true, true, true, true);
    EXPECT_TRUE(a.isActive());
    EXPECT_EQ(a.activeByPad, 1);
    EXPECT_EQ(a.activeByKey, 0);
    EXPECT_EQ(a.activeByMouse, 0);
    EXPECT_EQ(a.suppressed, 0);

    a.suppressed = 1;
    a.setActive(true, false, true, false);
    EXPECT_EQ(a.activeByPad, 1) << "a second activation changes nothing";
    EXPECT_EQ(a.activeByKey, 0);
    EXPECT_EQ(a.suppressed, 1);

    a.setActive(false, false, false, false);
    EXPECT_FALSE(a.isActive());
    EXPECT_EQ(a.activeByPad + a.activeByKey + a.activeByMouse, 0);

    a.setActive(true, false, false, true);
    EXPECT_EQ(a.activeByMouse, 1);
}

TEST_F(InputActionDevice, HeldActionFreezesThePointer) {
    InputAction a;
    a.freezesPointer = 1;
    a.setActive(true, false, true, false);
    EXPECT_TRUE(Mouse::current()->isPositionFrozen());
    a.setActive(false, false, false, false);
    EXPECT_FALSE(Mouse::current()->isPositionFrozen());

    InputAction plain;
    plain.setActive(true, false, true, false);
    EXPECT_FALSE(Mouse::current()->isPositionFrozen());
}

TEST_F(InputActionDevice, MouseModeClickRefusesButtonsWhileNavigationHidesTheCursor) {
    static bool navigation = false;
    PointerUiRegistration ui;
    ui.focusNavigationActive = [] { return navigation; };
    setPointerUiRegistration(ui);
    InputAction click = configured("GenericMouseModeClick", 7, -1, 0);
    InputAction elsewhere = configured("GenericMouseModeClick", 8, -1, 0);

    navigation = true;
    Mouse::current()->hiddenForNavigation = true;
    EXPECT_FALSE(click.isPadButtonBound(0));
    EXPECT_TRUE(elsewhere.isPadButtonBound(0)) << "only the mouse-mode layer's action";

    navigation = false;
    EXPECT_TRUE(click.isPadButtonBound(0));
    navigation = true;
    Mouse::current()->hiddenForNavigation = false;
    EXPECT_TRUE(click.isPadButtonBound(0));
}

TEST_F(InputActionDevice, BindingForTheCurrentDevice) {
    InputAction padOnly = configured("p", 0, -1, 0);
    InputAction keyOnly = configured("k", 0, kKeySpace, -1);
    InputAction dpadOnly = configured("d", 0, -1, 19);
    InputAction wheelOnly = configured("w", 0, -1, -1);
    wheelOnly.bindMouseWheel();

    Device::setDeviceClass(2);
    Device::switchToGamePadInput();
    EXPECT_TRUE(padOnly.hasBindingForCurrentDevice());
    EXPECT_TRUE(dpadOnly.hasBindingForCurrentDevice());
    EXPECT_FALSE(keyOnly.hasBindingForCurrentDevice());
    setKeyboardPresent(true);
    EXPECT_FALSE(keyOnly.hasBindingForCurrentDevice()) << "the pad is current";
    EXPECT_TRUE(keyOnly.hasAnyBinding()) << "a keyboard is present";

    Device::switchToPointerInput();
    EXPECT_FALSE(padOnly.hasBindingForCurrentDevice());
    EXPECT_FALSE(padOnly.hasAnyBinding());
    EXPECT_TRUE(keyOnly.hasBindingForCurrentDevice());
    EXPECT_TRUE(wheelOnly.hasBindingForCurrentDevice());
    setKeyboardPresent(false);
    EXPECT_FALSE(keyOnly.hasBindingForCurrentDevice());
    Device::setDeviceClass(0);
    EXPECT_FALSE(wheelOnly.hasBindingForCurrentDevice()) << "no usable mouse off a computer";
}

TEST(InputAction, ResponseCurve) {
    struct Row {
        float x, y, exponent, multiplier;
        float wantX, wantY;
    };
    const Row rows[] = {
        {0.6f, 0.8f, 1.0f, 1.0f, 0.6f, 0.8f},
        {0.3f, 0.4f, 1.0f, 1.0f, 0.15f, 0.2f},
        {0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f},
        {0.3f, 0.4f, 2.0f, 2.0f, 0.15f, 0.2f},
        {0.0005f, 0.0f, 1.0f, 1.0f, 0.0000005f, 0.0f},
    };
    for (const Row& r : rows) {
        InputAction a;
        a.curveExponent = r.exponent;
        a.curveMultiplier = r.multiplier;
        Vector2 out = a.applyResponseCurve(r.x, r.y);
        EXPECT_NEAR(out.x, r.wantX, 1e-6f) << r.x << "," << r.y;
        EXPECT_NEAR(out.y, r.wantY, 1e-6f) << r.x << "," << r.y;
    }
    InputAction scaled;
    scaled.curveScaleX = 2.0f;
    scaled.curveScaleY = -1.0f;
    Vector2 out = scaled.applyResponseCurve(0.6f, 0.8f);
    EXPECT_NEAR(out.x, 1.2f, 1e-6f);
    EXPECT_NEAR(out.y, -0.8f, 1e-6f);
}

TEST(InputAction, LegacyNames) {
    EXPECT_EQ(legacyButtonIndex("legacy_R"), 9);
    EXPECT_EQ(legacyButtonIndex("legacy_L"), 8);
    EXPECT_EQ(legacyButtonIndex("legacy_A"), 0);
    EXPECT_EQ(legacyButtonIndex("xlegacy_A"), -1);
    EXPECT_EQ(legacyButtonIndex("legacy_"), -1);
    EXPECT_EQ(legacyButtonIndex("legacy_Nothing"), -1);
    EXPECT_EQ(legacyInputName(0), "legacy_A");
    EXPECT_EQ(legacyInputName(10), "legacy_Pause");
    EXPECT_EQ(legacyInputName(11), "legacy_D-Up");
    EXPECT_EQ(legacyInputName(18), "legacy_");
    EXPECT_EQ(legacyInputName(-1), "legacy_");
    EXPECT_TRUE(isLegacyInputName("legacy_X"));
    EXPECT_FALSE(isLegacyInputName("legac"));
    EXPECT_FALSE(isLegacyInputName("xlegacy_A"));
    for (int b = 0; b < 18; ++b) {
        if (b == 15 || b == 16) continue;  // the stick clicks share their sticks' names
        EXPECT_EQ(legacyButtonIndex(legacyInputName(b)), b) << b;
    }
}

class InputActionNames : public ::testing::Test {
protected:
    void SetUp() override { initLocalization(nullptr); }
    void TearDown() override { resetLocalization(); }
};

TEST_F(InputActionNames, DisplayNames) {
    InputAction plain = configured("Raw Name", 8, -1, 0);
    EXPECT_EQ(plain.getDisplayName(), "Raw Name");
    plain.setLabel(0);
    EXPECT_EQ(plain.getDisplayName(), "OK");
    plain.labelRef.labelId = 1;
    EXPECT_EQ(plain.getDisplayName(), "Cancel") << "the label reference wins";

    InputAction grouped = configured("g", 2, -1, 19);
    grouped.setLabel(2, 106);
    EXPECT_EQ(grouped.getDisplayName(), "Menu Traversal");
    EXPECT_EQ(grouped.getDisplayName(true), "Menu Traversal") << "empty device slot: slot 0";

    InputAction composed = configured("c", 3, -1, 4);
    composed.setComposedLabel(356, 8);
    ASSERT_EQ(getLanguage(), 0);
    EXPECT_EQ(composed.getDisplayName(), "Menu Previous");
    setLanguage(4);
    ASSERT_EQ(getLanguage(), 4);
    EXPECT_EQ(composed.getDisplayName(), getLabel(356) + getLabel(117) + " " + getLabel(8));
}

TEST_F(InputActionNames, LayerNames) {
    EXPECT_EQ(ActionLayer::keyNameOf(2), "menu_traversal");
    EXPECT_EQ(ActionLayer::keyNameOf(3), "secondary_menu_traversal");
    EXPECT_EQ(ActionLayer::keyNameOf(-1), "global");
    ActionLayer global(-1);
    EXPECT_EQ(global.keyHash(), hashInputName("global"));
    EXPECT_EQ(global.getDisplayName(), getLabel(208));
    ActionLayer menu(2);
    EXPECT_EQ(menu.getDisplayName(), "Menu Traversal");
    EXPECT_EQ(menu.keyName(), "menu_traversal");
}

TEST(ActionLayer, HashIndexTakesTheLaterActionAndNamesFindTheFirst) {
    // Two names of one hash.
    ASSERT_EQ(hashInputName("Action33614"), hashInputName("Action113630"));
    ActionLayer layer(4);
    InputAction* first = layer.addAction("Action33614", kKeySpace, 0, 1);
    InputAction* second = layer.addAction("Action113630", kKeyTab, 1, 1);
    InputAction* again = layer.addAction("Action33614", kKeyEnter, 2, 0);
    ASSERT_EQ(layer.actions().size(), 3u);
    EXPECT_EQ(layer.findActionByHash(first->hash), again);
    EXPECT_EQ(layer.findAction("Action33614"), first);
    EXPECT_EQ(layer.findAction("Action113630"), second);
    EXPECT_EQ(layer.findAction("action33614"), nullptr);
    EXPECT_EQ(first->layer, 4);
    EXPECT_EQ(first->labelId, -1);
    EXPECT_EQ(again->menuFlag, 0);
}

}  // namespace
}  // namespace keld
