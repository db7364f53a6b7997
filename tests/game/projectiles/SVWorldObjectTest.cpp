// Making world objects: the refusals, the construction table of the seven
// kinds (and one outside them), weapon values that make an object trigger
// nothing, the weapon copy (a snapshot, owned by the object, its owner held
// weakly), the pause, and the looks each kind makes for itself (the flame,
// the void and its shadow, the circle's aura).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/Functor.h"
#include "engine/data/DataCollection.h"
#include "engine/display/Layer3D.h"
#include "engine/particles/Effect.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "game/effects/explosions/VoidExplosionEffect.h"
#include "game/effects/fire/FlameEffect.h"
#include "game/effects/spawn/SpawnEffects.h"
#include "support/FighterEffectsDouble.h"
#include "game/projectiles/SVWorldObjectTestKit.h"

namespace keld {
namespace {

using test::StandInCombatant;
using test::WorldObjectTest;

float expiryLeft(SVWorldObject* o) {
    return globalDelayObject().delayTimeLeft(SpecificFunctor(o, &Game3DInteractiveModel::expire));
}
bool expiryPending(SVWorldObject* o) {
    return globalDelayObject().hasDelayedCall(SpecificFunctor(o, &Game3DInteractiveModel::expire));
}

class SVWorldObjectTest : public WorldObjectTest {
protected:
    // aoe 100, param1 60, range 150, param4 6, duration 10.
    SVWeapon* tableWeapon() {
        SVWeapon* w = weaponFor(creator);
        w->setStat("aoe", 100.0f);
        w->setStat("range", 150.0f);
        w->setStat("duration", 10.0f);
        w->param1 = 60.0f;
        w->param4 = 6.0f;
        return w;
    }
};

TEST_F(SVWorldObjectTest, NothingIsMadeWithoutAnEnvironmentAWeaponOrAFighterOwningIt) {
    SVWeapon* owned = weaponFor(creator);
    SVWeapon* unowned = weaponFor(nullptr);
    SVWeapon* ownedByObject = weaponFor(nullptr);
    auto* notAFighter = new Object();
    ownedByObject->setOwner(notAFighter);
    const size_t before = test::CombatHarness::liveFighters().size();
    struct Row {
        const char* name;
        GameWeapon* weapon;
        bool environment;
    };
    for (const Row& row : {Row{"no environment", owned, false}, Row{"no weapon", nullptr, true},
                           Row{"no owner", unowned, true}, Row{"an owner that is no fighter", ownedByObject, true}}) {
        SCOPED_TRACE(row.name);
        h.services.environment = row.environment ? &h.world() : nullptr;
        for (int32_t kind = SVWorldObject::kFireField; kind <= SVWorldObject::kCircleOfProtection; ++kind) {
            EXPECT_EQ(SVWorldObject::create(kind, row.weapon, 0.0f, 0.0f, 0.0f), nullptr) << kind;
        }
    }
    h.services.environment = &h.world();
    EXPECT_EQ(test::CombatHarness::liveFighters().size(), before) << "nothing was built";
    ownedByObject->setOwner(nullptr);
    notAFighter->destroy(false);
}

TEST_F(SVWorldObjectTest, EachKindIsBuiltByItsRowOfTheTable) {
    h.state.arenaRoundCounter = 4;
    struct Row {
        int32_t kind;
        float radius;
        float interval;
        bool contact;
        bool expiresOnTrigger;
        float lifetime;  // -1: none pending
        float labelHeight;
        float scale;
        bool explodesAtEnemies;
        const char* body;
    };
    const Row rows[] = {
        {10000, 75.0f, 0.5f, true, false, 10.0f, 0.0f, 1.0f, false, ""},
        {10001, 60.0f, 0.5f, true, false, 10.0f, 30.0f, 1.0f, false, ""},
        {10002, 0.0f, 0.25f, false, false, 10.0f, 30.0f, 1.3f, true, "TNT.rkm2"},
        {10003, 60.0f, 0.25f, false, true, -1.0f, 0.0f, 1.3f, true, "mine.rkm2"},
        {10004, 50.0f, 0.25f, false, true, -1.0f, 0.0f, 0.0f, true, "bramble.rkm2"},
        {10005, 50.0f, 1.0f, true, false, 60.0f, 0.0f, 1.0f, false, ""},
        {10006, 150.0f, 1.0f, true, false, 6.0f, 40.0f, 1.0f, false, ""},
        {10007, 0.0f, 0.25f, false, false, -1.0f, 0.0f, 1.0f, false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        SVWeapon* w = tableWeapon();
        SVWorldObject* o = make(row.kind, w, 30.0f, 40.0f);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->parent, &h.world()) << "a child of the environment";
        EXPECT_EQ(o->getClassName(), "SVWorldObject");
        EXPECT_EQ(o->getIntProperty("type"), row.kind);
        EXPECT_EQ(o->typeId, row.kind);
        EXPECT_EQ(o->team, creator->team);
        EXPECT_EQ(o->targetable, 0);
        EXPECT_GT(o->invulnerableCount, 0);
        EXPECT_EQ(o->hittable, 0) << "area hits skip it";
        EXPECT_EQ(o->creationRound, 4);
        EXPECT_EQ(o->lastCountdown, -1);
        EXPECT_FLOAT_EQ(o->x, 30.0f);
        EXPECT_FLOAT_EQ(o->z, 40.0f);
        EXPECT_EQ(o->modelName, row.body);
        EXPECT_FLOAT_EQ(o->triggerRadius, row.radius);
        EXPECT_EQ(o->triggerCollection != nullptr, row.radius > 0.0f);
        if (o->triggerCollection) {
            EXPECT_FLOAT_EQ(o->scanInterval, row.interval);
            EXPECT_TRUE(o->scanWhileActive);
        }
        EXPECT_EQ(o->continuous, row.contact);
        EXPECT_EQ(o->destroyOnActivate, row.expiresOnTrigger);
        EXPECT_FLOAT_EQ(o->activationDelay, 0.0f) << "expiring on the trigger means at once";
        if (row.lifetime < 0.0f) {
            EXPECT_FALSE(expiryPending(o));
        } else {
            EXPECT_FLOAT_EQ(expiryLeft(o), row.lifetime);
        }
        EXPECT_FLOAT_EQ(o->damageNumberOffset[1], row.labelHeight);
        EXPECT_FLOAT_EQ(o->scaleX, row.scale);
        EXPECT_FLOAT_EQ(o->scaleZ, row.scale);
        EXPECT_EQ(o->enemyList != nullptr, row.explodesAtEnemies);
        if (o->enemyList) EXPECT_EQ(o->enemyList, creator->getAttackableEnemies());
        GameWeapon* copy = o->sourceWeapon.get();
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, static_cast<GameWeapon*>(w));
        EXPECT_EQ(copy->getWielder(), static_cast<Object*>(creator)) << "the copy takes the owner";
        EXPECT_EQ(copy->typeId, row.kind == SVWorldObject::kSnareTrap ? SVWorldObject::kSnareTrap : w->typeId);
    }
}

TEST_F(SVWorldObjectTest, TheTargetsAreTheCreatorsLivingEnemiesTheBlackHolesOnlyUnitsTheCirclesEveryCharacter) {
    SVWeapon* w = tableWeapon();
    DataCollection* enemies = creator->getAttackableEnemies();
    EXPECT_EQ(make(SVWorldObject::kFireField, w)->triggerCollection, enemies);
    EXPECT_EQ(make(SVWorldObject::kPoisonCloud, w)->triggerCollection, enemies);
    EXPECT_EQ(make(SVWorldObject::kMine, w)->triggerCollection, enemies);
    EXPECT_EQ(make(SVWorldObject::kSnareTrap, w)->triggerCollection, enemies);
    EXPECT_EQ(make(SVWorldObject::kBlackHole, w)->triggerCollection, enemies->filterByInt("modelSubType", 1));
    EXPECT_EQ(make(SVWorldObject::kCircleOfProtection, w)->triggerCollection,
              Game3DModel::models->filterByInt("modelType", 1));
}

TEST_F(SVWorldObjectTest, WeaponValuesOfZeroOrBelowMakeAnObjectThatTriggersNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        int32_t kind;
        const char* stat;
        float value;
    };
    const Row rows[] = {
        {SVWorldObject::kFireField, "aoe", 0.0f},   {SVWorldObject::kFireField, "aoe", -10.0f},
        {SVWorldObject::kFireField, "aoe", nan},    {SVWorldObject::kPoisonCloud, "param1", 0.0f},
        {SVWorldObject::kMine, "param1", -5.0f},    {SVWorldObject::kSnareTrap, "aoe", 0.0f},
        {SVWorldObject::kBlackHole, "aoe", -100.0f}, {SVWorldObject::kCircleOfProtection, "range", 0.0f},
    };
    // An enemy on the very spot: a ground box of no size would still hold it.
    StandInCombatant* enemy = standIn(2, 0.0f, 0.0f);
    std::vector<SVWorldObject*> made;
    for (const Row& row : rows) {
        SVWeapon* w = tableWeapon();
        w->chance = 1.0f;
        w->power = 1.0e6f;
        w->setDamage(50.0f, 50.0f);
        if (std::string(row.stat) == "param1") {
            w->param1 = row.value;
        } else {
            w->setStat(row.stat, row.value);
        }
        SVWorldObject* o = make(row.kind, w);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->triggerCollection, nullptr) << row.kind << " " << row.stat << " " << row.value;
        made.push_back(o);
    }
    const float hp = enemy->hp;
    const Reference alive(enemy);
    const int32_t draws = test::CombatHarness::syncDraws([&] { h.step(70); });
    EXPECT_EQ(draws, 0);
    ASSERT_TRUE(alive.get());
    EXPECT_FLOAT_EQ(enemy->hp, hp);
    EXPECT_FALSE(enemy->dead);
    EXPECT_FLOAT_EQ(enemy->slowFactor, 1.0f);
}

TEST_F(SVWorldObjectTest, ALifetimeOfZeroOrNoNumberEndsTheObjectAtTheNextFrame) {
    for (float duration : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(duration);
        SVWeapon* w = tableWeapon();
        w->setStat("duration", duration);
        const Reference object(make(SVWorldObject::kFireField, w));
        ASSERT_TRUE(object.get());
        h.step(2);
        EXPECT_EQ(object.get(), nullptr);
    }
}

TEST_F(SVWorldObjectTest, TheCopyIsASnapshotTheObjectsOwnAndGoesWithIt) {
    SVWeapon* w = tableWeapon();
    SVWorldObject* fire = make(SVWorldObject::kFireField, w);
    GameWeapon* copy = fire->sourceWeapon.get();
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->aoe, 75.0f) << "the copy keeps the reduced area";
    EXPECT_FLOAT_EQ(w->aoe, 100.0f) << "the creator's weapon keeps its own";
    EXPECT_EQ(copy->linkedWeapon.get(), nullptr);
    w->setStat("aoe", 400.0f);
    w->setStat("duration", 1.0f);
    EXPECT_FLOAT_EQ(copy->aoe, 75.0f);
    EXPECT_FLOAT_EQ(copy->duration, 10.0f);

    // A linked weapon of the source is not the copy's.
    // Owned by the source from here on.
    ASSERT_TRUE(w->setLinkedWeapon(new SVWeapon()));
    SVWorldObject* cloud = make(SVWorldObject::kPoisonCloud, w);
    EXPECT_EQ(cloud->sourceWeapon.get()->linkedWeapon.get(), nullptr);

    const Reference copyAlive(copy);
    fire->expire();
    h.step(1);
    EXPECT_EQ(copyAlive.get(), nullptr) << "destroyed with the object";
}

TEST_F(SVWorldObjectTest, ACreatorDestroyedWhileItsFireFieldKillsLeavesNoKillerAndNothingDangling) {
    SVWeapon* w = tableWeapon();
    w->setDamage(1000.0f, 1000.0f);
    SVWorldObject* fire = make(SVWorldObject::kFireField, w, 200.0f, 0.0f);
    StandInCombatant* victim = standIn(2, 220.0f, 0.0f);
    victim->experienceValue = 50.0f;
    const Reference copy(fire->sourceWeapon.get());
    const Reference object(fire);
    // The creator goes, its weapon with it (the test's weapon is the source only).
    creator->destroy(true);
    w->destroy(true);
    h.step(1);
    ASSERT_TRUE(copy.get());
    EXPECT_EQ(fire->copyOwner(), nullptr);
    const Reference victimAlive(victim);
    h.step(3);
    ASSERT_TRUE(victimAlive.get());
    EXPECT_TRUE(victim->dead);
    EXPECT_EQ(victim->lastAttacker.get(), nullptr) << "no killer";
    fire->expire();
    h.step(1);
    EXPECT_EQ(object.get(), nullptr);
    EXPECT_EQ(copy.get(), nullptr);
}

TEST_F(SVWorldObjectTest, AFireFieldsKillIsTheLivingCreators) {
    SVWeapon* w = tableWeapon();
    w->setDamage(1000.0f, 1000.0f);
    make(SVWorldObject::kFireField, w, 200.0f, 0.0f);
    StandInCombatant* victim = standIn(2, 220.0f, 0.0f);
    victim->experienceValue = 50.0f;
    const float before = creator->experience;
    h.step(3);
    EXPECT_TRUE(victim->dead);
    EXPECT_EQ(victim->lastAttacker.get(), creator);
    EXPECT_GT(creator->experience, before) << "the creator gained the kill";
}

TEST_F(SVWorldObjectTest, UnderTheGlobalPauseTheObjectPausesItself) {
    GameBehaviorRegistry::pauseAll();
    SVWorldObject* o = make(SVWorldObject::kFireField, tableWeapon());
    EXPECT_NE(o->paused, 0);
    GameBehaviorRegistry::resumeAll();
    EXPECT_EQ(o->paused, 0);
    EXPECT_EQ(make(SVWorldObject::kFireField, tableWeapon())->paused, 0);
}

TEST_F(SVWorldObjectTest, TheFireFieldLightsATintedFlameOfItsReducedSize) {
    SVWeapon* w = tableWeapon();
    Layer3D* layer = effectsLayer3D();
    ASSERT_NE(layer, nullptr);
    const int32_t before = layer->getNumChildren();
    make(SVWorldObject::kFireField, w, 10.0f, 0.0f);
    FlameEffect* flame = nullptr;
    for (int32_t i = before; i < layer->getNumChildren(); ++i) {
        if (auto* f = dynamic_cast<FlameEffect*>(layer->getChildAt(i))) flame = f;
    }
    ASSERT_NE(flame, nullptr);
    EXPECT_FLOAT_EQ(flame->flameSize, 75.0f);
    EXPECT_FLOAT_EQ(flame->flameStrength, 0.4f);
    EXPECT_FLOAT_EQ(flame->x, 10.0f);
    // (170, 170, 255) at a brightness drawn from [0.9, 1).
    const float brightness = flame->color1.z / 255.0f;
    EXPECT_GE(brightness, 0.9f);
    EXPECT_LT(brightness, 1.0f);
    EXPECT_NEAR(flame->color1.x, 170.0f * brightness, 0.01f);
    EXPECT_NEAR(flame->color1.y, 170.0f * brightness, 0.01f);
}

TEST_F(SVWorldObjectTest, TheBlackHoleHoldsItsVoidAboveItAndShrinksItsShadowAtTheEnd) {
    SVWeapon* w = tableWeapon();
    w->setStat("aoe", 60.0f);
    w->param1 = 3.0f;
    SVWorldObject* hole = make(SVWorldObject::kBlackHole, w);
    VoidExplosionEffect* v = hole->effect.get();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->parent, hole);
    EXPECT_FLOAT_EQ(v->y, 80.0f);
    EXPECT_FLOAT_EQ(v->alpha, 0.75f);
    EXPECT_FLOAT_EQ(v->duration, 2.5f);
    EXPECT_NEAR(v->size, 0.42f, 1e-6f);
    EXPECT_FLOAT_EQ(hole->shadowSize, 240.0f);
    // Both capped for a large one.
    SVWeapon* big = tableWeapon();
    big->setStat("aoe", 1000.0f);
    SVWorldObject* wide = make(SVWorldObject::kBlackHole, big);
    EXPECT_FLOAT_EQ(wide->shadowSize, 340.0f);
    EXPECT_NEAR(wide->effect.get()->size, 0.6f, 1e-6f);

    h.step(int(2.4f * 60.0f));
    EXPECT_FLOAT_EQ(hole->shadowSize, 240.0f) << "whole until half a second before the end";
    // Linearly to 0.01 over the last half second: a tenth is left 0.05 s before the end.
    h.step(int(0.55f * 60.0f));
    EXPECT_NEAR(hole->shadowSize, 24.0f, 0.05f);
}

TEST_F(SVWorldObjectTest, TheCircleShowsFiveWhiteLayersOnItsAuraAndStopsItBeforeItEnds) {
    test::RecordingFighterEffects fx;
    SVWeapon* w = tableWeapon();
    w->setStat("range", 100.0f);
    w->param4 = 2.0f;
    SVWorldObject* circle = make(SVWorldObject::kCircleOfProtection, w);
    auto* ring = circle->auraEffect.as<Effect>();
    ASSERT_NE(ring, nullptr);
    EXPECT_FLOAT_EQ(ring->alpha, 0.5f);
    EXPECT_FLOAT_EQ(ring->width, 150.0f);
    EXPECT_FLOAT_EQ(ring->depthSize, 150.0f);
    EXPECT_EQ(fx.auraNames, (std::vector<std::string>{"light", "rise", "rise2", "base1", "base2"}));
    const std::vector<std::vector<float>> layers = {
        {6, 255, 255, 255, 0.5f, 999999, -1}, {7, 255, 255, 255, 4, 0, -1},        {7, 255, 255, 255, 4, 0, -1},
        {14, 255, 255, 255, 0.5f, 999999, -1}, {12, 255, 255, 255, 0.5f, 999999, -1},
    };
    const auto calls = fx.callsNamed("addAura");
    ASSERT_EQ(calls.size(), layers.size());
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].effect, ring);
        EXPECT_EQ(calls[i].args, layers[i]) << i;
    }
    // Other kinds have none.
    SVWorldObject* fire = make(SVWorldObject::kFireField, tableWeapon());
    EXPECT_EQ(fire->auraEffect.get(), nullptr);
    fire->stopAura();
    EXPECT_EQ(fire->auraEffect.get(), nullptr);

    h.step(int(1.2f * 60.0f));
    EXPECT_FALSE(ring->isStopping(true));
    h.step(int(0.1f * 60.0f));
    EXPECT_TRUE(ring->isStopping(false) || ring->isFinished()) << "stopped 0.75 s before the end";
}

}  // namespace
}  // namespace keld
