// The 3D projectile: the hit test (sphere, model ray, flat segment), the
// explosion before the direct hit, chains, the charge body, flight arcs with
// their synchronised spins, the trace line, launches through fireProjectile,
// and hits that delete fighters at once.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ProjectileTestSupport.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Reference.h"
#include "support/FighterEffectsDouble.h"
#include "framework/projectiles/ProjectileHitGrid.h"

namespace keld {
namespace {

using test::LoggingFighter;

class Game3DProjectileTest : public ::testing::Test, public test::ProjectileFixture {
protected:
    ~Game3DProjectileTest() override { setFighterProjectileFactory({}); }
    // Runs frames until the projectile is gone or the limit is reached.
    void runUntilGone(Reference& p, int limit) {
        for (int i = 0; i < limit && p.get(); ++i) h.step(1);
    }
};

TEST_F(Game3DProjectileTest, LongStepThroughAFighterHitsByRayOrFlatSegment) {
    struct Case {
        bool flat;
        float height;  // of the flight and the fighter's centre
    };
    // R = 22: one step of 66 from 33 before the centre to 33 past it.
    for (const Case c : {Case{false, 7.0f}, Case{true, 7.0f}, Case{true, 207.0f}}) {
        SCOPED_TRACE(c.flat ? "flat" : "ray");
        log.clear();
        LoggingFighter* f = enemy("a", 100.0f, 0.0f);
        // What the model's ray test meets: a body 6 wide and 9 high.
        f->setPickBox(-3.0f, 0.0f, -2.0f, 3.0f, 9.0f, 2.0f);
        f->centerOffset[1] = 7.0f;
        h.step(1);  // its world matrix
        Game3DProjectile* p = shot();
        p->flatHitTest = c.flat;
        p->setPosition(67.0f, c.height, 0.0f);
        p->fireInDirection(1.0f, 0.0f, 0.0f, 132.0f);
        p->update();
        EXPECT_FLOAT_EQ(p->x, 133.0f);
        EXPECT_EQ(log, std::vector<std::string>{"a direct"});
        EXPECT_TRUE(p->finished);
        f->destroy(true);
        deleteDeferredObjects();
    }
    // Beside the fighter the ray misses.
    LoggingFighter* f = enemy("b", 100.0f, 0.0f);
    f->setPickBox(-3.0f, 0.0f, -2.0f, 3.0f, 9.0f, 2.0f);
    f->radius = 2.0f;
    h.step(1);
    Game3DProjectile* p = shot();
    p->radius = 1.0f;
    p->setPosition(60.0f, 7.0f, 8.0f);
    p->fireInDirection(1.0f, 0.0f, 0.0f, 160.0f);
    p->update();
    EXPECT_TRUE(log.empty() || log.back() != "b direct");
}

TEST_F(Game3DProjectileTest, LastHitExplodesBeforeItsOwnHitAndSparesTheStruck) {
    test::RecordingFighterEffects effects;
    LoggingFighter* a = enemy("a", 20.0f, 0.0f);
    enemy("b", 40.0f, 0.0f);
    enemy("far", 300.0f, 0.0f);
    Game3DWeapon* w = weapon();
    w->aoe = 50.0f;
    Game3DProjectile* p = shot(w);
    p->setPosition(20.0f, 10.0f, 0.0f);
    p->update();
    EXPECT_EQ(log, (std::vector<std::string>{"b area", "a direct"}));
    EXPECT_EQ(a->ownInvulnerableCount, 0) << "lowered after the area hit";
    EXPECT_FLOAT_EQ(p->explosionSize, 0.25f);
    const auto blasts = effects.callsNamed("spawnImpactExplosion");
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_EQ(blasts[0].args, (std::vector<float>{0.0f, -1.0f, 20.0f, 10.0f, 0.0f, 0.25f, 0.0f}));
}

TEST_F(Game3DProjectileTest, ChainHitsEachEnemyOnceThenEnds) {
    enemy("a", 30.0f, 0.0f);
    enemy("b", 60.0f, 0.0f);
    enemy("c", 100.0f, 0.0f);
    Game3DProjectile* p = shot();
    Reference alive(p);
    p->setChain(archer->getEnemies(), 2, false, 0.1f);
    std::vector<int32_t> hops{p->chainHopsLeft};
    for (int i = 0; i < 120 && alive.get(); ++i) {
        h.step(1);
        if (alive.get() && hops.back() != p->chainHopsLeft) hops.push_back(p->chainHopsLeft);
    }
    EXPECT_FALSE(alive.get()) << "ended after the third hit";
    EXPECT_EQ(log, (std::vector<std::string>{"a direct", "b direct", "c direct"}));
    EXPECT_EQ(hops, (std::vector<int32_t>{3, 2, 1, 0}));
}

TEST_F(Game3DProjectileTest, ChainThatMayRehitAlternatesBetweenTwo) {
    enemy("a", 30.0f, 0.0f);
    enemy("b", 60.0f, 0.0f);
    Game3DProjectile* p = shot();
    Reference alive(p);
    p->setChain(archer->getEnemies(), 3, true, 0.1f);
    runUntilGone(alive, 120);
    EXPECT_FALSE(alive.get());
    EXPECT_EQ(log, (std::vector<std::string>{"a direct", "b direct", "a direct", "b direct"}));
}

TEST_F(Game3DProjectileTest, ChainEndsWhenNoCandidateIsInRange) {
    enemy("a", 30.0f, 0.0f);
    enemy("far", 400.0f, 0.0f);
    Game3DProjectile* p = shot();
    p->range = 150.0f;
    Reference alive(p);
    p->setChain(archer->getEnemies(), 4, false, 0.1f);
    runUntilGone(alive, 120);
    EXPECT_FALSE(alive.get());
    EXPECT_EQ(log, std::vector<std::string>{"a direct"});
}

TEST_F(Game3DProjectileTest, GridAndWalkHitTheSameInTheSameOrder) {
    constexpr int kSteps = 10000;
    seedLocalRandom(3);
    for (int i = 0; i < 20; ++i) {
        LoggingFighter* f = enemy(std::to_string(i), localRandomFloat(-200.0f, 200.0f), localRandomFloat(-200.0f, 200.0f));
        f->radius = localRandomFloat(5.0f, 15.0f);
    }
    Game3DWeapon* w = weapon();
    w->shootThrough = 1.0f;
    Game3DProjectile* p = shot(w);
    // The fighters stand still: one build serves every step.
    ProjectileHitGrid grid(48.0f);
    grid.rebuild(p->hitCandidates);
    std::vector<std::string> walked, gridded;
    size_t hits = 0;
    for (int step = 0; step < kSteps; ++step) {
        p->radius = localRandomFloat(1.0f, 10.0f);
        p->flatHitTest = localRandomFloat(0.0f, 1.0f) < 0.3f;
        p->setPosition(localRandomFloat(-220.0f, 220.0f), localRandomFloat(0.0f, 30.0f), localRandomFloat(-220.0f, 220.0f));
        const float a = localRandomFloat(0.0f, 6.2831853f), length = localRandomFloat(0.0f, 80.0f);
        p->previousPosition[0] = p->x - std::cos(a) * length;
        p->previousPosition[1] = p->y;
        p->previousPosition[2] = p->z - std::sin(a) * length;
        p->hasPreviousPosition = true;
        log.clear();
        p->hitCounts.clear();
        p->testHitsByWalk();
        walked = log;
        log.clear();
        p->hitCounts.clear();
        p->testHitsIn(grid);
        gridded = log;
        ASSERT_EQ(walked, gridded) << "step " << step;
        log.clear();
        p->hitCounts.clear();
        p->testHits();
        ASSERT_EQ(walked, log) << "shipped, step " << step;
        hits += walked.size();
    }
    EXPECT_GT(hits, size_t(kSteps / 20)) << "the steps do meet fighters";
}

// 500 fighters, a fifth with a body wider than their radius: long steps
// that pass beside such a body meet it by the model ray, which the grid must
// offer too (its centre lies in the sphere over the step).
TEST_F(Game3DProjectileTest, GridAndWalkHitTheSameAmongFiveHundredFighters) {
    constexpr int kFighters = 500;
    constexpr int kShots = 200;
    seedLocalRandom(8);
    for (int i = 0; i < kFighters; ++i) {
        LoggingFighter* f =
            enemy(std::to_string(i), localRandomFloat(-400.0f, 400.0f), localRandomFloat(-400.0f, 400.0f));
        f->radius = localRandomFloat(3.0f, 12.0f);
        if (i % 5 == 0) {
            f->setPickBox(-30.0f, 0.0f, -30.0f, 30.0f, 12.0f, 30.0f);
            f->radius = 2.0f;
        }
        f->centerOffset[1] = 6.0f;
    }
    h.step(1);  // the bodies' world matrices
    Game3DWeapon* w = weapon();
    w->shootThrough = 1.0f;
    Game3DProjectile* p = shot(w);
    ProjectileHitGrid grid(48.0f);
    grid.rebuild(p->hitCandidates);
    size_t hits = 0;
    for (int i = 0; i < kShots; ++i) {
        p->radius = localRandomFloat(1.0f, 6.0f);
        p->flatHitTest = i % 4 == 0;
        p->setPosition(localRandomFloat(-420.0f, 420.0f), 6.0f, localRandomFloat(-420.0f, 420.0f));
        const float a = localRandomFloat(0.0f, 6.2831853f), length = localRandomFloat(10.0f, 160.0f);
        p->direction[0] = std::cos(a);
        p->direction[1] = 0.0f;
        p->direction[2] = std::sin(a);
        p->previousPosition[0] = p->x - p->direction[0] * length;
        p->previousPosition[1] = p->y;
        p->previousPosition[2] = p->z - p->direction[2] * length;
        p->hasPreviousPosition = true;
        log.clear();
        p->hitCounts.clear();
        p->testHitsByWalk();
        const std::vector<std::string> walked = log;
        log.clear();
        p->hitCounts.clear();
        p->testHitsIn(grid);
        ASSERT_EQ(walked, log) << "shot " << i;
        log.clear();
        p->hitCounts.clear();
        p->testHits();
        ASSERT_EQ(walked, log) << "shipped, shot " << i;
        hits += walked.size();
    }
    EXPECT_GT(hits, size_t(kShots / 4)) << "the shots do meet fighters";
}

// Boxes on every side of the grid, past its edges, around it and not a
// box at all: the members whose cells they meet, in collection order.
TEST_F(Game3DProjectileTest, GridQueriesPastItsEdgesFindNothingAndAroundItEverything) {
    LoggingFighter* a = enemy("a", 0.0f, 0.0f);
    LoggingFighter* b = enemy("b", 200.0f, 0.0f);
    LoggingFighter* c = enemy("c", 0.0f, 200.0f);
    ProjectileHitGrid grid(48.0f);
    grid.rebuild(archer->getEnemies());
    const float nan = std::nanf("");
    struct Case {
        const char* name;
        float x0, z0, x1, z1;
        std::vector<Game3DModel*> found;
    } cases[] = {
        {"past the far x edge", 5000.0f, 0.0f, 6000.0f, 10.0f, {}},
        {"past the far z edge", 0.0f, 5000.0f, 10.0f, 6000.0f, {}},
        {"past both far edges", 5000.0f, 5000.0f, 6000.0f, 6000.0f, {}},
        {"before the near edges", -900.0f, -900.0f, -800.0f, -800.0f, {a}},
        {"around everything", -10.0f, -10.0f, 210.0f, 210.0f, {a, b, c}},
        {"one cell", 190.0f, -5.0f, 210.0f, 5.0f, {b}},
        {"reversed", 210.0f, 210.0f, -10.0f, -10.0f, {}},
        {"not a number", nan, 0.0f, 10.0f, 10.0f, {}},
    };
    std::vector<Game3DModel*> out;
    for (const Case& k : cases) {
        grid.query(k.x0, k.z0, k.x1, k.z1, out);
        EXPECT_EQ(out, k.found) << k.name;
    }
}

// The shipped test keeps its grid between shots while the fighters move
// under it as they do within one behaviour pass: steps, teleports across the
// field, a wider body, a centre moved aside, deaths and team changes. Every
// shot must hit what the walk hits, in the same order, and the grid must not
// be built again for every shot.
TEST_F(Game3DProjectileTest, ShippedHitsEqualTheWalkWhileFightersMoveBetweenShots) {
    constexpr int kFighters = 500;
    constexpr int kShots = 200;
    seedLocalRandom(21);
    std::vector<LoggingFighter*> fighters;
    for (int i = 0; i < kFighters; ++i) {
        LoggingFighter* f =
            enemy(std::to_string(i), localRandomFloat(-400.0f, 400.0f), localRandomFloat(-400.0f, 400.0f));
        f->radius = localRandomFloat(3.0f, 12.0f);
        f->centerOffset[1] = 6.0f;
        fighters.push_back(f);
    }
    Game3DWeapon* w = weapon();
    w->shootThrough = 1.0f;
    Game3DProjectile* p = shot(w);
    DataCollection* enemies = p->hitCandidates;
    p->testHits();
    const uint32_t buildsBefore = ProjectileHitGrid::forCandidates(enemies).builds();
    size_t hits = 0;
    uint32_t memberChanges = 0;
    for (int i = 0; i < kShots; ++i) {
        // The shot's step first: a teleport may land right on it.
        const float sx = localRandomFloat(-420.0f, 420.0f), sz = localRandomFloat(-420.0f, 420.0f);
        // A few fighters change between two shots.
        bool membersChanged = false;
        for (int k = 0; k < 3; ++k) {
            LoggingFighter* f = fighters[size_t(localRandomInt(0, kFighters - 1))];
            switch (localRandomInt(0, 6)) {
                case 0:  // a step
                    f->setPosition(f->x + localRandomFloat(-8.0f, 8.0f), f->y, f->z + localRandomFloat(-8.0f, 8.0f));
                    break;
                case 1:  // a teleport, by a direct write as the movement code does
                    f->x = sx + localRandomFloat(-20.0f, 20.0f);
                    f->z = sz + localRandomFloat(-20.0f, 20.0f);
                    f->markWorldMoved();
                    break;
                case 2:
                    f->radius = localRandomFloat(3.0f, 40.0f);
                    break;
                case 3:
                    f->centerOffset[0] = localRandomFloat(-30.0f, 30.0f);
                    f->centerOffset[2] = localRandomFloat(-30.0f, 30.0f);
                    break;
                case 4:  // leaves the enemies and comes back
                    f->setTeam(f->team == 2 ? 1 : 2);
                    membersChanged = true;
                    break;
                case 5:
                    f->dead = f->dead == 0 ? 1 : 0;
                    break;
                default:
                    break;
            }
        }
        memberChanges += membersChanged ? 1 : 0;
        p->radius = localRandomFloat(1.0f, 6.0f);
        p->flatHitTest = i % 4 == 0;
        p->setPosition(sx, 6.0f, sz);
        const float a = localRandomFloat(0.0f, 6.2831853f), length = localRandomFloat(10.0f, 160.0f);
        p->direction[0] = std::cos(a);
        p->direction[1] = 0.0f;
        p->direction[2] = std::sin(a);
        p->previousPosition[0] = p->x - p->direction[0] * length;
        p->previousPosition[1] = p->y;
        p->previousPosition[2] = p->z - p->direction[2] * length;
        p->hasPreviousPosition = true;
        log.clear();
        p->hitCounts.clear();
        p->testHitsByWalk();
        const std::vector<std::string> walked = log;
        log.clear();
        p->hitCounts.clear();
        p->testHits();
        ASSERT_EQ(walked, log) << "shot " << i;
        hits += walked.size();
    }
    EXPECT_GT(hits, size_t(kShots / 4)) << "the shots do meet fighters";
    const uint32_t builds = ProjectileHitGrid::forCandidates(enemies).builds() - buildsBefore;
    EXPECT_GE(builds, memberChanges) << "a change of the members rebuilds";
    EXPECT_LE(builds, memberChanges + 8) << "moves alone rebuild only once an eighth moved";
}

// A fighter that moves within a behaviour pass, after the grid was last
// brought up to date and before a projectile's own update, is still hit.
TEST_F(Game3DProjectileTest, AFighterThatJumpsIntoTheFlightWithinAPassIsHit) {
    // Enough bystanders that one fighter's move does not rebuild the grid.
    for (int i = 0; i < 40; ++i) enemy("by" + std::to_string(i), -600.0f - 30.0f * float(i), 600.0f);
    LoggingFighter* near = enemy("near", 300.0f, 0.0f);
    LoggingFighter* far = enemy("far", 300.0f, 300.0f);
    Game3DProjectile* p = shot();
    p->setPosition(0.0f, 10.0f, 0.0f);
    p->fireInDirection(1.0f, 0.0f, 0.0f, 2.0f);
    h.step(2);
    ASSERT_TRUE(log.empty());
    // One step from here the shot is around x = 4: the far fighter lands
    // right on it, the near one leaves.
    far->setPosition(p->x + 2.0f, 0.0f, 0.0f);
    near->setPosition(300.0f, 0.0f, 300.0f);
    p->update();
    EXPECT_EQ(log, std::vector<std::string>{"far direct"});
}

TEST_F(Game3DProjectileTest, ChargeBodyEndsWhenTheShooterStopsAttacking) {
    enemy("a", -150.0f, 0.0f);
    Game3DWeapon* w = weapon();
    w->useKind = GameWeapon::kChargeAttack;
    Game3DProjectile* p = shot(w);
    archer->attackCount = 1;
    p->update();
    EXPECT_EQ(p->flightMode, GameProjectile::kWithShooter);
    EXPECT_EQ(p->radius, archer->radius);
    EXPECT_FLOAT_EQ(p->x, archer->x);
    archer->attackCount = 0;
    archer->setPosition(-100.0f, 0.0f, 0.0f);
    p->update();
    EXPECT_TRUE(p->finished);
    EXPECT_FLOAT_EQ(p->x, -200.0f) << "did not move with the shooter";
    EXPECT_TRUE(log.empty());
}

TEST_F(Game3DProjectileTest, FlightArcFallsBouncesAndSpinsAlikeFromOneState) {
    auto& animator = globalAnimator();
    {
        // Apex not above: one fall over the arc time, the fall returned when
        // the arc outlasts the flight.
        Game3DProjectile* p = shot(false);
        Animation* last = Game3DProjectile::animateFlight(p, 0, 0, 0, 2, 0.5f, 10.0f, 0.0f, 0.0f, 5.0f, 1.0f);
        Animation* fall = animator.findAnimation(p, &p->y);
        ASSERT_NE(fall, nullptr);
        EXPECT_EQ(last, fall);
        EXPECT_EQ(fall->duration(), 1.0f);
        EXPECT_EQ(fall->easing(), 1);
        EXPECT_EQ(fall->endValue(), 0.0f);
        animator.stopAnimationsOf(p);
    }
    {
        // Two bounces after an arc of 1 s in 2 s.
        Game3DProjectile* p = shot(false);
        Animation* last = Game3DProjectile::animateFlight(p, 0, 0, 0, 2, 2.0f, 10.0f, 0.0f, 0.0f, 50.0f, 1.0f);
        EXPECT_EQ(last, animator.findAnimation(p, &p->z)) << "the flight ends last";
        // The frames on which the height starts to rise.
        std::vector<float> rises;
        bool wasRising = false;
        for (int frame = 1; frame <= 150; ++frame) {
            const float before = p->y;
            h.step(1);
            const bool rising = p->y > before;
            if (rising && !wasRising) rises.push_back(float(frame));
            wasRising = rising;
        }
        ASSERT_GE(rises.size(), 3u);
        EXPECT_NEAR(rises[1] / 60.0f, 1.0f, 0.05f);
        EXPECT_NEAR(rises[2] / 60.0f, 1.5f, 0.05f);
        animator.stopAnimationsOf(p);
    }
    // Same synchronised state, same spins; one synchronised draw each.
    std::vector<float> spins[2];
    for (auto& s : spins) {
        seedRandom(99);
        Game3DProjectile* p = shot(false);
        const int32_t draws = syncRandomDrawCount();
        Game3DProjectile::animateFlight(p, 240, 240, 90, 1, 2.0f, 10.0f, 0.0f, 0.0f, 50.0f, 1.0f);
        EXPECT_EQ(syncRandomDrawCount(), draws + 1);
        for (float* v : {&p->rotationX, &p->rotationY, &p->rotationZ}) {
            Animation* a = animator.findAnimation(p, v);
            ASSERT_NE(a, nullptr);
            s.push_back(a->endValue());
        }
        animator.stopAnimationsOf(p);
    }
    EXPECT_EQ(spins[0], spins[1]);
}

TEST_F(Game3DProjectileTest, TraceLineNamesTheProjectileByNumber) {
    Game3DProjectile* first = shot(false);
    Game3DProjectile* second = shot(false);
    EXPECT_EQ(first->projectileNumber, 1);
    EXPECT_EQ(second->projectileNumber, 2);
    second->update();
    ASSERT_FALSE(h.lines().empty());
    EXPECT_EQ(h.lines().back().rfind(">> 2 (3): 0.000000, 10.000000, 0.000000", 0), 0u) << h.lines().back();
}

class Game3DProjectileLaunchTest : public Game3DProjectileTest {
protected:
    Game3DProjectileLaunchTest() {
        installGame3DProjectiles();
        self = h.spawn(1, 0.0f, 0.0f, "");
        self->radius = 10.0f;
        self->endStun();
        self->retryHitWithWiderReach = 0;
        forward = self->getForwardVector();
    }
    GameWeapon* gun(int32_t kind, float shots = 1.0f) {
        auto* w = new Game3DWeapon();
        w->projectileRef = 1;
        w->projectileType = kind;
        w->numProjectiles = shots;
        w->projectileSpeed = 10.0f;
        w->range = 200.0f;
        self->addWeapon(w, false);
        return w;
    }
    LoggingFighter* ahead(const std::string& label, float d) {
        LoggingFighter* f = enemy(label, forward.x * d, forward.z * d);
        f->centerOffset[1] = 0.0f;
        return f;
    }
    Game3DModel* self = nullptr;
    Vector3 forward{};
};

TEST_F(Game3DProjectileLaunchTest, StraightVolleyHitsTheEnemyAheadOnce) {
    ahead("a", 100.0f);
    const int before = GameProjectile::projectiles ? GameProjectile::projectiles->size() : 0;
    self->fireProjectile(gun(801, 3.0f));
    EXPECT_EQ(GameProjectile::projectiles->size(), before + 3);
    EXPECT_EQ(h.world().pauseProofEffects.size(), 3u);
    for (DisplayObject* o : h.world().pauseProofEffects) h.world().addChild(o);
    h.step(40);
    EXPECT_EQ(log, std::vector<std::string>{"a direct"});
}

TEST_F(Game3DProjectileLaunchTest, LobRisesToItsApexAndEndsAtThePoint) {
    GameWeapon* w = gun(802);
    w->range = 100.0f;
    h.world().hasAimPoint = true;
    // 50 from the muzzle, 12 ahead of the centre.
    h.world().aimPoint = {forward.x * 62.0f, 0.0f, forward.z * 62.0f};
    const float muzzleY = self->getCenterPosition().y;
    self->fireProjectile(w);
    ASSERT_EQ(h.world().pauseProofEffects.size(), 1u);
    auto* p = dynamic_cast<Game3DProjectile*>(h.world().pauseProofEffects[0]);
    ASSERT_NE(p, nullptr);
    h.world().addChild(p);
    EXPECT_EQ(p->flightMode, GameProjectile::kAnimated);
    Animation* rise = globalAnimator().findAnimation(p, &p->y);
    ASSERT_NE(rise, nullptr);
    Reference alive(p);
    float top = p->y;
    Vector3 last{};
    int frames = 0;
    for (; frames < 600 && alive.get(); ++frames) {
        last = {p->x, p->y, p->z};
        top = std::max(top, p->y);
        h.step(1);
    }
    EXPECT_FALSE(alive.get()) << "ended";
    EXPECT_NEAR(top, muzzleY + 66.0f, 0.5f);
    EXPECT_NEAR(last.x, forward.x * 62.0f, 1e-3f);
    EXPECT_NEAR(last.z, forward.z * 62.0f, 1e-3f);
    EXPECT_NEAR(last.y, 0.0f, 1e-3f);
}

TEST_F(Game3DProjectileLaunchTest, SeekingShotHitsEveryEnemyInTurn) {
    ahead("a", 40.0f);
    ahead("b", 70.0f);
    ahead("c", 100.0f);
    GameWeapon* w = gun(808);
    w->param1 = 2.0f;
    self->fireProjectile(w);
    ASSERT_EQ(h.world().pauseProofEffects.size(), 1u);
    Reference alive(h.world().pauseProofEffects[0]);
    h.world().addChild(h.world().pauseProofEffects[0]);
    runUntilGone(alive, 300);
    EXPECT_FALSE(alive.get());
    EXPECT_EQ(log, (std::vector<std::string>{"a direct", "b direct", "c direct"}));
}

TEST_F(Game3DProjectileTest, HitThatDeletesTheShooterAndTheNextCandidateLeavesTheWalkSound) {
    LoggingFighter* a = enemy("a", 0.0f, 0.0f);
    LoggingFighter* b = enemy("b", 5.0f, 0.0f);
    enemy("c", 10.0f, 0.0f);
    Game3DWeapon* w = weapon();
    w->shootThrough = 1.0f;
    Game3DProjectile* p = shot(w);
    Reference bAlive(b);
    a->onHit = [&] {
        archer->destroy(false);
        archer = nullptr;
        if (bAlive.get()) b->destroy(false);
    };
    p->update();
    EXPECT_EQ(log, (std::vector<std::string>{"a direct", "c direct"}));
    EXPECT_EQ(p->shooter, nullptr);
}

TEST_F(Game3DProjectileTest, AreaHitThatDeletesTheStruckFighterLowersNothingFreed) {
    LoggingFighter* d = enemy("d", 300.0f, 0.0f);
    LoggingFighter* e = enemy("e", 310.0f, 0.0f);
    e->onArea = [&] { d->destroy(false); };
    Game3DWeapon* bomb = weapon();
    bomb->aoe = 30.0f;
    Game3DProjectile* q = shot(bomb);
    q->setPosition(300.0f, 10.0f, 0.0f);
    EXPECT_TRUE(q->finish(d));
    EXPECT_EQ(log, std::vector<std::string>{"e area"});
}

}  // namespace
}  // namespace keld

namespace keld {
namespace {

struct VolleyRun {
    std::vector<int32_t> checksums;
    std::vector<std::string> lines;
    int32_t draws = 0;
    size_t hits = 0;
};

// Kinds 801 (exploding), 802, 805 and an 808 chain at three enemies.
VolleyRun runVolley(bool recordEffects) {
    test::RecordingFighterEffects* effects = recordEffects ? new test::RecordingFighterEffects() : nullptr;
    VolleyRun out;
    {
        test::ProjectileFixture fx(31);
        installGame3DProjectiles();
        Game3DModel* self = fx.h.spawn(1, 0.0f, 0.0f, "");
        self->radius = 10.0f;
        self->endStun();
        self->retryHitWithWiderReach = 0;
        const Vector3 f = self->getForwardVector();
        for (float d : {40.0f, 70.0f, 100.0f}) {
            LoggingFighter* e = fx.enemy("e", f.x * d, f.z * d);
            e->centerOffset[1] = 0.0f;
        }
        for (int32_t kind : {801, 802, 805, 808}) {
            auto* w = new Game3DWeapon();
            w->projectileRef = 1;
            w->projectileType = kind;
            w->projectileSpeed = 10.0f;
            w->range = 150.0f;
            w->spread = 3.0f;
            w->param1 = 2.0f;
            if (kind == 801) w->aoe = 40.0f;
            self->addWeapon(w, false);
            self->fireProjectile(w);
        }
        for (DisplayObject* o : fx.h.world().pauseProofEffects) fx.h.world().addChild(o);
        fx.h.step(150);
        out.checksums = fx.h.checksums();
        out.lines = fx.h.lines();
        out.draws = syncRandomDrawCount();
        out.hits = fx.log.size();
        setFighterProjectileFactory({});
    }
    delete effects;
    return out;
}

TEST(ProjectileVolleyTest, RunsAlikeWithRecordingOrDefaultEffects) {
    const VolleyRun a = runVolley(true);
    const VolleyRun b = runVolley(false);
    EXPECT_GE(a.hits, 4u);
    EXPECT_EQ(a.hits, b.hits);
    EXPECT_EQ(a.draws, b.draws);
    EXPECT_EQ(a.checksums, b.checksums);
    EXPECT_EQ(a.lines, b.lines);
}

}  // namespace
}  // namespace keld
