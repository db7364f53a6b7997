#include "engine/core/string/Strings.h"
#include "engine/localisation/BuiltInLabels.h"
#include "engine/localisation/GroupLabels.h"
#include "engine/localisation/Labels.h"
#include "engine/localisation/LocalisationState.h"
#include "LocalisationFixture.h"

#include <cstdint>

namespace keld {
namespace {

class LabelsTest : public LocalisationTest {};

TEST_F(LabelsTest, LookupBeforeStartUpReadsQuestionMark) {
    EXPECT_EQ(getLabel(0), "?");
    std::string alerted;
    localisationHooks().showAlert = [&](const std::string& text, int) { alerted = text; };
    showLabelMessage(0);
    EXPECT_EQ(alerted, "");
}

TEST_F(LabelsTest, FormatsBuiltInTexts) {
    initLocalization(nullptr);
    EXPECT_EQ(getLabel(86, 3, 10), "Level 3 of 10");
    EXPECT_EQ(getLabel(825, 80), "80% Full");
    EXPECT_EQ(getLabel(200, "25"), "25% Discount");
    EXPECT_EQ(getLabel(904, "Gold", "Chest"), "Gold from Chest");
    EXPECT_EQ(getLabel(1343, "A", "B", "C"), "Press any button to change the input for A B (currently C)");
    EXPECT_EQ(getLabel(251, int64_t(12)), "12k");
    EXPECT_EQ(getLabel(255, 41.6), "42m");
    EXPECT_EQ(getLabel(379, 2.5), "2.5s");
    EXPECT_EQ(getLabel(237), "$");
    EXPECT_EQ(getLabel(1469), "?");
    EXPECT_EQ(getLabel(10000), "?");
    EXPECT_EQ(getLabel(-1), "?");
    EXPECT_EQ(getLabel(2999), "?");  // inside the store, never registered
    EXPECT_EQ(getLabel(3000), "?");  // beyond the store
}

TEST_F(LabelsTest, SpotTextsOfTheBuiltInTable) {
    initLocalization(nullptr);
    struct Case {
        int id;
        const char* text;
    };
    const Case cases[] = {
        {0, "OK"},
        {1, "Cancel"},
        {508, "High Scores"},
        {225, "English"},
        {227, "Chinese Traditional"},
        {236, "Portuguese"},
        {278, "New missions in: "},
        {460, "Co-op"},
        {470, "BONUS"},
        {471, "BONUS!"},
        {500, "Shield"},
        {567, "Game Name\n[[smallGray:Set this for a private game]]"},
        {1014, "Free downloads/uploads: %s"},
        {1218, "Coming soon!"},
        {1275, "You can't equip it right now."},
        {1468, "An online profile is requird."},
    };
    for (const Case& c : cases) {
        const LabelRecord* record = findLabelRecord(c.id);
        ASSERT_NE(record, nullptr) << c.id;
        EXPECT_EQ(record->text, c.text) << c.id;
    }
    EXPECT_EQ(findLabelRecord(1014)->key, "label_free__downloads_uploads_number");
    EXPECT_EQ(findLabelRecord(1275)->key, "message_you_cant_eqiup_that_right_now");
    EXPECT_EQ(findLabelRecord(1440)->key, "error");
}

TEST_F(LabelsTest, EveryBuiltInIdHasItsText) {
    initLocalization(nullptr);
    struct Table {
        const BuiltInLabelRow* rows;
        int count;
    };
    for (const Table& t : {Table{builtInLabelTexts, builtInLabelTextsCount}, Table{builtInMessageTexts, builtInMessageTextsCount}}) {
        const BuiltInLabelRow* table = t.rows;
        int count = t.count;
        for (int i = 0; i < count; ++i) {
            const LabelRecord* record = findLabelRecord(table[i].id);
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->text, table[i].text);
            EXPECT_EQ(record->key, normalizeLabelKey(table[i].key));
            if (record->specifiers.empty()) {
                EXPECT_EQ(getLabel(table[i].id), table[i].text);
            }
        }
    }
    for (int id = 0; id < builtInLabelCount; ++id) EXPECT_FALSE(findLabelRecord(id)->key.empty()) << id;
}

TEST_F(LabelsTest, PercentSignsAndSpecifierEdges) {
    initLocalization(nullptr);
    registerLabel(0, 2000, "LABEL_A", "100%");
    registerLabel(0, 2001, "LABEL_B", "%d%%%s");
    registerLabel(0, 2002, "LABEL_C", "%5.1f|%-4d|%x");
    EXPECT_EQ(getLabel(2000), "100%");
    EXPECT_EQ(getLabel(2001, 7, "x"), "7%x");
    EXPECT_EQ(getLabel(2002, 1.25, 3, 255), "  1.2|3   |ff");
}

TEST_F(LabelsTest, ArgumentOrderAppliesOnlyOutsideEnglish) {
    initLocalization(nullptr);
    findLabelRecord(904)->order = {1, 0};
    EXPECT_EQ(getLabel(904, "A", "B"), "A from B");
    localisationState().currentLanguage = 4;
    EXPECT_EQ(getLabel(904, "A", "B"), "B from A");
}

TEST_F(LabelsTest, KeysAreNormalisedAndVariantsPrefixed) {
    initLocalization(nullptr);
    registerLabel(1, 2100, "Scope::LABEL_SCOPED_THING", "x");
    EXPECT_EQ(findLabelRecord(2100)->key, "label_scoped_thing");
    registerLabel(2, 368, "LABEL_TAP_HERE", "pad");
    std::string keys;
    for (const LabelVariant& v : findLabelRecord(368)->variants) keys += v.record.key + ";";
    EXPECT_EQ(keys, "input_device_computer:label_tap_here;input_device_gamepad:label_tap_here;");
    EXPECT_EQ(makeLabelKey(0, "LABEL_OK"), "label_ok");
    EXPECT_EQ(makeLabelKey(1, "LABEL_OK"), "label_ok");
    EXPECT_EQ(makeLabelKey(5, "LABEL_OK"), "input_device_not_touch:label_ok");
}

TEST_F(LabelsTest, IdsOfTenThousandAndMoreAreNeverStored) {
    initLocalization(nullptr);
    registerLabel(1, 10000, "LABEL_BIG", "big");
    registerLabel(1, 9999, "LABEL_LAST", "last");
    EXPECT_EQ(getLabel(10000), "?");
    EXPECT_EQ(getLabel(9999), "last");
    EXPECT_EQ(labelStoreSize(), 10000);
}

TEST_F(LabelsTest, VariantPreferenceTable) {
    // A label with every kind of variant shows which kind wins.
    initLocalization(nullptr);
    registerLabel(1, 2200, "LABEL_V", "touch");
    registerLabel(2, 2200, "LABEL_V", "pad");
    registerLabel(3, 2200, "LABEL_V", "computer");
    registerLabel(5, 2200, "LABEL_V", "not touch");
    // Without the pad and computer variants, the next preference shows.
    registerLabel(1, 2201, "LABEL_W", "touch");
    registerLabel(5, 2201, "LABEL_W", "not touch");
    struct Case {
        int deviceClass, inputMode;
        bool pad;
        const char* all;
        const char* notTouchOnly;
    };
    const Case cases[] = {
        {2, 2, false, "pad", "not touch"},       // computer, pad mode
        {2, 0, true, "computer", "not touch"},   // computer, pad connected
        {2, 0, false, "computer", "not touch"},  // computer
        {0, 1, true, "pad", "not touch"},        // phone, pad connected
        {1, 2, false, "pad", "touch"},           // tablet, pad mode
        {0, 1, false, "touch", "touch"},         // phone
    };
    for (const Case& c : cases) {
        deviceClass = c.deviceClass;
        inputMode = c.inputMode;
        padConnected = c.pad;
        EXPECT_EQ(getLabel(2200), c.all) << c.deviceClass << c.inputMode << c.pad;
        EXPECT_EQ(getLabel(2201), c.notTouchOnly) << c.deviceClass << c.inputMode << c.pad;
    }
}

TEST_F(LabelsTest, TapToContinueFollowsTheDevice) {
    initLocalization(nullptr);
    actions["GenericConfirm"] = InputActionState::Bound;
    struct Case {
        int deviceClass, inputMode;
        bool pad;
        const char* text;
    };
    const Case cases[] = {
        {0, 1, false, "Tap to Continue."},
        {0, 1, true, "Press [{<GenericConfirm>}] to Continue."},
        {1, 2, false, "Press [{<GenericConfirm>}] to Continue."},
        {2, 0, false, "[{key_mouse_left:size:auto*1.25:y:auto*-0.125}] to Continue."},
    };
    for (const Case& c : cases) {
        deviceClass = c.deviceClass;
        inputMode = c.inputMode;
        padConnected = c.pad;
        EXPECT_EQ(getLabel(1119), c.text) << c.deviceClass << c.inputMode << c.pad;
    }
    EXPECT_EQ(getDefaultLabel(1119), "Press [[GenericConfirm]] to Continue.");
}

TEST_F(LabelsTest, DefaultLabelIgnoresLanguageAndDevice) {
    initLocalization(nullptr);
    registerLabel(1, 86, "LABEL_LEVEL_OF_LEVEL_NUMBER", "Niveau %d sur %d");
    EXPECT_EQ(getDefaultLabel(86, 3, 10), "Level 3 of 10");
    EXPECT_EQ(getLabel(86, 3, 10), "Niveau 3 sur 10");
    EXPECT_EQ(getDefaultLabel(237), "");  // not registered by the pass
    EXPECT_EQ(getDefaultLabel(5000), "");
    // Capture mode ends with the call: registrations store again.
    registerLabel(1, 2300, "LABEL_AFTER", "after");
    EXPECT_EQ(getLabel(2300), "after");
}

TEST_F(LabelsTest, TextHookRunsAfterEveryPass) {
    struct AppText : Text {
        int* passes;
        explicit AppText(int* p) : passes(p) {}
        void registerLabels() override {
            ++*passes;
            registerLabel(1, 3500, "LABEL_APP", "App text %d");
        }
    };
    int passes = 0;
    initLocalization(new AppText(&passes));
    EXPECT_EQ(getLabel(3500, 4), "App text 4");
    EXPECT_EQ(getDefaultLabel(3500, 5), "App text 5");
    EXPECT_EQ(passes, 3);  // start-up, first language, capture
}

TEST_F(LabelsTest, LabelRefNamesLabelsAndGroups) {
    initLocalization(nullptr);
    registerGroupLabel(1, 300, "GROUP", 0, "ITEM", 0, "NAME", "%d and %d");
    struct Case {
        LabelRef ref;
        const char* text;
    };
    const Case cases[] = {
        {LabelRef{5, -1, -1, 0, {}}, "Open"},
        {LabelRef{-1, -1, -1, 0, {}}, ""},
        {LabelRef{300, 0, 0, 2, {3, 4, 0}}, "3 and 4"},
        {LabelRef{106, 0, 0, 0, {}}, "Confirm"},
        {LabelRef{106, 2, -1, 0, {}}, ""},
        {LabelRef{106, -1, 0, 0, {}}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.ref.text(), c.text) << c.ref.labelId << "/" << c.ref.item;
}

TEST_F(LabelsTest, ShowLabelMessageAlertsNonEmptyTexts) {
    initLocalization(nullptr);
    std::vector<std::string> alerts;
    localisationHooks().showAlert = [&](const std::string& text, int value) {
        EXPECT_EQ(value, -1);
        alerts.push_back(text);
    };
    registerLabel(1, 2400, "LABEL_EMPTY", "");
    showLabelMessage(2400);
    showLabelMessage(1453, "boom");
    EXPECT_EQ(alerts, std::vector<std::string>{"Error: boom"});
}

TEST_F(LabelsTest, JoinWithSpace) { EXPECT_EQ(joinWithSpace("A", "B", "C"), "AC B"); }

TEST_F(LabelsTest, GetLabelIntoReusesTheCallersString) {
    initLocalization(nullptr);
    std::string text;
    getLabelInto(text, 86, 3, 10);
    EXPECT_EQ(text, "Level 3 of 10");
    getLabelInto(text, 99999);
    EXPECT_EQ(text, "?");
}

TEST_F(LabelsTest, OutsideArgumentsCannotInjectMarkup) {
    // Player and device names come from peers and the cloud.
    initLocalization(nullptr);
    actions["GenericConfirm"] = InputActionState::Bound;
    deviceClass = 2;
    inputMode = 0;
    const char* hostile[] = {"[[GenericConfirm]]", "[[MouseLeft]]", "[{fill:size:99}]", "[[big:x]]", "a]]b[["};
    for (const char* name : hostile) {
        std::string safe = escapeLabelArgument(name);
        std::string text = getLabel(1422, safe.c_str(), "Bob");
        EXPECT_EQ(text.find("[{"), std::string::npos) << name;
        EXPECT_EQ(text.find("[["), std::string::npos) << name;
        EXPECT_EQ(text, safe + " killed Bob.");
        std::string confirm = getLabel(1400, safe.c_str(), "Phone");
        EXPECT_EQ(confirm.find("[{"), std::string::npos) << name;
    }
    EXPECT_EQ(escapeLabelArgument("[Clan] Ann"), "(Clan) Ann");
    // Unescaped, the same name would have become a glyph.
    EXPECT_NE(getLabel(1422, "[[MouseLeft]]", "Bob").find("[{key_mouse_left"), std::string::npos);
}

}  // namespace
}  // namespace keld
