// Guarding and aggro in the movement: chase range, route waits, the target
// choice rules with their ties, the weighted random choice (negative and huge
// weights), deleted candidates and targets, spots, and the chase itself.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "support/FighterHarness.h"

namespace keld {
namespace {

using test::FighterHarness;

// Gives each candidate the weight of its unit number in the map.
class Weighing : public Game3DModel {
public:
    Weighing() : Game3DModel("", 0) {}
    int32_t getAttackBonusAgainst(Game3DModel* candidate, int32_t count) override {
        counts.push_back(count);
        const auto it = weights.find(candidate->unitNumber);
        return it == weights.end() ? 0 : it->second;
    }
    float getTargetPriority(Game3DModel* candidate) override { return priority ? priority(candidate) : 0.0f; }
    std::map<int32_t, int32_t> weights;
    std::function<float(Game3DModel*)> priority;
    std::vector<int32_t> counts;
};

// No spot is ever free around it.
class Surrounded : public Game3DModel {
public:
    Surrounded() : Game3DModel("", 0) {}
    bool canApproach(Game3DModel*, float, float, float, float) override { return false; }
};

// A movement of its own class: its choice walks the candidate collection
// itself, step by step, as any subclass's does.
class OwnMovement : public Game3DMovement {
public:
    explicit OwnMovement(Object3D* moved) : Game3DMovement(moved) {}
};

class FighterGuardTest : public ::testing::Test {
protected:
    FighterGuardTest() {
        guard = h.place(new Weighing(), 1, 0.0f, 0.0f);
        guard->radius = 10.0f;
        m = guard->movement;
    }
    Game3DModel* foe(float px, float pz, float hp = 100.0f) {
        Game3DModel* e = h.spawn(2, px, pz, "");
        e->radius = 10.0f;
        e->hp = hp;
        return e;
    }
    void watch(const std::vector<Game3DModel*>& list) { m->guardAgainstList(list, 200.0f, 250.0f, 10.0f, 0.0f); }
    size_t linesWith(const std::string& text, size_t from) const {
        size_t n = 0;
        for (size_t i = from; i < h.lines().size(); ++i) n += h.lines()[i].find(text) != std::string::npos;
        return n;
    }
    FighterHarness h{41};
    Weighing* guard = nullptr;
    Game3DMovement* m = nullptr;
};

TEST_F(FighterGuardTest, GuardStoresTheLargerRangeAsChaseRange) {
    m->guardAgainstList({}, 80.0f, 50.0f, 12.0f, 0.0f);
    EXPECT_EQ(m->chaseRange, 80.0f);
    EXPECT_EQ(m->approachRadius, 12.0f);
    EXPECT_EQ(m->guarding, 1);
    m->guardAgainstList({}, 80.0f, 120.0f, 12.0f, 0.0f);
    EXPECT_EQ(m->chaseRange, 120.0f);
    m->stopGuard();
    EXPECT_EQ(m->guarding, 0);
    EXPECT_FALSE(m->tryAggro(foe(30.0f, 0.0f)));
}

TEST_F(FighterGuardTest, RuleTiesKeepTheEarlierOrTheNearer) {
    struct Case {
        int32_t rule;
        int expected;  // index into the row of three
    } cases[] = {
        {Game3DMovement::CHOICE_NEAREST, 0},    // a and b both at 50: the earlier
        {Game3DMovement::CHOICE_FARTHEST, 2},
        {Game3DMovement::CHOICE_WEAKEST, 1},    // a and b 40 hp: the nearer (b is listed later but nearer)
        {Game3DMovement::CHOICE_STRONGEST, 2},
    };
    for (const Case& c : cases) {
        Game3DModel* a = foe(50.0f, 0.0f, 40.0f);
        Game3DModel* b = foe(0.0f, 50.0f, 40.0f);
        Game3DModel* far = foe(-90.0f, 0.0f, 90.0f);
        if (c.rule == Game3DMovement::CHOICE_WEAKEST) b->setPosition(0.0f, b->y, 45.0f);
        const Game3DModel* row[] = {a, b, far};
        watch({a, b, far});
        m->targetChoice = c.rule;
        m->update();
        EXPECT_EQ(m->getAggroTarget(), row[c.expected]) << "rule " << c.rule;
        EXPECT_EQ(m->aggro, 1);
        m->stopGuard();
        for (Game3DModel* f : {a, b, far}) f->destroy(false);
    }
}

TEST_F(FighterGuardTest, PropertyRuleAndWindow) {
    Game3DModel* a = foe(40.0f, 0.0f);
    Game3DModel* b = foe(0.0f, 60.0f);
    Game3DModel* out = foe(0.0f, -260.0f);
    a->addFloatProperty("armorPriority", 2.0f);
    b->addFloatProperty("armorPriority", 5.0f);
    out->addFloatProperty("armorPriority", 9.0f);  // beyond the aggro range
    watch({a, b, out});
    m->setTargetChoiceByProperty("armorPriority", 3, false);
    EXPECT_EQ(m->choiceOrder, 4);
    m->update();
    EXPECT_EQ(m->getAggroTarget(), b);
    m->stopGuard();
    watch({a, b, out});
    m->setTargetChoiceByProperty("armorPriority", 3, true);
    m->update();
    EXPECT_EQ(m->getAggroTarget(), a);
}

TEST_F(FighterGuardTest, WeightedChoiceDrawsOnceOverTheRunningSums) {
    // Listed out of unit order: the pick follows unit numbers.
    Game3DModel* c = foe(0.0f, 70.0f);
    Game3DModel* a = foe(50.0f, 0.0f);
    Game3DModel* b = foe(-60.0f, 0.0f);
    ASSERT_LT(c->unitNumber, a->unitNumber);
    struct Case {
        std::map<int32_t, int32_t> weights;
        int32_t drawMax;
        std::vector<int32_t> keys;  // running sums of c, a, b (0 = left out)
    } cases[] = {
        {{{c->unitNumber, 1}, {a->unitNumber, 3}}, 3, {1, 4, 0}},
        {{{c->unitNumber, -5}, {a->unitNumber, 3}, {b->unitNumber, 2}}, 4, {0, 3, 5}},
        {{{c->unitNumber, INT32_MAX}, {a->unitNumber, INT32_MAX}}, INT32_MAX - 1, {INT32_MAX, INT32_MAX, 0}},
        {{}, 2, {}},  // all 0: uniform over the three
    };
    const Game3DModel* byUnit[] = {c, a, b};
    for (int round = 0; round < 4; ++round) {
        for (const Case& k : cases) {
            guard->weights = k.weights;
            guard->counts.clear();
            watch({a, b, c});
            m->targetChoice = Game3DMovement::CHOICE_RANDOM;
            seedRandom(100 + round);
            m->update();
            EXPECT_EQ(syncRandomDrawCount(), 1);
            EXPECT_EQ(guard->counts, (std::vector<int32_t>{3, 3, 3}));
            seedRandom(100 + round);
            const int32_t r = randomInt(0, k.drawMax);
            const Game3DModel* expected = nullptr;
            if (k.keys.empty()) {
                expected = byUnit[r];
            } else {
                for (int i = 0; i < 3 && !expected; ++i) {
                    if (k.keys[size_t(i)] > r) expected = byUnit[i];
                }
            }
            EXPECT_EQ(m->getAggroTarget(), expected) << "max " << k.drawMax << " r " << r;
            m->stopGuard();
        }
    }
}

TEST_F(FighterGuardTest, DeletedCandidatesAreSkippedAndADeletedTargetSendsItBack) {
    Game3DModel* a = foe(30.0f, 0.0f);
    Game3DModel* b = foe(80.0f, 0.0f);
    m->guardPointAgainstList({a, b}, 5.0f, 0.0f, 5.0f, 200.0f, 200.0f, 10.0f, 0.0f);
    a->destroy(false);
    m->update();
    EXPECT_EQ(m->getAggroTarget(), b);
    ASSERT_EQ(m->aggro, 1);
    b->destroy(false);
    EXPECT_EQ(m->getAggroTarget(), nullptr);
    EXPECT_EQ(m->aggro, 0);
    EXPECT_EQ(m->getDestination().x, 5.0f);
    EXPECT_EQ(m->getDestination().z, 5.0f);
    m->update();  // nothing left to choose
    EXPECT_EQ(m->aggro, 0);

    // Without a route a released fighter stands where it is.
    Game3DModel* c = foe(40.0f, 40.0f);
    m->guardAgainstList({c}, 200.0f, 200.0f, 10.0f, 0.0f);
    ASSERT_TRUE(m->tryAggro(c));
    guard->setPosition(-20.0f, guard->y, 15.0f);
    m->releaseAggro();
    EXPECT_EQ(m->aggro, 0);
    EXPECT_EQ(m->getFollowedModel(), nullptr);
    EXPECT_EQ(m->getDestination().x, -20.0f);
    EXPECT_EQ(m->getDestination().z, 15.0f);
}

TEST_F(FighterGuardTest, TryAggroOnTheSameChaseOnlyLogsAndAStationaryFighterGivesUpInsideItsMinimum) {
    Game3DModel* a = foe(60.0f, 0.0f);
    watch({a});
    const size_t start = h.lines().size();
    ASSERT_TRUE(m->tryAggro(a));
    EXPECT_EQ(m->getFollowedModel(), a);
    const size_t after = h.lines().size();
    EXPECT_FALSE(m->tryAggro(a));
    ASSERT_EQ(h.lines().size(), after + 1);
    EXPECT_EQ(h.lines().back(),
              ">> " + std::to_string(guard->unitNumber) + ": try aggro from " + std::to_string(a->unitNumber));
    EXPECT_EQ(linesWith(": do aggro from", start), 1u);

    m->approachRadius = 25.0f;  // the chase no longer fits: aimed again
    EXPECT_TRUE(m->tryAggro(a));
    EXPECT_EQ(m->arrivalDistance, 25.0f);

    m->stopGuard();
    Game3DModel* close = foe(20.0f, 0.0f);
    watch({});
    m->moveSpeed = 0.0f;
    m->minRange = 30.0f;
    EXPECT_FALSE(m->tryAggro(close));
    EXPECT_EQ(m->aggro, 0);
    EXPECT_EQ(m->getFollowedModel(), nullptr);
    EXPECT_NE(m->moveState, 2);  // no keep-away
}

TEST_F(FighterGuardTest, WithoutAFreeSpotItWaitsNearTheChoice) {
    auto* crowded = h.place(new Surrounded(), 2, 70.0f, 0.0f);
    crowded->radius = 12.0f;
    watch({crowded});
    m->strictSpots = 1;
    m->update();
    EXPECT_EQ(m->aggro, 0);
    EXPECT_EQ(m->getAggroTarget(), nullptr);
    EXPECT_EQ(m->getDestination().x, 70.0f);
    EXPECT_FLOAT_EQ(m->arrivalDistance, 12.0f + 4.0f * 10.0f);

    // A farther candidate with a spot replaces a nearer one without.
    m->stopGuard();
    Game3DModel* open = foe(-90.0f, 0.0f);
    watch({crowded, open});
    m->update();
    EXPECT_EQ(m->getAggroTarget(), open);
    EXPECT_EQ(m->aggro, 1);
}

TEST_F(FighterGuardTest, RouteWaitsCountOnlyOnRoutesOfTwoWhileIdle) {
    const float rate = frameRate();
    m->patrol({{40.0f, 0.0f, 0.0f}}, 1.0f);
    const int32_t single = m->routeWaitCountdown;
    EXPECT_GE(single, int32_t(0.8f * rate));
    for (int i = 0; i < 5; ++i) m->update();
    EXPECT_EQ(m->routeIndex, 0);
    EXPECT_EQ(m->routeWaitCountdown, single);

    m->patrol({{40.0f, 0.0f, 0.0f}, {-40.0f, 0.0f, 0.0f}}, 0.1f);
    const int32_t wait = m->routeWaitCountdown;
    ASSERT_GT(wait, 1);
    m->update();
    EXPECT_EQ(m->routeWaitCountdown, wait - 1);
    m->moving = 2;  // walking: no count
    m->update();
    EXPECT_EQ(m->routeWaitCountdown, wait - 1);
    m->moving = 0;
    for (int i = 0; i < wait; ++i) m->update();
    EXPECT_EQ(m->routeIndex, 1);
    EXPECT_EQ(m->getDestination().x, -40.0f);

    // Waits from numbers that do not fit an int saturate.
    m->patrol({{40.0f, 0.0f, 0.0f}, {-40.0f, 0.0f, 0.0f}}, NAN);
    EXPECT_EQ(m->routeWaitCountdown, 0);
    m->patrol({{40.0f, 0.0f, 0.0f}, {-40.0f, 0.0f, 0.0f}}, 1e30f);
    EXPECT_EQ(m->routeWaitCountdown, INT32_MAX);

    // A pending route is adopted and walked from its first point.
    m->pendingRoute = {7.0f, 0.0f, 9.0f, 20.0f, 0.0f, 20.0f};
    m->update();
    EXPECT_TRUE(m->pendingRoute.empty());
    EXPECT_EQ(m->routeIndex, 0);
    EXPECT_EQ(m->getDestination().x, 7.0f);
}

TEST_F(FighterGuardTest, TiesInACollectionGoToItsEarlierMemberNotTheEarlierJoined) {
    // All three at 50 with 40 hp; a leaves the candidates and comes back, so
    // the collection lists b, c, a while the fighters joined a, b, c.
    Game3DModel* a = foe(50.0f, 0.0f, 40.0f);
    Game3DModel* b = foe(0.0f, 50.0f, 40.0f);
    Game3DModel* c = foe(-50.0f, 0.0f, 40.0f);
    // The candidates exist before the toggle (made afterwards, they would
    // list the fighters in join order).
    ASSERT_EQ(guard->getTargetCandidates()->size(), 3);
    a->setTargetable(0);
    a->setTargetable(1);
    for (int32_t rule : {Game3DMovement::CHOICE_NEAREST, Game3DMovement::CHOICE_FARTHEST,
                         Game3DMovement::CHOICE_WEAKEST, Game3DMovement::CHOICE_STRONGEST}) {
        m->guardAgainstCollection(guard->getTargetCandidates(), 200.0f, 250.0f, 10.0f, 0.0f);
        m->targetChoice = rule;
        m->update();
        EXPECT_EQ(m->getAggroTarget(), b) << "rule " << rule;
        m->stopGuard();
    }
    // Out of the candidates, the nearest is never chosen.
    Game3DModel* near = foe(5.0f, 0.0f);
    near->setTeam(1);
    m->guardAgainstCollection(guard->getTargetCandidates(), 200.0f, 250.0f, 10.0f, 0.0f);
    m->update();
    EXPECT_EQ(m->getAggroTarget(), b);
    m->stopGuard();
    near->setTeam(2);
    m->guardAgainstCollection(guard->getTargetCandidates(), 200.0f, 250.0f, 10.0f, 0.0f);
    m->update();
    EXPECT_EQ(m->getAggroTarget(), near);
    (void)c;
}

TEST_F(FighterGuardTest, ThePlainMovementChoosesAsAMovementThatWalksTheCollection) {
    // Crowds on a coarse grid (ties of distance and hp), reordered by leaving
    // and rejoining the candidates, some dead or out of range.
    m->chase = 0;  // choose only: nothing moves between the two choices
    auto owned = std::make_unique<OwnMovement>(guard);
    OwnMovement* own = owned.get();
    own->chase = 0;
    struct Case {
        uint32_t seed;
        int32_t rule;
    } cases[] = {
        {1, Game3DMovement::CHOICE_NEAREST},
        {4, Game3DMovement::CHOICE_WEAKEST},
        {6, Game3DMovement::CHOICE_BY_SCORE},
        {7, Game3DMovement::CHOICE_RANDOM},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.seed);
        seedRandom(k.seed);
        std::vector<Game3DModel*> crowd;
        for (int i = 0; i < 24; ++i) {
            crowd.push_back(foe(float(randomInt(-4, 4) * 40), float(randomInt(-4, 4) * 40), float(randomInt(1, 3) * 10)));
        }
        for (int i = 0; i < 8; ++i) {
            Game3DModel* f = crowd[size_t(randomInt(0, 23))];
            switch (randomInt(0, 2)) {
                case 0: f->setTargetable(0), f->setTargetable(1); break;
                case 1: f->setTeam(3); break;
                default: f->dead = 1; break;
            }
        }
        guard->priority = [](Game3DModel* f) { return float(f->unitNumber % 5); };
        for (Game3DMovement* mv : {m, static_cast<Game3DMovement*>(own)}) {
            mv->guardAgainstCollection(guard->getTargetCandidates(), 130.0f, 130.0f, 10.0f, 0.0f);
            if (k.rule == Game3DMovement::CHOICE_BY_SCORE) mv->setTargetChoiceByScore();
            else mv->targetChoice = k.rule;
        }
        seedRandom(k.seed);
        m->update();
        seedRandom(k.seed);
        own->update();
        ASSERT_NE(m->getAggroTarget(), nullptr);
        EXPECT_EQ(m->getAggroTarget(), own->getAggroTarget());
        m->stopGuard();
        own->stopGuard();
        for (Game3DModel* f : crowd) f->destroy(false);
    }
}

TEST_F(FighterGuardTest, ACandidateLeavingWhileTheChoiceScansIsNotChosen) {
    // The best by score is listed last; scoring the first makes it leave.
    Game3DModel* first = foe(30.0f, 0.0f);
    Game3DModel* second = foe(60.0f, 0.0f);
    Game3DModel* best = foe(90.0f, 0.0f);
    guard->priority = [&](Game3DModel* f) {
        if (f == first) best->setTargetable(0);
        return f == best ? 9.0f : f == second ? 5.0f : 1.0f;
    };
    m->guardAgainstCollection(guard->getTargetCandidates(), 200.0f, 250.0f, 10.0f, 0.0f);
    m->setTargetChoiceByScore();
    m->update();
    EXPECT_EQ(m->getAggroTarget(), second);
}

}  // namespace
}  // namespace keld
