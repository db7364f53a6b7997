// The skeleton and ghoul kinds 1000 to 1015: their rows of the kind table,
// each kind's weapons, gear, auras and AI, the draws of construction, the
// record's stats, level extremes and the content they name.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "framework/fighters/Game3DAura.h"
#include "game/units/kinds/KindBuilder.h"
#include "tests/game/units/KindTableCheck.h"
#include "tests/game/units/kinds/SkeletonGoblinChecks.h"

namespace keld {
namespace {

using test::attachedAt;
using test::expectAIs;
using test::expectWeapon;
using test::mainWeapon;
using test::specialWeapon;

const std::vector<int32_t> kSkeletonGhoulTypes = {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007,
                                     1008, 1009, 1012, 1013, 1014, 1015};

class SkeletonGhoulKinds : public ::testing::Test {
protected:
    test::UnitHarness h{2170};
};

// Its own harness: no other may live beside it.
TEST(SkeletonGhoulKindTable, Rows) {
    const char* skeleton = "skeleton.rkm2";
    const char* ghoul = "ghoul.rkm2";
    const auto row = [&](int32_t type, int32_t race, int32_t mode, int32_t target, float scale,
                         std::vector<int32_t> ais, const char* body, int32_t draws) {
        return test::KindRow{type, race, mode, target, scale, 20.0f, 40.0f * scale, 1, std::move(ais),
                             {body, body, body}, draws};
    };
    // The runner's targeting mode is drawn: its own test below.
    test::expectKindRows({
        row(1000, 100, 9, 2, 1.05f, {}, skeleton, 3),
        row(1002, 100, 9, 2, 1.05f, {3, 4}, skeleton, 2),
        row(1003, 100, 11, 2, 1.2f, {}, skeleton, 2),
        row(1004, 100, 9, 2, 1.2f, {2}, skeleton, 2),
        row(1005, 100, 9, 2, 1.15f, {}, skeleton, 2),
        row(1006, 100, 9, 2, 1.2f, {2}, skeleton, 2),
        row(1007, 100, 0, 3, 1.05f, {}, skeleton, 2),
        row(1008, 100, 16, 2, 1.08f, {}, skeleton, 2),
        row(1009, 100, -1, 3, 1.08f, {}, skeleton, 2),
        row(1012, 100, 9, 2, 1.85f, {}, skeleton, 2),
        row(1013, 201, 15, 2, 1.15f, {}, ghoul, 2),
        row(1014, 201, 9, 2, 1.2f, {6, 8}, ghoul, 2),
        row(1015, 201, 9, 2, 1.5f, {}, ghoul, 2),
    });
}

TEST_F(SkeletonGhoulKinds, TheWarriorRunsFastWhenItsFirstDrawIsAtMostPointFifteen) {
    const float speed = h.record(1000, 3, 1)->getStat("speedStat");
    bool seenFast = false, seenPlain = false;
    for (int32_t seed = 1; seed <= 24; ++seed) {
        seedRandom(seed);
        const bool fast = randomFloat(0.0f, 1.0f) <= 0.15f;
        seedRandom(seed);
        const int32_t before = syncRandomDrawCount();
        Unit* u = h.build(1000, 3, 1, true);
        EXPECT_EQ(syncRandomDrawCount() - before, 3);
        EXPECT_FLOAT_EQ(u->moveAnimSpeedMultiplier, fast ? 1.35f : 0.95f) << seed;
        EXPECT_FLOAT_EQ(u->getStat("speedStat"), fast ? speed * 1.35f : speed) << seed;
        (fast ? seenFast : seenPlain) = true;
        u->destroy();
    }
    EXPECT_TRUE(seenFast && seenPlain);
}

TEST_F(SkeletonGhoulKinds, TheWarriorAtLevelsOneAndSix) {
    struct Row {
        int32_t level;
        float hp, damage, cooldown;
    };
    for (const Row& r : {Row{1, 60.0f, 10.0f, 4.0f}, Row{6, 95.0f, 20.0f, 1.5f}}) {
        Unit* u = h.build(1000, 3, r.level, true);
        EXPECT_FLOAT_EQ(u->getStat("hpStat"), r.hp);
        EXPECT_FLOAT_EQ(u->getStat("damageStat"), r.damage);
        SVWeapon* w = mainWeapon(*u);
        expectWeapon(w, {{"coolDownDuration", r.cooldown}, {"effectArc", 90.0f}, {"shootThrough", 0.0f},
                         {"effectDelay", 0.66f}, {"attackSpeed", 0.8f}, {"range", 40.0f}, {"maxRange", 50.0f},
                         {"force", 0.0f}, {"minDamage", 0.0f}, {"maxDamage", 0.0f}},
                     "1000");
        EXPECT_TRUE(w->coneStrike);
        EXPECT_EQ(w->attackAnimation, "attack");
        EXPECT_TRUE(w->animationVariants);
        Model* shield = attachedAt(u, "l_hand", "human_equipment_shield1.rkm2");
        ASSERT_NE(shield, nullptr);
        EXPECT_EQ(shield->getMaterialFrame(), shield->getMaterialFrameCount() - 1);
        EXPECT_TRUE(u->hasShield);
        Model* handle = attachedAt(u, "r_hand", "sword_handle02.rkm2");
        EXPECT_NE(attachedAt(handle, "blade", "undead_blades_small.rkm2"), nullptr);
        u->destroy();
    }
}

TEST_F(SkeletonGhoulKinds, TheRunnerDrawsItsTargetingFirstAndBuildsAlikeFromOneSeed) {
    bool seen18 = false, seen13 = false;
    for (int32_t seed = 1; seed <= 16; ++seed) {
        seedRandom(seed);
        const bool charge = randomFloat(0.0f, 1.0f) <= 0.25f;
        seedRandom(seed);
        const int32_t before = syncRandomDrawCount();
        Unit* u = h.build(1001, 3, 2, false);
        EXPECT_EQ(syncRandomDrawCount() - before, 4);
        EXPECT_EQ(u->targetingMode, charge ? 18 : 13) << seed;
        const std::string first = test::UnitHarness::digest(*u);
        u->destroy();
        seedRandom(seed);
        localRandomFloat(0.0f, 1.0f);
        Unit* again = h.build(1001, 3, 2, false);
        EXPECT_EQ(test::UnitHarness::digest(*again), first);
        (charge ? seen18 : seen13) = true;
        again->destroy();
    }
    EXPECT_TRUE(seen18 && seen13);
    Unit* u = h.build(1001, 3, 3, true);
    expectWeapon(mainWeapon(*u), {{"coolDownDuration", 2.0f}, {"range", 40.0f}, {"maxRange", 50.0f}}, "1001");
    expectAIs(*u, {{0, {200, 0, 0, 0, 0}}});
    EXPECT_FLOAT_EQ(u->getStat("rangedDamageReductionPercent"), 0.5f);
    EXPECT_TRUE(u->blocksWhileRunning);
    EXPECT_TRUE(u->hasShield);
    EXPECT_NE(test::partNamed(*u, "skeleton_equipment_addon_tunic.rkm2"), nullptr);
    u->destroy();
}

TEST_F(SkeletonGhoulKinds, TheShieldBearerAndTheHammerKnight) {
    Unit* bearer = h.build(1002, 3, 2, true);
    SVWeapon* w = mainWeapon(*bearer);
    expectWeapon(w, {{"effectArc", 120.0f}, {"shootThrough", 1.0f}, {"effectDelay", 0.33f},
                     {"coolDownDuration", 5.0f}, {"attackSpeed", 0.7f}, {"range", 40.0f}, {"maxRange", 60.0f}},
                 "1002");
    EXPECT_EQ(w->attackAnimation, "heavyattack");
    EXPECT_TRUE(w->animationVariants);
    EXPECT_TRUE(w->bladeSoundsWithForce);
    Model* shield = attachedAt(bearer, "l_hand", "human_equipment_shield2.rkm2");
    ASSERT_NE(shield, nullptr);
    EXPECT_FLOAT_EQ(shield->scaleX, 1.35f);
    EXPECT_FLOAT_EQ(shield->scaleZ, 1.35f);
    EXPECT_EQ(attachedAt(bearer, "head", "human_equipment_helmet2.rkm2")->getMaterialFrame(), 2);
    expectAIs(*bearer, {{3, {0, 0, 0, 0, 0}}, {4, {0, 0, 0, 0, 0}}});
    bearer->destroy();

    Unit* knight = h.build(1003, 3, 2, true);
    EXPECT_EQ(knight->walkAnimationName, "spear_walk");
    EXPECT_EQ(knight->idleAnimationName, "spear_idle");
    EXPECT_EQ(knight->strafeAnimationName, "spear_walk");
    EXPECT_EQ(knight->strafeOtherAnimationName, "spear_walk");
    EXPECT_EQ(knight->turnAnimationName, "spear_walk");
    EXPECT_TRUE(knight->hitAnimationName.empty());
    SVWeapon* hammer = mainWeapon(*knight);
    expectWeapon(hammer, {{"effectArc", 0.0f}, {"shootThrough", 1.0f}, {"useKind", 132.0f}, {"startDelay", 0.35f},
                          {"effectDelay", 0.66f}, {"coolDownDuration", 7.0f}, {"force", 150.0f}, {"range", 300.0f},
                          {"maxRange", 400.0f}},
                 "1003");
    EXPECT_EQ(hammer->attackAnimation, "unit_2handed_attack1");
    EXPECT_FALSE(hammer->animationVariants);
    EXPECT_TRUE(hammer->bluntSounds);
    EXPECT_FLOAT_EQ(hammer->bruiseChance, 1.0f);
    EXPECT_FLOAT_EQ(hammer->bruiseStaminaDrain, 20.0f);
    EXPECT_FLOAT_EQ(hammer->bruiseSlow, 0.5f);
    EXPECT_FLOAT_EQ(hammer->bruiseTime, 10.0f);
    Model* head = attachedAt(attachedAt(knight, "r_hand", "hammer_handle06.rkm2"), "hammer", "hammers_large.rkm2");
    EXPECT_TRUE(test::onlyMeshShown(head, "2"));
    Model* right = attachedAt(knight, "r_shoulder", "human_equipment_shoulder1.rkm2");
    ASSERT_NE(right, nullptr);
    EXPECT_FLOAT_EQ(right->scaleX, -1.0f);
    EXPECT_EQ(right->getMaterialFrame(), 2);
    EXPECT_TRUE(knight->ais.empty());
    knight->destroy();
}

TEST_F(SkeletonGhoulKinds, TheKnightsShieldIsTheOnlyLocalDraw) {
    const int32_t baseLocal = test::UnitHarness::localDraws([&] { h.build(1010, 3, 2, true)->destroy(); });
    for (int32_t seed : {3, 4, 5, 6}) {
        // The combatant's own look comes first, then the shield.
        seedLocalRandom(seed);
        localRandomInt(0, 30);
        const int32_t shieldNumber = localRandomInt(1, 3);
        seedLocalRandom(seed);
        const int32_t sync = syncRandomDrawCount();
        const int32_t local = localRandomDrawCount();
        Unit* u = h.build(1004, 3, 2, true);
        EXPECT_EQ(syncRandomDrawCount() - sync, 2);
        EXPECT_EQ(localRandomDrawCount() - local, baseLocal + 1);
        const std::string file = "human_equipment_shield" + std::to_string(shieldNumber) + ".rkm2";
        EXPECT_NE(attachedAt(u, "l_hand", file), nullptr) << file;
        EXPECT_TRUE(u->hasShield);
        expectAIs(*u, {{2, {150, 2, 6, 2, 5}}});
        u->destroy();
    }
}

TEST_F(SkeletonGhoulKinds, LevelCooldownsOfTheExecutionerCaptainWarriorAndGhoul) {
    struct Row {
        int32_t type, level;
        float cooldown;
    };
    for (const Row& r : {Row{1005, 1, 7.0f}, Row{1005, 6, 4.5f}, Row{1006, 1, 5.0f}, Row{1006, 6, 2.5f},
                         Row{1013, 1, 4.0f}, Row{1013, 6, 1.5f}, Row{1000, 0, 4.5f}, Row{1000, INT_MAX, 1.5f}}) {
        Unit* u = h.build(r.type, 3, r.level, true);
        EXPECT_FLOAT_EQ(mainWeapon(*u)->getStat("coolDownDuration"), r.cooldown) << r.type << " " << r.level;
        u->destroy();
    }
    Unit* u = h.build(1005, 3, 2, false);
    SVWeapon* w = mainWeapon(*u);
    expectWeapon(w, {{"range", 80.0f}, {"maxRange", 100.0f}, {"effectArc", 120.0f}}, "1005");
    EXPECT_TRUE(w->heavyHit);
    EXPECT_EQ(w->attackAnimation, "2handed_attack");
    EXPECT_EQ(u->walkAnimationName, "unit_2handed_walk");
    u->destroy();
}

TEST_F(SkeletonGhoulKinds, TheCaptainsAuraAndBlow) {
    Unit* u = h.build(1006, 3, 3, true);
    Game3DAura* aura = u->getAura("skCaptain");
    ASSERT_NE(aura, nullptr);
    EXPECT_TRUE(aura->friendly);
    EXPECT_FALSE(aura->affectsEmitter);
    EXPECT_FLOAT_EQ(aura->radius, 1000.0f);
    ASSERT_EQ(aura->modifications.size(), 2u);
    EXPECT_EQ(aura->modifications[0].statName, "defenseStat");
    EXPECT_FLOAT_EQ(aura->modifications[0].value, 50.0f);
    EXPECT_EQ(aura->modifications[1].statName, "hpRegen");
    EXPECT_FLOAT_EQ(aura->modifications[1].value, 6.0f);
    EXPECT_NE(aura->modifications[0].kind, 1);
    // The members: skeletons only, once they entered the battle (their race
    // is written after they joined its models).
    Unit* skeleton = h.place(h.build(1002, 3, 1, false), 3, 50.0f, 0.0f);
    Unit* ghoul = h.place(h.build(1013, 3, 1, false), 3, -50.0f, 0.0f);
    ASSERT_NE(aura->candidates.get(), nullptr);
    EXPECT_TRUE(aura->candidates->contains(skeleton));
    EXPECT_FALSE(aura->candidates->contains(ghoul));
    SVWeapon* w = mainWeapon(*u);
    EXPECT_FLOAT_EQ(w->disarmChance, 0.5f);
    EXPECT_FLOAT_EQ(w->disarmTime, 5.0f);
    EXPECT_TRUE(w->bladeSoundsWithForce);
    EXPECT_TRUE(u->bodyFallSound);
    expectAIs(*u, {{2, {150, 4, 8, 2, 3}}});
    for (Unit* x : {u, skeleton, ghoul}) x->destroy();
}

TEST_F(SkeletonGhoulKinds, TheBowKinds) {
    Unit* archer = h.build(1007, 3, 2, false);
    EXPECT_EQ(archer->targetTypeId, 3);
    EXPECT_EQ(archer->targetingMode, 0);
    SVWeapon* arrow = mainWeapon(*archer);
    expectWeapon(arrow, {{"projectileType", 805.0f}, {"projectileRef", 1.0f}, {"maxRange", 9000.0f},
                         {"coolDownDuration", 5.0f}, {"effectDelay", 1.0f},
                         {"projectileSpeed", 0.04f * archer->getStat("rangeStat")}},
                 "1007");
    EXPECT_FALSE(arrow->showShotEffect);
    EXPECT_EQ(archer->idleAnimationName, "bow_idle");
    EXPECT_EQ(archer->idleExitAnimationName, "bow_to_idle");
    EXPECT_EQ(archer->idleEnterAnimationName, "idle_to_bow");
    Model* bow = attachedAt(archer, "l_hand_bow", "bows.rkm2");
    EXPECT_EQ(archer->bowModel.get(), bow);
    EXPECT_TRUE(test::onlyMeshShown(bow, "1"));
    archer->destroy();

    Unit* sniper = h.build(1009, 3, 2, false);
    EXPECT_EQ(sniper->targetTypeId, 3);
    EXPECT_EQ(sniper->targetingMode, -1);
    expectWeapon(mainWeapon(*sniper), {{"projectileType", 801.0f}, {"projectileSpeed", 60.0f}, {"maxRange", 30000.0f}},
                 "1009");
    sniper->destroy();

    UnitData* record = h.record(1008, 3, 2);
    record->category = 0;
    Unit* longbow = Unit::create(1008, 3, 0);
    EXPECT_EQ(longbow->targetPriorities, (std::vector<int32_t>{12, 18}));
    EXPECT_EQ(longbow->targetingMode, 16);
    EXPECT_TRUE(longbow->prefersWalls);
    EXPECT_EQ(longbow->targetTypeId, 2);
    EXPECT_TRUE(longbow->teamPositionSpawn);
    expectWeapon(mainWeapon(*longbow),
                 {{"maxRange", 30000.0f}, {"projectileType", 807.0f}, {"projectileSpeed", 40.0f},
                  {"coolDownDuration", 15.0f}},
                 "1008");
    longbow->destroy();
}

TEST_F(SkeletonGhoulKinds, TheBoneGiant) {
    Unit* u = h.build(1012, 3, 2, true);
    SVWeapon* w = mainWeapon(*u);
    EXPECT_TRUE(w->selfKnockback);
    EXPECT_TRUE(w->noPushBack);
    expectWeapon(w, {{"coolDownDuration", 7.0f}, {"shootThrough", 1.0f}, {"range", 70.0f}, {"maxRange", 80.0f}},
                 "1012");
    EXPECT_TRUE(test::onlyMeshShown(attachedAt(u, "r_hand", "undead_bone_clubs.rkm2"), "3"));
    EXPECT_TRUE(u->bodyFallSound && u->bigFootsteps && u->advancing && u->teamPositionSpawn);
    EXPECT_TRUE(u->hitAnimationName.empty());
    u->destroy();
}

// One blow of the striker's main weapon on a fresh skeleton warrior (a
// character) beside it, from one seed: the synchronised draws and what the
// striker healed.
struct HitOutcome {
    int32_t draws;
    float healed;
};
HitOutcome hitACharacter(test::UnitHarness& h, Unit& striker, bool killing) {
    auto* victim = h.place(new Unit(1000, 1, 0), 1, 20.0f, 0.0f);
    victim->endStun();
    victim->maxHp = 100000.0f;
    victim->hp = killing ? 0.5f : 100000.0f;
    striker.maxHp = 1000.0f;
    striker.hp = 1.0f;
    seedRandom(17);
    const int32_t draws = test::UnitHarness::syncDraws(
        [&] { victim->onHitByWeapon(striker.weapons[0], &striker, victim->x, victim->y + 20.0f, victim->z); });
    const HitOutcome out{draws, striker.hp - 1.0f};
    victim->destroy();
    return out;
}

// The draws the weapon's life steal takes on a hit, and what it heals.
HitOutcome lifeStealOf(test::UnitHarness& h, Unit& striker, bool killing) {
    auto* w = dynamic_cast<SVWeapon*>(striker.weapons[0]);
    const float chance = w->lifeStealChance;
    w->lifeStealChance = 0.0f;
    const HitOutcome without = hitACharacter(h, striker, killing);
    w->lifeStealChance = chance;
    const HitOutcome with = hitACharacter(h, striker, killing);
    return {with.draws - without.draws, with.healed - without.healed};
}

TEST_F(SkeletonGhoulKinds, GhoulsStealLifeOnlyAsTheirWeaponsSay) {
    Unit* ghoul = h.build(1013, 3, 1, true);
    EXPECT_EQ(ghoul->targetingMode, 15);
    EXPECT_EQ(ghoul->siegePriority, 1);
    EXPECT_FLOAT_EQ(ghoul->moveAnimSpeedMultiplier, 1.35f);
    auto* placed = h.place(ghoul, 3, 0.0f, 0.0f);
    placed->endStun();
    const HitOutcome plain = lifeStealOf(h, *ghoul, false);
    EXPECT_EQ(plain.draws, 1);
    EXPECT_FLOAT_EQ(plain.healed, 0.0f);
    ghoul->destroy();

    Unit* tomb = h.place(h.build(1014, 3, 1, true), 3, 0.0f, 0.0f);
    tomb->endStun();
    EXPECT_FLOAT_EQ(lifeStealOf(h, *tomb, false).healed, 0.0f);
    const HitOutcome killing = lifeStealOf(h, *tomb, true);
    EXPECT_EQ(killing.draws, 1);
    EXPECT_FLOAT_EQ(killing.healed, 100.0f);
    tomb->destroy();
}

TEST_F(SkeletonGhoulKinds, TheTombGhoulsTwoBlowsAndTheOverseer) {
    Unit* u = h.build(1014, 3, 2, true);
    SVWeapon* undig = specialWeapon(*u);
    expectWeapon(undig, {{"effectArc", 360.0f}, {"shootThrough", 1.0f}, {"startDelay", 0.25f}, {"effectDelay", 0.1f},
                         {"force", 120.0f}, {"chance", 0.5f}, {"coolDownDuration", 4.0f}},
                 "1014 special");
    EXPECT_EQ(undig->attackAnimation, "undig");
    SVWeapon* claw = mainWeapon(*u);
    expectWeapon(claw, {{"coolDownDuration", 8.0f}, {"force", 80.0f}, {"effectArc", 90.0f}}, "1014");
    EXPECT_EQ(claw->attackAnimation, "claw_heavyattack");
    EXPECT_TRUE(claw->heavyHit);
    EXPECT_FLOAT_EQ(claw->killHealAmount, 100.0f);
    EXPECT_FLOAT_EQ(claw->lifeStealAmount, 0.0f);
    expectAIs(*u, {{6, {5, 10, 0.5f, 0, 0}}, {8, {400, 1, 0, 0, 0}}});
    Model* right = attachedAt(u, "r_hand", "equipment_ghoul_boneclaws.rkm2");
    ASSERT_NE(right, nullptr);
    EXPECT_FLOAT_EQ(right->scaleX, -1.0f);
    u->destroy();

    Unit* lord = h.build(1015, 3, 2, false);
    Unit* plain = h.build(1010, 3, 2, false);
    EXPECT_FLOAT_EQ(lord->getStat("speedStat"), plain->getStat("speedStat") * 0.75f);
    EXPECT_EQ(lord->getColor() & 0xFFFFFF, 0xC1C1C1);
    SVWeapon* w = mainWeapon(*lord);
    expectWeapon(w, {{"force", 400.0f}, {"coolDownDuration", 4.0f}, {"shootThrough", 1.0f}}, "1015");
    EXPECT_TRUE(w->selfKnockback);
    EXPECT_FLOAT_EQ(w->lifeStealChance, 1.0f);
    EXPECT_FLOAT_EQ(w->lifeStealAmount, 15.0f);
    EXPECT_FLOAT_EQ(w->killHealAmount, 100.0f);
    EXPECT_FLOAT_EQ(w->bruiseChance, 0.5f);
    Model* club = attachedAt(lord, "r_hand", "undead_bone_clubs.rkm2");
    ASSERT_NE(club, nullptr);
    EXPECT_FLOAT_EQ(club->scaleZ, 0.75f);
    EXPECT_FLOAT_EQ(club->scaleX, 1.0f);
    Game3DAura* aura = lord->getAura("ghoulLord");
    ASSERT_NE(aura, nullptr);
    EXPECT_FLOAT_EQ(aura->radius, 400.0f);
    ASSERT_EQ(aura->modifications.size(), 1u);
    EXPECT_EQ(aura->modifications[0].statName, "damageStat");
    EXPECT_EQ(aura->modifications[0].kind, 1);
    EXPECT_FLOAT_EQ(aura->modifications[0].value, 2.0f);
    for (Unit* x : {lord, plain}) x->destroy();
}

TEST_F(SkeletonGhoulKinds, RecordStatsButThoseTheRecipesWrite) {
    test::expectRecordStats(h, kSkeletonGhoulTypes,
                            {{1000, "speedStat"}, {1001, "speedStat"}, {1001, "rangedDamageReductionPercent"},
                             {1015, "speedStat"}});
}

TEST_F(SkeletonGhoulKinds, EveryKindFindsItsContent) { test::expectContent(h, kSkeletonGhoulTypes); }

TEST_F(SkeletonGhoulKinds, EveryKindBuildsAlikeFromOneSeed) { test::expectSameFromOneSeed(h, kSkeletonGhoulTypes, 4); }

TEST_F(SkeletonGhoulKinds, ExtremeLevelsBuildEveryKind) {
    for (int32_t level : {0, -7, INT_MAX}) {
        for (int32_t type : kSkeletonGhoulTypes) {
            for (bool withRecord : {false, true}) {
                Unit* u = h.build(type, 3, level, withRecord);
                EXPECT_EQ(u->weapons.size(), 1u) << type;
                u->destroy();
            }
        }
    }
    Unit* captain = h.build(1006, 3, INT_MAX, true);
    EXPECT_FLOAT_EQ(captain->getAura("skCaptain")->modifications[1].value, float(2.0 * double(INT_MAX)));
    captain->destroy();
}

}  // namespace
}  // namespace keld
