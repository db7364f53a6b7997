// The hero's stat sheet on the UI rig: the value formats, the worn weapons'
// extras (two hands, the one-hand penalty, the floors), the mobility term,
// the comparison's parentheses and colours, the perk lines, the layout by
// the UI height and the sliding explanation column.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/object/Event.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/display/text/TextStyle.h"
#include "engine/graphics/providers/UIBounds.h"
#include "engine/input/actions/InputAction.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/button/LabelButton.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/lists/ScrollPane.h"
#include "game/app/TextStyleTable.h"
#include "game/app/state/GameTexts.h"
#include "game/campaign/perks/Perk.h"
#include "game/equipment/Equipment.h"
#include "game/panes/hero/UIHeroStatsPane.h"
#include "game/weapons/SVWeapon.h"
#include "support/GameDoubles.h"
#include "support/UiTestSupport.h"
#include "tests/game/app/GameTablesScope.h"

namespace keld::testing {
namespace {

// A fake combatant with the sheet's stats and the three the extras read,
// all registered so that modifications change them.
class SheetCombatant : public test::FakeCombatant {
public:
    SheetCombatant() {
        for (const std::string& key : keys()) {
            float& slot = values[key];
            const float initial = key == "mobilityStat" ? 1.0f : 0.0f;
            registerStat(key, &slot, -1.0e6f, 1.0e6f, initial);
        }
    }
    // A modification from a source of its own: the bonus part of a stat.
    void addBonus(const std::string& key, float amount) { addStatModification("buff", key, false, -1, amount, 0.0f); }

    std::map<std::string, float> values;

private:
    static std::vector<std::string> keys() {
        return {"hpStat",      "damageStat",   "armorPiercingStat", "criticalChance",
                "weaponSkill", "defenseStat",  "armorStat",         "dodgeStat",
                "staminaStat", "staminaRecoveryPerSecStat",         "blockTimeStat",
                "mobilityStat", "extraMeleeDamage", "extraRangedDamage"};
    }
};

// UI bounds of a chosen left edge and height.
class ChosenBounds : public IUIBounds {
public:
    float x = 0.0f, h = 320.0f;
    float width() const override { return 480.0f; }
    float height() const override { return h; }
    void setWidth(float) override {}
    void setHeight(float value) override { h = value; }
    float getX() const override { return x; }
    float getY() const override { return 0.0f; }
    float scale() const override { return 1.0f; }
    void applySafeArea() override {}
    float getScreenWidth() const override { return 480.0f; }
    float getScreenHeight() const override { return 320.0f; }
    Vector2 toUIUnits(float px, float py) const override { return {px, py}; }
};

struct WeaponSpec {
    float minDamage = 0.0f;
    float skilled = 0.0f;
    bool twoHanded = false;
    bool exempt = false;
    bool melee = true;
};

class UIHeroStatsPaneTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        game::TextStyleTable::registerAll();
        addTexture("underlay", 40, 40);
        addTexture("circle_button_small", 64, 64);
    }
    void TearDown() override {
        globalAnimator().endAll(true);
        setUIBounds(&safeAreaBounds());
        for (Equipment* item : items) item->destroy(true);
        UiTest::TearDown();
    }

    UIHeroStatsPane* makePane(float w = -1.0f, float h = -1.0f) {
        auto* pane = new UIHeroStatsPane(w, h);
        layer->addChild(pane);
        return pane;
    }
    Equipment* makeItem(int32_t seed) {
        auto* item = new Equipment();
        item->randSeed = seed;
        items.push_back(item);
        return item;
    }
    Equipment* makeWeapon(const WeaponSpec& spec, int32_t seed = 1) {
        Equipment* item = makeItem(seed);
        item->twoHanded = spec.twoHanded ? 1 : 0;
        item->usesLeftHand = spec.exempt ? 1 : 0;
        auto* weapon = new SVWeapon();
        weapon->coneStrike = spec.melee;
        weapon->setStat("minDamage", spec.minDamage);
        if (spec.skilled != 0.0f) weapon->addStatModification("skilledweapon", "minDamage", false, -1, spec.skilled, 0.0f);
        item->weapon.reset(weapon);
        return item;
    }
    static void addPerk(Equipment& item, const std::string& text, bool shown) {
        auto* perk = new Perk(10, 1, 0.0f);
        perk->description = text;
        perk->perkFlag = shown ? 1 : 0;
        item.perks.push_back(perk);
    }
    static std::vector<std::string> lines(const TextField* field) {
        std::vector<std::string> out;
        std::stringstream in(field->getText());
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    static float bonus(const UIHeroStatsPane::StatValues& values, const std::string& key) {
        return values.at(key).second;
    }
    // The glyph number of a character (spaces and line breaks have none).
    static int32_t glyphOf(const std::string& text, size_t index) {
        int32_t glyphs = 0;
        for (size_t i = 0; i < index; ++i) {
            if (text[i] != ' ' && text[i] != '\n') ++glyphs;
        }
        return glyphs;
    }
    // The 0xRRGGBB of the span that starts at the character, -1 none.
    static int32_t colourAt(const TextField* field, size_t index) {
        const int32_t glyph = glyphOf(field->getText(), index);
        for (const CharColorSpan& span : field->charColorSpans) {
            if (span.firstGlyph == glyph && span.glyphCount > 0) return int32_t(span.color >> 8);
        }
        return -1;
    }

    test::GameTablesScope tables;
    test::TestGameState state;
    std::vector<Equipment*> items;
};

TEST_F(UIHeroStatsPaneTest, TheSheetListsTheElevenStatsInTheirFormats) {
    SheetCombatant hero;
    hero.setStat("hpStat", 250.0f);
    hero.setStat("criticalChance", 0.05f);
    hero.setStat("staminaRecoveryPerSecStat", 12.0f);
    hero.setStat("blockTimeStat", 1.5f);
    hero.setStat("dodgeStat", 10.0f);
    hero.setStat("damageStat", 29.6f);
    UIHeroStatsPane* pane = makePane();
    EXPECT_EQ(pane->getClassName(), "UIHeroStatsPane");
    pane->showStats(&hero);
    const std::vector<std::string> shown = lines(pane->valuesText);
    ASSERT_EQ(shown.size(), 11u);
    EXPECT_EQ(shown[0], "HP: 250");
    EXPECT_EQ(shown[1], "DMG: 30");
    EXPECT_EQ(shown[3], "CRIT: 5%");
    EXPECT_EQ(shown[7], "DGE: 10%");
    EXPECT_EQ(shown[9], "ST.REG: 12/s");
    EXPECT_EQ(shown[10], "BLK: 1.5s");
    EXPECT_EQ(pane->valuesText->getText().find('('), std::string::npos);
    EXPECT_FALSE(pane->valuesText->hasCharColors);
    EXPECT_EQ(pane->titleText->getText(), "");
}

TEST_F(UIHeroStatsPaneTest, TheSheetsTextsAreTheGamesStatTexts) {
    UIHeroStatsPane* pane = makePane();
    ASSERT_EQ(pane->statKeys.size(), 11u);
    for (const std::string& key : pane->statKeys) {
        SCOPED_TRACE(key);
        EXPECT_EQ(UIHeroStatsPane::statLabel(key), getStatDisplayName(key, true));
        EXPECT_EQ(UIHeroStatsPane::statDescription(key), getStatDescription(key));
    }
    for (int32_t slot = -1; slot <= 4; ++slot) EXPECT_EQ(UIHeroStatsPane::slotName(slot), getEquipLocationName(slot));
    // Before any hero: three dots a stat.
    const std::vector<std::string> shown = lines(pane->valuesText);
    ASSERT_EQ(shown.size(), 11u);
    EXPECT_EQ(shown[4], "...");
    EXPECT_EQ(lines(pane->descriptionsText)[0], "Max Health.");
}

TEST_F(UIHeroStatsPaneTest, WithoutAWeaponTheBonusIsTheModificationsOnly) {
    SheetCombatant hero;
    hero.setStat("damageStat", 20.0f);
    hero.setStat("armorPiercingStat", 3.0f);
    hero.setStat("criticalChance", 0.1f);
    hero.addBonus("damageStat", 4.0f);
    // An item without a weapon counts as no weapon.
    hero.equipped["lhand"] = makeItem(5);
    UIHeroStatsPane* pane = makePane();
    const UIHeroStatsPane::StatValues values = pane->collectStatValues(&hero);
    EXPECT_FLOAT_EQ(values.at("damageStat").first, 20.0f);
    EXPECT_FLOAT_EQ(bonus(values, "damageStat"), 4.0f);
    EXPECT_FLOAT_EQ(bonus(values, "armorPiercingStat"), 0.0f);
    EXPECT_FLOAT_EQ(bonus(values, "criticalChance"), 0.0f);
    EXPECT_EQ(values.size(), 11u);
}

TEST_F(UIHeroStatsPaneTest, TheWeaponsDamageIsAddedAveragedAndFloored) {
    struct Case {
        const char* name;
        WeaponSpec right;
        bool twoWeapons;
        WeaponSpec left;
        float extra;
    };
    const Case cases[] = {
        {"one weapon", {10.0f}, false, {}, 10.0f},
        {"two weapons", {10.0f}, true, {6.0f}, 8.0f},
        {"rounds to 0", {0.3f}, false, {}, 1.0f},
        {"skilled part counts", {8.0f, 2.4f}, false, {}, 10.0f},
        {"two rounding to 0", {0.3f}, true, {0.2f}, 1.0f},
        {"no minimum damage", {0.0f}, false, {}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SheetCombatant hero;
        hero.equipped["rhand"] = makeWeapon(c.right);
        if (c.twoWeapons) hero.equipped["lhand"] = makeWeapon(c.left, 2);
        UIHeroStatsPane* pane = makePane();
        EXPECT_FLOAT_EQ(bonus(pane->collectStatValues(&hero), "damageStat"), c.extra);
    }
}

TEST_F(UIHeroStatsPaneTest, ATwoHandedWeaponBesideAnotherItemHitsAtAThird) {
    struct Case {
        const char* name;
        bool exempt;
        bool ironStrength;
        bool leftItem;
        float extra;
    };
    const Case cases[] = {
        {"item in the left hand", false, false, true, 7.0f},
        {"Iron Strength", false, true, true, 20.0f},
        {"exempt item", true, false, true, 20.0f},
        {"nothing in the left hand", false, false, false, 20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SheetCombatant hero;
        WeaponSpec spec{20.0f};
        spec.twoHanded = true;
        spec.exempt = c.exempt;
        hero.equipped["rhand"] = makeWeapon(spec);
        if (c.leftItem) hero.equipped["lhand"] = makeItem(9);
        if (c.ironStrength) hero.skills.insert(UIHeroStatsPane::kIronStrength);
        UIHeroStatsPane* pane = makePane();
        EXPECT_NEAR(bonus(pane->collectStatValues(&hero), "damageStat"), c.extra, 1e-4f);
    }
}

TEST_F(UIHeroStatsPaneTest, TheWearersExtraDamageAndTheTypeBonusJoinTheWeapons) {
    SheetCombatant hero;
    hero.setStat("extraMeleeDamage", 3.0f);
    hero.setStat("extraRangedDamage", 5.0f);
    WeaponSpec sword{10.0f};
    hero.equipped["rhand"] = makeWeapon(sword);
    hero.typeBonuses[state.getWeaponTypeId(-1, false, 0)] = 2.0f;
    UIHeroStatsPane* pane = makePane();
    EXPECT_FLOAT_EQ(bonus(pane->collectStatValues(&hero), "damageStat"), 15.0f);
    WeaponSpec bow{10.0f};
    bow.melee = false;
    hero.equipped["rhand"] = makeWeapon(bow);
    EXPECT_FLOAT_EQ(bonus(pane->collectStatValues(&hero), "damageStat"), 17.0f);
}

TEST_F(UIHeroStatsPaneTest, ArmourPiercingAndCriticalChanceComeFromTheWeaponsToo) {
    SheetCombatant hero;
    Equipment* right = makeWeapon({10.0f});
    right->weapon.get()->setStat("armorPiercing", 4.0f);
    right->weapon.get()->setStat("criticalChance", 0.1f);
    Equipment* left = makeWeapon({6.0f}, 2);
    left->weapon.get()->setStat("armorPiercing", 2.0f);
    left->weapon.get()->setStat("criticalChance", 0.003f);
    hero.equipped["rhand"] = right;
    UIHeroStatsPane* pane = makePane();
    UIHeroStatsPane::StatValues values = pane->collectStatValues(&hero);
    EXPECT_FLOAT_EQ(bonus(values, "armorPiercingStat"), 4.0f);
    EXPECT_FLOAT_EQ(bonus(values, "criticalChance"), 0.1f);
    hero.equipped["lhand"] = left;
    values = pane->collectStatValues(&hero);
    EXPECT_FLOAT_EQ(bonus(values, "armorPiercingStat"), 3.0f);
    // (10 + 0) / 100 / 2: the left weapon's 0.3% rounds away.
    EXPECT_FLOAT_EQ(bonus(values, "criticalChance"), 0.05f);
    // A chance that rounds to nothing keeps no floor.
    right->weapon.get()->setStat("criticalChance", 0.004f);
    EXPECT_FLOAT_EQ(bonus(pane->collectStatValues(&hero), "criticalChance"), 0.0f);
}

TEST_F(UIHeroStatsPaneTest, MobilityScalesStaminaRecovery) {
    SheetCombatant hero;
    hero.setStat("staminaRecoveryPerSecStat", 10.0f);
    hero.setStat("mobilityStat", 1.2f);
    UIHeroStatsPane* pane = makePane();
    EXPECT_NEAR(bonus(pane->collectStatValues(&hero), "staminaRecoveryPerSecStat"), 2.0f, 1e-5f);
    hero.addBonus("staminaRecoveryPerSecStat", 5.0f);
    EXPECT_NEAR(bonus(pane->collectStatValues(&hero), "staminaRecoveryPerSecStat"), 5.0f + 15.0f * 0.2f, 1e-5f);
}

TEST_F(UIHeroStatsPaneTest, AComparisonShowsEachChangeInItsColour) {
    SheetCombatant hero, copy;
    hero.setStat("damageStat", 30.0f);
    copy.setStat("damageStat", 35.0f);
    hero.setStat("criticalChance", 0.05f);
    copy.setStat("criticalChance", 0.03f);
    hero.setStat("blockTimeStat", 1.5f);
    copy.setStat("blockTimeStat", 2.0f);
    hero.setStat("hpStat", 1.0f);
    copy.setStat("hpStat", 1.01f);
    UIHeroStatsPane* pane = makePane();
    pane->compareStats(&hero, &copy);
    const std::vector<std::string> shown = lines(pane->valuesText);
    ASSERT_EQ(shown.size(), 11u);
    EXPECT_EQ(shown[0], "HP: 1");
    EXPECT_EQ(shown[1], "DMG: 30 (+5)");
    EXPECT_EQ(shown[3], "CRIT: 5% (-2%)");
    EXPECT_EQ(shown[10], "BLK: 1.5s (+0.5s)");
    const std::string& text = pane->valuesText->getText();
    ASSERT_TRUE(pane->valuesText->hasCharColors);
    EXPECT_EQ(colourAt(pane->valuesText, text.find("(+5)")), UIHeroStatsPane::kBetterColour);
    EXPECT_EQ(colourAt(pane->valuesText, text.find("(-2%)")), UIHeroStatsPane::kWorseColour);
    EXPECT_EQ(colourAt(pane->valuesText, text.find("(+0.5s)")), UIHeroStatsPane::kBetterColour);
    // Each part from its "(" to its ")".
    ASSERT_EQ(pane->valuesText->charColorSpans.size(), 3u);
    EXPECT_EQ(pane->valuesText->charColorSpans[0].glyphCount, 4);
    EXPECT_EQ(pane->valuesText->charColorSpans[1].glyphCount, 5);
    // Shown alone again: no parentheses, no colours left over.
    pane->showStats(&hero);
    EXPECT_EQ(pane->valuesText->getText().find('('), std::string::npos);
    EXPECT_FALSE(pane->valuesText->hasCharColors);
}

TEST_F(UIHeroStatsPaneTest, AComparedDifferenceMayRoundToNothing) {
    UIHeroStatsPane* pane = makePane();
    UIHeroStatsPane::StatValues a, b;
    a["armorStat"] = {10.0f, 0.0f};
    b["armorStat"] = {10.0f, 0.3f};
    pane->showStatComparison(a, b);
    EXPECT_EQ(lines(pane->valuesText)[6], "ARM: 10 (+0)");
    EXPECT_EQ(colourAt(pane->valuesText, pane->valuesText->getText().find('(')), UIHeroStatsPane::kBetterColour);
    // A stat missing from the comparison shows no change.
    b.erase("armorStat");
    pane->showStatComparison(a, b);
    EXPECT_EQ(lines(pane->valuesText)[6], "ARM: 10");
}

TEST_F(UIHeroStatsPaneTest, AnIdenticalCopyShowsNoChangeAndNoColouredPerk) {
    SheetCombatant hero, copy;
    for (SheetCombatant* model : {&hero, &copy}) {
        model->setStat("damageStat", 12.0f);
        Equipment* sword = makeWeapon({10.0f}, 77);
        addPerk(*sword, "Bleeding strikes", true);
        model->equipped["rhand"] = sword;
    }
    UIHeroStatsPane* pane = makePane();
    pane->compareStats(&hero, &copy);
    EXPECT_EQ(pane->valuesText->getText().find('('), std::string::npos);
    EXPECT_FALSE(pane->valuesText->hasCharColors);
    EXPECT_EQ(pane->perksText->getText(), "Bleeding strikes\n");
    EXPECT_FALSE(pane->perksText->hasCharColors);
}

TEST_F(UIHeroStatsPaneTest, AnotherItemsPerksAreGainedAndTheWornOnesLost) {
    SheetCombatant hero, copy;
    Equipment* worn = makeWeapon({10.0f}, 1);
    addPerk(*worn, "Old one", true);
    addPerk(*worn, "hidden", false);
    addPerk(*worn, "Old two", true);
    Equipment* candidate = makeWeapon({10.0f}, 2);
    addPerk(*candidate, "New one", true);
    addPerk(*candidate, "hidden too", false);
    Equipment* armour = makeItem(30);
    addPerk(*armour, "Kept", true);
    hero.equipped["rhand"] = worn;
    copy.equipped["rhand"] = candidate;
    hero.equipped["armor"] = armour;
    copy.equipped["armor"] = armour;
    UIHeroStatsPane* pane = makePane();
    pane->compareStats(&hero, &copy);
    EXPECT_EQ(pane->perksText->getText(), "Old one\nOld two\nNew one\nKept\n");
    ASSERT_TRUE(pane->perksText->hasCharColors);
    const std::string& text = pane->perksText->getText();
    EXPECT_EQ(colourAt(pane->perksText, text.find("Old one")), UIHeroStatsPane::kWorseColour);
    EXPECT_EQ(colourAt(pane->perksText, text.find("Old two")), UIHeroStatsPane::kWorseColour);
    EXPECT_EQ(colourAt(pane->perksText, text.find("New one")), UIHeroStatsPane::kBetterColour);
    EXPECT_EQ(colourAt(pane->perksText, text.find("Kept")), -1);
    // Alone, the hero's own shown perks, plain.
    pane->showStats(&hero);
    EXPECT_EQ(pane->perksText->getText(), "Old one\nOld two\nKept\n");
    EXPECT_FALSE(pane->perksText->hasCharColors);
    // Taking the item off: its perks are lost.
    copy.equipped.erase("rhand");
    pane->compareStats(&hero, &copy);
    EXPECT_EQ(pane->perksText->getText(), "Old one\nOld two\nKept\n");
    EXPECT_EQ(colourAt(pane->perksText, 0), UIHeroStatsPane::kWorseColour);
}

TEST_F(UIHeroStatsPaneTest, ALowUIMovesTheStackDownButNotTheButton) {
    SheetCombatant hero;
    ChosenBounds bounds;
    setUIBounds(&bounds);
    UIHeroStatsPane* full = makePane();
    full->showStats(&hero);
    const float buttonY = full->infoButton->y;
    const float buttonX = full->infoButton->x;
    EXPECT_FLOAT_EQ(full->mainLayout->y, -4.0f);
    EXPECT_FLOAT_EQ(full->mainLayout->x, 5.0f);
    EXPECT_FLOAT_EQ(full->underlay->y, 98.0f);
    bounds.h = 300.0f;
    UIHeroStatsPane* low = makePane();
    low->showStats(&hero);
    EXPECT_FLOAT_EQ(low->mainLayout->y, 16.0f);
    EXPECT_FLOAT_EQ(low->underlay->y, 118.0f);
    EXPECT_FLOAT_EQ(low->infoButton->y, buttonY);
    EXPECT_FLOAT_EQ(low->infoButton->x, buttonX);
    // The columns' texts shrink with the UI.
    EXPECT_FLOAT_EQ(low->descriptionsText->scaleX, 300.0f / 320.0f);
    EXPECT_FLOAT_EQ(low->valuesText->scaleY, 300.0f / 320.0f);
    EXPECT_GT(buttonY, full->mainLayout->y + full->mainLayout->height);
}

TEST_F(UIHeroStatsPaneTest, APaneTallerThanMostOfTheUIIsScaledDown) {
    struct Case {
        float uiHeight, paneHeight, scale;
    };
    const Case cases[] = {{320.0f, 280.0f, 320.0f * 0.8f / 280.0f}, {320.0f, 256.0f, 1.0f}, {320.0f, 200.0f, 1.0f},
                          {400.0f, 280.0f, 1.0f}};
    ChosenBounds bounds;
    setUIBounds(&bounds);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paneHeight);
        bounds.h = c.uiHeight;
        UIHeroStatsPane* pane = makePane(-1.0f, c.paneHeight);
        EXPECT_NEAR(pane->scaleX, c.scale, 1e-5f);
        EXPECT_FLOAT_EQ(pane->scaleY, pane->scaleX);
        EXPECT_FLOAT_EQ(pane->height, c.paneHeight);
        EXPECT_FLOAT_EQ(pane->width, 160.0f);
    }
    EXPECT_NEAR(320.0f * 0.8f / 280.0f, 0.914f, 5e-4f);
}

TEST_F(UIHeroStatsPaneTest, TheConstructionSizesTheColumnsAndTheButton) {
    ChosenBounds bounds;
    bounds.x = 12.0f;
    setUIBounds(&bounds);
    UIHeroStatsPane* pane = makePane();
    EXPECT_FLOAT_EQ(pane->underlay->width, 160.0f);
    EXPECT_FLOAT_EQ(pane->underlay->height, 170.0f);
    EXPECT_FLOAT_EQ(pane->underlay->x, -172.0f);
    EXPECT_FLOAT_EQ(pane->statsScroll->width, 305.0f);
    EXPECT_FLOAT_EQ(pane->statsScroll->height, 160.0f);
    EXPECT_FLOAT_EQ(pane->perksScroll->width, 180.0f);
    EXPECT_FLOAT_EQ(pane->perksScroll->height, 72.0f);
    EXPECT_FLOAT_EQ(pane->descriptionsText->x, -12.0f);
    EXPECT_FLOAT_EQ(pane->perksTitle->getText() == "Perks" ? 1.0f : 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(pane->infoButton->scaleX, 0.3f);
    ASSERT_NE(pane->infoButton->label(), nullptr);
    EXPECT_EQ(pane->infoButton->label()->getText(), "i");
    EXPECT_NEAR(pane->infoButton->label()->scaleX, 2.5f, 1e-5f);
    EXPECT_TRUE(pane->infoButton->isBoundTo(legacyInputName(3)));
    ASSERT_EQ(state.environmentPanes.count(pane->infoButton), 1u);
    EXPECT_EQ(state.environmentPanes[pane->infoButton], pane->infoButton->label());
    // The explanations' spacing: the columns' height difference (at the
    // style's own spacing) a value line, less 0.2.
    TextField* descriptions = pane->descriptionsText;
    const float spacing = descriptions->lineSpacing;
    const TextStyle* style = findTextStyle("smallDescription");
    ASSERT_NE(style, nullptr);
    descriptions->setLineSpacing(style->lineSpacing);
    const float styleHeight = descriptions->getTextHeight(false);
    descriptions->setLineSpacing(spacing);
    EXPECT_EQ(pane->valuesText->textLayout.lineCount(), 11);
    EXPECT_NEAR(spacing, (pane->valuesText->getTextHeight(false) - styleHeight) / 11.0f - 0.2f, 1e-3f);
    EXPECT_FLOAT_EQ(descriptions->scaleX, 1.0f);
    EXPECT_FLOAT_EQ(pane->valuesText->scaleX, 1.0f);
    pane->destroy(true);
    deleteDeferredObjects();
    EXPECT_TRUE(state.environmentPanes.empty());
}

TEST_F(UIHeroStatsPaneTest, TheInfoButtonSlidesTheExplanationsInAndOut) {
    ChosenBounds bounds;
    bounds.x = 10.0f;
    setUIBounds(&bounds);
    SheetCombatant hero;
    UIHeroStatsPane* pane = makePane();
    pane->showStats(&hero);
    EXPECT_FLOAT_EQ(pane->statsScroll->x, -165.0f);
    EXPECT_FLOAT_EQ(pane->underlay->x, -170.0f);
    Event clicked(Button::CLICKED);
    pane->infoButton->dispatch(clicked);
    EXPECT_TRUE(pane->expanded);
    stepper->setRate(40.0f);
    stepper->step(5);
    // Half way at 0.125 s; eased out, so more than half the distance.
    for (DisplayObject* slid : {static_cast<DisplayObject*>(pane->underlay),
                                static_cast<DisplayObject*>(pane->statsScroll),
                                static_cast<DisplayObject*>(pane->descriptionsText)}) {
        EXPECT_LT(slid->x, 0.0f);
    }
    EXPECT_GT(pane->statsScroll->x, -165.0f * 0.5f);
    stepper->step(6);
    EXPECT_FLOAT_EQ(pane->underlay->x, 0.0f);
    EXPECT_FLOAT_EQ(pane->statsScroll->x, 0.0f);
    EXPECT_FLOAT_EQ(pane->descriptionsText->x, 0.0f);
    // A relayout keeps an open column open.
    pane->refreshLayout();
    EXPECT_FLOAT_EQ(pane->statsScroll->x, 0.0f);
    pane->infoButton->dispatch(clicked);
    EXPECT_FALSE(pane->expanded);
    stepper->step(11);
    EXPECT_FLOAT_EQ(pane->underlay->x, -170.0f);
    EXPECT_FLOAT_EQ(pane->statsScroll->x, -165.0f);
    EXPECT_FLOAT_EQ(pane->descriptionsText->x, -10.0f);
}

TEST_F(UIHeroStatsPaneTest, AScrollPaneTakesInputOnlyWhileItsContentOverflows) {
    SheetCombatant hero;
    Equipment* armour = makeItem(3);
    for (int i = 0; i < 12; ++i) addPerk(*armour, "A perk line " + std::to_string(i), true);
    hero.equipped["armor"] = armour;
    UIHeroStatsPane* pane = makePane();
    pane->showStats(&hero);
    EXPECT_TRUE(pane->perksScroll->canScroll());
    EXPECT_TRUE(pane->perksScroll->isInputEnabled());
    hero.equipped.clear();
    pane->showStats(&hero);
    EXPECT_FALSE(pane->perksScroll->canScroll());
    EXPECT_FALSE(pane->perksScroll->isInputEnabled());
    EXPECT_EQ(pane->perksText->getText(), "");
}

}  // namespace
}  // namespace keld::testing
