// Equipment items' stat text, equip stats and forged stats.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "engine/core/string/StringMap.h"
#include "game/equipment/Equipment.h"
#include "game/services/IPerk.h"
#include "game/weapons/SVWeapon.h"
#include "support/GameDoubles.h"
#include "support/LogCapture.h"
#include "tools/item_generator/ItemDump.h"

namespace keld {
namespace {

int64_t equipmentStatsClock() { return 50; }

class EquipmentStatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedSeed_ = getLocalRandomSeed();
        setEquipmentClock(&equipmentStatsClock);
    }
    void TearDown() override {
        for (Equipment* item : made_) item->destroy();
        deleteDeferredObjects();
        setEquipmentClock(nullptr);
        seedLocalRandom(savedSeed_);
    }
    Equipment* item() {
        made_.push_back(new Equipment());
        return made_.back();
    }
    SVWeapon* arm(Equipment* e) {
        auto* w = new SVWeapon();
        w->item = e;
        e->weapon.reset(w);
        return w;
    }
    std::string savedItem(int32_t seed, int32_t level, int32_t location, const std::string& forged = "") {
        return packStringMap({{"randSeed", std::to_string(seed)},
                              {"level", std::to_string(level)},
                              {"baseType", std::to_string(location)},
                              {"forgedStatsData", forged}});
    }

    test::TestGameState state_;
    test::TestCampaign campaign_;
    std::vector<Equipment*> made_;

private:
    int32_t savedSeed_ = 0;
};

TEST_F(EquipmentStatsTest, TheWeaponSummaryAndDetailLines) {
    struct Row {
        const char* what;
        void (*set)(Equipment&, SVWeapon&);
        const char* text;
    };
    const Row rows[] = {
        {"rounded damage, no stamina", [](Equipment&, SVWeapon& w) { w.minDamage = 0.3f; }, "1 DMG  |  0 STA per Attack\n"},
        {"every summary part",
         [](Equipment&, SVWeapon& w) {
             w.minDamage = 12.5f;
             w.armorPiercing = 2.4f;
             w.criticalChance = 0.125f;
             w.staminaCost = 3.2f;
         },
         "13 DMG  |  2 AP  |  13% CRIT  |  4 STA per Attack\n"},
        {"slower on family 8 says nothing, range shown",
         [](Equipment& e, SVWeapon& w) {
             e.family = 8;
             w.range = 250.0f;
             w.cooldownMultiplier = 1.5f;
         },
         "0 STA per Attack\n\n250 Range"},
        {"slower elsewhere", [](Equipment& e, SVWeapon& w) { w.cooldownMultiplier = 1.5f; },
         "0 STA per Attack\n\n-50% attack speed"},
        {"faster on any family",
         [](Equipment& e, SVWeapon& w) {
             e.family = 7;
             w.cooldownMultiplier = 0.5f;
         },
         "0 STA per Attack\n\n+50% attack speed"},
        {"stun", [](Equipment&, SVWeapon& w) {
             w.stunChance = 0.2f;
             w.stunTime = 2.0f;
         },
         "0 STA per Attack\n\n20% chance to stun for 2s"},
        {"force 400", [](Equipment&, SVWeapon& w) { w.force = 400.0f; }, "0 STA per Attack\n\nMedium knockback"},
        {"force 200", [](Equipment&, SVWeapon& w) { w.force = 200.0f; }, "0 STA per Attack\n\nLight knockback"},
        {"force 401", [](Equipment&, SVWeapon& w) { w.force = 401.0f; }, "0 STA per Attack\n\nHeavy knockback"},
        {"magic staff without projectile",
         [](Equipment& e, SVWeapon& w) {
             e.family = 13;
             w.setDamageType(11);
         },
         "0 STA per Attack\n\nMagic damage, ignoring defense"},
        {"magic staff with projectile",
         [](Equipment& e, SVWeapon& w) {
             e.family = 13;
             w.setDamageType(11);
             w.projectileRef = 4;
         },
         "0 STA per Attack\n\nShoots magic projectiles"},
        {"shoots through", [](Equipment&, SVWeapon& w) { w.shootThrough = 1.0f; }, "0 STA per Attack\n\nHits multiple units"},
        {"ranged in one hand", [](Equipment& e, SVWeapon&) { e.twoHanded = 1; },
         "0 STA per Attack\n\n35% damage if used in one hand"},
        {"ranged held in both hands",
         [](Equipment& e, SVWeapon&) {
             e.twoHanded = 1;
             e.usesLeftHand = 1;
         },
         "0 STA per Attack\n"},
        {"lines in order",
         [](Equipment& e, SVWeapon& w) {
             w.force = 100.0f;
             w.shootThrough = 1.0f;
             w.cooldownMultiplier = 0.75f;
         },
         "0 STA per Attack\n\n+25% attack speed\nHits multiple units\nLight knockback"},
    };
    for (const Row& row : rows) {
        Equipment* e = item();
        SVWeapon* w = arm(e);
        row.set(*e, *w);
        e->refreshStats();
        EXPECT_EQ(e->extraText3, row.text) << row.what;
    }
}

TEST_F(EquipmentStatsTest, StatTablesBecomeEquipStatsAndTexts) {
    Equipment* e = item();
    e->refreshStats();
    EXPECT_EQ(e->extraText3, "Nothing special...");
    e->statBonuses = {{"hpStat", 50.0f}, {"armorStat", 2.0f}};
    e->refreshStats();
    EXPECT_EQ(e->extraText3, "+2 armorStat  |  +50 hpStat\n");
    e->statMultipliers = {{"speedStat", 1.1f}};
    e->perks.push_back(campaign_.createPerk(6, 2, 0.0f));
    e->refreshStats();
    EXPECT_EQ(e->extraText3, "+2 armorStat  |  +50 hpStat  |  +10% speedStat\n\nperk 6");
    ASSERT_EQ(e->equipStats.size(), 3u);
    EXPECT_EQ(e->equipStats[0].statName, "armorStat");
    EXPECT_FALSE(e->equipStats[0].isPercent);
    EXPECT_EQ(e->equipStats[2].statName, "speedStat");
    EXPECT_TRUE(e->equipStats[2].isPercent);
    EXPECT_FLOAT_EQ(e->equipStats[2].value, 1.1f);

    Equipment* perkOnly = item();
    perkOnly->perks.push_back(campaign_.createPerk(3, 1, 0.0f));
    perkOnly->refreshStats();
    EXPECT_EQ(perkOnly->extraText3, "perk 3");
}

TEST_F(EquipmentStatsTest, AWornItemsStatsAreWithdrawnAndAppliedAgainOnRefresh) {
    test::FakeCombatant wearer;
    float armour = 0.0f;
    wearer.registerStat("armorStat", &armour, 0.0f, 1000.0f, 10.0f);
    Equipment* e = item();
    e->slotName = "armor";
    e->statBonuses = {{"armorStat", 5.0f}};
    e->refreshStats();
    e->equip(&wearer);
    EXPECT_FLOAT_EQ(wearer.getStat("armorStat"), 15.0f);
    e->statBonuses["armorStat"] = 8.0f;
    e->refreshStats();
    EXPECT_FLOAT_EQ(wearer.getStat("armorStat"), 18.0f);
    e->statBonuses.clear();
    e->refreshStats();
    EXPECT_FLOAT_EQ(wearer.getStat("armorStat"), 10.0f);
    e->unequip();
}

TEST_F(EquipmentStatsTest, AForgedItemKeepsItsSeedAndLevelButTakesTheForgedStats) {
    // A saved shield holds its race; without one, each load would draw a
    // new race from the synchronised stream.
    const std::string forgedText = packStringMap(
        {{"randSeed", "31"}, {"level", "4"}, {"baseType", std::to_string(Equipment::kLeftHand)}, {"raceType", "1"}});
    auto* forgedAlone = new Equipment(forgedText);
    made_.push_back(forgedAlone);
    Equipment* rune = item();
    rune->randSeed = 8;
    rune->forgedStatsData = forgedText;
    rune->generate(2, Equipment::kRune);
    EXPECT_EQ(rune->randSeed, 8);
    EXPECT_EQ(rune->level, 2);
    EXPECT_EQ(rune->baseType, Equipment::kRune);
    EXPECT_EQ(rune->getName(), forgedAlone->getName());
    EXPECT_EQ(rune->baseName, forgedAlone->baseName);
    EXPECT_EQ(rune->iconName, forgedAlone->iconName);
    EXPECT_EQ(rune->generatedLevel, 4);
    EXPECT_EQ(rune->getEffectiveLevel(), 4);
    ASSERT_EQ(rune->perks.size(), forgedAlone->perks.size());
    for (size_t i = 0; i < rune->perks.size(); ++i) {
        EXPECT_EQ(rune->perks[i]->perkId(), forgedAlone->perks[i]->perkId());
    }
    // Saved and loaded, the forged item comes back the same.
    auto* reloaded = new Equipment(rune->serializeProperties());
    made_.push_back(reloaded);
    EXPECT_EQ(itemtools::dumpEquipment(*reloaded), itemtools::dumpEquipment(*rune));
}

TEST_F(EquipmentStatsTest, ForgingReplacesTheWeaponsAndTables) {
    // The forged item's own weapons and tables replace this item's.
    Equipment* target = item();
    const std::string forgedText =
        packStringMap({{"randSeed", "2"}, {"level", "3"}, {"baseType", "2"}, {"raceType", "0"}});
    auto* forgedAlone = new Equipment(forgedText);
    made_.push_back(forgedAlone);
    ASSERT_FALSE(forgedAlone->statBonuses.empty());
    target->forgedStatsData = forgedText;
    SVWeapon* old = arm(target);
    target->statBonuses = {{"armorStat", 9.0f}, {"oldStat", 1.0f}};
    target->applyForgedStats();
    EXPECT_TRUE(old->isReleased());
    EXPECT_FALSE(target->weapon.get());
    EXPECT_EQ(target->statBonuses, forgedAlone->statBonuses);
    EXPECT_EQ(target->generatedLevel, 3);
}

TEST_F(EquipmentStatsTest, ForgedDataInsideForgedDataIsNotFollowed) {
    // Three levels deep: only the first level's item is taken over.
    const std::string inner = savedItem(3, 6, 3);
    const std::string middle = savedItem(4, 2, 3, inner);
    auto* middleAlone = new Equipment(savedItem(4, 2, 3));
    made_.push_back(middleAlone);
    Equipment* outer = item();
    outer->randSeed = 5;
    outer->forgedStatsData = middle;
    outer->generate(1, Equipment::kRune);
    EXPECT_EQ(outer->getName(), middleAlone->getName());
    EXPECT_EQ(outer->iconName, "rune2");

    // A text that names itself as its own forged data ends too.
    std::string selfNested = savedItem(6, 1, 3);
    for (int32_t i = 0; i < 50; ++i) selfNested = savedItem(6, 1, 3, selfNested);
    Equipment* deep = item();
    deep->randSeed = 6;
    deep->forgedStatsData = selfNested;
    deep->generate(1, Equipment::kRune);
    EXPECT_EQ(deep->iconName, "rune1");
}

TEST_F(EquipmentStatsTest, ForgedDataThatIsNoItemIsRefusedWithALogLine) {
    for (const std::string& bad : {std::string("garbage"), savedItem(3, 2, -1), savedItem(3, 2, 4), std::string()}) {
        Equipment* rune = item();
        rune->randSeed = 12;
        rune->generate(3, Equipment::kRune);
        const std::string name = rune->getName();
        const size_t perks = rune->perks.size();
        rune->forgedStatsData = bad;
        test::LogCapture log;
        rune->applyForgedStats();
        EXPECT_EQ(rune->getName(), name) << bad;
        EXPECT_EQ(rune->iconName, "rune3");
        EXPECT_EQ(rune->perks.size(), perks);
        EXPECT_EQ(log.matching(name).size(), bad.empty() ? 0u : 1u) << bad;
    }
}

}  // namespace
}  // namespace keld
