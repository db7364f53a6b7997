// The crowd scans' shortcuts against their plain definitions: the cone
// strike's distance pre-test against gapTo (a crowd around the reach edge),
// the plain movement's target scan against one that vets every candidate,
// and the weapon choice passing over passive skills.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/data/DataCollection.h"
#include "framework/movement/Game3DMovement.h"
#include "framework/weapons/GameWeapon.h"
#include "support/FighterHarness.h"

namespace keld {
namespace {

using test::FighterHarness;

// Accepts everyone, as the plain movement does, but is asked for each.
class Vetting : public Game3DMovement {
public:
    using Game3DMovement::Game3DMovement;
    bool acceptsCandidate(Game3DModel* candidate) override {
        asked.push_back(candidate);
        return true;
    }
    std::vector<Game3DModel*> asked;
};

// Counts its fighter's pushes; the first one deletes another fighter.
class Clearing : public Game3DMovement {
public:
    using Game3DMovement::Game3DMovement;
    bool translateIfClear(float dx, float dy, float dz) override {
        ++pushes;
        if (leaving) std::exchange(leaving, nullptr)->destroy(false);
        return Game3DMovement::translateIfClear(dx, dy, dz);
    }
    Game3DModel* leaving = nullptr;
    int pushes = 0;
};

class FighterCrowdScanTest : public ::testing::Test {
protected:
    Game3DModel* foe(float px, float pz, float r, float hp = 100.0f) {
        Game3DModel* e = h.spawn(2, px, pz, "");
        e->radius = r;
        e->hp = hp;
        e->endStun();
        return e;
    }
    FighterHarness h{57};
};

TEST_F(FighterCrowdScanTest, ConeTakesExactlyTheModelsWhoseGapLiesWithinReach) {
    Game3DModel* self = h.spawn(1, 200.0f, 200.0f, "");
    self->radius = 10.0f;
    self->endStun();
    auto* weapon = new GameWeapon();
    weapon->range = 60.0f;
    weapon->effectArc = 360.0f;
    weapon->shootThrough = 1.0f;
    weapon->coneHitChance = 1.0f;
    self->addWeapon(weapon, false);

    // On the edge: gap exactly the reach (taken) and a hair beyond; then a
    // seeded crowd of mixed radii, many near the edge.
    Game3DModel* onEdge = foe(280.0f, 200.0f, 10.0f);
    Game3DModel* beyond = foe(280.0001f, 200.0f, 10.0f);
    Game3DModel* wide = foe(200.0f, 390.0f, 130.0f);  // far centre, huge radius: gap 50
    seedRandom(11);
    for (int i = 0; i < 60; ++i) {
        const float angle = randomFloat(0.0f, 6.2831853f);
        const float r = randomFloat(0.0f, 30.0f);
        const float d = 70.0f + r + randomFloat(-2.0f, 2.0f);
        foe(200.0f + d * std::cos(angle), 200.0f + d * std::sin(angle), r);
    }
    Game3DModel* dead = foe(230.0f, 200.0f, 10.0f);
    dead->setIntProperty("dead", 1);

    struct Case {
        float minRange;
        float maxRange;  // 999999: unset, the range is the reach
    } cases[] = {{0.0f, 999999.0f}, {59.5f, 999999.0f}, {0.0f, 61.0f}, {0.0f, 59.0f}};
    for (const Case& c : cases) {
        weapon->minRange = c.minRange;
        weapon->maxRange = c.maxRange;
        const float reach = c.maxRange < 999999.0f ? c.maxRange : weapon->range;
        std::vector<Game3DModel*> expected;
        for (Object* o : *self->getEnemies()) {
            auto* m = static_cast<Game3DModel*>(o);
            const float gap = self->gapTo(m);
            if (m->dead == 0 && m->targetable != 0 && gap <= reach && gap >= c.minRange) expected.push_back(m);
        }
        self->findTargetsInCone(weapon, self->getEnemies());
        EXPECT_EQ(self->hitModels, expected) << c.minRange << " " << c.maxRange;
        EXPECT_GT(expected.size(), 0u);
    }
    weapon->minRange = 0.0f;
    weapon->maxRange = 999999.0f;
    self->findTargetsInCone(weapon, self->getEnemies());
    const auto has = [&](Game3DModel* m) {
        return std::find(self->hitModels.begin(), self->hitModels.end(), m) != self->hitModels.end();
    };
    EXPECT_TRUE(has(onEdge));
    EXPECT_FALSE(has(beyond));
    EXPECT_TRUE(has(wide));
    EXPECT_FALSE(has(dead));
}

TEST_F(FighterCrowdScanTest, PlainTargetScanChoosesAsAScanThatVetsEveryCandidate) {
    Game3DModel* plain = h.spawn(1, 100.0f, 100.0f, "");
    Game3DModel* vetted = h.spawn(1, 100.0f, 100.0f, "");
    auto* vetting = new Vetting(vetted);
    vetted->setMovement(vetting);
    // Exactly at the aggro range (kept), a hair beyond with the most hp, and a
    // spread in between and outside.
    Game3DModel* atEdge = foe(300.0f, 100.0f, 10.0f, 50.0f);
    foe(300.01f, 100.0f, 10.0f, 500.0f);
    seedRandom(12);
    for (int i = 0; i < 40; ++i) {
        foe(randomFloat(0.0f, 400.0f), randomFloat(0.0f, 400.0f), 10.0f, randomFloat(10.0f, 400.0f));
    }
    DataCollection* pool = atEdge->getAllies();

    struct Case {
        int32_t rule;
    } cases[] = {{Game3DMovement::CHOICE_NEAREST},
                 {Game3DMovement::CHOICE_FARTHEST},
                 {Game3DMovement::CHOICE_WEAKEST},
                 {Game3DMovement::CHOICE_STRONGEST}};
    for (const Case& c : cases) {
        Game3DModel* chosen[2] = {};
        int i = 0;
        for (Game3DModel* g : {plain, vetted}) {
            g->setPosition(100.0f, g->y, 100.0f);  // a chase may have moved it
            g->movement->guardAgainstCollection(pool, 200.0f, 200.0f, 10.0f, 0.0f);
            g->movement->targetChoice = c.rule;
            g->movement->update();
            chosen[i++] = static_cast<Game3DModel*>(g->movement->getAggroTarget());
            g->movement->stopGuard();
        }
        EXPECT_NE(chosen[0], nullptr) << c.rule;
        EXPECT_EQ(chosen[0], chosen[1]) << "rule " << c.rule;
        if (c.rule == Game3DMovement::CHOICE_FARTHEST) EXPECT_EQ(chosen[0], atEdge);
        EXPECT_EQ(vetting->asked.size(), size_t(pool->size()));
        vetting->asked.clear();
    }
}

TEST_F(FighterCrowdScanTest, WeaponChoicePassesOverPassiveSkills) {
    Game3DModel* self = h.spawn(1, 100.0f, 100.0f, "");
    self->radius = 10.0f;
    self->endStun();
    Game3DModel* target = foe(160.0f, 100.0f, 10.0f);  // gap 40
    self->setTarget(target);
    auto weapon = [&](float range, uint8_t passive) {
        auto* w = new GameWeapon();
        w->range = range;
        w->effectArc = 360.0f;
        w->effectFlag = passive;
        self->addWeapon(w, false);
        return w;
    };
    GameWeapon* aura = weapon(100.0f, 1);
    GameWeapon* spear = weapon(50.0f, 0);
    for (int32_t mode : {0, 3, 4, 6}) {
        self->weaponChoiceMode = mode;
        self->currentWeapon = mode == 6 ? aura : spear;
        const bool fits = self->selectWeaponForTarget();
        EXPECT_EQ(fits, mode != 6) << mode;
        EXPECT_EQ(self->currentWeapon, mode == 6 ? aura : spear) << mode;
    }
    self->setTarget(nullptr);
}

TEST_F(FighterCrowdScanTest, AFighterDeletedDuringACrowdPushIsNotPushedFromAfterwards) {
    // a and b apart, s overlapping both and listed after them.
    Game3DModel* a = h.spawn(1, 0.0f, 0.0f, "");
    Game3DModel* b = h.spawn(1, 30.0f, 0.0f, "");
    Game3DModel* s = h.spawn(1, 15.0f, 5.0f, "");
    for (Game3DModel* f : {a, b, s}) {
        f->radius = 10.0f;
        f->endStun();
        f->setOccupySpace(3);
        f->pushableByAllies = 1;
    }
    s->pushesCrowd = 1;
    auto* clearing = new Clearing(s);
    s->setMovement(clearing);
    clearing->leaving = b;
    s->update();
    EXPECT_EQ(clearing->pushes, 1);
    EXPECT_EQ(Game3DModel::models->size(), 2);
}

}  // namespace
}  // namespace keld
