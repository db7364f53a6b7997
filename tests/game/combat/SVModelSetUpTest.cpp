// The combatant's smaller operations: taking over a content record, the ring
// aura, burrowing, knockback distance and launch (with their synchronised
// draws in order), the raised bow and the status tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"
#include "game/combat/SVModel.h"
#include "game/data/SVData.h"
#include "game/effects/auras/AuraEffect.h"
#include "game/effects/explosions/DirtExplosionEffect.h"
#include "game/effects/spawn/SpawnEffects.h"
#include "support/CombatHarness.h"

namespace keld {
namespace {

using test::CombatHarness;
using test::StandIn;
using test::StandInCombatant;

// Notes the application clock when it comes up from a burrow.
class BurrowingCombatant : public StandInCombatant {
public:
    void emergeFromDig() override {
        emergedAt = currentTime();
        StandInCombatant::emergeFromDig();
    }
    double emergedAt = -1.0;
};

// Keeps the one-shots asked for.
class OneShotCombatant : public StandInCombatant {
public:
    bool playOneShot(const std::string& name, bool pickVariant, float speed) override {
        oneShots.push_back(name);
        return StandInCombatant::playOneShot(name, pickVariant, speed);
    }
    std::vector<std::string> oneShots;
};

class SVModelSetUpTest : public ::testing::Test {
protected:
    CombatHarness h{11};
};

TEST_F(SVModelSetUpTest, SetUpFromDataTakesTheRecordsValuesAndStats) {
    auto* c = h.spawn(StandIn::Melee, 1, 0.0f, 0.0f);
    auto* record = new SVData(1001);
    record->race = 100;
    record->addIntProperty("raceType", 2);
    record->addIntProperty("notOnTheCombatant", 9);
    float foo = 0.0f;
    record->registerStat("foo", &foo, 0.0f, 10.0f, 5.0f);
    record->setFloatProperty("hpStat", 50.0f);

    c->setUpFromData(record);
    EXPECT_EQ(c->contentRecord.get(), record);
    EXPECT_EQ(c->creatureClass, 100);
    EXPECT_EQ(c->getIntProperty("raceType"), 2);
    EXPECT_EQ(c->raceType(), 2);
    EXPECT_EQ(c->findProperty("notOnTheCombatant"), nullptr);
    // A block stat stays the float the combat code reads.
    EXPECT_EQ(c->hpStat, 50.0f);
    EXPECT_EQ(c->statStorage.at("hpStat"), &c->hpStat);
    // The record's own stat, kept by the combatant, within the record's limits.
    EXPECT_EQ(c->getFloatProperty("foo"), 5.0f);
    EXPECT_EQ(c->statStorage.at("foo"), &c->extraStats.at("foo"));
    c->setFloatProperty("foo", 20.0f);
    EXPECT_EQ(c->getFloatProperty("foo"), 10.0f);
    c->setFloatProperty("foo", -1.0f);
    EXPECT_EQ(c->getFloatProperty("foo"), 0.0f);
    EXPECT_EQ(foo, 5.0f);

    record->destroy();
    EXPECT_EQ(c->contentRecord.get(), nullptr);
}

TEST_F(SVModelSetUpTest, TheRingAuraIsMadeOnceWithTheBodysSizes) {
    auto* c = h.spawn(StandIn::Melee, 1, 0.0f, 0.0f);
    c->centerOffset[1] = 8.0f;
    AuraEffect* aura = nullptr;
    EXPECT_EQ(CombatHarness::syncDraws([&] { aura = c->getGlowAura(); }), 0);
    ASSERT_NE(aura, nullptr);
    EXPECT_EQ(aura->width, 26.25f);
    EXPECT_EQ(aura->depthSize, 26.25f);
    EXPECT_EQ(aura->height, 12.0f);
    EXPECT_EQ(aura->blendMode, 2);
    EXPECT_EQ(aura->parent, c->parent);
    EXPECT_EQ(c->parent->getChildAt(0), aura);
    EXPECT_EQ(c->glowAuraEffect(), aura);
    // Again: the same aura, nothing computed.
    c->radius = 50.0f;
    c->shadowSize = 1.0f;
    EXPECT_EQ(c->getGlowAura(), aura);
    EXPECT_EQ(aura->width, 26.25f);
    EXPECT_EQ(c->shadowSize, 1.0f);
    c->destroy(true);
    EXPECT_EQ(c->getGlowAura(), nullptr);
}

TEST_F(SVModelSetUpTest, NamedEffectsAreHeldWeakly) {
    auto* c = h.spawn(StandIn::Melee, 1, 0.0f, 0.0f);
    auto* flame = new AuraEffect(1.0f);
    c->setNamedEffect("fireBlast", flame);
    EXPECT_EQ(c->namedEffects.at("fireBlast").get(), flame);
    flame->destroy();
    EXPECT_EQ(c->namedEffects.at("fireBlast").get(), nullptr);
    c->setNamedEffect("fireBlast", nullptr);
    EXPECT_EQ(c->namedEffects.count("fireBlast"), 0u);
}

// The distance the Part's rules give, drawn in their order from the stream.
float expectedKnockback(const StandInCombatant& c, float force) {
    const bool capped = !c.knockbackCapByChance || (c.modelSubTypeId == 2 && randomChance(c.armorStat * 0.01f));
    if (capped && c.heavyHitThreshold >= 0.0f && force > c.heavyHitThreshold) {
        return c.heavyHitThreshold * randomFloat(0.85f, 1.0f);
    }
    const float roll = randomFloat(0.75f, 1.25f);
    return std::max(0.0f, (force - c.weight) * roll * std::max(0.0f, 1.0f - c.ailmentResistance));
}

TEST_F(SVModelSetUpTest, KnockbackDistanceDrawsInOrder) {
    struct Row {
        const char* name;
        float threshold;
        int32_t targetType, modelType, subType;
        float armor, cap;
        uint8_t capByChance;
        float resistance, force;
        int32_t draws;
        float low, high;  // the distance's range
    };
    const Row rows[] = {
        {"never knocked back", -1.0f, 0, 0, 0, 0.0f, -1.0f, 1, 0.0f, 500.0f, 0, 0.0f, 0.0f},
        {"threshold past 10000", 10001.0f, 0, 0, 0, 0.0f, -1.0f, 1, 0.0f, 50000.0f, 0, 0.0f, 0.0f},
        {"a wall guard", 0.0f, 3, 0, 0, 0.0f, -1.0f, 1, 0.0f, 500.0f, 0, 0.0f, 0.0f},
        {"a building", 0.0f, 0, 2, 0, 0.0f, -1.0f, 1, 0.0f, 500.0f, 0, 0.0f, 0.0f},
        {"plain", 100.0f, 0, 0, 1, 50.0f, 150.0f, 1, 0.0f, 300.0f, 1, 150.0f, 250.0f},
        {"a hero without armour rolls no cap", 100.0f, 0, 0, 2, 0.0f, 150.0f, 1, 0.0f, 300.0f, 1, 150.0f, 250.0f},
        {"a hero in full armour is capped", 100.0f, 0, 0, 2, 100.0f, 150.0f, 1, 0.0f, 300.0f, 2, 127.5f, 150.0f},
        {"capped always", 100.0f, 0, 0, 1, 0.0f, 150.0f, 0, 0.0f, 300.0f, 1, 127.5f, 150.0f},
        {"capped always, force within the cap", 100.0f, 0, 0, 1, 0.0f, 150.0f, 0, 0.0f, 140.0f, 1, 30.0f, 50.0f},
        {"fully resistant", 100.0f, 0, 0, 1, 0.0f, -1.0f, 1, 1.0f, 300.0f, 1, 0.0f, 0.0f},
        {"below the threshold", 100.0f, 0, 0, 1, 0.0f, -1.0f, 1, 0.0f, 50.0f, 1, 0.0f, 0.0f},
    };
    for (const Row& row : rows) {
        auto* c = h.spawn(StandIn::Melee, 1, 0.0f, 0.0f);
        c->weight = row.threshold;
        c->targetTypeId = row.targetType;
        c->modelTypeId = row.modelType;
        c->modelSubTypeId = row.subType;
        c->armorStat = row.armor;
        c->heavyHitThreshold = row.cap;
        c->knockbackCapByChance = row.capByChance;
        c->ailmentResistance = row.resistance;
        seedRandom(99);
        float distance = -1.0f;
        EXPECT_EQ(CombatHarness::syncDraws([&] { distance = c->knockbackForce(row.force); }), row.draws) << row.name;
        EXPECT_GE(distance, row.low) << row.name;
        EXPECT_LE(distance, row.high) << row.name;
        if (row.draws > 0) {
            seedRandom(99);
            EXPECT_EQ(distance, expectedKnockback(*c, row.force)) << row.name;
        }
        c->destroy();
    }
}

TEST_F(SVModelSetUpTest, HeavyKnockbacksLaunchFromTwoHundred) {
    auto* c = h.spawn(StandIn::Melee, 1, 0.0f, 0.0f);
    struct Row {
        bool heavy;
        uint8_t noLaunch;
        float force, speed;
    };
    const Row rows[] = {{true, 0, 199.0f, 0.0f},  {true, 0, 200.0f, 8.0f},  {true, 0, 280.0f, 10.0f},
                        {true, 0, 360.0f, 12.0f}, {true, 0, 1000.0f, 12.0f}, {false, 0, 1000.0f, 0.0f},
                        {true, 1, 1000.0f, 0.0f}};
    for (const Row& row : rows) {
        c->noKnockbackLaunch = row.noLaunch;
        EXPECT_EQ(c->knockbackLaunchSpeed(row.force, row.heavy), row.speed)
            << row.force << " heavy " << row.heavy << " no launch " << int(row.noLaunch);
    }
}

TEST_F(SVModelSetUpTest, ABurrowComesUpAfterItsTimesAndAFrameWithLocalDigSounds) {
    auto* c = h.readyToMove(h.place(new BurrowingCombatant(), 1, 0.0f, 0.0f));
    // The game's own burst of earth, going down and coming up.
    const auto dirtBursts = [] {
        int n = 0;
        if (Layer3D* layer = effectsLayer3D()) {
            for (int32_t i = 0; i < layer->getNumChildren(); ++i) {
                n += dynamic_cast<DirtExplosionEffect*>(layer->getChildAt(i)) != nullptr;
            }
        }
        return n;
    };
    const int burstsBefore = dirtBursts();
    const float startY = c->y;
    const double startedAt = currentTime();
    const int32_t sync = syncRandomDrawCount();
    const int32_t local =
        CombatHarness::localDraws([&] { c->digTo(40.0f, 0.0f, 20.0f, -1.0f, -1.0f); });
    EXPECT_GE(local, 1);
    // It comes up after 0.6 s and one frame step (the process-wide step has
    // been seen read as 0 in whole shuffled runs: no tighter bound here).
    const float due = globalDelayObject().delayTimeLeft(SpecificFunctor(c, &Game3DModel::emergeFromDig));
    EXPECT_GE(due, 0.6f - 1e-6f);
    EXPECT_LE(due, 0.6f + frameStep() + 1e-6f);
    EXPECT_EQ(c->digTime, 0.25f);
    EXPECT_TRUE(c->isStunned());
    EXPECT_EQ(dirtBursts(), burstsBefore + 1);
    ASSERT_EQ(h.playingSounds().size(), 1u);
    const std::string first = h.playingSounds()[0];
    EXPECT_NE(std::find(CombatHarness::digSounds().begin(), CombatHarness::digSounds().end(), first),
              CombatHarness::digSounds().end());
    int frames = 0;
    while (c->digTime >= 0.0f && frames < 100) {
        EXPECT_TRUE(c->isStunned()) << frames;
        EXPECT_EQ(c->invulnerableCount, 1) << frames;
        h.step(1);
        ++frames;
    }
    // About then on the application clock (the frames of a loaded machine
    // may advance the delayed calls a frame ahead of it).
    EXPECT_NEAR(c->emergedAt - startedAt, 0.6 + 0.5 / 60.0, 1.5 / 60.0);
    EXPECT_EQ(c->invulnerableCount, 0);
    EXPECT_EQ(dirtBursts(), burstsBefore + 2);
    EXPECT_NEAR(c->x, 40.0f, 1e-3f);
    EXPECT_NEAR(c->z, 20.0f, 1e-3f);
    EXPECT_TRUE(c->isStunned());  // for the time it takes to come up
    h.step(20);
    EXPECT_NEAR(c->y, startY, 1e-3f);
    EXPECT_EQ(syncRandomDrawCount(), sync + 0) << "the burrow draws only locally";
}

TEST_F(SVModelSetUpTest, TheAttackStateRaisesABowHeldIdle) {
    struct Row {
        const char* idle;
        int32_t state;
        bool raises;
    };
    const Row rows[] = {{"bow_idle", 100, true},  {"bow_idle", 101, true}, {"bow_idle", 102, false},
                        {"bow_idle", 103, true},  {"bow_idle", 105, false}, {"idle", 101, false},
                        {"bow_idle2", 101, false}};
    for (const Row& row : rows) {
        auto* c = h.place(new OneShotCombatant(), 1, 0.0f, 0.0f);
        c->idleAnimationName = row.idle;
        c->oneShots.clear();
        c->setActionState(row.state);
        EXPECT_EQ(c->actionState, row.state);
        EXPECT_EQ(c->oneShots, row.raises ? std::vector<std::string>{"idle_to_bow"} : std::vector<std::string>{})
            << row.idle << " " << row.state;
        c->destroy();
    }
}

TEST_F(SVModelSetUpTest, StatusTests) {
    auto* c = h.spawn(StandIn::Melee, 1, 0.0f, 0.0f);
    struct Row {
        const char* name;
        std::function<void(float)> set;
        std::function<bool()> test;
        float off, on;
        bool whenOff, whenOn;
    };
    const Row rows[] = {
        {"needsQuiver", [&](float v) { c->quiverCount = int32_t(v); }, [&] { return c->needsQuiver(); }, 0, 1,
         false, true},
        {"wieldsTwoHandedFreely", [&](float v) { c->twoHandedCount = int32_t(v); },
         [&] { return c->wieldsTwoHandedFreely(); }, 0, 1, true, false},
        {"isDisarmed", [&](float v) { c->setFloatProperty("disarmedTime", v); }, [&] { return c->isDisarmed(); },
         0, 0.5f, false, true},
        {"isSilenced", [&](float v) { c->setFloatProperty("silencedTime", v); }, [&] { return c->isSilenced(); },
         0, 0.5f, false, true},
        {"isRunDisabled", [&](float v) { c->setFloatProperty("runDisabledTime", v); },
         [&] { return c->isRunDisabled(); }, 0, 0.5f, false, true},
        {"hasMountedWeapon", [&](float v) { c->mountedCount = int32_t(v); }, [&] { return c->hasMountedWeapon(); },
         0, 1, false, true},
    };
    for (const Row& row : rows) {
        row.set(row.off);
        EXPECT_EQ(row.test(), row.whenOff) << row.name;
        row.set(row.on);
        EXPECT_EQ(row.test(), row.whenOn) << row.name;
        row.set(row.off);
    }
}

}  // namespace
}  // namespace keld
