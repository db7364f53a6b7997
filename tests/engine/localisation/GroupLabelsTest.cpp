#include "engine/localisation/GroupLabels.h"
#include "engine/localisation/Labels.h"
#include "LocalisationFixture.h"

namespace keld {
namespace {

class GroupLabelsTest : public LocalisationTest {};

TEST_F(GroupLabelsTest, InputActionLayerNames) {
    initLocalization(nullptr);
    struct Case {
        int group, item, slot;
        const char* text;
    };
    const Case cases[] = {
        {106, 0, 0, "Confirm"},
        {106, 3, 0, "Secondary Menu Traversal"},
        {106, 5, 0, "Scroll UI"},
        {106, 7, 0, "Mouse Mode"},
        {106, 0, 4, ""},   // never registered
        {106, 0, 15, ""},  // outside the slots
        {106, 0, -1, ""},
        {106, 8, 0, ""},   // no such item
        {107, 0, 0, ""},   // no such group
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getGroupLabel(c.group, c.item, c.slot), c.text) << c.item << "/" << c.slot;
    }
    EXPECT_EQ(findGroupLabelItem(106, 0)->slots[0].key, "for_input_action_layer:layer_generic_confirm:name");
}

TEST_F(GroupLabelsTest, RegistrationReplacesAndIgnoresBadSlots) {
    initLocalization(nullptr);
    registerGroupLabel(1, 200, "G", 1, "I", 0, "S", "first %d");
    registerGroupLabel(1, 200, "G", 1, "I", 0, "S", "second %d");
    registerGroupLabel(1, 200, "G", 1, "I", 15, "S", "ignored");
    registerGroupLabel(3, 200, "G", 1, "I", 0, "S", "computer");
    EXPECT_EQ(getGroupLabel(200, 1, 0, 7), "second 7");
    EXPECT_EQ(getGroupLabel(200, 1, 15), "");
    EXPECT_EQ(findGroupLabelItem(200, 1)->slots[0].variants.at(0).record.key, "input_device_computer:g:i:s");
    deviceClass = 2;
    EXPECT_EQ(getGroupLabel(200, 1, 0), "computer");
    EXPECT_EQ(getDefaultGroupLabel(200, 1, 0), "");  // not part of the built-in pass
}

TEST_F(GroupLabelsTest, DefaultTextStaysEnglishUnderATranslation) {
    files["language_labels_universal.csv"] = "key,note,text\nfor_input_action_layer:layer_generic_confirm:name,,Valider\n";
    initLocalization(nullptr);
    EXPECT_EQ(getGroupLabel(106, 0, 0), "Valider");
    EXPECT_EQ(getDefaultGroupLabel(106, 0, 0), "Confirm");
    EXPECT_EQ(getDefaultGroupLabel(106, 1, 0), "Cancel");
}

}  // namespace
}  // namespace keld
