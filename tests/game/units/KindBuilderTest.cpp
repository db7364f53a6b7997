// The recipe steps: each content name looked up (a miss counted every time,
// logged once, the step carried on without it), the rolls' draws, the kind
// values by name, the level helpers a recipe reads, auras and AI.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/math/Random.h"
#include "engine/scene/model/Model.h"
#include "game/combat/UnitAI.h"
#include "game/units/kinds/KindBuilder.h"
#include "game/weapons/SVWeapon.h"
#include "tests/support/LogCapture.h"
#include "tests/support/UnitHarness.h"

namespace keld {
namespace {

class KindBuilderTest : public ::testing::Test {
protected:
    test::UnitHarness h{2132};

    // A unit without a recipe and a builder on it at the level.
    struct Built {
        Unit* unit;
        KindBuilder builder;
    };
    Built make(int32_t level, bool withRecord = false) {
        Unit* u = h.build(1010, 3, level, withRecord);
        return {u, KindBuilder(*u, *u, dynamic_cast<const UnitData*>(u->contentRecord.get()), level)};
    }
};

TEST_F(KindBuilderTest, EachContentNameIsLookedUpAndAMissIsCounted) {
    struct Row {
        const char* name;
        void (*step)(KindBuilder&);
        const char* miss;  // the distinct miss, or empty
    };
    const std::vector<Row> rows = {
        {"a body", [](KindBuilder& b) { b.body("human.rkm2", 0); }, ""},
        {"a missing body", [](KindBuilder& b) { b.body("ogre.rkm2", 0); }, "model  ogre.rkm2"},
        {"a missing variant", [](KindBuilder& b) { b.body("human.rkm2", 15); }, "variant human.rkm2 15"},
        {"a bone",
         [](KindBuilder& b) {
             b.body("human.rkm2", 0);
             EXPECT_NE(b.bone("sword_handle.rkm2", "r_hand"), nullptr);
         },
         ""},
        {"a missing bone",
         [](KindBuilder& b) {
             b.body("human.rkm2", 0);
             EXPECT_EQ(b.bone("sword_handle.rkm2", "tail"), nullptr);
         },
         "point human.rkm2 tail"},
        {"a clone at a point",
         [](KindBuilder& b) {
             b.body("human.rkm2", 0);
             Model* handle = b.bone("sword_handle.rkm2", "r_hand");
             EXPECT_NE(b.clone(handle, "sword_blades.rkm2", "blade"), nullptr);
         },
         ""},
        {"a sub-mesh and a missing one",
         [](KindBuilder& b) {
             b.body("human.rkm2", 0);
             Model* blades = b.bone("sword_blades.rkm2", "r_hand");
             b.subMesh(blades, "3");
             EXPECT_TRUE(blades->findMeshSettings("3") != nullptr);
             b.subMesh(blades, "30");
         },
         "sub-mesh sword_blades.rkm2 30"},
        {"a missing animation",
         [](KindBuilder& b) {
             b.body("human.rkm2", 0);
             b.animation(b.model().idleAnimationName, "spear_idle_nope");
             EXPECT_EQ(b.model().idleAnimationName, "spear_idle_nope");
         },
         "animation human.rkm2 spear_idle_nope"},
        {"an empty animation plays none",
         [](KindBuilder& b) {
             b.animation(b.model().hitAnimationName, "");
             EXPECT_TRUE(b.model().hitAnimationName.empty());
         },
         ""},
        {"a voice", [](KindBuilder& b) { b.attackSound("dig1.wav"); }, ""},
        {"a missing voice, kept",
         [](KindBuilder& b) {
             b.heavyAttackSound("roar.wav");
             EXPECT_EQ(b.model().heavyAttackShouts.back(), "roar.wav");
         },
         "sound  roar.wav"},
    };
    for (const Row& row : rows) {
        UnitContentLog::reset();
        Built b = make(1);
        row.step(b.builder);
        if (*row.miss) {
            ASSERT_EQ(UnitContentLog::misses().size(), 1u) << row.name;
            EXPECT_EQ(*UnitContentLog::misses().begin(), row.miss) << row.name;
        } else {
            EXPECT_EQ(UnitContentLog::missCount(), 0) << row.name;
        }
        b.unit->destroy();
    }
}

TEST_F(KindBuilderTest, AMissIsLoggedOnceAndCountedEachTime) {
    test::LogCapture log;
    Built b = make(1);
    b.builder.body("ogre.rkm2", 0);
    b.builder.body("ogre.rkm2", 0);
    EXPECT_EQ(UnitContentLog::missCount(), 2);
    const std::vector<std::string> lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("ogre.rkm2") != std::string::npos; }),
              1);
    EXPECT_TRUE(b.unit->modelName.empty());
    // What was used stays in the manifest.
    EXPECT_EQ(UnitContentLog::manifest().at(UnitContentLog::Kind::Model).at("").count("ogre.rkm2"), 1u);
}

TEST_F(KindBuilderTest, RollsDrawOnlyForAChanceAboveZero) {
    Built b = make(1);
    const float speed = b.unit->getStat("speedStat");
    struct Row {
        const char* name;
        bool (*roll)(KindBuilder&);
        int32_t draws;
    };
    for (const Row& row : {Row{"chance 0", [](KindBuilder& k) { return k.syncChance(0.0f); }, 0},
                           Row{"chance -1", [](KindBuilder& k) { return k.syncChance(-1.0f); }, 0},
                           Row{"fast variant 0", [](KindBuilder& k) { return k.fastVariant(0.0f); }, 0},
                           Row{"chance 0.5", [](KindBuilder& k) { return k.syncChance(0.5f); }, 1},
                           Row{"a look's roll", [](KindBuilder& k) { return k.localChance(0.5f); }, 0}}) {
        const int32_t before = syncRandomDrawCount();
        row.roll(b.builder);
        EXPECT_EQ(syncRandomDrawCount() - before, row.draws) << row.name;
    }
    EXPECT_FLOAT_EQ(b.unit->getStat("speedStat"), speed);
    const int32_t before = syncRandomDrawCount();
    EXPECT_TRUE(b.builder.fastVariant(1.0f));
    EXPECT_EQ(syncRandomDrawCount() - before, 1);
    EXPECT_FLOAT_EQ(b.unit->moveAnimSpeedMultiplier, 1.35f);
    EXPECT_FLOAT_EQ(b.unit->getStat("speedStat"), speed * 1.35f);
}

TEST_F(KindBuilderTest, KindValuesByName) {
    Built b = make(1);
    for (const char* name : {"siegePriority", "heroPriority", "buildingPriority", "wallUnitPriority", "armorPriority",
                             "rangedUnitPriority", "speedyAttackPriority", "hasGunPowderWeapon", "isArtillery",
                             "magicImmune", "heroImmune"}) {
        EXPECT_TRUE(b.builder.kindValue(name, 2.0f)) << name;
    }
    EXPECT_FALSE(b.builder.kindValue("fooPriority", 2.0f));
    EXPECT_EQ(b.unit->siegePriority, 2);
    EXPECT_EQ(b.unit->heroImmune, 2);
    EXPECT_FLOAT_EQ(b.unit->speedyAttackPriority, 2.0f);
    b.builder.allowTargetType(2);
    b.builder.allowTargetType(2);
    EXPECT_EQ(b.unit->extraTargetTypes, std::vector<int32_t>{2});
}

TEST_F(KindBuilderTest, LevelCooldownsTiersAndParameters) {
    struct Row {
        int32_t level;
        float five, seven;
        int32_t tier;
    };
    for (const Row& row : {Row{1, 5.0f, 7.0f, 1}, Row{2, 4.5f, 6.5f, 1}, Row{4, 3.5f, 5.5f, 2},
                           Row{6, 2.5f, 4.5f, 3}, Row{0, 5.5f, 7.5f, 0}}) {
        Built b = make(row.level);
        EXPECT_FLOAT_EQ(b.builder.cooldown(5.0f), row.five) << row.level;
        EXPECT_FLOAT_EQ(b.builder.cooldown(7.0f), row.seven) << row.level;
        EXPECT_EQ(b.builder.tier(), row.tier) << row.level;
        EXPECT_TRUE(b.builder.inTier(row.tier));
        b.unit->destroy();
    }
    Built b = make(3, true);
    UnitData* record = h.record(1010, 3, 3);
    record->params[0] = 12.5f;
    record->params[6] = 7.0f;
    EXPECT_FLOAT_EQ(b.builder.param(1), 12.5f);
    EXPECT_FLOAT_EQ(b.builder.param(7), 7.0f);
    EXPECT_EQ(b.builder.param(0), 0.0f);
    EXPECT_EQ(b.builder.param(8), 0.0f);
    Built none = make(3, false);
    EXPECT_EQ(none.builder.param(1), 0.0f);
}

TEST_F(KindBuilderTest, AurasAIAndWeapons) {
    Built b = make(2);
    b.builder.aura("skCaptain", true, "raceType", 100, false, 1000.0f, 0.0f);
    b.builder.auraStat("skCaptain", "defenseStat", 0, 50.0f);
    EXPECT_TRUE(b.unit->hasAura("skCaptain"));
    b.builder.ai(1, 300.0f);
    EXPECT_EQ(b.unit->ais.size(), 1u);
    SVWeapon* w = b.builder.weapon();
    b.builder.meleeArc(w, true, 120.0f);
    EXPECT_TRUE(w->coneStrike);
    EXPECT_EQ(w->getDamageType(), 8);
    b.builder.addWeapon(w);
    SVWeapon* special = b.builder.weapon();
    b.builder.addSpecialWeapon(special);
    EXPECT_EQ(b.unit->weapons.size(), 1u);
    EXPECT_EQ(b.unit->extraWeapons.size(), 1u);
}

}  // namespace
}  // namespace keld
