// The unit's target score and weight (the movement's choices by score and
// by weighted pick), and what kinds add to an attack: the rocketeer's fuse
// and its label, the sapper's blast, the war elephant's dust.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/display/Layer3D.h"
#include "engine/particles/SingleParticleEffects.h"
#include "framework/battle/Game3DEnvironment.h"
#include "game/effects/explosions/ExplosionEffect.h"
#include "game/effects/spawn/SpawnEffects.h"
#include "tests/support/UnitHarness.h"

namespace keld {
namespace {

using test::StandIn;
using test::StandInCombatant;

// The dust bursts asked of the shared particles while it lives (none made).
class UnitDustLog : public SingleParticleEffects {
public:
    struct Burst {
        uint32_t type;
        float x, y, z, size;
    };
    UnitDustLog() : kept_(Game3DEnvironment::sharedNormalParticles) { Game3DEnvironment::sharedNormalParticles = this; }
    ~UnitDustLog() override { Game3DEnvironment::sharedNormalParticles = kept_; }
    UnitDustLog(const UnitDustLog&) = delete;
    UnitDustLog& operator=(const UnitDustLog&) = delete;
    void spawnBurst(uint32_t type, int32_t, int32_t, int32_t, int32_t, float size, float x, float y, float z, float,
                    float, float, float, float) override {
        bursts.push_back({type, x, y, z, size});
    }
    std::vector<Burst> bursts;

private:
    SingleParticleEffects* kept_;
};

class UnitTargetingTest : public ::testing::Test {
protected:
    test::UnitHarness h{2131};

    // A unit of the type at (x, 0, 0), not spawned.
    Unit* unitAt(int32_t type, float x) {
        Unit* u = h.build(type, 3, 1, false);
        u->setPosition(x, 0.0f, 0.0f);
        return u;
    }
    // A spawned stand-in of team 1 at (x, 0, 0): its kind values bound.
    StandInCombatant* candidateAt(float x) {
        StandInCombatant* c = h.spawn(StandIn::Melee, 1, 0.0f, 0.0f);
        c->setPosition(x, 0.0f, 0.0f);
        return c;
    }
    template <class E>
    static std::vector<E*> effectsInWorld() {
        std::vector<E*> out;
        if (Layer3D* layer = effectsLayer3D()) {
            for (int32_t i = 0; i < layer->getNumChildren(); ++i) {
                if (auto* e = dynamic_cast<E*>(layer->getChildAt(i))) out.push_back(e);
            }
        }
        return out;
    }
};

TEST_F(UnitTargetingTest, CriteriaListsWeighTheFirstCodeMost) {
    Unit* u = unitAt(1000, -150.0f);
    u->targetingMode = 16;
    u->targetPriorities = {12, 0};
    StandInCombatant* wallUnit = candidateAt(150.0f);
    wallUnit->wallUnitPriority = 1;
    StandInCombatant* plain = candidateAt(-150.0f);
    EXPECT_NEAR(u->getTargetPriority(wallUnit), 2.1f, 1e-5f);
    EXPECT_NEAR(u->getTargetPriority(plain), 1.0f, 1e-5f);

    // Three codes weigh 2.2, 1.6 and 1.0: one candidate for each.
    u->targetPriorities = {18, 12, 8};
    StandInCombatant* bannerman = candidateAt(0.0f);
    bannerman->typeId = Unit::kBannermanType;
    StandInCombatant* siege = candidateAt(0.0f);
    siege->siegePriority = 1;
    EXPECT_NEAR(u->getTargetPriority(bannerman), 2.2f, 1e-5f);
    EXPECT_NEAR(u->getTargetPriority(wallUnit), 1.6f, 1e-5f);
    EXPECT_NEAR(u->getTargetPriority(siege), 1.0f, 1e-5f);

    u->targetPriorities.clear();
    EXPECT_EQ(u->getTargetPriority(wallUnit), 0.0f);
}

TEST_F(UnitTargetingTest, EachCriterionAlone) {
    struct Row {
        const char* name;
        int32_t code;
        float distance;
        void (*setUp)(StandInCombatant&);
        float want;
    };
    const std::vector<Row> rows = {
        {"1: far at 1000", 1, 1000.0f, [](StandInCombatant&) {}, 0.5f},
        {"1: capped at 4000", 1, 4000.0f, [](StandInCombatant&) {}, 1.0f},
        {"0: near at 150", 0, 150.0f, [](StandInCombatant&) {}, 0.75f},
        {"2: hp 250", 2, 0.0f, [](StandInCombatant& c) { c.hp = 250.0f; }, 0.5f},
        {"3: hp 250", 3, 0.0f, [](StandInCombatant& c) { c.hp = 250.0f; }, 0.5f},
        {"4: max hp 1000", 4, 0.0f, [](StandInCombatant& c) { c.maxHp = 1000.0f; }, 1.0f},
        {"5: max hp 100", 5, 0.0f, [](StandInCombatant& c) { c.maxHp = 100.0f; }, 0.8f},
        {"6: armour 50", 6, 0.0f, [](StandInCombatant& c) { c.armorPriority = 50.0f; }, 0.5f},
        {"7: armour 50", 7, 0.0f, [](StandInCombatant& c) { c.armorPriority = 50.0f; }, 0.5f},
        {"8: siege 2, not capped", 8, 0.0f, [](StandInCombatant& c) { c.siegePriority = 2; }, 2.0f},
        {"11: hero 1", 11, 0.0f, [](StandInCombatant& c) { c.heroPriority = 1; }, 1.0f},
        {"13: ranged 500", 13, 0.0f, [](StandInCombatant& c) { c.rangedUnitPriority = 500.0f; }, 0.5f},
        {"14: hero 1", 14, 0.0f, [](StandInCombatant& c) { c.heroPriority = 1; }, 0.0f},
        {"15: building 3", 15, 0.0f, [](StandInCombatant& c) { c.buildingPriority = 3; }, 3.0f},
        {"16", 16, 0.0f, [](StandInCombatant&) {}, 0.0f},
        {"17: speedy 1.9", 17, 0.0f, [](StandInCombatant& c) { c.speedyAttackPriority = 1.9f; }, 1.9f},
        {"18: a footman", 18, 0.0f, [](StandInCombatant& c) { c.typeId = 1055; }, 0.0f},
        {"19: magic immune", 19, 0.0f, [](StandInCombatant& c) { c.magicImmune = 1; }, 1.0f},
        {"25: unknown", 25, 0.0f, [](StandInCombatant&) {}, 0.0f},
        {"-1: unknown", -1, 0.0f, [](StandInCombatant&) {}, 0.0f},
    };
    Unit* u = unitAt(1000, 0.0f);
    u->targetingMode = 16;
    for (const Row& row : rows) {
        StandInCombatant* c = candidateAt(0.0f);
        c->setPosition(row.distance, 0.0f, 0.0f);
        row.setUp(*c);
        u->targetPriorities = {row.code};
        EXPECT_NEAR(u->getTargetPriority(c), row.want, 1e-5f) << row.name;
        c->destroy();
    }
}

TEST_F(UnitTargetingTest, TheRandomCriterionDrawsOncePerCandidateAndTheWeightNever) {
    Unit* u = unitAt(1000, 0.0f);
    u->targetingMode = 16;
    u->targetPriorities = {9};
    std::vector<StandInCombatant*> candidates = {candidateAt(10.0f), candidateAt(20.0f), candidateAt(30.0f)};
    const int32_t before = syncRandomDrawCount();
    for (StandInCombatant* c : candidates) {
        const float score = u->getTargetPriority(c);
        EXPECT_GE(score, 0.0f);
        EXPECT_LT(score, 1.0f);
    }
    EXPECT_EQ(syncRandomDrawCount() - before, 3);
    for (StandInCombatant* c : candidates) u->getAttackBonusAgainst(c, 3);
    EXPECT_EQ(syncRandomDrawCount() - before, 3);
}

TEST_F(UnitTargetingTest, ScoresByHitPointsAndTheBannerman) {
    Unit* u = unitAt(1000, 0.0f);
    StandInCombatant* c = candidateAt(50.0f);
    c->hp = 120.0f;
    c->maxHp = 500.0f;
    StandInCombatant* building = candidateAt(60.0f);
    building->modelTypeId = 2;
    struct Row {
        int32_t mode;
        float want;
    };
    for (const Row& row : {Row{2, 120.0f}, Row{3, 999879.0f}, Row{4, 500.0f}, Row{5, 999499.0f}}) {
        u->targetingMode = row.mode;
        EXPECT_FLOAT_EQ(u->getTargetPriority(c), row.want) << row.mode;
        EXPECT_EQ(u->getTargetPriority(building), 0.0f) << row.mode;
    }
    u->targetingMode = 18;
    c->typeId = 1054;
    EXPECT_EQ(u->getTargetPriority(c), 10.0f);
    c->typeId = 1055;
    EXPECT_EQ(u->getTargetPriority(c), 0.0f);

    // The target of a running attack keeps it, whatever the mode says.
    u->target = c;
    u->attackCount = 1;
    EXPECT_EQ(u->getTargetPriority(c), 999.0f);
    EXPECT_EQ(u->getTargetPriority(building), 0.0f);
    u->attackCount = 0;
    EXPECT_EQ(u->getTargetPriority(c), 0.0f);
    u->target = nullptr;
}

TEST_F(UnitTargetingTest, WeightsOfWallsGatesTheBannermanAndHeroes) {
    struct Row {
        const char* name;
        int32_t kind;
        int32_t subType, candidateType;
        std::vector<int32_t> allowed;
        int32_t want;
    };
    const std::vector<Row> rows = {
        {"a wall", 1000, 3, 2001, {}, 3},
        {"a gate", 1000, 4, 2002, {}, 7},
        {"a Bannerman", 1000, 1, 1054, {}, 3},
        {"a Bannerman, allowed ground units only", 1005, 1, 1054, {2}, 3},
        {"a hero by 1005", 1005, 2, 0, {}, 20},
        {"a hero by 1005, allowed ground units only", 1005, 2, 0, {2}, 20},
        {"a hero by 1014", 1014, 2, 0, {}, 15},
        {"a hero by 1016", 1016, 2, 0, {}, 5},
        {"a hero by 1028", 1028, 2, 0, {}, 20},
        {"a hero by 1048", 1048, 2, 0, {}, 20},
        {"a hero by 1118", 1118, 2, 0, {}, 20},
        {"a hero by 1000", 1000, 2, 0, {}, 7},
        {"a hero by 1000, allowed ground units only", 1000, 2, 0, {2}, 1},
        {"a hero by 1000, heroes allowed", 1000, 2, 0, {2, 1}, 7},
        {"a unit by 1000", 1000, 1, 1001, {}, 1},
    };
    for (const Row& row : rows) {
        Unit* u = unitAt(row.kind, 0.0f);
        u->extraTargetTypes = row.allowed;
        StandInCombatant* c = candidateAt(40.0f);
        c->modelSubTypeId = row.subType;
        c->typeId = row.candidateType;
        EXPECT_EQ(u->getAttackBonusAgainst(c, 5), row.want) << row.name;
        c->destroy();
        u->destroy();
    }
}

TEST_F(UnitTargetingTest, TheRocketeerLightsItsFuseAtEachAttackStart) {
    Unit* u = h.place(h.build(Unit::kRocketeerType, 3, 1, false), 3, 0.0f, 0.0f);
    auto* w = new SVWeapon;
    w->range = 600.0f;
    w->projectileRef = 1;
    u->addWeapon(w, true);
    for (int attack = 0; attack < 2; ++attack) {
        const int32_t before = syncRandomDrawCount();
        u->startAttack(w);
        EXPECT_EQ(syncRandomDrawCount() - before, 1) << attack;
        EXPECT_EQ(u->getTag(), 1);
        EXPECT_EQ(u->actionState, 104);
        EXPECT_GE(u->abilityValue, 40.0f);
        EXPECT_LT(u->abilityValue, 60.0f);
        ASSERT_EQ(h.hud.labels.size(), size_t(attack + 1));
        const test::RecordingWorldLabel& label = *h.hud.labels.back();
        EXPECT_EQ(label.made, "world enemyLabel");
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.0f", double(u->abilityValue));
        EXPECT_EQ(label.text, seconds);
        EXPECT_FLOAT_EQ(label.height, u->centerOffset[1] * 2.25f);
        EXPECT_EQ(label.nearFade, 1400.0f);
        EXPECT_EQ(label.farFade, 1600.0f);
        EXPECT_EQ(u->screenLabel.get(), &label);
        u->finishAttack(w);
    }
    EXPECT_TRUE(h.hud.labels[0]->released);
    EXPECT_FALSE(h.hud.labels[1]->released);

    // Another kind lights nothing.
    Unit* other = h.place(h.build(1000, 3, 1, false), 3, 50.0f, 0.0f);
    auto* w2 = new SVWeapon;
    other->addWeapon(w2, true);
    other->startAttack(w2);
    EXPECT_EQ(h.hud.labels.size(), size_t(2));
    EXPECT_EQ(other->abilityValue, 0.0f);
}

TEST_F(UnitTargetingTest, TheSapperBlowsUpTowardItsTargetAndDies) {
    // The blast's reach is the test's weapon only.
    const test::KindsWithoutRecipes bare({Unit::kSapperType});
    struct Row {
        const char* name;
        bool withTarget, alreadyDead;
        float wantX;
        bool explodes;
    };
    for (const Row& row : {Row{"its target 100 away, reach 40", true, false, -60.0f, true},
                           Row{"no target: where it stands", false, false, -100.0f, true},
                           Row{"dead already", true, true, 0.0f, false}}) {
        Unit* u = h.place(h.build(Unit::kSapperType, 3, 1, false), 3, -100.0f, 0.0f);
        auto* w = new SVWeapon;
        w->range = 40.0f;
        w->force = 300.0f;
        u->addWeapon(w, true);
        StandInCombatant* victim = candidateAt(0.0f);
        if (row.withTarget) u->setTarget(victim);
        if (row.alreadyDead) u->dead = 1;
        const size_t explosions = effectsInWorld<ExplosionEffect>().size();
        const size_t lines = h.lines().size();
        u->attackEffect(w);
        const std::vector<ExplosionEffect*> after = effectsInWorld<ExplosionEffect>();
        ASSERT_EQ(after.size(), explosions + (row.explodes ? 1 : 0)) << row.name;
        if (!row.explodes) {
            EXPECT_EQ(h.lines().size(), lines) << row.name;
            victim->destroy();
            continue;
        }
        EXPECT_NEAR(after.back()->x, row.wantX, 1e-3f) << row.name;
        EXPECT_NEAR(after.back()->z, 0.0f, 1e-3f) << row.name;
        EXPECT_FLOAT_EQ(after.back()->getSize(), 1.5f) << row.name;
        EXPECT_NE(u->dead, 0) << row.name;
        const std::string want = ">> " + std::to_string(u->unitNumber) + ": attack effect";
        EXPECT_NE(std::find(h.lines().begin() + std::ptrdiff_t(lines), h.lines().end(), want), h.lines().end())
            << row.name;
        victim->destroy();
    }
}

TEST_F(UnitTargetingTest, TheWarElephantsBlowRaisesDustOneRadiusAhead) {
    UnitDustLog dust;
    for (const bool melee : {true, false}) {
        Unit* u = h.place(h.build(Unit::kWarElephantType, 3, 1, false), 3, 0.0f, 0.0f);
        u->endStun();
        u->radius = 30.0f;
        auto* w = new SVWeapon;
        if (melee) {
            w->setConeStrike(90.0f, 0.0f);
            w->range = 40.0f;
        } else {
            w->range = 600.0f;
        }
        u->addWeapon(w, true);
        dust.bursts.clear();
        u->attackEffect(w);
        const Vector3 f = u->getForwardVector();
        const auto found = std::find_if(dust.bursts.begin(), dust.bursts.end(), [&](const UnitDustLog::Burst& b) {
            return b.type == 3 && std::fabs(b.x - (u->x + f.x * 30.0f)) < 1e-3f &&
                   std::fabs(b.z - (u->z + f.z * 30.0f)) < 1e-3f;
        });
        EXPECT_EQ(found != dust.bursts.end(), melee) << (melee ? "melee" : "ranged");
        u->destroy();
    }
}

}  // namespace
}  // namespace keld
