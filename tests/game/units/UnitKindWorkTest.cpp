// The kinds' own work in a unit's frame: the war elephant's volley, the
// stationary kinds' hunt, the charge glow, the mages' shot, and the looks
// (casters, plague cloud, torch, priest, knight, turret) that must never
// touch the synchronised stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/files/File.h"
#include "engine/particles/SingleParticleEffects.h"
#include "engine/scene/model/Model.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/movement/Game3DMovement.h"
#include "game/effects/auras/AuraEffect.h"
#include "game/effects/fire/FlameEffect.h"
#include "game/units/kinds/KindRecipes.h"
#include "tests/support/UnitHarness.h"
#include "tests/engine/sound/WavBuilder.h"

namespace keld {
namespace {

using test::StandIn;
using test::StandInCombatant;

// One of the battle's shared single-particle systems while it lives: each
// particle and burst asked of it is kept (nothing is made).
class ParticleLog : public SingleParticleEffects {
public:
    struct Spawn {
        uint32_t type;
        int32_t count, r, g, b;
        float size, x, y, z, spread;
    };
    explicit ParticleLog(SingleParticleEffects*& slot) : slot_(slot), kept_(slot) { slot_ = this; }
    ~ParticleLog() override { slot_ = kept_; }
    ParticleLog(const ParticleLog&) = delete;
    ParticleLog& operator=(const ParticleLog&) = delete;

    Particle* spawnParticle(uint32_t type, int32_t r, int32_t g, int32_t b, float size, float x, float y, float z,
                            float, float, float) override {
        spawns.push_back({type, 1, r, g, b, size, x, y, z, 0.0f});
        return nullptr;
    }
    void spawnBurst(uint32_t type, int32_t count, int32_t r, int32_t g, int32_t b, float size, float x, float y,
                    float z, float spread, float, float, float, float) override {
        spawns.push_back({type, count, r, g, b, size, x, y, z, spread});
    }
    void spawnSphereInward(uint32_t type, int32_t count, int32_t r, int32_t g, int32_t b, float size, float x,
                           float y, float z, float, float, float, float) override {
        spawns.push_back({type, count, r, g, b, size, x, y, z, 0.0f});
    }
    std::vector<Spawn> spawns;

private:
    SingleParticleEffects*& slot_;
    SingleParticleEffects* kept_;
};

// A special weapon that keeps whom its wielder aimed at for each use; the
// use itself does nothing more, so a frame's draws are the unit's own.
class AimLog : public SVWeapon {
public:
    bool use() override {
        auto* f = dynamic_cast<Game3DModel*>(getWielder());
        aims.push_back(f ? f->target : nullptr);
        return true;
    }
    std::vector<Game3DModel*> aims;
};

class UnitKindWorkTest : public ::testing::Test {
protected:
    test::UnitHarness h{2142};

    Unit* unit(int32_t type, int32_t team, float px, float pz = 0.0f) {
        Unit* u = h.place(h.build(type, team, 1, false), team, px, pz);
        u->endStun();
        return u;
    }
    // The unit without its kind's recipe, for a test that gives it its own
    // weapons.
    Unit* bareUnit(int32_t type, int32_t team, float px, float pz = 0.0f) {
        const KindRecipe kept = replaceKindRecipe(type, nullptr);
        Unit* u = unit(type, team, px, pz);
        replaceKindRecipe(type, kept);
        return u;
    }
    // An enemy of team 1 of radius 20 at (x, z).
    StandInCombatant* enemy(float px, float pz) {
        StandInCombatant* e = h.spawn(StandIn::Melee, 1, px, pz);
        e->radius = 20.0f;
        return e;
    }
    static int32_t draws(const std::function<void()>& op) { return test::CombatHarness::syncDraws(op); }
    // The unit's next update falls on the start of a second.
    static void atSecond(Unit* u) { u->updateCount = 60; }
};

// Three enemies in reach, one too near and one too far: the first in reach
// is taken, each later one replaces it on a chance of 0.25 (one draw each),
// then one draw picks the archer. The shot goes at the choice; the main
// weapon and the old target come back.
TEST_F(UnitKindWorkTest, TheWarElephantShootsAtOneEnemyInReachAndTurnsBack) {
    for (int32_t seed : {1, 2, 3, 4, 5, 6}) {
        Unit* u = bareUnit(Unit::kWarElephantType, 3, 0.0f);
        u->radius = 20.0f;
        auto* main = new SVWeapon;
        main->range = 60.0f;
        u->addWeapon(main, true);
        u->selectWeapon(main, false);
        auto* volley = new AimLog;
        volley->minRange = 60.0f;
        volley->range = 120.0f;
        u->addSpecialWeapon(volley, true);
        // Edge to edge: 20, then 70, 90 and 110, then 155.
        StandInCombatant* near = enemy(50.0f, 0.0f);
        std::vector<StandInCombatant*> inReach = {enemy(110.0f, 0.0f), enemy(0.0f, 130.0f), enemy(-150.0f, 0.0f)};
        StandInCombatant* far = enemy(0.0f, -195.0f);
        u->setTarget(far);

        // What the stream will say, then the same stream for the unit.
        seedRandom(seed);
        Game3DModel* expected = inReach[0];
        for (size_t i = 1; i < inReach.size(); ++i) {
            if (randomChance(0.25f)) expected = inReach[i];
        }
        const std::string muzzle = "arrow" + std::to_string(randomInt(1, 4));
        seedRandom(seed);
        atSecond(u);
        EXPECT_EQ(draws([&] { u->update(); }), 3) << "seed " << seed;
        ASSERT_EQ(volley->aims.size(), 1u) << "seed " << seed;
        EXPECT_EQ(volley->aims[0], expected) << "seed " << seed;
        EXPECT_EQ(u->muzzleDummyName, muzzle) << "seed " << seed;
        EXPECT_EQ(u->currentWeapon, main) << "seed " << seed;
        EXPECT_EQ(u->target, far) << "seed " << seed;
        for (Game3DModel* m : std::vector<Game3DModel*>{u, near, inReach[0], inReach[1], inReach[2], far}) {
            m->destroy();
        }
    }
}

TEST_F(UnitKindWorkTest, TheWarElephantShootsOnlyOnTheSecondAndWithSomethingInReach) {
    struct Row {
        const char* name;
        float enemyX;
        bool onSecond;
        bool shoots;
    };
    for (const Row& row : {Row{"in reach", 110.0f, true, true}, Row{"between seconds", 110.0f, false, false},
                           Row{"too near", 50.0f, true, false}, Row{"too far", 190.0f, true, false}}) {
        Unit* u = bareUnit(Unit::kWarElephantType, 3, 0.0f);
        u->radius = 20.0f;
        auto* volley = new AimLog;
        volley->minRange = 60.0f;
        volley->range = 120.0f;
        u->addSpecialWeapon(volley, true);
        StandInCombatant* other = enemy(row.enemyX, 0.0f);
        u->updateCount = row.onSecond ? 60 : 61;
        const int32_t taken = draws([&] { u->update(); });
        EXPECT_EQ(volley->aims.size(), row.shoots ? 1u : 0u) << row.name;
        EXPECT_EQ(taken, row.shoots ? 1 : 0) << row.name << ": the archer's draw only";
        u->destroy();
        other->destroy();
    }
}

// A kind whose record does not move hunts with its weapon's reach, and
// again when the reach changes; one that moves keeps its order.
TEST_F(UnitKindWorkTest, AStationaryKindHuntsWithItsWeaponsReach) {
    struct Row {
        const char* name;
        bool record;
        float recordSpeed;
        bool hunts;
    };
    for (const Row& row : {Row{"speed 0", true, 0.0f, true}, Row{"speed 2", true, 2.0f, false},
                           Row{"no record", false, 0.0f, false}}) {
        Unit* u = h.build(1000, 3, 1, row.record);
        // The kind's speed as it enters the battle.
        if (row.record) h.record(1000, 3, 1)->speedStat = row.recordSpeed;
        h.place(u, 3, 0.0f, 0.0f);
        auto* w = new SVWeapon;
        w->range = 700.0f;
        u->addWeapon(w, true);
        u->selectWeapon(w, false);
        ASSERT_NE(u->movement, nullptr);
        const float before = u->movement->aggroRange;
        u->update();
        EXPECT_EQ(u->movement->aggroRange, row.hunts ? 700.0f : before) << row.name;
        if (row.hunts) {
            EXPECT_EQ(u->order, Game3DModel::ORDER_ATTACK_MOVE) << row.name;
            w->range = 900.0f;
            u->update();
            EXPECT_EQ(u->movement->aggroRange, 900.0f) << row.name;
            EXPECT_EQ(u->movement->chaseRange, 900.0f) << row.name;
        }
        u->destroy();
    }
}

// The charge glow's strength is the share of the charge already past.
TEST_F(UnitKindWorkTest, AChargedAttackGlowsAsItsChargeFills) {
    struct Row {
        const char* name;
        int32_t type;
        int32_t useKind;
        float charge;
        bool glows;
    };
    for (const Row& row : {Row{"charged leap", 1000, GameWeapon::kChargeAttack, 1.0f, true},
                           Row{"orc shaman's cast", Unit::kOrcShamanType, GameWeapon::kPlainWeapon, 1.0f, true},
                           Row{"plain weapon with a delay", 1000, GameWeapon::kPlainWeapon, 1.0f, false},
                           Row{"no charge time", 1000, GameWeapon::kChargeAttack, 0.0f, false}}) {
        ParticleLog sparks(Game3DModel::sharedSparkEffects);
        Unit* u = unit(row.type, 3, 0.0f);
        // Without its staff the caster's own glow stays out of the sparks.
        u->effectAnchor.reset();
        auto* w = new SVWeapon;
        w->useKind = row.useKind;
        w->setStartDelay(row.charge);
        w->setEffectDelay(0.5f);
        u->addWeapon(w, true);
        u->selectWeapon(w, false);
        ASSERT_TRUE(w->use()) << row.name;
        // A quarter of the way: an inverted strength would read three quarters.
        h.step(8);
        const float left = w->timeUntilFire();
        sparks.spawns.clear();
        u->update();
        if (!row.glows) {
            EXPECT_TRUE(sparks.spawns.empty()) << row.name;
        } else {
            ASSERT_GT(left, 0.0f) << row.name;
            ASSERT_FALSE(sparks.spawns.empty()) << row.name;
            // The glow's brightness is 0.2 + 0.8 x the strength.
            const float strength = 1.0f - left / row.charge;
            EXPECT_NEAR(sparks.spawns.back().size, 0.2f + 0.8f * strength, 0.03f) << row.name;
            EXPECT_NEAR(strength, 0.25f, 0.05f) << row.name;
        }
        u->destroy();
    }
}

// Once a second, with the target in reach and the weapon free, one draw on
// the weapon's chance decides the cast (a chance that fails draws only that).
TEST_F(UnitKindWorkTest, TheMagesCastOnTheirChanceOnceASecond) {
    struct Row {
        const char* name;
        int32_t type;
        float chance;
        float targetX;
        bool onSecond;
        bool stunned;
        int32_t draws;
        bool casts;
    };
    for (const Row& row : {Row{"fire mage, in reach", Unit::kFireMageType, 1.0f, 150.0f, true, false, 1, true},
                           Row{"ice mage, in reach", Unit::kIceMageType, 1.0f, 150.0f, true, false, 1, true},
                           Row{"the chance fails", Unit::kIceMageType, 1e-7f, 150.0f, true, false, 1, false},
                           Row{"between seconds", Unit::kIceMageType, 1.0f, 150.0f, false, false, 0, false},
                           Row{"out of reach", Unit::kFireMageType, 1.0f, 190.0f, true, false, 0, false},
                           Row{"stunned", Unit::kFireMageType, 1.0f, 150.0f, true, true, 0, false}}) {
        // The cast alone: without its recipe's own weapon, whose orders
        // would choose the mage's target.
        const KindRecipe recipe = replaceKindRecipe(row.type, nullptr);
        Unit* u = unit(row.type, 1, 0.0f);
        replaceKindRecipe(row.type, recipe);
        auto* shot = new AimLog;
        shot->range = 180.0f;
        shot->chance = row.chance;
        u->addSpecialWeapon(shot, true);
        StandInCombatant* aim = h.spawn(StandIn::Melee, 3, row.targetX, 0.0f);
        u->setTarget(aim);
        if (row.stunned) u->stun(5.0f, false);
        u->updateCount = row.onSecond ? 90 : 91;
        const int32_t taken = draws([&] { u->update(); });
        EXPECT_EQ(taken, row.draws) << row.name;
        EXPECT_EQ(shot->aims.size(), row.casts ? 1u : 0u) << row.name;
        u->destroy();
        aim->destroy();
    }
}

// The looks of the kinds, ten frames each: what shows, and never a draw from
// the synchronised stream.
TEST_F(UnitKindWorkTest, TheKindsLooksDrawNothingSynchronised) {
    struct Row {
        const char* name;
        int32_t type;
        bool second;  // the additive system
        uint32_t particle;
        float size;
        int32_t red;
    };
    const std::vector<Row> rows = {
        {"goblin shaman", Unit::kGoblinShamanType, false, 11, 6.0f, 69},
        {"orc shaman", Unit::kOrcShamanType, true, 2, 10.0f, 0x35},
        {"necromancer", Unit::kNecromancerType, true, 11, 6.0f, -1},
        {"elven healer", Unit::kElvenHealerType, false, 17, 14.0f, 69},
        {"ice mage", Unit::kIceMageType, false, 11, 6.0f, 76},
    };
    for (const Row& row : rows) {
        ParticleLog first(Game3DEnvironment::sharedNormalParticles);
        ParticleLog second(Game3DModel::sharedSparkEffects);
        Unit* u = unit(row.type, 3, 40.0f, 20.0f);
        auto* anchor = new Model();
        u->addChild(anchor);
        u->effectAnchor.reset(anchor);
        EXPECT_EQ(draws([&] {
                      for (int i = 0; i < 10; ++i) u->update();
                  }),
                  0)
            << row.name;
        const ParticleLog& shown = row.second ? second : first;
        ASSERT_EQ(shown.spawns.size(), 10u) << row.name;
        const ParticleLog::Spawn& s = shown.spawns.back();
        EXPECT_EQ(s.type, row.particle) << row.name;
        EXPECT_EQ(s.size, row.size) << row.name;
        EXPECT_EQ(s.r, row.red) << row.name;
        // Without an "aura" point the glow is at the unit.
        EXPECT_FLOAT_EQ(s.x, u->x) << row.name;
        EXPECT_FLOAT_EQ(s.z, u->z) << row.name;
        u->destroy();
    }
    // A caster without its anchor shows nothing (its recipe would give it its staff).
    const test::KindsWithoutRecipes bareKind({Unit::kGoblinShamanType});
    ParticleLog first(Game3DEnvironment::sharedNormalParticles);
    Unit* bare = unit(Unit::kGoblinShamanType, 3, 0.0f);
    bare->update();
    EXPECT_TRUE(first.spawns.empty());
}

// One puff every four frames (every two at higher detail), inside the
// plague aura's radius, up to 12 below the mummy.
TEST_F(UnitKindWorkTest, ThePlaguesCloudPuffsOnItsTimer) {
    struct Row {
        int32_t detail;
        size_t puffs;
    };
    for (const Row& row : {Row{0, 3}, Row{1, 6}}) {
        h.state.detail = row.detail;
        ParticleLog cloud(Game3DEnvironment::sharedNormalParticles);
        Unit* u = unit(Unit::kPlagueType, 3, 0.0f);
        // The test's own aura in place of its recipe's.
        u->removeAura("plagueRot");
        u->addAura("plague", false, u->getEnemies(), false, 80.0f, 0.0f);
        EXPECT_EQ(draws([&] {
                      for (int i = 0; i < 12; ++i) u->update();
                  }),
                  0);
        ASSERT_EQ(cloud.spawns.size(), row.puffs) << "detail " << row.detail;
        for (const ParticleLog::Spawn& s : cloud.spawns) {
            EXPECT_LE(std::abs(s.x - u->x), 80.0f);
            EXPECT_LE(std::abs(s.z - u->z), 80.0f);
            EXPECT_LE(s.y, u->y);
            EXPECT_GE(s.y, u->y - 12.0f);
            EXPECT_GE(s.size, 24.0f * 0.8f);
            EXPECT_LE(s.size, 24.0f * 1.2f);
            EXPECT_EQ(s.g, 0xA1);
        }
        u->removeAura("plague");
        cloud.spawns.clear();
        u->update();
        EXPECT_TRUE(cloud.spawns.empty()) << "no aura, no cloud";
        u->destroy();
    }
    h.state.detail = 0;
}

// The torch's flame is made once and emits where the anchor is; the fire
// light goes with it. The priest's glow is made once and follows too.
TEST_F(UnitKindWorkTest, TheTorchAndThePriestsGlowAreMadeOnceAndFollow) {
    for (int32_t type : {int32_t(Unit::kTorchBearerType), int32_t(Unit::kPriestType), int32_t(Unit::kFireMageType)}) {
        Unit* u = unit(type, 1, 0.0f);
        EXPECT_EQ(draws([&] { u->update(); }), 0) << type;
        Effect* look = u->abilityEffect.get();
        ASSERT_NE(look, nullptr) << type;
        u->setPosition(120.0f, u->y, -30.0f);
        EXPECT_EQ(draws([&] { u->update(); }), 0) << type;
        EXPECT_EQ(u->abilityEffect.get(), look) << type << ": made once";
        if (auto* flame = dynamic_cast<FlameEffect*>(look)) {
            EXPECT_FLOAT_EQ(flame->emitterCentre.x, 120.0f) << type;
            EXPECT_FLOAT_EQ(flame->emitterCentre.z, -30.0f) << type;
            EXPECT_EQ(flame->flameSize, type == Unit::kFireMageType ? 8.0f : 6.0f) << type;
        } else {
            auto* glow = dynamic_cast<AuraEffect*>(look);
            ASSERT_NE(glow, nullptr) << type;
            EXPECT_FLOAT_EQ(glow->x, 120.0f);
            EXPECT_FLOAT_EQ(glow->z, -30.0f);
        }
        // Stopped with the unit, the look leaves the world by itself.
        const TypedReference<Effect> kept(look);
        u->destroy();
        h.step(120);
        EXPECT_EQ(kept.get(), nullptr) << type;
    }
}

// The gallop loops while the knight moves and stops when it stands.
TEST_F(UnitKindWorkTest, TheKnightGallopsOnlyWhileMoving) {
    const std::string tone = test::wavFile(1, 22050, 16, std::string(4410, '\x10'));
    {
        std::ofstream out(std::filesystem::path(File::resourceRoot()) / "horse_gallop.wav", std::ios::binary);
        out.write(tone.data(), std::streamsize(tone.size()));
    }
    File::scanResourceRoot();
    Unit* u = unit(Unit::kKnightType, 1, 0.0f);
    u->moving = 1;
    u->update();
    Sound* loop = u->loopingSound.get();
    ASSERT_NE(loop, nullptr);
    EXPECT_TRUE(loop->looping);
    u->moving = 1;
    u->update();
    EXPECT_EQ(u->loopingSound.get(), loop) << "started once";
    const auto playing = h.playingSounds();
    EXPECT_EQ(std::count(playing.begin(), playing.end(), "horse_gallop.wav"), 1);
    u->moving = 0;
    u->update();
    EXPECT_EQ(u->loopingSound.get(), nullptr);
    const auto after = h.playingSounds();
    EXPECT_EQ(std::count(after.begin(), after.end(), "horse_gallop.wav"), 0);
}

// The turret's base turns back by the turret's turn.
TEST_F(UnitKindWorkTest, TheTurretsBaseStaysStill) {
    Unit* u = unit(Unit::kAutoTurretType, 1, 0.0f);
    auto* base = new Model();
    u->addChild(base);
    u->effectAnchor.reset(base);
    u->setRotation(0.0f, 75.0f, 0.0f);
    u->update();
    EXPECT_FLOAT_EQ(base->rotationY, -u->rotationY);
    EXPECT_FLOAT_EQ(base->rotationX, -u->rotationX);
}

// While the fuse burns its smoke thickens; in flight the smoke is full.
TEST_F(UnitKindWorkTest, TheRocketeerSmokesWhileItsFuseBurns) {
    ParticleLog smoke(Game3DEnvironment::sharedNormalParticles);
    Unit* u = unit(Unit::kRocketeerType, 3, 0.0f);
    u->setTag(1);
    u->abilityValue = 30.0f;
    u->stateAnimationActive = 0;
    u->update();
    ASSERT_EQ(smoke.spawns.size(), 1u);
    EXPECT_NEAR(smoke.spawns[0].size, 18.0f * (1.0f - u->abilityValue / 60.0f), 1e-4f);
    // A fuse of a full minute gives no smoke yet.
    smoke.spawns.clear();
    u->abilityValue = 60.0f + frameStep();
    u->update();
    EXPECT_TRUE(smoke.spawns.empty());
}

}  // namespace
}  // namespace keld
