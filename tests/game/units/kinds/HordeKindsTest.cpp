// The horde's kinds 1029 to 1053: their rows of the kind table, the rolled
// targeting rules, the weapons, flags, auras and AI each recipe makes, the
// record's values and their fallbacks, the content they find, and building
// them alike from one seed and at any level.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/data/DataCollection.h"
#include "framework/fighters/Game3DAura.h"
#include "game/combat/UnitAI.h"
#include "game/units/kinds/HordeKinds.h"
#include "game/weapons/SVWeapon.h"
#include "tests/game/units/KindTableCheck.h"
#include "tests/support/UnitHarness.h"

namespace keld {
namespace {

constexpr int32_t kHordeTeam = 3;

class HordeKindsTest : public ::testing::Test {
protected:
    test::UnitHarness h{218};

    Unit* make(int32_t type, int32_t level = 1, bool withRecord = false) {
        return h.build(type, kHordeTeam, level, withRecord);
    }
    static SVWeapon* weapon(Unit* u, size_t i) { return dynamic_cast<SVWeapon*>(u->weapons.at(i)); }
    static Model* partNamed(const Unit* u, const std::string& file) {
        for (Model* part : u->parts) {
            if (part->modelName == file) return part;
        }
        return nullptr;
    }
    static SVWeapon* special(Unit* u, size_t i) { return dynamic_cast<SVWeapon*>(u->extraWeapons.at(i)); }
    static std::vector<float> aiParams(const Unit* u, size_t i) {
        const UnitAI* ai = u->ais.at(i);
        return {float(ai->type), ai->params[0], ai->params[1], ai->params[2], ai->params[3], ai->params[4]};
    }
    // The draw a fresh copy of the stream gives first.
    static float firstDraw(int32_t seed) {
        seedRandom(seed);
        const float first = randomFloat(0.0f, 1.0f);
        seedRandom(seed);
        return first;
    }
};

// Kinds whose targeting is not rolled (those are below); the harness has no
// record of them.
TEST(HordeKindTable, Rows) {
    const char* orc[3] = {"orc.rkm2", "orc.rkm2", "orc.rkm2"};
    const char* mummy[3] = {"mummy.rkm2", "mummy.rkm2", "mummy.rkm2"};
    const char* troll[3] = {"troll.rkm2", "troll.rkm2", "troll.rkm2"};
    const char* mage[3] = {"human_mage.rkm2", "human_mage.rkm2", "human_mage.rkm2"};
    const char* wraith[3] = {"wraith.rkm2", "wraith.rkm2", "wraith.rkm2"};
    const char* ghost[3] = {"ghost.rkm2", "ghost.rkm2", "ghost.rkm2"};
    const char* spider[3] = {"spider.rkm2", "spider.rkm2", "spider.rkm2"};
    const char* catapult[3] = {"catapult.rkm2", "catapult.rkm2", "catapult.rkm2"};
    using Row = test::KindRow;
    const auto row = [](int32_t type, int32_t race, int32_t mode, float scale, float radius, size_t weapons,
                        std::vector<int32_t> ais, const char* const (&body)[3]) {
        return Row{type, race, mode, 2, scale, radius, 40.0f * scale, weapons, std::move(ais),
                   {body[0], body[1], body[2]}, 2};
    };
    test::expectKindRows({
        row(1029, 200, 9, 1.2f, 20.0f, 1, {1}, orc),
        row(1030, 200, 9, 1.25f, 20.0f, 1, {}, orc),
        row(1031, 200, 9, 1.6f, 20.0f, 1, {1}, orc),
        row(1032, 200, 9, 1.5f, 20.0f, 1, {2}, orc),
        row(1033, 200, 15, 1.5f, 20.0f, 1, {}, orc),
        row(1034, 200, 9, 1.15f, 20.0f, 3, {}, orc),
        row(1036, 102, 9, 1.0f, 20.0f, 1, {}, mummy),
        row(1038, 102, 15, 1.1f, 20.0f, 1, {}, mummy),
        row(1039, 102, 9, 1.3f, 20.0f, 1, {}, mummy),
        row(1040, 102, 9, 1.5f, 20.0f, 1, {}, mummy),
        row(1041, 102, 9, 1.0f, 20.0f, 1, {}, mummy),
        row(1042, 200, 15, 2.05f, 20.0f, 1, {16}, troll),
        row(1043, 200, 16, 2.35f, 20.0f, 1, {16}, troll),
        row(1044, 203, 9, 1.15f, 20.0f, 1, {}, mage),
        row(1045, 203, 9, 3.0f, 20.0f, 1, {}, mage),
        row(1046, 203, 9, 1.0f, 20.0f, 1, {}, mage),
        row(1047, 208, 9, 1.15f, 20.0f, 1, {}, wraith),
        row(1048, 208, -1, 1.0f, 20.0f, 1, {20}, ghost),
        row(1050, 202, 13, 0.65f, 20.0f, 2, {1}, spider),
        row(1051, 202, 18, 0.9f, 30.0f, 1, {6, 8}, spider),
        row(1052, 202, 15, 1.5f, 40.0f, 1, {16}, spider),
        row(1053, 205, 15, 1.25f, 60.0f, 1, {9}, catapult),
    });
}

// The rolled targeting rules: the recipe's draw is the construction's
// first, then the finish's two.
TEST_F(HordeKindsTest, RolledTargetingIsTheFirstOfThreeDraws) {
    struct Row {
        int32_t type;
        float chance;
        int32_t hit, miss;
        const char* body;
        size_t weapons;
        std::vector<int32_t> ais;
        float radius;
    };
    const Row rows[] = {{1035, 0.35f, 11, 9, "hyena_orc_rider.rkm2", 1, {14}, 20.0f},
                        {1037, 0.2f, 18, 13, "mummy.rkm2", 1, {0}, 20.0f},
                        {1049, 0.35f, 11, 9, "spider.rkm2", 2, {}, 30.0f}};
    for (const Row& row : rows) {
        bool sawHit = false, sawMiss = false;
        for (int32_t seed = 1; seed <= 12; ++seed) {
            const float first = firstDraw(seed);
            const int32_t before = syncRandomDrawCount();
            Unit* u = make(row.type, 2 * (seed % 3) + 1);
            EXPECT_EQ(syncRandomDrawCount() - before, 3) << row.type;
            const bool hit = first <= row.chance;
            (hit ? sawHit : sawMiss) = true;
            EXPECT_EQ(u->targetingMode, hit ? row.hit : row.miss) << row.type << " seed " << seed;
            EXPECT_EQ(u->modelName, row.body);
            EXPECT_EQ(u->weapons.size(), row.weapons);
            std::vector<int32_t> ais;
            for (UnitAI* ai : u->ais) ais.push_back(ai->type);
            EXPECT_EQ(ais, row.ais);
            EXPECT_FLOAT_EQ(u->radius, row.radius);
            u->destroy();
        }
        EXPECT_TRUE(sawHit && sawMiss) << row.type;
    }
}

TEST_F(HordeKindsTest, OrcWarriorStrikesThreeTimesAndCoolsDownFasterWithLevel) {
    for (const auto& [level, cooldown] : {std::pair{1, 7.0f}, std::pair{6, 4.5f}, std::pair{9, 4.5f}}) {
        Unit* u = make(1029, level, true);
        SVWeapon* w = weapon(u, 0);
        EXPECT_FLOAT_EQ(w->getEffectDelay(), 0.36f);
        EXPECT_EQ(w->extraEffectDelays(), (std::vector<float>{1.0f, 2.05f}));
        EXPECT_FLOAT_EQ(w->getStat("coolDownDuration"), cooldown) << level;
        EXPECT_EQ(u->knockbackCapByChance, 0);
        EXPECT_TRUE(w->noPushBack);
        EXPECT_FALSE(w->selfKnockback);
        EXPECT_FLOAT_EQ(w->bleedChance, 0.25f);
        EXPECT_FLOAT_EQ(w->bleedTime, 5.0f);
        EXPECT_FLOAT_EQ(w->effectArc, 90.0f);
        EXPECT_FLOAT_EQ(w->shootThrough, 0.0f);
        EXPECT_EQ(w->getDamageType(), 8);
        EXPECT_FLOAT_EQ(w->getBaseStat("maxDamage"), 0.0f);
        EXPECT_EQ(aiParams(u, 0), (std::vector<float>{1, 300, 0, 0, 0, 0}));
        u->destroy();
    }
}

TEST_F(HordeKindsTest, OrcArcherShootsThroughAtASpeedOfItsRange) {
    Unit* u = make(1030, 3, true);
    SVWeapon* w = weapon(u, 0);
    ASSERT_NE(u->bowModel.get(), nullptr);
    EXPECT_EQ(u->bowModel.get(), partNamed(u, "bows.rkm2"));
    EXPECT_EQ(u->bowModel->findMeshSettings("2")->visible, 1);
    EXPECT_EQ(u->bowModel->findMeshSettings("1")->visible, 0);
    EXPECT_FLOAT_EQ(w->shootThrough, 1.0f);
    EXPECT_FLOAT_EQ(w->getEffectDelay(), 0.95f);
    EXPECT_FLOAT_EQ(w->getStat("coolDownDuration"), 15.0f);
    EXPECT_EQ(w->projectileRef, 2);
    EXPECT_EQ(w->projectileType, 805);
    EXPECT_FALSE(w->showShotEffect);
    EXPECT_FLOAT_EQ(w->projectileSpeed, 0.04f * u->getStat("rangeStat"));
    EXPECT_GT(w->projectileSpeed, 0.0f);
    EXPECT_EQ(u->getIntProperty("targetType"), 2);
    EXPECT_EQ(u->idleAnimationName, "bow_idle");
    EXPECT_EQ(u->idleExitAnimationName, "bow_to_idle");
    EXPECT_EQ(u->idleEnterAnimationName, "idle_to_bow");
    u->destroy();
}

TEST_F(HordeKindsTest, OrcChieftainLeadsWithAurasAndASlowerStride) {
    for (const auto& [level, cooldown] : {std::pair{1, 8.0f}, std::pair{6, 5.5f}}) {
        UnitData* record = h.record(1031, kHordeTeam, level);
        Unit* u = Unit::create(1031, kHordeTeam, 0);
        SVWeapon* w = weapon(u, 0);
        EXPECT_FLOAT_EQ(w->getStat("coolDownDuration"), cooldown) << level;
        EXPECT_EQ(w->extraEffectDelays(), std::vector<float>{1.43f});
        EXPECT_TRUE(w->noPushBack && w->selfKnockback);
        EXPECT_FLOAT_EQ(w->shootThrough, 1.0f);
        EXPECT_EQ(u->getColor(), 0xC1C1C1);
        EXPECT_FLOAT_EQ(u->moveAnimSpeedMultiplier, 0.75f);
        EXPECT_FLOAT_EQ(u->getStat("speedStat"), record->getStat("speedStat") * 0.75f);
        EXPECT_TRUE(u->advancing && u->bodyFallSound && u->bigFootsteps && u->teamPositionSpawn);
        for (const auto& [name, race] : {std::pair{"orcChief1", 200}, std::pair{"orcChief2", 101}}) {
            ASSERT_TRUE(u->hasAura(name));
            const Game3DAura* aura = u->auras.at(name);
            EXPECT_TRUE(aura->friendly);
            EXPECT_FLOAT_EQ(aura->radius, 400.0f);
            EXPECT_EQ(aura->candidates.get(), Game3DModel::models->filterByInt("raceType", race)) << name;
            ASSERT_EQ(aura->modifications.size(), 1u);
            EXPECT_EQ(aura->modifications[0].statName, "damageStat");
            EXPECT_EQ(aura->modifications[0].kind, 1);
            EXPECT_FLOAT_EQ(aura->modifications[0].value, 2.0f);
        }
        u->destroy();
    }
}

TEST_F(HordeKindsTest, OrcEliteWearsAShieldItDoesNotBlockWith) {
    Unit* u = make(1032, 4);
    EXPECT_FLOAT_EQ(weapon(u, 0)->getStat("coolDownDuration"), 4.0f);
    EXPECT_NE(partNamed(u, "goblin_equipment_shield1.rkm2"), nullptr);
    EXPECT_EQ(u->hasShield, 0);
    EXPECT_EQ(aiParams(u, 0), (std::vector<float>{2, 500, 4, 12, 2, 6}));
    u->destroy();
}

TEST_F(HordeKindsTest, OrcShamansVolleyIsReadyOnlyAfterItsCooldown) {
    Unit* u = make(1034);
    ASSERT_EQ(u->weapons.size(), 3u);
    SVWeapon* volley = weapon(u, 0);
    SVWeapon* sword = weapon(u, 1);
    SVWeapon* shot = weapon(u, 2);
    EXPECT_EQ(u->currentWeapon, volley);
    EXPECT_TRUE(volley->isCoolingDown());
    EXPECT_FALSE(sword->isCoolingDown());
    EXPECT_FALSE(shot->isCoolingDown());
    EXPECT_EQ(volley->getDamageType(), 11);
    EXPECT_EQ(volley->attackAnimation, "captain_charge");
    EXPECT_FLOAT_EQ(volley->getStartDelay(), 5.0f);
    EXPECT_FLOAT_EQ(volley->numProjectiles, 10.0f);
    EXPECT_FALSE(volley->charging);
    EXPECT_FLOAT_EQ(volley->poisonChance, 1.0f);
    EXPECT_FLOAT_EQ(volley->minPoisonDamage, 1.0f);
    EXPECT_FLOAT_EQ(volley->maxPoisonDamage, 1.0f);
    EXPECT_FLOAT_EQ(volley->poisonSlow, 0.5f);
    EXPECT_FLOAT_EQ(volley->poisonTime, 10.0f);
    EXPECT_EQ(volley->projectileRef, 9);
    EXPECT_FLOAT_EQ(volley->projectileSpeed, 15.0f);
    EXPECT_EQ(volley->hitSounds, std::vector<std::string>{"magic-fireball-shot.wav"});
    // The sword stays magic although it strikes in an arc.
    EXPECT_EQ(sword->getDamageType(), 11);
    EXPECT_FLOAT_EQ(sword->shootThrough, 1.0f);
    EXPECT_FLOAT_EQ(sword->silenceChance, 0.5f);
    EXPECT_FLOAT_EQ(sword->silenceTime, 15.0f);
    EXPECT_FLOAT_EQ(sword->manaDrainChance, 0.5f);
    EXPECT_FLOAT_EQ(sword->manaDrainAmount, 30.0f);
    EXPECT_FLOAT_EQ(shot->getStat("coolDownDuration"), 40.0f);
    EXPECT_FLOAT_EQ(shot->getBaseStat("range"), 1000.0f);
    EXPECT_FLOAT_EQ(shot->getBaseStat("maxRange"), 1200.0f);
    EXPECT_FLOAT_EQ(shot->param1, 180.0f);
    EXPECT_FLOAT_EQ(shot->duration, 15.0f);
    EXPECT_FLOAT_EQ(shot->effectPercent, 0.5f);
    EXPECT_FLOAT_EQ(volley->getCooldownTimeLeft(), 30.0f);
    h.step(30 * 30 - 3);
    EXPECT_TRUE(volley->isCoolingDown());
    h.step(6);
    EXPECT_FALSE(volley->isCoolingDown());
    u->destroy();
}

TEST_F(HordeKindsTest, OrcRiderLeapsInAtARun) {
    Unit* u = make(1035);
    SVWeapon* w = weapon(u, 0);
    EXPECT_EQ(u->stunAnimationName, "idle");
    EXPECT_EQ(u->walkAnimationName, "run");
    EXPECT_FLOAT_EQ(w->effectArc, 180.0f);
    EXPECT_FLOAT_EQ(w->getBaseStat("force"), 200.0f);
    EXPECT_EQ(aiParams(u, 0), (std::vector<float>{14, 800, 40, 0, 0, 0}));
    EXPECT_EQ(u->advancing, 1);
    EXPECT_EQ(u->knockbackCapByChance, 0);
    EXPECT_EQ(u->teamPositionSpawn, 1);
    u->destroy();
}

TEST_F(HordeKindsTest, MummiesStrafeWithTheirWalkAndShowNoHit) {
    Unit* u = make(1036);
    SVWeapon* w = weapon(u, 0);
    EXPECT_EQ(u->strafeAnimationName, "walk");
    EXPECT_EQ(u->strafeOtherAnimationName, "walk");
    EXPECT_TRUE(u->hitAnimationName.empty());
    EXPECT_FLOAT_EQ(u->moveAnimSpeedMultiplier, 0.75f);
    EXPECT_FLOAT_EQ(w->getStat("coolDownDuration"), 6.0f);
    EXPECT_FLOAT_EQ(w->getBaseStat("range"), 80.0f);
    EXPECT_FLOAT_EQ(w->getBaseStat("maxRange"), 100.0f);
    EXPECT_FLOAT_EQ(w->attackSpeed, 0.8f);
    EXPECT_TRUE(w->animationVariants);
    u->destroy();
    Unit* charger = make(1037);
    EXPECT_EQ(charger->blocksWhileRunning, 1);
    EXPECT_EQ(charger->hasShield, 1);
    EXPECT_EQ(aiParams(charger, 0), (std::vector<float>{0, 300, 0, 0, 0, 0}));
    charger->destroy();
    Unit* lord = make(1040);
    EXPECT_FLOAT_EQ(weapon(lord, 0)->bruiseChance, 0.5f);
    EXPECT_FLOAT_EQ(weapon(lord, 0)->bruiseStaminaDrain, 20.0f);
    EXPECT_TRUE(lord->hasShield && lord->advancing);
    lord->destroy();
}

TEST_F(HordeKindsTest, PlagueMummysAuraWeakensOnlyOtherTeamsCharacters) {
    Unit* u = make(1039);
    EXPECT_EQ(u->getColor(), 0x86BF96);
    h.place(u, kHordeTeam, 0.0f, 0.0f);
    ASSERT_EQ(u->extraWeapons.size(), 1u);
    SVWeapon* plague = special(u, 0);
    EXPECT_EQ(plague->idText, u->getIdString() + ".rot");
    EXPECT_EQ((std::vector<float>{plague->param1, plague->param2, plague->param3, plague->param4, plague->param5}),
              (std::vector<float>{1, 0.01f, 0.01f, 0.01f, 50}));
    ASSERT_TRUE(u->hasAura("plagueRot"));
    const Game3DAura* aura = u->auras.at("plagueRot");
    EXPECT_FALSE(aura->friendly);
    EXPECT_FLOAT_EQ(aura->radius, 250.0f);
    EXPECT_EQ(aura->candidates.get(), Game3DModel::models->filterByInt("modelType", 1));
    auto* rot = dynamic_cast<SVWeapon*>(aura->getWeapon());
    ASSERT_NE(rot, nullptr);
    EXPECT_EQ(std::find(u->weapons.begin(), u->weapons.end(), rot), u->weapons.end());
    EXPECT_EQ(std::find(u->extraWeapons.begin(), u->extraWeapons.end(), rot), u->extraWeapons.end());
    EXPECT_EQ((std::vector<float>{rot->poisonChance, rot->minPoisonDamage, rot->maxPoisonDamage, rot->poisonSlow,
                                  rot->poisonTime}),
              (std::vector<float>{1, 1, 1, 0.25f, 5}));

    // A character of another team near it, one of its own, one far away.
    Unit* enemy = h.place(make(1010), 1, 100.0f, 0.0f);
    Unit* friendUnit = h.place(make(1010), kHordeTeam, -100.0f, 0.0f);
    Unit* far = h.place(make(1010), 1, 0.0f, 190.0f);
    for (Unit* other : {enemy, friendUnit, far}) {
        other->setStat("weaponSkill", 50.0f);
        other->setStat("chanceToMiss", 0.0f);
    }
    far->setPosition(600.0f, far->y, 0.0f);
    h.step(3);
    EXPECT_FLOAT_EQ(enemy->getStat("weaponSkill"), 40.0f);
    EXPECT_FLOAT_EQ(enemy->getStat("chanceToMiss"), 0.1f);
    EXPECT_FLOAT_EQ(friendUnit->getStat("weaponSkill"), 50.0f);
    EXPECT_FLOAT_EQ(friendUnit->getStat("chanceToMiss"), 0.0f);
    EXPECT_FLOAT_EQ(far->getStat("weaponSkill"), 50.0f);
}

TEST_F(HordeKindsTest, PharoahsShotReachesByItsRangeAndStunsByItsRecord) {
    // With a record: "rangeStat" 900 and the record's stun parameters.
    UnitData* record = h.record(1041, kHordeTeam, 2);
    record->setStat("rangeStat", 900.0f);
    record->params[0] = 0.4f;
    record->params[1] = 2.5f;
    Unit* u = Unit::create(1041, kHordeTeam, 0);
    SVWeapon* w = weapon(u, 0);
    EXPECT_FLOAT_EQ(u->getStat("rangeStat"), 900.0f);
    EXPECT_FLOAT_EQ(w->getBaseStat("maxRange"), 1100.0f);
    EXPECT_FLOAT_EQ(w->getBaseStat("stunChance"), 0.4f);
    EXPECT_FLOAT_EQ(w->stunTime, 2.5f);
    EXPECT_FLOAT_EQ(w->runDisableChance, 1.0f);
    EXPECT_FLOAT_EQ(w->runDisableTime, 10.0f);
    EXPECT_FALSE(w->coneStrike);
    EXPECT_EQ(w->getDamageType(), 0);
    EXPECT_EQ(u->effectAnchor.get() != nullptr, true);
    EXPECT_EQ(u->magicImmune, 1);
    u->destroy();
    // Without one: its own "rangeStat" and stun 1 for 3 seconds.
    Unit* bare = make(1041);
    SVWeapon* b = weapon(bare, 0);
    EXPECT_FLOAT_EQ(b->getBaseStat("maxRange"), bare->getStat("rangeStat") + 200.0f);
    EXPECT_FLOAT_EQ(b->getBaseStat("stunChance"), 1.0f);
    EXPECT_FLOAT_EQ(b->stunTime, 3.0f);
    bare->destroy();
}

TEST_F(HordeKindsTest, TrollsAnnounceThemselvesAndGoForWalls) {
    struct Row {
        int32_t type;
        int32_t mode;
        std::vector<int32_t> criteria;
        std::vector<float> ai;
        uint8_t advancing;
    };
    for (const Row& row : {Row{1042, 15, {}, {16, 300, 5, 0, 0, 0}, 1}, Row{1043, 16, {18, 15}, {16, 750, 20, 0, 0, 0}, 0}}) {
        Unit* u = make(row.type);
        EXPECT_EQ(u->targetingMode, row.mode) << row.type;
        EXPECT_EQ(u->targetPriorities, row.criteria) << row.type;
        EXPECT_EQ(aiParams(u, 0), row.ai) << row.type;
        EXPECT_EQ(u->announceArrival, 1);
        EXPECT_EQ(u->siegePriority, 1);
        EXPECT_EQ(u->advancing, row.advancing) << row.type;
        EXPECT_TRUE(u->hitAnimationName.empty());
        EXPECT_FLOAT_EQ(u->moveAnimSpeedMultiplier, 0.5f);
        u->destroy();
    }
}

TEST_F(HordeKindsTest, NecromancerCursesAndCarriesRaiseThenShield) {
    Unit* u = make(1044);
    ASSERT_EQ(u->weapons.size(), 1u);
    ASSERT_EQ(u->extraWeapons.size(), 2u);
    SVWeapon* curse = weapon(u, 0);
    EXPECT_EQ(curse->getDamageType(), 11);
    EXPECT_FLOAT_EQ(curse->getStat("coolDownDuration"), 10.0f);
    EXPECT_FLOAT_EQ(curse->curseChance, 0.5f);
    EXPECT_FLOAT_EQ(curse->curseAmount, 5.0f);
    EXPECT_EQ(curse->projectileRef, 6);
    EXPECT_EQ(curse->hitSounds, std::vector<std::string>{"curse_spell1.wav"});
    EXPECT_FLOAT_EQ(curse->getBaseStat("maxRange"), 1000.0f);
    SVWeapon* raise = special(u, 0);
    EXPECT_FLOAT_EQ(raise->getBaseStat("range"), 300.0f);
    EXPECT_FLOAT_EQ(raise->param1, 10.0f);
    EXPECT_FLOAT_EQ(raise->param2, 15.0f);
    SVWeapon* shield = special(u, 1);
    EXPECT_FLOAT_EQ(shield->effectPercent, 0.75f);
    EXPECT_EQ((std::vector<float>{shield->duration, shield->param1, shield->param2}),
              (std::vector<float>{10, 20, 30}));
    EXPECT_EQ(u->magicImmune, 1);
    EXPECT_NE(u->effectAnchor.get(), nullptr);
    u->destroy();
    Unit* noter = make(1045);
    EXPECT_EQ(noter->weapons.size(), 1u);
    EXPECT_TRUE(noter->extraWeapons.empty());
    EXPECT_FLOAT_EQ(weapon(noter, 0)->getStat("coolDownDuration"), 20.0f);
    noter->destroy();
}

TEST_F(HordeKindsTest, CultistAndGhostCarryGreenBladesTheLeftMirrored) {
    for (const int32_t type : {1046, 1048}) {
        Unit* u = make(type);
        Model* right = partNamed(u, "green_sword_handle.rkm2");
        Model* left = partNamed(u, "sword_handle.rkm2");
        ASSERT_NE(right, nullptr);
        ASSERT_NE(left, nullptr);
        EXPECT_EQ((std::vector<float>{right->scaleX, right->scaleY, right->scaleZ}), (std::vector<float>{1, 1, 1}));
        EXPECT_EQ((std::vector<float>{left->scaleX, left->scaleY, left->scaleZ}),
                  (std::vector<float>{0.7f, -0.7f, 0.7f}));
        // The cultist's blades glow unlit, the ghost's take the light.
        size_t blades = 0, unlitBlades = 0;
        for (Model* handle : {right, left}) {
            for (int32_t c = 0; c < handle->getNumChildren(); ++c) {
                const auto* blade = dynamic_cast<const Model*>(handle->getChildAt(c));
                if (!blade || blade->modelName != "green_sword_blades.rkm2") continue;
                ++blades;
                unlitBlades += blade->ignoreLighting;
            }
        }
        EXPECT_EQ(blades, 2u) << type;
        EXPECT_EQ(unlitBlades, type == 1046 ? 2u : 0u) << type;
        u->destroy();
    }
    Unit* cultist = make(1046);
    SVWeapon* w = weapon(cultist, 0);
    EXPECT_EQ(w->getDamageType(), 11);
    EXPECT_FLOAT_EQ(w->getEffectDelay(), 0.5f);
    EXPECT_FLOAT_EQ(w->getStat("coolDownDuration"), 3.0f);
    EXPECT_FLOAT_EQ(w->manaDrainChance, 1.0f);
    EXPECT_FLOAT_EQ(w->manaDrainAmount, 20.0f);
    EXPECT_FLOAT_EQ(cultist->moveAnimSpeedMultiplier, 1.35f);
    EXPECT_EQ(cultist->magicImmune, 1);
    ASSERT_NE(cultist->findMeshSettings("book"), nullptr);
    EXPECT_EQ(cultist->findMeshSettings("book")->visible, 0);
    cultist->destroy();
}

TEST_F(HordeKindsTest, SpiritsBleedNothingAndCurse) {
    Unit* wraith = make(1047);
    EXPECT_FLOAT_EQ(wraith->bleedAmount, 0.0f);
    EXPECT_FLOAT_EQ(weapon(wraith, 0)->curseChance, 1.0f);
    EXPECT_FLOAT_EQ(weapon(wraith, 0)->curseAmount, 15.0f);
    EXPECT_EQ(wraith->stunAnimationName, "idle");
    wraith->destroy();
    Unit* ghost = make(1048);
    EXPECT_FLOAT_EQ(ghost->bleedAmount, 0.0f);
    EXPECT_FLOAT_EQ(weapon(ghost, 0)->curseAmount, 5.0f);
    EXPECT_EQ(aiParams(ghost, 0), (std::vector<float>{20, 15, 25, 6, 10, 0}));
    ghost->destroy();
}

TEST_F(HordeKindsTest, SpidersBiteAndLeapWithTheRecordsStun) {
    for (const bool withRecord : {false, true}) {
        if (withRecord) {
            UnitData* record = h.record(1049, kHordeTeam, 3);
            record->params[0] = 0.6f;
            record->params[1] = 1.5f;
        } else {
            h.dropRecord(1049, kHordeTeam);
        }
        Unit* u = Unit::create(1049, kHordeTeam, 0);
        ASSERT_EQ(u->weapons.size(), 2u);
        SVWeapon* bite = weapon(u, 0);
        SVWeapon* leap = weapon(u, 1);
        for (SVWeapon* w : {bite, leap}) {
            EXPECT_FLOAT_EQ(w->getBaseStat("stunChance"), withRecord ? 0.6f : 0.25f);
            EXPECT_FLOAT_EQ(w->stunTime, withRecord ? 1.5f : 3.0f);
        }
        EXPECT_FLOAT_EQ(bite->getStat("coolDownDuration"), 3.0f);
        EXPECT_FLOAT_EQ(bite->variantWeight, 0.5f);
        EXPECT_FLOAT_EQ(leap->getBaseStat("range"), 300.0f);
        EXPECT_FLOAT_EQ(leap->getBaseStat("maxRange"), 400.0f);
        EXPECT_FLOAT_EQ(leap->getStartDelay(), 0.25f);
        EXPECT_FLOAT_EQ(leap->getStat("coolDownDuration"), 10.0f);
        EXPECT_EQ(leap->useKind, GameWeapon::kChargeAttack);
        EXPECT_EQ(leap->hitSounds, std::vector<std::string>{"spider1.wav"});
        EXPECT_TRUE(u->hitAnimationName.empty());
        u->destroy();
    }
    Unit* leopard = make(1050);
    EXPECT_FLOAT_EQ(leopard->getStat("rangedDamageReductionPercent"), 0.3f);
    EXPECT_FLOAT_EQ(weapon(leopard, 1)->getStartDelay(), 0.05f);
    EXPECT_EQ(aiParams(leopard, 0), (std::vector<float>{1, 500, 0, 0, 0, 0}));
    leopard->destroy();
    Unit* burrow = make(1051);
    SVWeapon* bite = weapon(burrow, 0);
    EXPECT_EQ((std::vector<float>{bite->poisonChance, bite->minPoisonDamage, bite->maxPoisonDamage, bite->poisonSlow,
                                  bite->poisonTime}),
              (std::vector<float>{1, 1, 2, 0.25f, 10}));
    EXPECT_EQ(aiParams(burrow, 0), (std::vector<float>{6, 5, 10, 0.5f, 0, 0}));
    EXPECT_EQ(aiParams(burrow, 1), (std::vector<float>{8, 500, 0.5f, 0, 0, 0}));
    burrow->destroy();
    Unit* giant = make(1052);
    EXPECT_TRUE(weapon(giant, 0)->selfKnockback && weapon(giant, 0)->noPushBack);
    EXPECT_EQ(giant->bodyFallSound, 1);
    giant->destroy();
}

// The armour shows only on the giant spider.
TEST_F(HordeKindsTest, OnlyTheGiantSpiderKeepsItsArmour) {
    for (const auto& [type, variant, armour] :
         {std::tuple{1049, 3, false}, std::tuple{1050, 4, false}, std::tuple{1051, 0, false},
          std::tuple{1052, 2, true}}) {
        Unit* u = make(type);
        const MeshSettings* settings = u->findMeshSettings("armor");
        ASSERT_NE(settings, nullptr) << type;
        EXPECT_EQ(settings->visible, armour) << type;
        EXPECT_EQ(u->getMaterialFrame(), variant) << type;
        u->destroy();
    }
}

TEST_F(HordeKindsTest, CatapultLobsAfterItsFirstCooldown) {
    Unit* u = make(1053);
    SVWeapon* w = weapon(u, 0);
    EXPECT_FLOAT_EQ(w->wallTargetChance, 0.2f);
    EXPECT_TRUE(w->isCoolingDown());
    EXPECT_FLOAT_EQ(u->centerOffset[1], 50.0f);
    EXPECT_FLOAT_EQ(u->radius, 60.0f);
    EXPECT_EQ(u->isArtillery, 1);
    EXPECT_EQ(u->siegePriority, 2);
    EXPECT_EQ(u->targetsBehindWalls, 1);
    EXPECT_EQ(u->marksMeleeAttacker, 1);
    EXPECT_FLOAT_EQ(u->bleedAmount, 0.0f);
    EXPECT_EQ(u->announceArrival, 1);
    EXPECT_EQ(u->getColor(), 0xCCCCCC);
    EXPECT_EQ(w->startSounds, std::vector<std::string>{"catapult_retract.wav"});
    EXPECT_EQ(w->hitSounds, std::vector<std::string>{"catapult_release.wav"});
    EXPECT_EQ(w->projectileRef, 21);
    EXPECT_EQ(w->projectileType, 802);
    EXPECT_EQ(w->getDamageType(), 10);
    EXPECT_TRUE(w->heavyHit);
    EXPECT_FLOAT_EQ(w->getBaseStat("minRange"), 150.0f);
    EXPECT_FLOAT_EQ(w->aoe, 180.0f);
    EXPECT_FLOAT_EQ(w->spread, 60.0f);
    EXPECT_EQ(aiParams(u, 0), (std::vector<float>{9, 300, 999999, 999999, 0, 0}));
    h.step(35 * 30 - 3);
    EXPECT_TRUE(w->isCoolingDown());
    h.step(6);
    EXPECT_FALSE(w->isCoolingDown());
    u->destroy();
    UnitData* record = h.record(1053, kHordeTeam, 2);
    record->params[0] = 0.7f;
    Unit* withRecord = Unit::create(1053, kHordeTeam, 0);
    EXPECT_FLOAT_EQ(weapon(withRecord, 0)->wallTargetChance, 0.7f);
    withRecord->destroy();
}

// Every kind here at levels 1 to 6 with its record, and at 1, 3 and 5
// without: the names it uses are in the bundle, and the stats are the
// record's but those the recipes write.
TEST_F(HordeKindsTest, EveryKindFindsItsContentAndTakesTheRecordsStats) {
    for (int32_t type = kFirstHordeType; type <= kLastHordeType; ++type) {
        for (int32_t level = 1; level <= 6; ++level) {
            UnitData* record = h.record(type, kHordeTeam, level);
            Unit* u = Unit::create(type, kHordeTeam, 0);
            for (const auto& [name, storage] : record->statStorage) {
                if (!storage) continue;
                float want = std::clamp(record->getStat(name), u->getStatMin(name), u->getStatMax(name));
                if (name == "speedStat" && type >= 1031 && type <= 1033) want *= 0.75f;
                if (name == "rangedDamageReductionPercent" && type == 1050) want = 0.3f;
                EXPECT_FLOAT_EQ(u->getStat(name), want) << type << " level " << level << " " << name;
            }
            u->destroy();
        }
        for (int32_t level : {1, 3, 5}) make(type, level)->destroy();
    }
    EXPECT_EQ(UnitContentLog::missCount(), 0);
    for (const std::string& miss : UnitContentLog::misses()) ADD_FAILURE() << miss;
}

TEST_F(HordeKindsTest, EveryKindBuildsAlikeFromOneSeed) {
    const auto buildAll = [&](bool localDrawBetween) {
        seedRandom(4218);
        std::string digest;
        for (int32_t type = kFirstHordeType; type <= kLastHordeType; ++type) {
            Unit* u = make(type, 3, type % 2 == 0);
            digest += test::UnitHarness::digest(*u);
            for (GameWeapon* w : u->weapons) digest += std::to_string(w->getStat("coolDownDuration")) + " ";
            u->destroy();
            if (localDrawBetween) localRandomFloat(0.0f, 1.0f);
        }
        deleteDeferredObjects();
        return digest;
    };
    EXPECT_EQ(buildAll(false), buildAll(true));
}

TEST_F(HordeKindsTest, AnyLevelBuildsEveryKind) {
    for (const int32_t level : {0, INT_MAX}) {
        for (int32_t type = kFirstHordeType; type <= kLastHordeType; ++type) {
            Unit* u = make(type, level, true);
            EXPECT_EQ(u->level, level);
            EXPECT_FALSE(u->weapons.empty()) << type;
            if (type == 1029) {
                EXPECT_FLOAT_EQ(weapon(u, 0)->getStat("coolDownDuration"), level == 0 ? 7.5f : 4.5f);
            }
            u->destroy();
        }
    }
}

}  // namespace
}  // namespace keld
