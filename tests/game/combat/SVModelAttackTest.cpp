// The combatant's attack on the kit (60 fps, a recording world): the refusals
// of an attack, the start's trace and shout, the effect's skills, smoke,
// sparks and one-attack buffs, the instant reload, the cone search with its
// arc, reach, wall rules and synchronised hit chance, the wider retry, the
// aimed Heavy Shot, and one exchange that both devices of a match compute
// alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/math/Vector.h"
#include "engine/data/DataCollection.h"
#include "engine/scene/Camera.h"
#include "engine/sound/SoundManager.h"
#include "framework/teams/GameTeam.h"
#include "game/effects/shots/MusketSmokeEffect.h"
#include "support/CombatAttackKit.h"

namespace keld {
namespace {

using test::AttackCombatant;
using test::CombatHarness;
using test::RecordingParticles;
using test::ShoutSounds;
using test::StandIn;

class SVModelAttackTest : public ::testing::Test {
protected:
    SVModelAttackTest() {
        a = attacker();
        forward = a->getForwardVector();
        forward.y = 0.0f;
    }
    ~SVModelAttackTest() override {
        for (auto& [number, side] : teams) {
            h.state.teams.erase(number);
            side->destroy();
        }
    }
    AttackCombatant* attacker(int32_t team = 1) {
        auto* c = h.place(new AttackCombatant(), team, 0.0f, 0.0f);
        c->radius = 0.0f;
        c->endStun();
        c->calls.clear();
        return c;
    }
    // A candidate at ground distance d, `turn` degrees off the facing.
    AttackCombatant* enemy(float d, float turn = 0.0f, int32_t team = 2) {
        Vector3 at = forward;
        rotateAboutY(at, turn);
        auto* c = h.place(new AttackCombatant(), team, at.x * d, at.z * d);
        c->radius = 0.0f;
        c->endStun();
        c->calls.clear();
        return c;
    }
    // A team of the battle whose wall count has reached its limit or not.
    GameTeam* team(int32_t number, bool atLimit) {
        GameTeam*& side = teams[number];
        if (!side) side = new GameTeam(number, false);
        side->wallCount = atLimit ? side->wallLimit : 0;
        h.state.teams[number] = side;
        return side;
    }
    SVWeapon* coneWeapon(float arc, float through, float range = 100.0f) {
        SVWeapon* w = a->weapon;
        w->setConeStrike(arc, through);
        w->range = range;
        w->maxRange = 999999.0f;
        w->minRange = 0.0f;
        w->coneHitChance = 1.0f;
        return w;
    }
    std::vector<Game3DModel*> search(SVWeapon* w) {
        a->findTargetsInCone(w, a->getAttackableEnemies());
        return a->hitModels;
    }

    CombatHarness h{41};
    ShoutSounds shouts;
    std::map<int32_t, GameTeam*> teams;
    AttackCombatant* a = nullptr;
    Vector3 forward{};
};

// --- The attack, its start, effect and finish ---------------------------------

TEST_F(SVModelAttackTest, AnAttackIsRefusedWhileDisarmedOrBehindAGuardBehavioursShield) {
    struct Row {
        const char* name;
        float disarmed;
        uint8_t blocking;
        bool guardAI;
        bool attacks;
        uint8_t blockingAfter;
        std::vector<std::string> calls;
    };
    const Row rows[] = {
        {"disarmed", 1.0f, 0, false, false, 0, {}},
        {"shield up, type 2 AI", 0.0f, 1, true, false, 1, {}},
        {"shield up, no guard AI", 0.0f, 1, false, true, 0, {"lowerShield rule"}},
        {"shield down, type 2 AI", 0.0f, 0, true, true, 0, {}},
    };
    for (const Row& row : rows) {
        AttackCombatant* c = attacker();
        c->disarmedTime = row.disarmed;
        c->blocking = row.blocking;
        c->guardAI = row.guardAI;
        EXPECT_EQ(c->useWeapon(), row.attacks) << row.name;
        EXPECT_EQ(c->weapon->isBusy(), row.attacks) << row.name;
        EXPECT_EQ(c->blocking, row.blockingAfter) << row.name;
        std::vector<std::string> lowered;
        std::copy_if(c->calls.begin(), c->calls.end(), std::back_inserter(lowered),
                     [](const std::string& call) { return call.rfind("lowerShield", 0) == 0; });
        EXPECT_EQ(lowered, row.calls) << row.name;
        c->interruptAttack(false);
    }
    // The AI list's own answer: a guard behaviour (type 2) refuses, one of
    // type 4 beside it lets the attack through.
    auto* guard = h.place(new test::StandInCombatant(StandIn::Melee, ""), 1, 0.0f, 0.0f);
    guard->endStun();
    guard->blocking = 1;
    guard->addAI(2, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(guard->useWeapon());
    guard->addAI(4, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(guard->useWeapon());
    guard->interruptAttack(false);
}

TEST_F(SVModelAttackTest, TheStartWritesItsTraceLineAndAddsOneToTheChecksum) {
    SVWeapon* w = a->weapon;
    w->setEffectDelay(0.25f);
    for (bool charge : {false, true}) {
        a->chargeWeapon = charge ? w : nullptr;
        const int32_t before = h.turns().checksum();
        a->startAttack(w);
        char line[128];
        std::snprintf(line, sizeof line, ">> %d: start attack -- %f --- chargeAttack = %d", a->unitNumber, 0.25,
                      charge ? 1 : 0);
        ASSERT_FALSE(h.lines().empty());
        EXPECT_EQ(h.lines().back(), line);
        EXPECT_EQ(h.turns().checksum(), before + 1);
    }
    a->chargeWeapon = nullptr;
}

TEST_F(SVModelAttackTest, AShoutComesFromTheGuardBreakerListOrTheGeneralOneOnTheLocalStream) {
    const std::vector<std::string> none;
    const auto& general = ShoutSounds::general();
    const auto& breaker = ShoutSounds::guardBreaking();
    struct Row {
        const char* name;
        bool guardBreaker;
        bool melee;
        std::vector<std::string> generalList, breakerList, fighterList;
        float breakerChance;
        const std::vector<std::string>* heardFrom;
        int32_t localDraws;
    };
    const Row rows[] = {
        {"empty lists (the fighter's own sound gives way)", true, true, {}, {}, general, 1.0f, nullptr, 0},
        {"plain blow", false, true, general, breaker, {}, 1.0f, &general, 2},
        {"guard breaker", true, true, general, breaker, {}, 1.0f, &breaker, 2},
        {"guard breaker, its list empty", true, true, general, {}, {}, 1.0f, &general, 2},
        {"guard breaker, its chance 0", true, true, general, breaker, {}, 0.0f, &general, 2},
        {"neither melee nor a projectile", true, false, general, breaker, {}, 1.0f, nullptr, 0},
    };
    SVWeapon* w = a->weapon;
    for (const Row& row : rows) {
        SoundManager::stopAll(-1, true, true);
        w->guardBreaker = row.guardBreaker;
        w->coneStrike = row.melee;
        a->attackShouts = row.generalList;
        a->attackShoutChance = 1.0f;
        a->heavyAttackShouts = row.breakerList;
        a->heavyAttackShoutChance = row.breakerChance;
        a->attackSounds = row.fighterList;
        a->attackSoundChance = 1.0f;
        const int32_t sync = CombatHarness::syncDraws([&] {
            EXPECT_EQ(CombatHarness::localDraws([&] { a->startAttack(w); }), row.localDraws) << row.name;
        });
        EXPECT_EQ(sync, 0) << row.name;
        EXPECT_EQ(a->attackSoundChance, 1.0f) << row.name;
        const std::vector<std::string> heard = h.playingSounds();
        if (!row.heardFrom) {
            EXPECT_TRUE(heard.empty()) << row.name;
            continue;
        }
        ASSERT_EQ(heard.size(), 1u) << row.name;
        EXPECT_NE(std::find(row.heardFrom->begin(), row.heardFrom->end(), heard[0]), row.heardFrom->end())
            << row.name << ": " << heard[0];
    }
    w->guardBreaker = true;
    SVWeapon copy(w);
    EXPECT_TRUE(copy.guardBreaker) << "a weapon's copy breaks guards too";
}

TEST_F(SVModelAttackTest, TheOwnWeaponsBlowUsesItsSkillsInOrderAndForestMagicForTheRightHandItem) {
    test::WornWeaponItem item(a->unitId, 7);
    SVWeapon* w = a->weapon;
    w->item = &item;
    const std::vector<std::string> four = {"skill 641", "skill 722 value 1", "skill 683", "skill 693"};
    std::vector<std::string> five = four;
    five.push_back("skill 709 weapon 7 0");
    struct Row {
        const char* name;
        bool own;
        const char* slot;
        std::vector<std::string> calls;
    };
    for (const Row& row : {Row{"own weapon of the right-hand item", true, "rhand", five},
                           Row{"own weapon of the left-hand item", true, "lhand", four},
                           Row{"not its own weapon", false, "rhand", {}}}) {
        a->equippedObjects.clear();
        a->equippedObjects[row.slot] = &item;
        a->ownWeapon = row.own;
        a->calls.clear();
        a->attackEffect(w);
        EXPECT_EQ(a->calls, row.calls) << row.name;
    }
    a->equippedObjects.clear();
    w->item = nullptr;
}

TEST_F(SVModelAttackTest, AGunpowderShotSmokesAlongTheTurnedFacingAndABallistaTowerSparks) {
    a->startPoint = {3.0f, 40.0f, -5.0f};
    RecordingParticles particles;
    SVWeapon* w = a->weapon;
    struct Row {
        const char* name;
        bool gunpowder;
        int32_t type;
        std::string animation;
        int32_t projectile;
        float turn;
        float size;
        bool sparks;
    };
    const Row rows[] = {
        {"aimed down", true, 0, "attack1_down_med", 1, -45.0f, 18.0f, false},
        {"aimed up, a large gun", true, 0, "attack1_up_med", 15, 45.0f, 32.0f, false},
        {"level", true, 0, "attack1", 1, 0.0f, 18.0f, false},
        {"a tower's gun smokes only", true, 2004, "attack1", 1, 0.0f, 18.0f, false},
        {"ballista tower", false, 2004, "attack1", 1, 0.0f, 0.0f, true},
        {"no gunpowder", false, 0, "attack1", 1, 0.0f, 0.0f, false},
    };
    for (const Row& row : rows) {
        a->gunpowder = row.gunpowder;
        a->typeId = row.type;
        w->attackAnimation = row.animation;
        w->projectileRef = row.projectile;
        w->projectileType = 803;
        particles.bursts.clear();
        const int32_t before = h.world().getNumChildren();
        // The shot itself is the fighter's: no projectile factory here.
        setFighterProjectileFactory(nullptr);
        a->attackEffect(w);
        MusketSmokeEffect* smoke = nullptr;
        for (int32_t i = 0; i < h.world().getNumChildren(); ++i) {
            if (auto* s = dynamic_cast<MusketSmokeEffect*>(h.world().getChildAt(i))) smoke = s;
        }
        if (row.size > 0.0f) {
            ASSERT_NE(smoke, nullptr) << row.name;
            Vector3 along = a->getForwardVector();
            rotateAboutX(along, row.turn);
            EXPECT_NEAR(smoke->direction.x, along.x, 1e-5f) << row.name;
            EXPECT_NEAR(smoke->direction.y, along.y, 1e-5f) << row.name;
            EXPECT_NEAR(smoke->direction.z, along.z, 1e-5f) << row.name;
            // The size sets the puffs' count and spread.
            EXPECT_EQ(smoke->puffCount, int32_t(row.size * 0.33f)) << row.name;
            EXPECT_FLOAT_EQ(smoke->spread, row.size * 0.15f) << row.name;
            EXPECT_EQ(smoke->x, 3.0f) << row.name;
            EXPECT_EQ(smoke->y, 40.0f) << row.name;
            EXPECT_EQ(smoke->z, -5.0f) << row.name;
            smoke->destroy();
        } else {
            EXPECT_EQ(smoke, nullptr) << row.name;
            EXPECT_EQ(h.world().getNumChildren(), before) << row.name;
        }
        if (!row.sparks) {
            EXPECT_TRUE(particles.bursts.empty()) << row.name;
            continue;
        }
        ASSERT_EQ(particles.bursts.size(), 1u) << row.name;
        const RecordingParticles::Burst& b = particles.bursts[0];
        EXPECT_EQ(b.type, 4u);
        EXPECT_EQ(b.count, 12);
        EXPECT_EQ(b.size, 24.0f);
        EXPECT_EQ(b.spread, 8.0f);
        EXPECT_EQ(b.x, 3.0f);
        EXPECT_EQ(b.y, 40.0f);
        EXPECT_EQ(b.z, -5.0f);
    }
}

TEST_F(SVModelAttackTest, TheOneAttackBuffEndsWithTheBlowAndASteadfastStanceTakesItsTargetTypeBack) {
    struct Row {
        const char* name;
        bool buff, steadfast;
        bool reapplied;
    };
    for (const Row& row : {Row{"buff and steadfast", true, true, true}, Row{"buff only", true, false, false},
                           Row{"steadfast only", false, true, false}}) {
        a->removeStatModificationsFrom("oneAttackBuff");
        a->removeStatModificationsFrom("steadfastDefense");
        if (row.buff) a->addStatModification("oneAttackBuff", "damageStat", false, -1, 5.0f, -1.0f);
        if (row.steadfast) a->addStatModification("steadfastDefense", "armorStat", false, -1, 10.0f, -1.0f);
        const std::string rockName = "steadFast" + a->getIdString();
        auto* rock = new DisplayObject();
        rock->setName(rockName);
        h.world().addChild(rock);
        bool rockThereOnReapply = false;
        // The stance holds the combatant with target type 0 and keeps its own.
        a->applyAIType(0);
        a->setAIType(7);
        a->onApplyTargetType = [&] { rockThereOnReapply = h.world().getChildByName(rockName) != nullptr; };
        a->calls.clear();
        a->attackEffect(a->weapon);
        a->onApplyTargetType = nullptr;
        EXPECT_FALSE(a->hasStatModificationFrom("oneAttackBuff")) << row.name;
        EXPECT_EQ(a->hasStatModificationFrom("steadfastDefense"), row.steadfast) << row.name;
        if (row.reapplied) {
            EXPECT_EQ(a->calls, std::vector<std::string>{"applyTargetType 7"}) << row.name;
            EXPECT_EQ(a->appliedTargetingMode, 7) << row.name;
            EXPECT_TRUE(rockThereOnReapply) << "the target type first, then the rocks";
            EXPECT_EQ(h.world().getChildByName(rockName), nullptr) << row.name;
        } else {
            EXPECT_TRUE(a->calls.empty()) << row.name;
            EXPECT_EQ(a->appliedTargetingMode, 0) << row.name;
            EXPECT_EQ(h.world().getChildByName(rockName), rock) << row.name;
        }
        rock->setName(std::string());
    }
}

TEST_F(SVModelAttackTest, AnInstantReloadReadiesTheCurrentWeaponOnOneSynchronisedRoll) {
    auto* spare = new SVWeapon;
    a->addWeapon(spare, false);
    struct Row {
        const char* name;
        float chance;
        bool current;
        bool reloading;
        bool ready;
        int32_t draws;
    };
    for (const Row& row : {Row{"chance 1, cooling down", 1.0f, true, false, true, 1},
                           Row{"chance 1, reloading", 1.0f, true, true, true, 1},
                           Row{"chance 0", 0.0f, true, false, false, 0},
                           Row{"chance 1, not the current weapon", 1.0f, false, false, false, 0}}) {
        SVWeapon* w = row.current ? a->weapon : spare;
        a->currentWeapon = a->weapon;
        a->instantReloadChance = row.chance;
        if (row.reloading) {
            w->setGroup(3, 5.0f, 0.0f);
            w->emptyGroup(false);
            w->reload(false);
            ASSERT_TRUE(w->isReloading()) << row.name;
        } else {
            w->coolDownDuration = 5.0f;
            w->startCooldown();
            ASSERT_TRUE(w->isCoolingDown()) << row.name;
        }
        EXPECT_EQ(CombatHarness::syncDraws([&] { a->finishAttack(w); }), row.draws) << row.name;
        EXPECT_EQ(!w->isCoolingDown() && !w->isReloading(), row.ready) << row.name;
        w->stopCooldown();
        w->stopReload();
        w->setGroup(0, 0.0f, 0.0f);
    }
}

// --- The cone search ------------------------------------------------------------

TEST_F(SVModelAttackTest, TheConeTakesWhatItsArcAndReachHold) {
    // Collection order: the farther ones ahead join first.
    AttackCombatant* far = enemy(60.0f);
    AttackCombatant* ahead = enemy(30.0f);
    AttackCombatant* left = enemy(40.0f, 40.0f);
    AttackCombatant* right = enemy(40.0f, -40.0f);
    AttackCombatant* behind = enemy(40.0f, 180.0f);
    AttackCombatant* beyond = enemy(110.0f);
    using List = std::vector<Game3DModel*>;
    struct Row {
        const char* name;
        float arc, through, range, maxRange, minRange;
        List struck;
    };
    const Row rows[] = {
        {"arc 0", 0.0f, 1.0f, 100.0f, 999999.0f, 0.0f, {far, ahead}},
        {"arc 360", 360.0f, 1.0f, 100.0f, 999999.0f, 0.0f, {far, ahead, left, right, behind}},
        {"arc 90", 90.0f, 1.0f, 100.0f, 999999.0f, 0.0f, {far, ahead, left, right}},
        {"arc 180: the apex at the attacker", 180.0f, 1.0f, 100.0f, 999999.0f, 0.0f, {far, ahead, left, right}},
        {"arc 270: the apex moves out", 270.0f, 1.0f, 100.0f, 999999.0f, 0.0f, {far, ahead, left, right, behind}},
        {"shootThrough 0, two at one angle", 90.0f, 0.0f, 100.0f, 999999.0f, 0.0f, {far}},
        {"maxRange 999999 reads range", 0.0f, 1.0f, 120.0f, 999999.0f, 0.0f, {far, ahead, beyond}},
        {"maxRange below it wins", 0.0f, 1.0f, 120.0f, 50.0f, 0.0f, {ahead}},
        {"minRange", 0.0f, 1.0f, 100.0f, 999999.0f, 35.0f, {far}},
        {"reach 0", 360.0f, 1.0f, 0.0f, 999999.0f, 0.0f, {}},
    };
    for (const Row& row : rows) {
        SVWeapon* w = coneWeapon(row.arc, row.through, row.range);
        w->maxRange = row.maxRange;
        w->minRange = row.minRange;
        List found;
        const int32_t draws = CombatHarness::syncDraws([&] { found = search(w); });
        EXPECT_EQ(found, row.struck) << row.name;
        if (row.through != 0.0f) {
            EXPECT_EQ(draws, int32_t(row.struck.size())) << row.name;
        }
    }
}

TEST_F(SVModelAttackTest, TheForcedTargetIsTheOnlyOneAStrikeOfOneCanTake) {
    AttackCombatant* ahead = enemy(30.0f);
    AttackCombatant* aside = enemy(30.0f, 20.0f);
    SVWeapon* w = coneWeapon(90.0f, 0.0f);
    a->strikeTargetOnly = 1;
    a->setTarget(aside);
    EXPECT_EQ(search(w), std::vector<Game3DModel*>{aside});
    a->strikeTargetOnly = 0;
    EXPECT_EQ(search(w), std::vector<Game3DModel*>{ahead});
}

TEST_F(SVModelAttackTest, TheHitChanceIsOneSynchronisedRollPerCandidateInReachInCollectionOrder) {
    std::vector<AttackCombatant*> inReach;
    for (float d : {20.0f, 40.0f, 60.0f}) inReach.push_back(enemy(d, 0.0f));
    enemy(120.0f);
    SVWeapon* w = coneWeapon(60.0f, 1.0f);
    w->coneHitChance = 0.5f;
    // A seed whose three rolls do not all agree, so the order shows.
    std::vector<bool> rolls;
    int32_t seed = 1;
    for (;; ++seed) {
        seedRandom(seed);
        rolls = {randomChance(0.5f), randomChance(0.5f), randomChance(0.5f)};
        if (std::count(rolls.begin(), rolls.end(), true) == 1 && !rolls[0]) break;
    }
    seedRandom(seed);
    std::vector<Game3DModel*> found;
    EXPECT_EQ(CombatHarness::syncDraws([&] { found = search(w); }), 3);
    std::vector<Game3DModel*> expected;
    for (size_t i = 0; i < rolls.size(); ++i) {
        if (rolls[i]) expected.push_back(inReach[i]);
    }
    EXPECT_EQ(found, expected) << "seed " << seed;
}

TEST_F(SVModelAttackTest, WallGuardsAndThoseBehindTheirOwnFullWallAreLeftOut) {
    team(1, true);
    struct Row {
        const char* name;
        int32_t targetType;
        int32_t behindWall;
        bool teamAtLimit;
        bool attackerIgnoresWalls;
        bool struck;
    };
    const Row rows[] = {
        {"on a wall (target type 3)", 3, 0, false, false, false},
        {"behind its own wall, its team at its limit", 0, 2, true, false, false},
        {"behind its own wall, its team below its limit", 0, 2, false, false, true},
        {"behind its own full wall, target type 5", 5, 2, true, false, true},
        {"behind its own full wall, the attacker ignores walls", 0, 2, true, true, true},
        {"behind another team's full wall", 0, 1, true, false, true},
        {"on a wall, the attacker ignores walls", 3, 0, false, true, false},
    };
    SVWeapon* w = coneWeapon(120.0f, 1.0f);
    for (const Row& row : rows) {
        AttackCombatant* c = enemy(30.0f);
        c->targetTypeId = row.targetType;
        c->behindWall = row.behindWall;
        team(2, row.teamAtLimit);
        a->ignoresWalls = row.attackerIgnoresWalls ? 1 : 0;
        std::vector<Game3DModel*> found;
        const int32_t draws = CombatHarness::syncDraws([&] { found = search(w); });
        EXPECT_EQ(found.size(), row.struck ? 1u : 0u) << row.name;
        EXPECT_EQ(draws, row.struck ? 1 : 0) << row.name;
        c->destroy();
    }
    a->ignoresWalls = 0;
}

TEST_F(SVModelAttackTest, AMissIsSearchedAgainWiderAndTheWeaponKeepsItsValues) {
    a->radius = 20.0f;
    AttackCombatant* near = enemy(45.0f, 30.0f);
    SVWeapon* w = coneWeapon(20.0f, 0.0f);
    w->maxRange = 10.0f;
    struct Row {
        const char* name;
        uint8_t retry;
        int32_t targetType;
        bool struck;
    };
    for (const Row& row : {Row{"auto-retarget", 1, 0, true}, Row{"no auto-retarget", 0, 0, false},
                           Row{"the wider search keeps the wall rules", 1, 3, false}}) {
        a->retryHitWithWiderReach = row.retry;
        near->targetTypeId = row.targetType;
        EXPECT_EQ(a->hitTest(w), row.struck) << row.name;
        EXPECT_EQ(a->hitModels.size(), row.struck ? 1u : 0u) << row.name;
        EXPECT_EQ(w->maxRange, 10.0f) << row.name;
        EXPECT_EQ(w->effectArc, 20.0f) << row.name;
    }
}

// --- The aimed Heavy Shot --------------------------------------------------------

TEST_F(SVModelAttackTest, AnAimedHeavyShotWaitsForItsActionThenLeavesDustAlongTheAim) {
    h.world().aimedAttacks = true;
    Camera* camera = h.world().camera();
    camera->setPosition(0.0f, 20.0f, 40.0f);
    camera->setRotation(0.0f, 0.0f, 0.0f);
    camera->updateRotation();
    const Vector3 aim = camera->getForwardVector();
    a->playerNumber = 1;
    a->startPoint = {2.0f, 30.0f, -4.0f};
    RecordingParticles particles;
    SVWeapon* w = a->weapon;
    w->projectileRef = 1;
    w->projectileType = 810;
    struct Row {
        const char* name;
        int32_t type;
        float range;
        float trail;
    };
    for (const Row& row : {Row{"Heavy Shot, range 5000", 115, 5000.0f, 3000.0f},
                           Row{"Heavy Shot, range 800", 115, 800.0f, 800.0f},
                           Row{"another aimed shot", 7, 5000.0f, 0.0f}}) {
        w->typeId = row.type;
        w->range = row.range;
        particles.rows.clear();
        const size_t executed = h.actions().executed.size();
        a->attackEffect(w);
        EXPECT_EQ(a->pendingAimedAttacks.size(), 1u) << row.name;
        EXPECT_TRUE(particles.rows.empty()) << "nothing before the action executes";
        for (int i = 0; i < 10 && h.actions().executed.size() == executed; ++i) h.step(1);
        ASSERT_EQ(h.actions().executed.size(), executed + 1) << row.name;
        EXPECT_EQ(h.actions().executed.back().actionId, 115) << row.name;
        EXPECT_EQ(h.actions().executed.back().intParam, a->unitNumber) << row.name;
        EXPECT_TRUE(a->pendingAimedAttacks.empty()) << row.name;
        if (row.trail == 0.0f) {
            EXPECT_TRUE(particles.rows.empty()) << row.name;
            continue;
        }
        ASSERT_EQ(particles.rows.size(), 1u) << row.name;
        const RecordingParticles::Row& dust = particles.rows[0];
        EXPECT_EQ(dust.from.x, 2.0f);
        EXPECT_EQ(dust.from.y, 30.0f);
        EXPECT_EQ(dust.from.z, -4.0f);
        EXPECT_NEAR(dust.to.x, 2.0f + aim.x * row.trail, 1e-2f) << row.name;
        EXPECT_NEAR(dust.to.y, 30.0f + aim.y * row.trail, 1e-2f) << row.name;
        EXPECT_NEAR(dust.to.z, -4.0f + aim.z * row.trail, 1e-2f) << row.name;
    }
    h.world().aimedAttacks = false;
}

// --- Both devices -------------------------------------------------------------------

// Two sword fighters trade blows with shouts, smoke and a half hit chance;
// each device has its own local stream and its own hero.
std::string runExchangeAsDevice(int32_t localTeam) {
    CombatHarness h(57);
    ShoutSounds shouts;
    std::vector<AttackCombatant*> fighters;
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t side = 1 + i % 2;
        auto* c = h.place(new AttackCombatant(StandIn::Melee), side, side == 1 ? -15.0f : 15.0f, float(i) * 10.0f);
        // Facing the other side.
        c->setRotation(0.0f, 90.0f, 0.0f);
        if ((c->getForwardVector().x > 0.0f) != (side == 1)) c->setRotation(0.0f, -90.0f, 0.0f);
        c->radius = 10.0f;
        c->endStun();
        c->weapon->setConeStrike(120.0f, i == 0 ? 1.0f : 0.0f);
        c->weapon->range = 30.0f;
        c->weapon->coneHitChance = 0.5f;
        c->weapon->guardBreaker = i % 3 == 0;
        c->weapon->coolDownDuration = 0.4f;
        c->attackShouts = ShoutSounds::general();
        c->heavyAttackShouts = ShoutSounds::guardBreaking();
        c->heavyAttackShoutChance = 1.0f;
        c->instantReloadChance = 0.5f;
        c->gunpowder = i == 1;
        fighters.push_back(c);
    }
    h.asDevice(localTeam, localTeam == 1 ? fighters[0] : fighters[1]);
    seedLocalRandom(localTeam * 1000);
    std::string trace;
    for (int round = 0; round < 6; ++round) {
        for (AttackCombatant* c : fighters) c->useWeapon();
        h.step(15);
    }
    for (const std::string& line : h.lines()) trace += line + "\n";
    for (int32_t sum : h.checksums()) trace += std::to_string(sum) + " ";
    return trace + "\n" + h.digest();
}

TEST(SVModelAttackLockstep, EitherDeviceComputesTheSameExchange) {
    const std::string first = runExchangeAsDevice(1);
    EXPECT_EQ(first, runExchangeAsDevice(2));
    EXPECT_NE(first.find("start attack"), std::string::npos) << first;
    EXPECT_NE(first.find("attack effect"), std::string::npos) << first;
    EXPECT_NE(first.find("hit by"), std::string::npos) << "the fighters struck each other";
}

}  // namespace
}  // namespace keld
