// Input-action bindings of the button: the binding list and its listener,
// replacing the primary binding under a press, hiding while an action is
// usable, and the prompt glyph (which action, legacy pad names, its size
// against the ancestors' scale, the refresh on a change of the layer stack).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display/text/TextField.h"
#include "engine/input/GamePad.h"
#include "engine/input/KeyNames.h"
#include "engine/input/KeyState.h"
#include "engine/input/actions/ActionLayer.h"
#include "engine/input/actions/InputActionController.h"
#include "engine/input/actions/InputActionRegistry.h"
#include "engine/input/glyphs/ButtonList.h"
#include "engine/input/glyphs/InputGlyphs.h"
#include "engine/input/glyphs/InputIcons.h"
#include "engine/ui/progress/LabelBox.h"
#include "tests/engine/ui/button/ButtonTestSupport.h"

namespace keld::testing {
namespace {

using ButtonIds = std::vector<int>;
using Names = std::vector<std::string>;

// Counts the rebuilt-bindings calls and logs the two refresh calls in order.
class BindingsTestButton : public Button {
public:
    void onInputBindingsChanged(Event* event) override {
        if (event) ++heard;
        Button::onInputBindingsChanged(event);
    }
    void updatePrompt() override {
        calls.push_back("prompt");
        Button::updatePrompt();
    }
    void updateActionVisibility() override {
        calls.push_back("visibility");
        Button::updateActionVisibility();
    }
    int heard = 0;
    std::vector<std::string> calls;
};

class ButtonBindingsTest : public ButtonTest {
protected:
    void SetUp() override {
        ButtonTest::SetUp();
        setKeyboardPresent(true);
        usePointerInput();
        auto* actionLayer = new ActionLayer(0);
        actionLayer->addAction("GenericConfirm", kKeyEnter, kPadA, 1);
        actionLayer->addAction("GenericCancel", kKeyEscape, kPadB, 1);
        actionLayer->addAction("X", kKeyA, kPadX, 1);
        actionLayer->addAction("Shoulder", -1, kPadLeftShoulder, 1);
        actionLayer->addAction("Quiet", kKeyA + 1, kPadY, 0);
        registerActionLayer(0, actionLayer);
        postProcessInputActions();
        InputActionController::instance()->setBaseLayer(0);
    }
    void TearDown() override {
        InputActionController::instance()->reset();
        resetInputActions();
        InputIcons::resetSettings();
        setKeyboardPresent(false);
        ButtonTest::TearDown();
    }

    static LabelBox* glyphOf(const Button& button) { return static_cast<LabelBox*>(button.promptGlyph.get()); }
    static float glyphAlpha(const Button& button) {
        const LabelBox* glyph = glyphOf(button);
        return glyph ? glyph->alpha : -1.0f;
    }
};

// --- The binding list ---------------------------------------------------------------------------------

TEST_F(ButtonBindingsTest, ConfirmAndCancelThenANewPrimary) {
    auto* b = makeButton(100, 100, 100, 40);
    b->bindConfirmAndCancel();
    EXPECT_EQ(b->getInputActions(), (Names{"GenericConfirm", "GenericCancel"}));
    b->setInputAction("X");
    EXPECT_EQ(b->getInputActions(), (Names{"X", "GenericCancel"}));
    EXPECT_EQ(b->getInputAction(), "X");
    // Bound twice, or an empty name added: nothing.
    b->addInputAction("GenericCancel");
    b->addInputAction("");
    b->setInputAction("GenericCancel");
    EXPECT_EQ(b->getInputActions(), (Names{"X", "GenericCancel"}));
    EXPECT_TRUE(b->isBoundTo("GenericCancel"));
    EXPECT_FALSE(b->isBoundTo(""));
    // An empty name clears, with the any-key switches.
    b->respondToAnyKey();
    b->setInputAction("");
    EXPECT_FALSE(b->hasInputActions());
    EXPECT_FALSE(b->anyKey);
    EXPECT_FALSE(b->anyPadButton);
}

TEST_F(ButtonBindingsTest, ReplacingThePrimaryReleasesThePressItHolds) {
    struct Row {
        const char* name;
        bool holdActionMode;
        ButtonIds want;
    };
    const Row rows[] = {
        {"click rule allows", false, {1937, 3022, 1938, 1939}},
        {"hold-action mode drops the click", true, {1937, 3022, 1938}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* b = makeButton(100, 100, 100, 40);
        b->bindGenericConfirm();
        b->holdActionMode = row.holdActionMode;
        route(makeKeyDown(kKeyEnter, "GenericConfirm"));
        ASSERT_TRUE(b->isPressedByAction());
        b->setInputAction("X");
        EXPECT_EQ(log.ids(), row.want);
        EXPECT_FALSE(b->isPressed());
        EXPECT_EQ(b->getInputActions(), (Names{"X"}));
        log.clear();
    }
    // A press by another means is left alone.
    auto* other = makeButton(300, 100, 50, 40);
    other->bindGenericConfirm();
    route(makePress(310, 110, 0, kInputDeviceTouch));
    log.clear();
    other->setInputAction("X");
    EXPECT_TRUE(other->isPressed());
    EXPECT_TRUE(log.empty());
}

TEST_F(ButtonBindingsTest, TheRebuiltBindingsListenerLivesWithTheList) {
    auto* b = makeButton<BindingsTestButton>(100, 100, 100, 40);
    refreshGlyphsAndNotify();
    EXPECT_EQ(b->heard, 0);
    b->bindConfirmAndCancel();
    refreshGlyphsAndNotify();
    EXPECT_EQ(b->heard, 1);
    EXPECT_FALSE(b->removeInputAction("X"));
    EXPECT_FALSE(b->removeInputAction(""));
    EXPECT_EQ(b->getInputActions(), (Names{"GenericConfirm", "GenericCancel"}));
    EXPECT_TRUE(b->removeInputAction("GenericConfirm"));
    refreshGlyphsAndNotify();
    EXPECT_EQ(b->heard, 2);
    EXPECT_TRUE(b->removeInputAction("GenericCancel"));
    refreshGlyphsAndNotify();
    EXPECT_EQ(b->heard, 2);
    EXPECT_FALSE(inputBindingsDispatcher().hasEventListener(INPUT_BINDINGS_CHANGED));
    // Cleared, and destroyed with bindings: gone too.
    b->bindGenericCancel();
    b->clearInputActions();
    EXPECT_FALSE(inputBindingsDispatcher().hasEventListener(INPUT_BINDINGS_CHANGED));
    b->bindGenericCancel();
    b->destroy();
    deleteDeferredObjects();
    EXPECT_FALSE(inputBindingsDispatcher().hasEventListener(INPUT_BINDINGS_CHANGED));
    refreshGlyphsAndNotify();
}

TEST_F(ButtonBindingsTest, HoldInputActionNeedsAUsableAction) {
    auto* b = makeButton(100, 100, 100, 40);
    b->setHoldInputAction("NoSuchAction", 1.0f);
    b->setHoldInputAction("Shoulder", 1.0f);  // a pad binding outside game-pad input
    EXPECT_FALSE(b->hasInputActions());
    EXPECT_FALSE(b->holdActionMode);
    EXPECT_FALSE(b->isHoldEnabled());
    b->setHoldInputAction("X", -1.0f);
    EXPECT_TRUE(b->holdActionMode);
    EXPECT_TRUE(b->isHoldEnabled());
    EXPECT_FLOAT_EQ(b->holdTime, 0.5f);
    EXPECT_EQ(b->getInputActions(), (Names{"X"}));
}

// --- Hiding while usable --------------------------------------------------------------------------------

TEST_F(ButtonBindingsTest, HiddenWhileItsKeyIsUsable) {
    auto* b = makeButton(100, 100, 100, 40);
    b->setInputActionHidingWhenUsable("X");
    EXPECT_NE(b->hiddenReasons & 2u, 0u);
    EXPECT_FALSE(b->isVisibleInHierarchy());
    // Unplugged: the stack-change refresh shows it again.
    setKeyboardPresent(false);
    refreshAllPrompts();
    EXPECT_EQ(b->hiddenReasons & 2u, 0u);
    EXPECT_TRUE(b->isVisibleInHierarchy());
    // Switched off while usable: shown.
    setKeyboardPresent(true);
    refreshAllPrompts();
    EXPECT_NE(b->hiddenReasons & 2u, 0u);
    b->setHideWhenActionUsable(false);
    EXPECT_EQ(b->hiddenReasons & 2u, 0u);
    // A button bound to an action that does not exist is never hidden.
    auto* missing = makeButton(300, 100, 40, 40);
    missing->setInputActionHidingWhenUsable("NoSuchAction");
    EXPECT_EQ(missing->hiddenReasons & 2u, 0u);
}

// --- The prompt glyph ----------------------------------------------------------------------------------

TEST_F(ButtonBindingsTest, GlyphOfTheCurrentDevice) {
    auto* b = makeButton(100, 100, 100, 40);
    b->setInputAction("X");
    ASSERT_NE(glyphOf(*b), nullptr);
    EXPECT_TRUE(b->isPromptVisible());
    EXPECT_EQ(glyphOf(*b)->background()->textureName, "key_dark");
    EXPECT_EQ(glyphOf(*b)->label()->getText(), "A");
    // Default placement: inside the lower-right corner.
    EXPECT_FLOAT_EQ(glyphOf(*b)->x, 100.0f);
    EXPECT_FLOAT_EQ(glyphOf(*b)->y, 0.0f);
    connectGamePad();
    useGamePadInput();
    refreshAllPrompts();
    EXPECT_EQ(glyphOf(*b)->background()->textureName, "button_dark");
    EXPECT_EQ(glyphOf(*b)->label()->getText(), "X");
    // Touch input: no binding for the device, hidden.
    useTouchInput();
    refreshAllPrompts();
    EXPECT_FALSE(b->isPromptVisible());
    // An action whose show-prompt flag is off shows nothing unless the
    // variant says so.
    usePointerInput();
    auto* quiet = makeButton(300, 100, 40, 40);
    quiet->setInputAction("Quiet");
    EXPECT_FALSE(quiet->isPromptVisible());
    quiet->setInputActionWithVariant("X", 1);
    quiet->setInputActionWithVariant("Quiet", 1);
    EXPECT_TRUE(quiet->isPromptVisible());
    EXPECT_EQ(quiet->promptVariant, 1);
}

TEST_F(ButtonBindingsTest, PromptSwitchesHideTheGlyph) {
    auto* b = makeButton(100, 100, 100, 40);
    b->bindGenericConfirm();
    ASSERT_TRUE(b->isPromptVisible());
    b->setPromptAction("anything", true);
    EXPECT_TRUE(b->isPromptHidden());
    EXPECT_EQ(b->promptAction, "_hide_");
    EXPECT_FLOAT_EQ(glyphAlpha(*b), 0.0f);
    EXPECT_FALSE(b->isPromptVisible());
    b->setPromptAction("", false);
    EXPECT_TRUE(b->isPromptVisible());
    b->setPromptEnabled(false);
    EXPECT_FALSE(b->isPromptVisible());
    b->setActionsAndPromptEnabled(true);
    EXPECT_TRUE(b->isPromptVisible());
    // Not always shown: only while pressed.
    setAlwaysShowPrompts(false);
    b->refreshPrompt();
    EXPECT_FALSE(b->isPromptVisible());
    route(makeKeyDown(kKeyEnter, "GenericConfirm"));
    EXPECT_TRUE(b->isPromptVisible());
    route(makeKeyUp(kKeyEnter, "GenericConfirm"));
    EXPECT_FALSE(b->isPromptVisible());
    setAlwaysShowPrompts(true);
    // The last binding removed: the glyph goes with it.
    b->refreshPrompt();
    EXPECT_TRUE(b->removeInputAction("GenericConfirm"));
    EXPECT_FALSE(b->isPromptVisible());
}

TEST_F(ButtonBindingsTest, PromptActionShowsAnUnboundActionInTheStack) {
    auto* b = makeButton(100, 100, 100, 40);
    b->setPromptAction("GenericCancel", false);
    EXPECT_TRUE(b->isPromptActionActive());
    EXPECT_TRUE(b->isPromptVisible());
    EXPECT_EQ(glyphOf(*b)->label()->getText(), "ESC");
    b->setPromptAction("NoSuchAction", false);
    EXPECT_FALSE(b->isPromptActionActive());
    EXPECT_FALSE(b->isPromptVisible());
}

TEST_F(ButtonBindingsTest, LegacyPadNameShowsOnlyInGamePadInput) {
    InputActionController::instance()->enableLegacyPadEvents(true);
    auto* b = makeButton(100, 100, 100, 40);
    b->setInputAction(legacyInputName(kPadA));
    EXPECT_FALSE(b->isPromptVisible());
    connectGamePad();
    useGamePadInput();
    refreshAllPrompts();
    ASSERT_TRUE(b->isPromptVisible());
    EXPECT_EQ(glyphOf(*b)->background()->textureName, "button_dark");
    EXPECT_EQ(glyphOf(*b)->label()->getText(), "A");
    // The variant can switch it off; the legacy switch off hides it.
    b->setInputActionWithVariant(legacyInputName(kPadB), 0);
    EXPECT_FALSE(b->isPromptVisible());
    b->setInputActionWithVariant(legacyInputName(kPadA), 1);
    EXPECT_TRUE(b->isPromptVisible());
    InputActionController::instance()->enableLegacyPadEvents(false);
    refreshAllPrompts();
    EXPECT_FALSE(b->isPromptVisible());
}

TEST_F(ButtonBindingsTest, GlyphSizeByPadButtonAndAncestorScale) {
    connectGamePad();
    useGamePadInput();
    struct Row {
        const char* name;
        const char* action;
        float parentScale;
        float want;
    };
    const Row rows[] = {
        {"shoulder", "Shoulder", 1.0f, 0.25f},
        {"face button", "X", 1.0f, 0.3125f},
        {"shoulder under a parent scaled 2", "Shoulder", 2.0f, 0.125f},
        {"face button under a parent scaled 2", "X", 2.0f, 0.15625f},
        {"parent scaled 0", "X", 0.0f, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* parent = addToLayer<UIComponent>();
        parent->setScale(row.parentScale, row.parentScale, 1.0f);
        auto* b = add<Button>(parent);
        b->setChildColor(UIComponent::kBackgroundId, 0xFFFFFF, 40, 40);
        b->setInputAction(row.action);
        ASSERT_NE(glyphOf(*b), nullptr);
        EXPECT_FLOAT_EQ(glyphOf(*b)->scaleX, row.want);
        EXPECT_FLOAT_EQ(glyphOf(*b)->scaleY, row.want);
    }
    // The prompt scale and the UI scale multiply in; a pulsing button counts
    // its base scale.
    auto* b = addToLayer<Button>();
    b->setPromptPlacement(6, 6, 0.0f, 0.0f, 2.0f);
    b->pulsing = true;
    b->pulseBaseScaleX = 0.5f;
    b->setInputAction("Shoulder");
    EXPECT_FLOAT_EQ(glyphOf(*b)->scaleX, 1.0f);
}

// Placed inside a button with a size, the glyph is never larger than the
// button; a large button keeps the glyph's own size. Its label stays on the
// cap's face, off the rim.
TEST_F(ButtonBindingsTest, AGlyphInsideItsButtonFitsIt) {
    struct Row {
        const char* name;
        float w, h;
        bool shrunk;
    };
    const Row rows[] = {
        {"large button", 200, 120, false},
        {"narrow button", 6, 120, true},
        {"low button", 200, 4, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* b = makeButton(100, 100, row.w, row.h);
        b->setInputAction("GenericCancel");
        LabelBox* glyph = glyphOf(*b);
        ASSERT_NE(glyph, nullptr);
        ASSERT_GT(glyph->width, 0.0f);
        ASSERT_GT(glyph->height, 0.0f);
        EXPECT_LE(glyph->width * glyph->scaleX, row.w + 1e-3f);
        EXPECT_LE(glyph->height * glyph->scaleY, row.h + 1e-3f);
        const float own = InputIcons::settings().glyphScale;
        EXPECT_EQ(glyph->scaleX < own - 1e-4f, row.shrunk) << glyph->scaleX;
        TextField* label = glyph->label();
        const Sprite* cap = glyph->background();
        ASSERT_NE(label, nullptr);
        ASSERT_NE(cap, nullptr);
        EXPECT_EQ(label->getText(), "ESC");
        EXPECT_LE(label->getTextWidth(false) * label->scaleX, cap->width - cap->height * 0.25f + 1e-3f);
    }
}

TEST_F(ButtonBindingsTest, PlacementCodes) {
    auto* b = makeButton(100, 100, 100, 40);
    b->setInputAction("X");
    LabelBox* glyph = glyphOf(*b);
    ASSERT_NE(glyph, nullptr);
    struct Row {
        int32_t h, v;
        float x, y;
    };
    // Inside left / outside left / inside right / outside right / centred;
    // top / above / bottom / below / centred; offsets added.
    const Row rows[] = {{2, 0, 5, 41}, {7, 9, 5, 41}, {3, 1, 105, 1}, {8, 10, 105, 1}, {-1, -1, 55, 21}};
    for (const Row& row : rows) {
        b->setPromptPlacement(row.h, row.v, 5.0f, 1.0f, 1.0f);
        EXPECT_FLOAT_EQ(glyph->x, row.x) << row.h;
        EXPECT_FLOAT_EQ(glyph->y, row.y) << row.v;
    }
}

TEST_F(ButtonBindingsTest, StackChangeRefreshesEveryButtonButNotWhileQuitting) {
    auto* b = makeButton<BindingsTestButton>(100, 100, 100, 40);
    b->calls.clear();
    InputActionController::instance()->acquireLayer(0, this, -1);
    EXPECT_EQ(b->calls, (std::vector<std::string>{"prompt", "visibility"}));
    b->calls.clear();
    requestQuit();
    InputActionController::instance()->releaseLayer(0, this);
    EXPECT_TRUE(b->calls.empty());
    clearQuitRequest();
}

TEST_F(ButtonBindingsTest, PadGlyphByIndex) {
    InputGlyph glyph;
    describePadButtonGlyph(kPadA, glyph);
    EXPECT_TRUE(glyph.present);
    EXPECT_EQ(glyph.device, 29);
    EXPECT_EQ(glyph.code, kPadA);
    EXPECT_EQ(glyph.icon, "button_dark");
    EXPECT_EQ(glyph.text, "A");
    describePadButtonGlyph(kPadLeftShoulder, glyph);
    EXPECT_EQ(glyph.icon, "key_med_dark");
    describePadButtonGlyph(-1, glyph);
    EXPECT_FALSE(glyph.present);
    describePadButtonGlyph(20, glyph);
    EXPECT_FALSE(glyph.present);
    EXPECT_TRUE(glyph.icon.empty());
}

}  // namespace
}  // namespace keld::testing
