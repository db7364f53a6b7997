// The fighter's weapons: the first one selected by itself, the stat link
// into each weapon, lists with repeats, look-ups with and without extras,
// removal with reselection (the charge weapon forgotten), and a use refused,
// skipped on the charge chance or started.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/weapons/GameWeapon.h"
#include "support/FighterHarness.h"

namespace keld {
namespace {

using test::FighterHarness;

struct WeaponChangeCounter : ReferenceObject {
    void onEvent(Event*) { ++count; }
    int count = 0;
};

GameWeapon* idWeapon(int32_t id) {
    auto* w = new GameWeapon();
    w->typeId = id;
    return w;
}

class FighterWeaponsTest : public ::testing::Test {
protected:
    FighterWeaponsTest() {
        fighter = h.spawn(1, 0.0f, 0.0f);
        fighter->addEventListener(Game3DModel::WEAPON_CHANGED, SpecificFunctor(&changes, &WeaponChangeCounter::onEvent));
        fighter->endStun();
    }
    ~FighterWeaponsTest() override {
        if (fighter) fighter->removeEventListenersOf(&changes);
        for (GameWeapon* w : loose) w->destroy(false);
    }
    FighterHarness h{11};
    Game3DModel* fighter = nullptr;
    WeaponChangeCounter changes;
    // Weapons handed back by removeWeapon.
    std::vector<GameWeapon*> loose;
};

TEST_F(FighterWeaponsTest, TheFirstWeaponIsSelectedTheNextOnesAreNot) {
    GameWeapon* first = idWeapon(1);
    fighter->addWeapon(first, false);
    EXPECT_EQ(fighter->currentWeapon, first);
    EXPECT_EQ(fighter->selectedWeapon, first);
    EXPECT_EQ(fighter->armed, 1);
    EXPECT_EQ(first->getWielder(), fighter);
    EXPECT_EQ(changes.count, 1);
    GameWeapon* second = idWeapon(2);
    fighter->addWeapon(second, false);
    EXPECT_EQ(fighter->currentWeapon, first);
    EXPECT_EQ(changes.count, 1);
    // Only the very first one selects itself.
    fighter->selectWeapon(second, false);
    EXPECT_EQ(changes.count, 1);
    fighter->addWeapon(idWeapon(3), false);
    EXPECT_EQ(fighter->currentWeapon, second);
    EXPECT_EQ(changes.count, 1);

    // Extras are owned but never selected, and do not arm.
    Game3DModel* other = h.spawn(1, 20.0f, 0.0f);
    GameWeapon* extra = idWeapon(3);
    other->addExtraWeapon(extra, false);
    EXPECT_EQ(other->currentWeapon, nullptr);
    EXPECT_EQ(other->armed, 0);
    EXPECT_EQ(extra->getWielder(), other);
}

TEST_F(FighterWeaponsTest, TheFightersWeaponStatsReachItsWeapons) {
    GameWeapon* w = idWeapon(1);
    w->setDamage(2.0f, 4.0f);
    w->setStat("range", 50.0f);
    w->setStat("maxRange", 80.0f);
    fighter->addWeapon(w, true);
    fighter->setStat("weaponDamage", 10.0f);
    fighter->setStat("weaponRange", 20.0f);
    fighter->setStat("weaponForce", 3.0f);
    fighter->setStat("weaponArmorPiercing", 0.25f);
    EXPECT_NEAR(w->getStat("minDamage"), 2.0f + 9.5f, 1e-4f);
    EXPECT_NEAR(w->getStat("maxDamage"), 4.0f + 10.5f, 1e-4f);
    EXPECT_NEAR(w->getStat("range"), 70.0f, 1e-4f);
    EXPECT_NEAR(w->getStat("maxRange"), 100.0f, 1e-4f);
    EXPECT_NEAR(w->getStat("force"), 3.0f, 1e-4f);
    EXPECT_NEAR(w->getStat("armorPiercing"), 0.25f, 1e-4f);
    // Linked again: still once.
    fighter->applyWeaponStats(w);
    EXPECT_NEAR(w->getStat("range"), 70.0f, 1e-4f);
    // Removed: the link goes, the weapon follows the global time scale.
    fighter->removeWeapon(w);
    loose.push_back(w);
    EXPECT_NEAR(w->getStat("range"), 50.0f, 1e-4f);
    EXPECT_NEAR(w->getStat("minDamage"), 2.0f, 1e-4f);
    EXPECT_EQ(w->getWielder(), nullptr);
    EXPECT_EQ(w->followsGlobalTimeScale, 1);
    // Not linked without applyStats.
    GameWeapon* plain = idWeapon(2);
    plain->setStat("range", 50.0f);
    fighter->addWeapon(plain, false);
    EXPECT_NEAR(plain->getStat("range"), 50.0f, 1e-4f);
    EXPECT_EQ(plain->followsGlobalTimeScale, 0);
}

TEST_F(FighterWeaponsTest, RepeatsListsLookUpsAndRemoval) {
    GameWeapon* a = idWeapon(1);
    GameWeapon* b = idWeapon(2);
    GameWeapon* extraB = idWeapon(2);
    GameWeapon* extraC = idWeapon(3);
    fighter->addWeapon(a, false);
    fighter->addWeapon(b, false);
    fighter->addWeapon(a, false);
    fighter->addExtraWeapon(extraC, false);
    fighter->addExtraWeapon(extraB, false);
    EXPECT_EQ(fighter->weapons, (std::vector<GameWeapon*>{a, b, a}));

    struct Case {
        int32_t id;
        bool includeExtra;
        GameWeapon* expected;
    };
    for (const Case& c : std::vector<Case>{{2, false, b}, {2, true, b}, {3, false, nullptr}, {3, true, extraC},
                                           {9, true, nullptr}}) {
        EXPECT_EQ(fighter->findWeaponById(c.id, c.includeExtra), c.expected) << c.id << " " << c.includeExtra;
    }
    // Selection by id: selectable ones only; an unknown id changes nothing.
    EXPECT_TRUE(fighter->selectWeaponById(2));
    EXPECT_EQ(fighter->currentWeapon, b);
    const int before = changes.count;
    EXPECT_FALSE(fighter->selectWeaponById(3));
    EXPECT_FALSE(fighter->selectWeaponById(-7));
    EXPECT_EQ(fighter->currentWeapon, b);
    EXPECT_EQ(changes.count, before);

    // The first occurrence goes; the current one removed: the first left.
    fighter->removeWeapon(a);
    EXPECT_EQ(fighter->weapons, (std::vector<GameWeapon*>{b, a}));
    EXPECT_EQ(fighter->currentWeapon, b);
    fighter->removeWeapon(b);
    loose.push_back(b);
    EXPECT_EQ(fighter->currentWeapon, a);
    EXPECT_EQ(fighter->selectedWeapon, a);
    EXPECT_EQ(changes.count, before + 1);
    fighter->removeWeapon(a);
    loose.push_back(a);
    EXPECT_EQ(fighter->currentWeapon, nullptr);
    EXPECT_EQ(changes.count, before + 2);
    EXPECT_EQ(fighter->armed, 1) << "never cleared";
}

TEST_F(FighterWeaponsTest, ARemovedChargeWeaponIsForgotten) {
    GameWeapon* sword = idWeapon(1);
    GameWeapon* charge = idWeapon(2);
    fighter->addWeapon(sword, false);
    fighter->addChargeWeapon(charge, false, 40.0f, 30.0f, 60.0f);
    EXPECT_EQ(fighter->chargeWeapon, charge);
    EXPECT_TRUE(charge->charging);
    EXPECT_EQ(charge->getStat("range"), 40.0f);
    EXPECT_EQ(charge->getStat("desiredRange"), 30.0f);
    EXPECT_EQ(charge->getStat("maxRange"), 60.0f);
    EXPECT_EQ(fighter->currentWeapon, sword);
    fighter->selectWeapon(charge, false);
    fighter->removeWeapon(charge);
    EXPECT_EQ(fighter->chargeWeapon, nullptr);
    EXPECT_EQ(fighter->currentWeapon, sword);
    // The caller destroys it; nothing of the fighter still points at it.
    charge->destroy(false);
    fighter->setStat("chargeChance", 0.0f);
    EXPECT_TRUE(fighter->useWeapon());
}

TEST_F(FighterWeaponsTest, UseIsRefusedWithoutADraw) {
    GameWeapon* w = idWeapon(1);
    fighter->addWeapon(w, false);
    struct Case {
        const char* what;
        void (*prepare)(Game3DModel*, GameWeapon*);
    };
    const Case cases[] = {
        {"stunned", [](Game3DModel* f, GameWeapon*) { f->stun(1.0f, true); }},
        {"dead", [](Game3DModel* f, GameWeapon*) { f->dead = 1; }},
        {"no weapon", [](Game3DModel* f, GameWeapon*) { f->selectWeapon(nullptr, false); }},
        {"cannot use", [](Game3DModel*, GameWeapon* w) { w->setStartDelay(5.0f), w->use(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare(fighter, w);
        fighter->setStat("chargeChance", 1.0f);
        const int32_t draws = syncRandomDrawCount();
        EXPECT_FALSE(fighter->useWeapon());
        EXPECT_EQ(syncRandomDrawCount(), draws);
        fighter->endStun();
        fighter->dead = 0;
        fighter->selectWeapon(w, false);
    }
}

TEST_F(FighterWeaponsTest, TheChargeChanceDecidesOnOneSynchronisedDraw) {
    GameWeapon* charge = idWeapon(2);
    charge->coolDownDuration = 1.0f;
    fighter->addChargeWeapon(charge, false, 40.0f, 30.0f, 60.0f);
    ASSERT_EQ(fighter->currentWeapon, charge);
    fighter->setStat("chargeChance", 0.0f);
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int32_t draws = syncRandomDrawCount();
        EXPECT_FALSE(fighter->useWeapon());
        EXPECT_TRUE(charge->isCoolingDown());
        EXPECT_EQ(syncRandomDrawCount(), draws) << "p 0 draws nothing";
        EXPECT_FALSE(fighter->useWeapon()) << "cooling down";
        h.step(31);
        EXPECT_FALSE(charge->isCoolingDown());
    }
    fighter->setStat("chargeChance", 1.0f);
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int32_t draws = syncRandomDrawCount();
        EXPECT_TRUE(fighter->useWeapon());
        EXPECT_GE(syncRandomDrawCount(), draws + 1);
        h.step(31);
    }
    // An ordinary weapon is not subject to the charge chance.
    GameWeapon* sword = idWeapon(1);
    fighter->addWeapon(sword, false);
    fighter->selectWeapon(sword, true);
    fighter->setStat("chargeChance", 0.0f);
    EXPECT_TRUE(fighter->useWeapon());
}

}  // namespace
}  // namespace keld
