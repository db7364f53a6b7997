#include "engine/localisation/InputTokens.h"
#include "engine/localisation/Labels.h"
#include "LocalisationFixture.h"

namespace keld {
namespace {

class InputTokensTest : public LocalisationTest {};

const char* const mouseLeft = "[{key_mouse_left:size:auto*1.25:y:auto*-0.125}]";

TEST_F(InputTokensTest, ExpandsForTheCurrentDevice) {
    actions["GenericConfirm"] = InputActionState::Bound;
    actions["GenericCancel"] = InputActionState::Unbound;
    actions["Build"] = InputActionState::Bound;
    actions["PadJump"] = InputActionState::Unbound;
    actions["KeyJump"] = InputActionState::Bound;
    struct Case {
        int deviceClass, inputMode;
        const char* text;
        std::string expanded;
    };
    const Case cases[] = {
        {0, 1, "Tap to select", "Tap to select"},
        {2, 0, "Tap to select", "Click to select"},
        {2, 1, "Tap to select", "[{<Build>}] to select"},
        {2, 2, "Tap to select", "[{<Build>}] to select"},
        {2, 0, "Now Tap to go", "Now Tap to go"},
        {0, 1, "[[smallGray:Set this for a private game]]", "[[smallGray:Set this for a private game]]"},
        {0, 1, "Press [[GenericConfirm]] to Continue.", "Press [{<GenericConfirm>}] to Continue."},
        {0, 1, "Press [[GenericCancel]] to Cancel.", "Press  to Cancel."},
        {0, 1, "[[MouseLeft]] to Continue.", std::string(mouseLeft) + " to Continue."},
        {0, 1, "[[Nothing]][[MouseLeft]]", mouseLeft},
        {0, 1, "[[PadJump/KeyJump]]!", "[{<PadJump/KeyJump>}]!"},
        {0, 1, "[[PadJump/Missing]]!", "!"},
        {0, 1, "a [[MouseLeft]] b [[MouseLeft", std::string("a ") + mouseLeft + " b [[MouseLeft"},
        {0, 1, "[[Nothing]] [[unclosed", " [[unclosed"},
        {0, 1, "[[[MouseLeft]]", ""},  // the token is "[MouseLeft"
        {0, 1, "é[[MouseRight]]é", std::string("é[{key_mouse_right:size:auto*1.25:y:auto*-0.125}]é")},
        {0, 1, "", ""},
    };
    for (const Case& c : cases) {
        deviceClass = c.deviceClass;
        inputMode = c.inputMode;
        EXPECT_EQ(expandInputTokens(c.text), c.expanded) << c.text << " class " << c.deviceClass;
    }
}

TEST_F(InputTokensTest, PointerGlyphMarkup) {
    EXPECT_EQ(pointerGlyphMarkup("MouseWheelDown"), "[{key_mouse_wheel_down:size:auto*1.25:y:auto*-0.125}]");
    EXPECT_EQ(pointerGlyphMarkup("MouseMiddle"), "[{key_mouse_wheel_click:size:auto*1.25:y:auto*-0.125}]");
    EXPECT_EQ(pointerGlyphMarkup("mouseleft"), "");
    localisationHooks().inputGlyphSizeText = [](int device, int button) {
        EXPECT_EQ(device, 27);
        EXPECT_EQ(button, -1);
        return std::string("size:auto*1.00");
    };
    EXPECT_EQ(pointerGlyphMarkup("MouseLeft"), "[{key_mouse_left:size:auto*1.00:y:auto*-0.125}]");
}

TEST_F(InputTokensTest, LookupsExpandTheirArguments) {
    initLocalization(nullptr);
    deviceClass = 2;
    inputMode = 0;
    EXPECT_EQ(getLabel(561), "Click to select");
    EXPECT_EQ(getLabel(1453, "[[MouseLeft]]"), std::string("Error: ") + mouseLeft);
    EXPECT_EQ(getLabel(1422, "[[MouseLeft]]", "[[x"), std::string(mouseLeft) + " killed [[x.");
    EXPECT_EQ(getLabel(1422, "[[x", "[[MouseLeft]]"), ".");  // one token from the first "[[" to "]]"
    EXPECT_EQ(getLabel(567), "Game Name\n[[smallGray:Set this for a private game]]");
}

TEST_F(InputTokensTest, PrependText) { EXPECT_EQ(prependText("ab", "cd"), "abcd"); }

}  // namespace
}  // namespace keld
