// The choosing rules of one option and its configuration choices, on an
// option set of their own (no renderer).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/options/GraphicsOption.h"
#include "engine/graphics/options/GraphicsOptionChoice.h"
#include "engine/graphics/options/GraphicsOptionConfigChoice.h"
#include "engine/graphics/options/GraphicsOptionSet.h"

namespace keld {
namespace {

// An option "q" with choices "0", "1", "2" (default 1), selected and
// applied, its changed flag cleared.
GraphicsOption* threeChoices(GraphicsOptionSet& set) {
    GraphicsOption* option = set.addNamed("q", "Quality");
    option->addChoiceNamed("low", "0");
    option->addChoiceNamed("mid", "1");
    option->addChoiceNamed("high", "2");
    option->setDefaultIndex(1);
    option->changed = false;
    return option;
}

std::string effective(GraphicsOption* option) {
    GraphicsOptionChoice* choice = option->effectiveChoice();
    return choice ? choice->valueText : "<none>";
}

TEST(GraphicsOption, SelectByValueText) {
    struct Row {
        const char* name;
        const char* before;  // selected first (then changed cleared)
        const char* text;
        const char* expected;
        bool changed;
    };
    const Row rows[] = {
        {"its own text again", "2", "2", "2", false},
        {"another choice", "1", "0", "0", true},
        {"no match, on the default", "1", ".3", "1", false},
        {"no match, off the default", "2", ".3", "1", true},
        {"empty text, on the default", "1", "", "1", false},
        {"empty text picks the default", "0", "", "1", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GraphicsOptionSet set;
        GraphicsOption* option = threeChoices(set);
        set.setValue("q", row.before);
        option->changed = false;
        set.setValue("q", row.text);
        EXPECT_EQ(effective(option), row.expected);
        EXPECT_EQ(option->changed, row.changed);
    }
}

TEST(GraphicsOption, SelectByIndexOutsideTheListFallsBackToTheDefault) {
    GraphicsOptionSet set;
    GraphicsOption* option = threeChoices(set);
    set.setIndex("q", 2);
    EXPECT_EQ(effective(option), "2");
    option->changed = false;
    set.setIndex("q", 7);
    EXPECT_EQ(effective(option), "1");
    EXPECT_TRUE(option->changed);
    option->changed = false;
    set.setIndex("q", -1);  // already on the default
    EXPECT_FALSE(option->changed);
}

TEST(GraphicsOption, FirstChoiceBecomesTheDefaultWhenNoneWasSet) {
    GraphicsOptionSet set;
    GraphicsOption* option = set.addNamed("r", "R");
    option->addChoiceNamed("only", "0");
    option->addChoiceNamed("other", "1");
    EXPECT_EQ(effective(option), "0");
    EXPECT_EQ(option->defaultChoice(), option->choices()[0].get());
    EXPECT_TRUE(option->choices()[0]->isDefault);
}

TEST(GraphicsOption, SetDefaultIndexKeepsTheUsersOwnChoice) {
    GraphicsOptionSet set;
    GraphicsOption* option = threeChoices(set);
    set.setValue("q", "0");
    option->setDefaultIndex(2);
    EXPECT_EQ(effective(option), "0");
    EXPECT_FALSE(option->choices()[1]->isDefault);
    EXPECT_TRUE(option->choices()[2]->isDefault);

    // On the old default, the new default is selected; an index past the end
    // is held to the last.
    GraphicsOptionSet other;
    GraphicsOption* second = threeChoices(other);
    second->setDefaultIndex(9);
    EXPECT_EQ(effective(second), "2");
    EXPECT_TRUE(second->changed);
}

TEST(GraphicsOption, RemoveChoice) {
    struct Row {
        const char* name;
        const char* current;
        int removed;
        const char* expected;
        bool changed;
        std::vector<int> indices;  // of the choices left
    };
    const Row rows[] = {
        {"the current non-default", "2", 2, "1", true, {0, 1}},
        {"the current default stays current", "1", 1, "1", false, {0, 1}},
        {"another choice", "1", 0, "1", false, {0, 1}},
        {"an index past the end is the last", "2", 9, "1", true, {0, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GraphicsOptionSet set;
        GraphicsOption* option = threeChoices(set);
        set.setValue("q", row.current);
        option->changed = false;
        option->removeChoice(row.removed);
        EXPECT_EQ(effective(option), row.expected);
        EXPECT_EQ(option->changed, row.changed);
        std::vector<int> indices;
        for (const auto& choice : option->choices()) indices.push_back(choice->index);
        EXPECT_EQ(indices, row.indices);
        ASSERT_EQ(option->removedChoices().size(), 1u);
        EXPECT_EQ(option->removedChoices().begin()->second->index, 0);
    }
}

TEST(GraphicsOption, ARemovedCurrentChoiceOutlivesALaterRemovalAtItsPlace) {
    GraphicsOptionSet set;
    GraphicsOption* option = threeChoices(set);
    option->removeChoice(1);  // the current default: stays current
    option->removeChoice(1);  // "2" takes the same removed place
    EXPECT_EQ(effective(option), "1");
    EXPECT_EQ(option->removedChoices().at(1)->valueText, "2");
    set.setValue("q", "0");
    EXPECT_EQ(effective(option), "0");
}

TEST(GraphicsOption, AnOptionWithoutChoicesHasNoEffectiveChoice) {
    GraphicsOptionSet set;
    GraphicsOption* empty = set.addNamed("empty", "Empty");
    GraphicsOption* emptied = threeChoices(set);
    for (int i = 0; i < 3; ++i) emptied->removeChoice(0);
    for (GraphicsOption* option : {empty, emptied}) {
        SCOPED_TRACE(option->key);
        set.setValue(option->key, "1");
        set.setValue(option->key, "");
        set.setIndex(option->key, 5);
        set.resetToDefault(option->key);
        option->setDefaultIndex(0);
        option->removeChoice(0);
        option->apply();
        EXPECT_EQ(option->effectiveChoice(), nullptr);
    }
    EXPECT_TRUE(set.visibleByName().empty());
}

TEST(GraphicsOption, ConfigurationChoiceSetsItsOptionsAtOnce) {
    GraphicsOptionSet set;
    GraphicsOption* target = threeChoices(set);
    GraphicsOption* other = set.addNamed("o", "Other");
    other->addChoiceNamed("off", "0");
    other->addChoiceNamed("on", "1");
    GraphicsOption* config = set.addNamed("config_q", "Preset");
    GraphicsOptionConfigChoice* first = config->addConfigChoice(187);
    first->addItem("q", "0");
    GraphicsOptionConfigChoice* second = config->addConfigChoice(189);
    second->addItemFromOption("q", 2);
    second->addItemFromOption("o", 1);
    second->addItemFromOption("o", 2);      // no such choice
    second->addItemFromOption("nosuch", 0);  // no such option
    EXPECT_EQ(first->valueText, "config|config_q|0");
    EXPECT_EQ(second->valueText, "config|config_q|1");
    EXPECT_TRUE(second->isConfiguration);
    EXPECT_EQ(second->keys, (std::vector<std::string>{"q", "o"}));
    EXPECT_EQ(second->values, (std::vector<std::string>{"2", "1"}));

    // The first choice became the default when first asked: its pair is set.
    EXPECT_EQ(effective(config), "config|config_q|0");
    EXPECT_EQ(effective(target), "0");
    set.setValue("config_q", "config|config_q|1");
    EXPECT_EQ(effective(target), "2");
    EXPECT_EQ(effective(other), "1");
}

TEST(GraphicsOption, ConfigurationsThatSetEachOtherStop) {
    GraphicsOptionSet set;
    GraphicsOption* a = set.addNamed("a", "A");
    GraphicsOption* b = set.addNamed("b", "B");
    a->addConfigChoice(-1)->addItem("b", "config|b|1");
    a->addConfigChoice(-1)->addItem("b", "config|b|0");
    b->addConfigChoice(-1)->addItem("a", "config|a|1");
    b->addConfigChoice(-1)->addItem("a", "config|a|0");
    set.setValue("a", "config|a|1");
    EXPECT_NE(a->effectiveChoice(), nullptr);
    EXPECT_NE(b->effectiveChoice(), nullptr);
}

TEST(GraphicsOption, VisibilityAndListing) {
    GraphicsOptionSet set;
    for (const char* key : {"shadows_mode", "shadowmap_blur1", "lighting", "b_same", "a_same"}) {
        GraphicsOption* option = set.addNamed(key, key);
        option->addChoiceNamed("x", "0");
    }
    set.find("a_same")->name = "Same";
    set.find("b_same")->name = "Same";
    set.hideShadows();
    EXPECT_FALSE(set.find("shadows_mode")->visible);
    EXPECT_FALSE(set.find("shadowmap_blur1")->visible);
    EXPECT_TRUE(set.find("lighting")->visible);
    auto listed = set.visibleByName();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed["Same"]->key, "b_same");  // the key that sorts last
    set.hideAll();
    set.show("lighting");
    set.show("nosuch");
    EXPECT_EQ(set.visibleByName().size(), 1u);
    set.showAll();
    EXPECT_EQ(set.visibleByName().size(), 4u);
    // The same key again gives the same option.
    EXPECT_EQ(set.addWithLabel("lighting", 160), set.find("lighting"));
}

}  // namespace
}  // namespace keld
