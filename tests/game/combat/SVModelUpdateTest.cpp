// The combatant's per-frame update on the kit: regeneration on the
// frame-count grid, wall repair, the behind-wall state with the intruder
// counts and castle healing, the dead combatant, the modes, the body fall,
// footsteps and breath; then one script as either device on the castle mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Functor.h"
#include "engine/data/DataCollection.h"
#include "engine/display/SkeletalController.h"
#include "engine/navigation/NavMesh.h"
#include "engine/files/ReadStream.h"
#include "engine/navigation/Path.h"
#include "framework/movement/Game3DMovement.h"
#include "framework/teams/GameTeam.h"
#include "game/abilities/SVAbility.h"
#include "game/data/SVData.h"
#include "game/effects/auras/AuraEffect.h"
#include "support/CombatAttackKit.h"
#include "support/CombatStaminaKit.h"
#include "tools/navigation/NavMeshWriter.h"

namespace keld {
namespace {

using test::StaminaCombatant;

// Keeps its heals with the frame counter they came on, the body falls, and
// adds to hpRegen for skill 729 what `regenBonus` says.
class UpdateCombatant : public StaminaCombatant {
public:
    struct Heal {
        int32_t frame;
        float amount;
    };
    std::vector<Heal> heals;
    std::vector<int32_t> bodyFalls;
    float regenBonus = 0.0f;
    bool completeNow = false;
    void heal(float amount) override {
        heals.push_back({updateCount, amount});
        StaminaCombatant::heal(amount);
    }
    void playBodyFall() override { bodyFalls.push_back(updateCount); }
    float modifyValueBySkill(int32_t id, float value, int32_t level) override {
        if (id == 729) return value + regenBonus;
        return StaminaCombatant::modifyValueBySkill(id, value, level);
    }
    bool isAnimationComplete() override { return completeNow; }
    // The attach points looked for, in order.
    std::vector<std::string> pointsAsked;
    bool hasAttachPoint(const std::string& name) override {
        pointsAsked.push_back(name);
        return StaminaCombatant::hasAttachPoint(name);
    }
    // The dash dust's strengths; the footstep trail's points.
    std::vector<float> dashDust;
    void makeDashDust(bool allDummies, float strength) override {
        dashDust.push_back(strength);
        StaminaCombatant::makeDashDust(allDummies, strength);
    }
    std::vector<Vector3> trail;
    GameWeapon* trailWeapon = nullptr;
    void trailFootstep(GameWeapon* first, float px, float py, float pz) override {
        trailWeapon = first;
        trail.push_back({px, py, pz});
    }
};

// The breath's particles besides the kit's bursts.
class BreathParticles : public test::RecordingParticles {
public:
    int32_t puffs = 0;
    Particle* spawnParticle(uint32_t type, int32_t, int32_t, int32_t, float, float, float, float, float, float,
                            float) override {
        if (type == 4) ++puffs;
        return nullptr;
    }
};

// The castle crystal's record with its heal amount.
class CrystalRecord : public SVData {
public:
    CrystalRecord() : SVData(2000) { registerStat("castleHeal", &heal_, 0.0f, 1000.0f, 8.0f); }

private:
    float heal_ = 0.0f;
};

class SVModelUpdateTest : public ::testing::Test {
protected:
    explicit SVModelUpdateTest(float fps = 30.0f) : h(23, fps) {
        test::writeStaminaBundle();
        h.state.teams[1] = &teamA;
        h.state.teams[2] = &teamB;
    }

    UpdateCombatant* combatant(int32_t team = 1, float x = 0.0f, float z = 0.0f) {
        auto* c = h.readyToMove(h.place(new UpdateCombatant(), team, x, z));
        c->heals.clear();
        c->lines.clear();
        return c;
    }

    test::CombatHarness h;
    GameTeam teamA{1, false};
    GameTeam teamB{2, false};
};

// The first heals of a combatant with the regeneration at 30 frames a second.
TEST_F(SVModelUpdateTest, RegenerationFollowsTheFrameCountGrid) {
    struct Row {
        const char* name;
        float hpRegen;
        float bonus;
        float timeScale;
        float amount;
        int32_t period;
    };
    for (const Row& row : {
             Row{"2.5 a second", 2.5f, 0.0f, 1.0f, 2.5f, 30},
             Row{"a quarter", 0.25f, 0.0f, 1.0f, 1.0f, 120},
             Row{"half speed", 2.0f, 0.0f, 0.5f, 2.0f, 60},
             Row{"none", 0.0f, 0.0f, 1.0f, 0.0f, 0},
             Row{"negative", -1.0f, 0.0f, 1.0f, 0.0f, 0},
             Row{"raised by 729", 0.0f, 1.5f, 1.0f, 1.5f, 30},
             Row{"time scale 0", 3.0f, 0.0f, 0.0f, 0.0f, 0},
         }) {
        auto* c = combatant();
        c->hpRegen = row.hpRegen;
        c->regenBonus = row.bonus;
        c->setTimeScale(row.timeScale);
        c->heals.clear();
        h.step(250);
        if (row.period == 0) {
            EXPECT_TRUE(c->heals.empty()) << row.name;
        } else {
            ASSERT_GE(c->heals.size(), 2u) << row.name;
            EXPECT_EQ(c->heals[0].amount, row.amount) << row.name;
            EXPECT_EQ(c->heals[1].frame - c->heals[0].frame, row.period) << row.name;
            EXPECT_EQ(c->heals[0].frame % row.period, 0) << row.name;
        }
        c->setTimeScale(1.0f);
        c->destroy();
    }
}

TEST_F(SVModelUpdateTest, RegenerationWritesItsTraceLine) {
    auto* c = combatant();
    c->hpRegen = 2.5f;
    h.step(31);
    char expected[64];
    std::snprintf(expected, sizeof expected, ">> %d: regen 2.500000", c->unitNumber);
    size_t found = 0;
    for (const std::string& line : h.lines()) found += line == expected;
    EXPECT_EQ(found, c->heals.size());
    EXPECT_GE(found, 1u);
}

// Walls of the own team within 400: the weakest, the first of equals; a
// period of a hundredth of a second is every frame.
TEST_F(SVModelUpdateTest, WallRepairHealsTheWeakestWallInRange) {
    auto* builder = combatant(1, 0.0f, 0.0f);
    auto wall = [&](int32_t team, float x, float hp, int32_t type = 2001) {
        auto* w = new UpdateCombatant();
        w->modelTypeId = 2;
        w->typeId = type;
        h.place(w, team, x, 100.0f);
        w->setStat("hpStat", 100.0f);
        w->maxHp = 100.0f;
        w->hp = hp;
        w->heals.clear();
        return w;
    };
    auto* first = wall(1, 100.0f, 50.0f);
    auto* second = wall(1, -100.0f, 50.0f);
    auto* far = wall(1, 500.0f, 10.0f);
    auto* enemy = wall(2, 50.0f, 10.0f);
    auto* gate = wall(1, 60.0f, 10.0f, 2002);
    builder->wallHealTime = 0.01f;
    // Equal: the first; then the other is the weaker; then equal again.
    h.step(1);
    EXPECT_EQ(first->heals.size(), 1u);
    EXPECT_TRUE(second->heals.empty());
    h.step(1);
    EXPECT_EQ(second->heals.size(), 1u);
    h.step(1);
    EXPECT_EQ(first->heals.size(), 2u);
    EXPECT_EQ(second->heals.size(), 1u);
    EXPECT_TRUE(far->heals.empty());
    EXPECT_TRUE(enemy->heals.empty());
    EXPECT_TRUE(gate->heals.empty());
    // At time scale 0 nothing periodic runs.
    builder->setTimeScale(0.0f);
    first->heals.clear();
    h.step(3);
    EXPECT_TRUE(first->heals.empty());
    builder->setTimeScale(1.0f);
}

// Team 1's wall line lies at x = -500 (behind: further out), team 2's at x = 500.
class SVModelBehindWallTest : public SVModelUpdateTest {
protected:
    SVModelBehindWallTest() {
        h.battle.castles[1] = {-500.0f, 0.0f, 1.0f, 0.0f};
        h.battle.castles[2] = {500.0f, 0.0f, -1.0f, 0.0f};
    }
    // Without a mesh the wall line alone decides.
    UpdateCombatant* walker(int32_t team, float x) {
        auto* c = combatant(team, x, 0.0f);
        c->movement->navMesh = nullptr;
        return c;
    }
    void moveTo(UpdateCombatant* c, float x) {
        c->x = x;
        h.step(1);
    }
};

TEST_F(SVModelBehindWallTest, AnIntruderCountsWhileBehindTheEnemyWall) {
    auto* c = walker(1, -700.0f);
    h.step(1);
    EXPECT_EQ(c->behindWallTeam, 1);
    EXPECT_EQ(teamB.enemiesBehindWall, 0);
    moveTo(c, 700.0f);
    EXPECT_EQ(c->behindWallTeam, 2);
    EXPECT_EQ(teamB.enemiesBehindWall, 1);
    EXPECT_EQ(teamA.enemiesBehindWall, 0);
    moveTo(c, -700.0f);
    EXPECT_EQ(c->behindWallTeam, 1);
    EXPECT_EQ(teamB.enemiesBehindWall, 0);
}

TEST_F(SVModelBehindWallTest, ModesThreeAndFiveTrackNothingAndFiveRegainsNoMana) {
    for (int32_t mode : {0, 3, 5}) {
        h.state.gameMode = mode;
        auto* c = walker(1, 700.0f);
        c->maxMp = 100.0f;
        c->mp = 0.0f;
        c->manaRecoveryStat = 3.0f;
        h.step(2);
        EXPECT_EQ(c->behindWallTeam, mode == 0 ? 2 : 0) << mode;
        EXPECT_EQ(c->mp > 0.0f, mode != 5) << mode;
        c->destroy();
        h.step(1);
        teamB.enemiesBehindWall = 0;
    }
    h.state.gameMode = 0;
}

// The filter's behindWall follows the wall's team only once that team is at its limit.
TEST_F(SVModelBehindWallTest, TheBehindWallPropertyWaitsForTheTeamsLimit) {
    auto* c = walker(2, -700.0f);
    h.step(1);
    EXPECT_EQ(c->behindWallTeam, 1);
    EXPECT_EQ(c->behindWall, teamA.hasReachedLimit() ? 1 : 0);
}

// The other side's live target filter follows "behindWall" as the update
// sets and clears it.
TEST_F(SVModelBehindWallTest, TheOtherSidesFilterFollowsTheBehindWallProperty) {
    h.world().teams = {1, 2};
    h.asDevice(1, nullptr);
    teamA.wallCount = teamA.wallLimit;
    auto* viewer = walker(2, 0.0f);
    auto* defender = walker(1, 0.0f);
    DataCollection* candidates = viewer->getTargetCandidates();
    ASSERT_TRUE(candidates->contains(defender));
    moveTo(defender, -700.0f);
    EXPECT_EQ(defender->behindWall, 1);
    EXPECT_FALSE(candidates->contains(defender)) << "behind the wall of the viewer's opposing team";
    moveTo(defender, 0.0f);
    h.step(1);
    EXPECT_EQ(defender->behindWall, 0);
    EXPECT_TRUE(candidates->contains(defender));
    teamA.wallCount = 0;
}

// A hero behind its own wall is healed by the crystal's amount on the tick
// frame, a quarter (at least 1) while an intruder stands behind it.
TEST_F(SVModelBehindWallTest, CastleHealingOnTheTickFrameQuarteredByIntruders) {
    CrystalRecord crystal;
    h.state.teamData[{1, 2000}] = &crystal;
    struct Row {
        const char* name;
        int32_t intruders;
        float healed;
    };
    for (const Row& row : {Row{"none", 0, 8.0f}, Row{"one intruder", 1, 2.0f}}) {
        auto* hero = walker(1, -700.0f);
        hero->modelSubTypeId = 2;
        hero->setStat("hpStat", 100.0f);
        hero->maxHp = 100.0f;
        hero->hp = 50.0f;
        h.battle.tick = 5;
        h.step(3);
        teamA.enemiesBehindWall = row.intruders;
        hero->heals.clear();
        h.step(3);
        EXPECT_TRUE(hero->heals.empty()) << row.name;
        h.battle.tick = 0;
        h.step(1);
        ASSERT_EQ(hero->heals.size(), 1u) << row.name;
        EXPECT_EQ(hero->heals[0].amount, row.healed) << row.name;
        h.battle.tick = 5;
        teamA.enemiesBehindWall = 0;
        hero->destroy();
        h.step(1);
    }
    h.state.teamData.clear();
}

// The dead: timers still count down; nothing regenerates, no skill hook asks.
TEST_F(SVModelUpdateTest, ADeadCombatantCountsDownButRegeneratesNothing) {
    auto* c = combatant();
    c->hpRegen = 5.0f;
    c->animateDeath = 0;
    c->removeAfterDeath = 0;
    c->disarmedTime = 1.0f;
    c->unrecorded.clear();
    c->die();
    c->lines.clear();
    c->heals.clear();
    h.step(31);
    EXPECT_LT(c->disarmedTime, 1.0f - 0.9f);
    EXPECT_TRUE(c->heals.empty());
    for (const char* hook : {"skill 734", "skill 722", "skill 709", "skill 690", "skill 641", "skill 627",
                             "skill 651", "skill 736", "skill 658"}) {
        EXPECT_EQ(std::count(c->lines.begin(), c->lines.end(), hook), 0) << hook;
    }
}

// A death animation ending 0.5 s after death: the body falls on the first
// frame with at most 0.18 s left.
TEST_F(SVModelUpdateTest, TheBodyFallsWith018SecondsLeft) {
    auto* c = combatant();
    c->modelTypeId = 1;
    c->animateDeath = 0;
    c->removeAfterDeath = 0;
    c->die();
    delayCall(SpecificFunctor(static_cast<Game3DModel*>(c), &Game3DModel::onFallen), nullptr, 0.5f);
    const int32_t start = c->updateCount;
    h.step(20);
    ASSERT_EQ(c->bodyFalls.size(), 1u);
    // 30 frames a second: the tenth frame (0.333 s) is the first at or below
    // 0.18 s left; the counter moves on after the update, so it reads start + 9.
    EXPECT_EQ(c->bodyFalls[0] - start, 9);
}

// Four steps a cycle: forward at 0.25 .. 1.0 with "dirt1" .. "dirt4",
// backward at 0.75 .. 0, the feet in reverse.
TEST_F(SVModelUpdateTest, FootstepsFireAtTheCyclesStepPoints) {
    for (bool forward : {true, false}) {
        auto* c = combatant();
        test::RecordingParticles dust;
        c->running = 1;
        c->stepsPerCycle = 4;
        c->animationState = 101;
        c->firstFrame = 0;
        c->lastFrame = 100;
        c->playbackSpeed = forward ? 1.0f : -1.0f;
        c->footstepIndex = 0;
        c->pointsAsked.clear();
        std::vector<float> at;
        for (int32_t f = 0; f <= 100; f += 5) {
            c->frameTime = float(forward ? f : 100 - f);
            const size_t before = dust.bursts.size();
            c->updateFootsteps();
            if (dust.bursts.size() > before) at.push_back(c->frameTime / 100.0f);
        }
        const std::vector<float> expected =
            forward ? std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f} : std::vector<float>{0.75f, 0.5f, 0.25f, 0.0f};
        EXPECT_EQ(at, expected) << forward;
        // The feet in order: "dirt1" .. "dirt4" forward, the other way back.
        EXPECT_EQ(dust.bursts.size(), 4u);
        const std::vector<std::string> feet = forward ? std::vector<std::string>{"dirt1", "dirt2", "dirt3", "dirt4"}
                                                      : std::vector<std::string>{"dirt4", "dirt3", "dirt2", "dirt1"};
        EXPECT_EQ(c->pointsAsked, feet) << forward;
        c->destroy();
    }
}

// A walk cycle on a looping bone track, which the state machine reads as
// complete at any time: four steps a cycle, not one every frame, the last on
// the frame the track wraps, whether or not a frame fell near its end.
TEST_F(SVModelUpdateTest, ALoopingBoneTracksFootstepsFireAtItsStepPoints) {
    struct Track : SkeletalController {
        float elapsed = 0.0f;
        void advance(float) override {}
        SkeletalTrack currentTrack() const override { return {true, true, 1.0f, elapsed}; }
    };
    struct Walker : StaminaCombatant {
        bool hasSkeletalAnimation() const override { return true; }
    };
    struct Row {
        const char* name;
        int32_t framesPerCycle;
        std::vector<int32_t> steps;
    };
    for (const Row& row : {Row{"30 frames", 30, {8, 15, 23, 30, 38, 45, 53, 60}},
                           Row{"25 frames", 25, {7, 13, 19, 25, 32, 38, 44, 50}}}) {
        Track track;
        auto* c = h.readyToMove(h.place(new Walker(), 1, 0.0f, 0.0f));
        ASSERT_TRUE(c->isAnimationComplete());
        c->boneController = &track;
        test::RecordingParticles dust;
        c->running = 1;
        c->stepsPerCycle = 4;
        c->animationState = 101;
        c->playbackSpeed = 1.0f;
        c->footstepIndex = 0;
        std::vector<int32_t> at;
        for (int32_t f = 0; f <= 2 * row.framesPerCycle; ++f) {
            track.elapsed = float(f % row.framesPerCycle) / float(row.framesPerCycle);
            const size_t before = dust.bursts.size();
            c->updateFootsteps();
            if (dust.bursts.size() > before) at.push_back(f);
        }
        EXPECT_EQ(at, row.steps) << row.name;
        c->boneController = nullptr;
        c->destroy();
    }
}

// Breath on snow draws only from the local stream; none for skeletons,
// mummies and spiders.
TEST_F(SVModelUpdateTest, BreathOnSnowDrawsLocallyAndSkipsTheBreathless) {
    h.state.terrainType = 4;
    for (int32_t race : {0, 100, 102, 202}) {
        // A race body: its head carries the breath.
        auto* c = h.readyToMove(h.spawn(test::StandIn::Melee, 1, 0.0f, 0.0f));
        c->raceTypeId = race;
        c->modelTypeId = 1;
        ASSERT_TRUE(c->hasAttachPoint("head"));
        BreathParticles puffs;
        const int32_t synced = test::CombatHarness::syncDraws([&] { h.step(90); });
        EXPECT_EQ(synced, 0) << race;
        EXPECT_EQ(puffs.puffs > 0, race == 0) << race;
        c->destroy();
    }
    h.state.terrainType = 0;
}

// The immunity aura follows heroImmune: shown from 1, gone below it.
TEST_F(SVModelUpdateTest, TheImmunityAuraFollowsHeroImmune) {
    auto* c = combatant();
    AuraEffect* ring = c->getGlowAura();
    ASSERT_NE(ring, nullptr);
    c->heroImmune = 1;
    h.step(1);
    EXPECT_TRUE(ring->hasAura("heroImmune1"));
    c->heroImmune = 0;
    h.step(1);
    EXPECT_FALSE(ring->hasAura("heroImmune1"));
}

// The first slowing source takes the slow factor down by its step once a
// second, for 5 s, never below 1 - its maximum; the others wait their turn.
TEST_F(SVModelUpdateTest, TheFirstSlowingSourceSlowsEachSecondDownToItsMaximum) {
    auto* c = combatant();
    h.battle.tick = 5;
    c->slowingSources = {{0.5f, 0.2f}, {0.9f, 0.9f}};
    h.step(3);
    EXPECT_EQ(c->slowFactor, 1.0f) << "only on the tick frame";
    std::vector<float> factors;
    for (int32_t second = 0; second < 4; ++second) {
        h.battle.tick = 0;
        h.step(1);
        factors.push_back(c->slowFactor);
        EXPECT_GT(c->slowTime, 4.9f) << second;
        h.battle.tick = 5;
        h.step(2);
    }
    const std::vector<float> expected = {0.8f, 0.6f, 0.5f, 0.5f};
    ASSERT_EQ(factors.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(factors[i], expected[i], 1e-5f) << i;
    // None listed: nothing slows.
    c->slowingSources.clear();
    c->endSlow();
    h.battle.tick = 0;
    h.step(1);
    EXPECT_EQ(c->slowFactor, 1.0f);
}

// An ability with a duration holds the mana back while it lasts.
TEST_F(SVModelUpdateTest, NoManaComesBackWhileAnAbilityLasts) {
    auto* c = combatant();
    c->maxMp = 100.0f;
    c->mp = 0.0f;
    c->manaRecoveryStat = 3.0f;
    auto* rage = new SVAbility(119, 1);
    c->addWeapon(rage, false);
    ASSERT_GT(rage->duration, 0.0f);
    rage->activate();
    ASSERT_EQ(c->activeSkillsById.count(119), 1u);
    h.step(10);
    EXPECT_EQ(c->mp, 0.0f);
    rage->deactivate();
    ASSERT_TRUE(c->activeSkillsById.empty());
    h.step(10);
    EXPECT_GT(c->mp, 0.0f);
}

// Dash dust of 0.4 each frame while dashing or swinging a charge attack.
TEST_F(SVModelUpdateTest, DashDustWhileDashingOrCharging) {
    auto* c = combatant();
    auto* charge = new SVWeapon;
    charge->useKind = GameWeapon::kChargeAttack;
    c->addWeapon(charge, false);
    struct Row {
        const char* name;
        bool dashing;
        GameWeapon* attacking;
        bool dust;
    };
    for (const Row& row : {Row{"standing", false, nullptr, false}, Row{"dashing", true, nullptr, true},
                           Row{"a charge attack", false, charge, true},
                           Row{"a plain attack", false, c->weapon, false}}) {
        c->dashDust.clear();
        c->dashing = row.dashing ? 1 : 0;
        c->attackingWeapon = row.attacking;
        c->update();
        c->dashing = 0;
        c->attackingWeapon = nullptr;
        EXPECT_EQ(c->dashDust, row.dust ? std::vector<float>{0.4f} : std::vector<float>{}) << row.name;
    }
}

// The target goes when the path to it gave up or it stands behind the wall
// of a third team; with nothing left to choose the combatant walks home.
TEST_F(SVModelUpdateTest, AGivenUpPathOrAThirdTeamsWallDropsTheTarget) {
    h.world().teams = {1, 2};
    h.asDevice(1, nullptr);
    struct Row {
        const char* name;
        bool failedPath;
        int32_t behindWall;
        bool dropped;
        bool home;
    };
    for (const Row& row : {Row{"a path", false, 0, false, false}, Row{"a failed path", true, 0, true, false},
                           Row{"behind a third team's wall", false, 3, true, false},
                           Row{"behind the other side's wall, nobody else", false, 2, true, true}}) {
        auto* c = combatant(1, 0.0f, 0.0f);
        auto* foe = combatant(2, 300.0f, 0.0f);
        c->x = 50.0f;
        c->spawnPosition = {-120.0f, c->y, 40.0f};
        c->setTarget(foe);
        foe->setIntProperty("behindWall", row.behindWall);
        Path& path = c->movement->path;
        path.clear();
        path.addWaypoint(-1, c->x, c->z, 0.0f);
        path.addWaypoint(-1, foe->x, foe->z, 0.0f);
        if (row.failedPath) path.markFailed();
        c->update();
        EXPECT_EQ(c->target == nullptr, row.dropped) << row.name;
        const bool home = c->movement->destination[0] == c->spawnPosition.x &&
                          c->movement->destination[2] == c->spawnPosition.z && c->movement->hasPath();
        EXPECT_EQ(home, row.home) << row.name;
        c->destroy();
        foe->destroy();
        h.step(1);
    }
}

// The War Rhino hands every footstep's foot to its first weapon's trail,
// with dust or without; other kinds hand none.
TEST_F(SVModelUpdateTest, TheRhinosFootstepsGoToItsFirstWeaponsTrail) {
    struct Row {
        const char* name;
        int32_t type;
        bool running;
        bool armored;
        size_t points;
    };
    for (const Row& row : {Row{"rhino running", 1103, true, false, 4}, Row{"rhino armoured", 1103, false, true, 4},
                           Row{"another kind", 1055, true, false, 0}}) {
        auto* c = combatant();
        test::RecordingParticles dust;
        c->typeId = row.type;
        c->running = row.running ? 1 : 0;
        c->armoredFootsteps = row.armored ? 1 : 0;
        c->stepsPerCycle = 4;
        c->animationState = 101;
        c->firstFrame = 0;
        c->lastFrame = 100;
        c->playbackSpeed = 1.0f;
        c->footstepIndex = 0;
        for (int32_t f = 0; f <= 100; f += 5) {
            c->frameTime = float(f);
            c->updateFootsteps();
        }
        ASSERT_EQ(c->trail.size(), row.points) << row.name;
        if (row.points > 0) {
            EXPECT_EQ(c->trailWeapon, c->weapons.front()) << row.name;
            const std::array<float, 3> first = c->getAttachPointPosition("dirt1", true);
            EXPECT_EQ(c->trail[0], (Vector3{first[0], first[1], first[2]})) << row.name;
        }
        c->destroy();
    }
}

// The castle mesh from the navigation tools: zone flag 2 on the wall ring.
std::unique_ptr<NavMesh> castleMesh() {
    const std::string bytes = navtools::writeNavMeshBytes(navtools::castlePolygons(), true, 1);
    auto mesh = std::make_unique<NavMesh>();
    ReadStream stream(bytes.data(), int32_t(bytes.size()));
    mesh->read(stream);
    return mesh;
}

// One script as either device: the intruder counts, the behind-wall teams
// and the checksums come out alike, whichever team is local; the castle
// land's owner decides, not the local team.
std::string runUpdateAsDevice(int32_t localTeam) {
    test::CombatHarness h(31, 30.0f);
    test::writeStaminaBundle();
    GameTeam a(1, false), b(2, false);
    h.state.teams[1] = &a;
    h.state.teams[2] = &b;
    h.state.landId = 6000;
    h.state.landOwners[6000] = 1;
    h.battle.castles[1] = {-80.0f, 0.0f, 1.0f, 0.0f};
    h.battle.castles[2] = {80.0f, 0.0f, -1.0f, 0.0f};
    std::unique_ptr<NavMesh> mesh = castleMesh();
    std::vector<UpdateCombatant*> fighters;
    for (int32_t i = 0; i < 4; ++i) {
        auto* c = h.readyToMove(h.place(new UpdateCombatant(), 1 + i % 2, -150.0f + 100.0f * i, 0.0f));
        c->movement->navMesh = mesh.get();
        c->hpRegen = 0.5f;
        fighters.push_back(c);
    }
    h.asDevice(localTeam, fighters[size_t(localTeam - 1)]);
    seedLocalRandom(localTeam * 1000);
    std::string trace;
    char line[96];
    // Walk across both wall rings (x -90 and 90 are wall zones).
    const float walk[] = {-150.0f, -90.0f, -50.0f, 0.0f, 90.0f, 150.0f, 90.0f, -90.0f};
    for (float x : walk) {
        for (UpdateCombatant* c : fighters) c->x = x + float(c->team) * 0.5f;
        h.step(4);
        std::snprintf(line, sizeof line, "x %.1f: intruders %d %d;", double(x), a.enemiesBehindWall,
                      b.enemiesBehindWall);
        trace += line;
        for (UpdateCombatant* c : fighters) trace += " " + std::to_string(c->behindWallTeam);
        trace += "\n";
    }
    for (int32_t sum : h.checksums()) trace += std::to_string(sum) + " ";
    for (UpdateCombatant* c : fighters) c->movement->navMesh = nullptr;
    return trace;
}

TEST(SVModelUpdateLockstep, EitherDeviceTracksTheSameIntruders) {
    const std::string first = runUpdateAsDevice(1);
    EXPECT_EQ(first, runUpdateAsDevice(2));
    // Someone was found behind the other team's wall on the way.
    EXPECT_NE(first.find("intruders 0 2"), std::string::npos) << first;
}

// Two sides that choose their targets and walk by themselves on the castle
// mesh: team 2 comes from inside the ring, team 1 waits behind its wall,
// which reaches its limit halfway (the filter then sees "behindWall").
// Each frame's digest, targets, what the filter leaves to choose from,
// behind-wall teams and properties and intruder counts, and the checksums.
struct UpdateCastleFight {
    std::vector<std::string> frames;
    std::vector<int32_t> checksums;
    int32_t mostIntruders = 0;
    int32_t targetsTaken = 0;
    // Combatant frames whose filter left out one of the four on the other side.
    int32_t leftOut = 0;
};

UpdateCastleFight castleFightAsDevice(int32_t localTeam) {
    // The teams outlive the harness: its combatants leave their counts.
    GameTeam a(1, false), b(2, false);
    test::CombatHarness h(47, 30.0f);
    test::writeStaminaBundle();
    a.gatePosition = {-90.0f, 0.0f, -10.0f};
    b.gatePosition = {90.0f, 0.0f, 10.0f};
    h.state.teams[1] = &a;
    h.state.teams[2] = &b;
    h.state.landId = 6000;
    h.state.landOwners[6000] = 1;
    h.battle.castles[1] = {-80.0f, 0.0f, 1.0f, 0.0f};
    h.battle.castles[2] = {80.0f, 0.0f, -1.0f, 0.0f};
    h.world().teams = {1, 2};
    std::unique_ptr<NavMesh> mesh = castleMesh();
    std::vector<UpdateCombatant*> all;
    for (int32_t i = 0; i < 4; ++i) {
        for (int32_t team : {1, 2}) {
            const float x = team == 1 ? -170.0f : -30.0f;
            auto* c = h.place(new UpdateCombatant(), team, x, -45.0f + 30.0f * float(i));
            c->movement->setNavMesh(mesh.get());
            c->movement->targetChoice = i % 2 ? Game3DMovement::CHOICE_RANDOM : Game3DMovement::CHOICE_NEAREST;
            all.push_back(c);
        }
    }
    for (UpdateCombatant* c : all) {
        h.readyToMove(c);
        c->movement->guardAgainstCollection(c->getTargetCandidates(), 200.0f, 200.0f, 15.0f, 0.5f);
    }
    h.asDevice(localTeam, all[size_t(localTeam - 1)]);
    seedLocalRandom(localTeam * 1000);
    UpdateCastleFight out;
    char line[64];
    for (int32_t frame = 0; frame < 90; ++frame) {
        if (frame == 45) a.wallCount = a.wallLimit;
        h.step(1);
        h.battle.calls.clear();
        std::string d = h.digest();
        for (UpdateCombatant* c : all) {
            auto* t = dynamic_cast<Game3DModel*>(c->movement->getAggroTarget());
            std::snprintf(line, sizeof line, " aggro %d behind %d %d", t ? t->unitNumber : -1, c->behindWallTeam,
                          c->behindWall);
            d += line;
            if (t) ++out.targetsTaken;
            // What the target filter leaves it to choose from.
            d += " from";
            int32_t choices = 0;
            for (Object* member : *c->getTargetCandidates()) {
                if (auto* m = dynamic_cast<Game3DModel*>(member)) d += " " + std::to_string(m->unitNumber);
                ++choices;
            }
            if (choices < 4) ++out.leftOut;
        }
        std::snprintf(line, sizeof line, " intruders %d %d", a.enemiesBehindWall, b.enemiesBehindWall);
        d += line;
        out.mostIntruders = std::max(out.mostIntruders, a.enemiesBehindWall);
        out.frames.push_back(d);
    }
    out.checksums = h.checksums();
    for (UpdateCombatant* c : all) c->movement->setNavMesh(nullptr);
    return out;
}

TEST(SVModelUpdateLockstep, EitherDeviceChoosesWalksAndCountsAlike) {
    const UpdateCastleFight first = castleFightAsDevice(1);
    const UpdateCastleFight second = castleFightAsDevice(2);
    // The script did something: targets were taken, team 2 got behind
    // team 1's wall and the filter then left some out.
    EXPECT_GT(first.targetsTaken, 0);
    EXPECT_GT(first.mostIntruders, 0);
    EXPECT_GT(first.leftOut, 0);
    ASSERT_EQ(first.frames.size(), second.frames.size());
    for (size_t i = 0; i < first.frames.size(); ++i) EXPECT_EQ(first.frames[i], second.frames[i]) << "frame " << i;
    EXPECT_EQ(first.checksums, second.checksums);
}

}  // namespace
}  // namespace keld
