// The fighter's spatial answers: gaps and move direction, the team views and
// the counts over them, the weapon choice by mode, and the models a strike in
// front of the fighter takes (wedge, reach, one or all, the hit chance draws)
// and hits through onHitByWeapon.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/data/DataCollection.h"
#include "framework/weapons/GameWeapon.h"
#include "support/FighterHarness.h"

namespace keld {
namespace {

using test::FighterHarness;

// Weapon that faces any direction (the choice turns the fighter otherwise).
GameWeapon* rangedWeapon(int32_t id, float range, float minRange = 0.0f) {
    auto* w = new GameWeapon();
    w->typeId = id;
    w->range = range;
    w->minRange = minRange;
    w->effectArc = 360.0f;
    return w;
}

// Counts the hits it takes through the slot.
class HitRecorder : public Game3DModel {
public:
    HitRecorder() : Game3DModel("", 0) {}
    void onHitByWeapon(GameWeapon* weapon, Game3DModel* attacker, float px, float py, float pz) override {
        hits.push_back({weapon, attacker, px, py, pz});
    }
    struct Hit {
        GameWeapon* weapon;
        Game3DModel* attacker;
        float x, y, z;
    };
    std::vector<Hit> hits;
};

class FighterTargetingTest : public ::testing::Test {
protected:
    FighterTargetingTest() {
        self = h.spawn(1, 0.0f, 0.0f, "");
        self->radius = 10.0f;
        self->endStun();
    }
    Game3DModel* enemyAt(float px, float pz, float r = 10.0f) {
        Game3DModel* e = h.spawn(2, px, pz, "");
        e->radius = r;
        e->endStun();
        return e;
    }
    FighterHarness h{21};
    Game3DModel* self = nullptr;
};

TEST_F(FighterTargetingTest, GapsNeverGoBelowZeroAndTheMoveDirectionIsAUnitStep) {
    struct Case {
        float otherX, otherZ, otherRadius;
        float gap;
    } cases[] = {
        {50.0f, 0.0f, 10.0f, 30.0f},   // 50 - 10 - 10
        {0.0f, -35.0f, 5.0f, 20.0f},   // any direction
        {15.0f, 0.0f, 10.0f, 0.0f},    // radii overlap
        {0.0f, 0.0f, 10.0f, 0.0f},     // same spot
    };
    for (const Case& c : cases) {
        Game3DModel* other = enemyAt(c.otherX, c.otherZ, c.otherRadius);
        other->y = self->y + 40.0f;  // height is ignored
        EXPECT_FLOAT_EQ(self->gapTo(other), c.gap) << c.otherX << "," << c.otherZ;
        EXPECT_FLOAT_EQ(self->gapSquaredTo(other), c.gap * c.gap);
        other->destroy(false);
    }

    self->previousPosition[0] = self->x;
    self->previousPosition[1] = self->y;
    self->previousPosition[2] = self->z;
    const Vector3 still = self->getMoveDirection();
    EXPECT_EQ(still.x, 0.0f);
    EXPECT_EQ(still.y, 0.0f);
    EXPECT_EQ(still.z, 0.0f);
    self->previousPosition[0] = self->x - 3.0f;
    self->previousPosition[1] = self->y;
    self->previousPosition[2] = self->z + 4.0f;
    const Vector3 moved = self->getMoveDirection();
    EXPECT_FLOAT_EQ(moved.x, 0.6f);
    EXPECT_FLOAT_EQ(moved.z, -0.8f);
}

TEST_F(FighterTargetingTest, TeamViewsAndCountsFollowTheTeamsAndCountStrictlyInside) {
    Game3DModel* ally = h.spawn(1, 30.0f, 0.0f, "");
    Game3DModel* near = enemyAt(0.0f, 40.0f);
    Game3DModel* far = enemyAt(100.0f, 0.0f);
    Game3DModel* loner = h.spawn(Game3DModel::NO_TEAM, 10.0f, 10.0f, "");

    EXPECT_TRUE(self->getAllies()->contains(self));
    EXPECT_TRUE(self->getAllies()->contains(ally));
    EXPECT_FALSE(self->getAllies()->contains(near));
    EXPECT_TRUE(self->getEnemies()->contains(far));
    EXPECT_FALSE(self->getEnemies()->contains(loner));
    EXPECT_EQ(loner->getAllies()->size(), 0);
    EXPECT_EQ(loner->getEnemies()->size(), 0);
    EXPECT_FALSE(near->getEnemies()->contains(loner));

    EXPECT_EQ(self->countAlliesInRange(1.0f), 1);  // itself, at 0
    EXPECT_EQ(self->countAlliesInRange(30.0f), 1);  // the ally at exactly 30 is not inside
    EXPECT_EQ(self->countAlliesInRange(30.01f), 2);
    EXPECT_EQ(self->countEnemiesInRange(40.0f), 0);
    EXPECT_EQ(self->countEnemiesInRange(41.0f), 1);
    EXPECT_EQ(self->countEnemiesInRange(101.0f), 2);
    EXPECT_EQ(self->countModelsInRange(Game3DModel::models, 101.0f), 5);
    EXPECT_EQ(self->countModelsInRange(nullptr, 101.0f), 0);

    GameWeapon* sword = rangedWeapon(1, 20.0f);
    sword->coneStrike = true;
    near->addWeapon(sword, false);
    GameWeapon* bow = rangedWeapon(2, 200.0f);
    bow->projectileRef = 7;
    far->addWeapon(bow, false);
    EXPECT_EQ(self->countConeStrikeEnemiesInRange(200.0f), 1);
    EXPECT_EQ(self->countProjectileEnemiesInRange(200.0f), 1);
    EXPECT_EQ(self->countProjectileEnemiesInRange(100.0f), 0);

    // Attackable: targetable exactly 1 and alive; the views stay live.
    EXPECT_TRUE(self->getAttackableEnemies()->contains(near));
    near->setTargetable(2);
    far->setIntProperty("dead", 1);
    EXPECT_EQ(self->getAttackableEnemies()->size(), 0);
    EXPECT_EQ(self->getTargetCandidates(), self->getAttackableEnemies());
    near->setTargetable(1);
    EXPECT_TRUE(self->getAttackableEnemies()->contains(near));
    ally->setTeam(2);
    EXPECT_TRUE(self->getEnemies()->contains(ally));

    self->orderCandidates = self->getEnemies();
    const std::vector<Game3DModel*> list = self->getTargetCandidateList();
    EXPECT_EQ(list, (std::vector<Game3DModel*>{near, far, ally}));
    self->orderCandidates = nullptr;
    EXPECT_TRUE(self->getTargetCandidateList().empty());
}

class WeaponChoiceTest : public FighterTargetingTest {
protected:
    WeaponChoiceTest() {
        target = enemyAt(60.0f, 0.0f);  // gap 40, gap² 1600
        self->setTarget(target);
    }
    ~WeaponChoiceTest() override {
        if (self) self->setTarget(nullptr);
    }
    GameWeapon* add(GameWeapon* w) {
        self->addWeapon(w, false);
        return w;
    }
    Game3DModel* target = nullptr;
};

TEST_F(WeaponChoiceTest, CoolingWeaponsAreLeftOutOnlyInTheirModes) {
    GameWeapon* hot = add(rangedWeapon(1, 50.0f));
    GameWeapon* spare = add(rangedWeapon(2, 45.0f));
    hot->coolDownDuration = 5.0f;
    hot->startCooldown();
    ASSERT_TRUE(hot->isCoolingDown());
    struct Case {
        int32_t mode;
        GameWeapon* chosen;
    } cases[] = {{0, hot}, {1, spare}, {2, hot}, {3, spare}, {4, spare}, {5, spare}};
    for (const Case& c : cases) {
        self->weaponChoiceMode = c.mode;
        self->currentWeapon = nullptr;
        EXPECT_TRUE(self->selectWeaponForTarget()) << c.mode;
        EXPECT_EQ(self->currentWeapon, c.chosen) << "mode " << c.mode;
    }
}

TEST_F(WeaponChoiceTest, OutOfRangeTheNearestBandBecomesCurrentAndTheChangeIsAnnounced) {
    GameWeapon* shortReach = add(rangedWeapon(1, 20.0f));         // |1600 - 400| = 1200
    GameWeapon* farBand = add(rangedWeapon(2, 300.0f, 41.0f));    // |1600 - 1681| = 81
    GameWeapon* middle = add(rangedWeapon(3, 35.0f));             // |1600 - 1225| = 375
    int changes = 0;
    struct Counter : ReferenceObject {
        int* n;
        void onEvent(Event*) { ++*n; }
    } counter;
    counter.n = &changes;
    self->addEventListener(Game3DModel::WEAPON_CHANGED, SpecificFunctor(&counter, &Counter::onEvent));
    ASSERT_EQ(self->currentWeapon, shortReach);
    self->weaponChoiceMode = 3;
    EXPECT_FALSE(self->selectWeaponForTarget());
    EXPECT_EQ(self->currentWeapon, farBand);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(self->selectWeaponForTarget());
    EXPECT_EQ(changes, 1);  // unchanged: no new event
    (void)middle;

    // Mode 0 with nothing fitting falls back to the first usable weapon.
    self->weaponChoiceMode = 0;
    EXPECT_FALSE(self->selectWeaponForTarget());
    EXPECT_EQ(self->currentWeapon, shortReach);
    EXPECT_EQ(changes, 2);
    self->removeEventListenersOf(&counter);

    // No target or no weapons: false, nothing changes.
    self->setTarget(nullptr);
    self->weaponChoiceMode = 3;
    EXPECT_FALSE(self->selectWeaponForTarget());
    EXPECT_EQ(self->currentWeapon, shortReach);
}

TEST_F(WeaponChoiceTest, ModesFourAndSixAndTheChargeWeapon) {
    GameWeapon* a = add(rangedWeapon(1, 50.0f));
    GameWeapon* b = add(rangedWeapon(2, 45.0f));
    GameWeapon* c = add(rangedWeapon(3, 10.0f));
    self->weaponChoiceMode = 4;
    EXPECT_TRUE(self->selectWeaponForTarget());
    EXPECT_EQ(self->currentWeapon, b);  // the last that fits

    // Mode 6 tries only the current weapon, or the next one when it is spent.
    self->weaponChoiceMode = 6;
    self->currentWeapon = c;
    EXPECT_FALSE(self->selectWeaponForTarget());
    EXPECT_EQ(self->currentWeapon, c);
    self->currentWeapon = a;
    a->maxUses = 1.0f;
    a->uses = 0.0f;
    ASSERT_FALSE(a->canUse());
    EXPECT_TRUE(self->selectWeaponForTarget());
    EXPECT_EQ(self->currentWeapon, b);

    // A charge weapon needs room: gap² 1600 < 0.75 x 50².
    a->maxUses = 0.0f;
    self->weaponChoiceMode = 0;
    self->chargeWeapon = a;
    EXPECT_TRUE(self->selectWeaponForTarget());
    EXPECT_EQ(self->currentWeapon, b);
    a->range = 46.0f;  // 0.75 x 46² = 1587 <= 1600
    EXPECT_TRUE(self->selectWeaponForTarget());
    EXPECT_EQ(self->currentWeapon, a);
    self->chargeWeapon = nullptr;

    // While an attack runs only its weapon counts.
    self->attackingWeapon = c;
    EXPECT_FALSE(self->selectWeaponForTarget());
    self->attackingWeapon = b;
    EXPECT_TRUE(self->selectWeaponForTarget());
    EXPECT_EQ(self->currentWeapon, b);
    self->attackingWeapon = nullptr;

    // An empty group is skipped.
    b->groupSize = 2.0f;
    b->groupUses = 0.0f;
    self->currentWeapon = c;
    a->range = 10.0f;
    EXPECT_FALSE(self->selectWeaponForTarget());
}

// --- Cone strikes -------------------------------------------------------------

class ConeTest : public FighterTargetingTest {
protected:
    ConeTest() {
        self->setRotation(0.0f, 0.0f, 0.0f);
        weapon = new GameWeapon();
        weapon->range = 60.0f;
        weapon->effectArc = 90.0f;
        weapon->shootThrough = 1.0f;
        self->addWeapon(weapon, false);
    }
    ~ConeTest() override {
        if (self) self->setTarget(nullptr);
    }
    GameWeapon* weapon = nullptr;
};

TEST_F(ConeTest, TheWedgeAndTheReachDecideWhoIsTaken) {
    const Vector3 f = self->getForwardVector();
    const Vector3 r = self->getRightVector();
    auto at = [&](float ahead, float aside) { return enemyAt(f.x * ahead + r.x * aside, f.z * ahead + r.z * aside); };
    Game3DModel* front = at(50.0f, 0.0f);
    Game3DModel* frontRight = at(40.0f, 30.0f);
    Game3DModel* frontLeft = at(40.0f, -30.0f);
    Game3DModel* behind = at(-50.0f, 0.0f);
    Game3DModel* side = at(0.0f, 50.0f);
    Game3DModel* tooFar = at(95.0f, 0.0f);  // gap 75 > 60

    self->findTargetsInCone(weapon, nullptr);
    EXPECT_EQ(self->hitModels, (std::vector<Game3DModel*>{front, frontRight, frontLeft}));

    weapon->effectArc = 360.0f;
    self->findTargetsInCone(weapon, nullptr);
    EXPECT_EQ(self->hitModels, (std::vector<Game3DModel*>{front, frontRight, frontLeft, behind, side}));

    weapon->minRange = 35.0f;  // gaps: 30, 30, 30, 30, 30
    self->findTargetsInCone(weapon, nullptr);
    EXPECT_TRUE(self->hitModels.empty());
    weapon->minRange = 0.0f;

    // maxRange below 999999 is the reach.
    weapon->maxRange = 80.0f;
    self->findTargetsInCone(weapon, nullptr);
    EXPECT_EQ(self->hitModels.size(), 6u);
    weapon->maxRange = 0.0f;
    self->findTargetsInCone(weapon, nullptr);
    EXPECT_TRUE(self->hitModels.empty());
    weapon->maxRange = 999999.0f;

    // One only (the nearest to the facing), or only the target.
    weapon->effectArc = 90.0f;
    weapon->shootThrough = 0.0f;
    self->findTargetsInCone(weapon, nullptr);
    EXPECT_EQ(self->hitModels, (std::vector<Game3DModel*>{front}));
    self->strikeTargetOnly = 1;
    self->setTarget(frontLeft);
    self->findTargetsInCone(weapon, nullptr);
    EXPECT_EQ(self->hitModels, (std::vector<Game3DModel*>{frontLeft}));
    self->setTarget(behind);
    self->findTargetsInCone(weapon, nullptr);
    EXPECT_TRUE(self->hitModels.empty());
    self->strikeTargetOnly = 0;

    // Not targetable (0) or dead: never taken; the given collection wins.
    front->setTargetable(0);
    frontRight->setIntProperty("dead", 1);
    weapon->shootThrough = 1.0f;
    self->findTargetsInCone(weapon, self->getEnemies());
    EXPECT_EQ(self->hitModels, (std::vector<Game3DModel*>{frontLeft}));
    (void)tooFar;
}

TEST_F(ConeTest, TheHitChanceDrawsOncePerCandidatePastTheTestsInCollectionOrder) {
    const Vector3 f = self->getForwardVector();
    std::vector<Game3DModel*> inside;
    for (int i = 0; i < 6; ++i) inside.push_back(enemyAt(f.x * (25.0f + 4.0f * i), f.z * (25.0f + 4.0f * i)));
    enemyAt(-f.x * 40.0f, -f.z * 40.0f);  // behind: no draw
    enemyAt(f.x * 200.0f, f.z * 200.0f);  // out of reach: no draw
    weapon->coneHitChance = 0.5f;

    seedRandom(77);
    self->findTargetsInCone(weapon, nullptr);
    EXPECT_EQ(syncRandomDrawCount(), 6);
    const std::vector<Game3DModel*> hit = self->hitModels;

    seedRandom(77);
    std::vector<Game3DModel*> expected;
    for (Game3DModel* m : inside) {
        if (randomChance(0.5f)) expected.push_back(m);
    }
    EXPECT_EQ(hit, expected);
    EXPECT_GT(expected.size(), 0u);
    EXPECT_LT(expected.size(), inside.size());
}

TEST_F(ConeTest, AStrikeHitsThroughTheSlotWithoutAPosition) {
    const Vector3 f = self->getForwardVector();
    auto* a = h.place(new HitRecorder(), 2, f.x * 30.0f, f.z * 30.0f);
    auto* b = h.place(new HitRecorder(), 2, f.x * 40.0f, f.z * 40.0f);
    EXPECT_TRUE(self->hitTargetsInCone(weapon, nullptr, true));
    EXPECT_EQ(self->lastAttackHit, 1);
    for (HitRecorder* m : {a, b}) {
        ASSERT_EQ(m->hits.size(), 1u);
        EXPECT_EQ(m->hits[0].weapon, weapon);
        EXPECT_EQ(m->hits[0].attacker, self);
        EXPECT_EQ(m->hits[0].x, 999.0f);
        EXPECT_EQ(m->hits[0].y, 999.0f);
        EXPECT_EQ(m->hits[0].z, 999.0f);
    }
    // Without a search the kept list is struck again.
    EXPECT_TRUE(self->hitTargetsInCone(weapon, nullptr, false));
    EXPECT_EQ(a->hits.size(), 2u);
    self->hitModels.clear();
    EXPECT_FALSE(self->hitTargetsInCone(weapon, nullptr, false));
    EXPECT_EQ(self->lastAttackHit, 0);
}

}  // namespace
}  // namespace keld
