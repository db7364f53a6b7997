// Spawn waves and spawn points at 30 fps: the volley count rule, volleys of
// level waves and of point waves, the draws and their order, the filters,
// the limit and the queue, cancelling, pause and time scale, and the ends of
// points and waves while their calls wait.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/animation/DelayObject.h"
#include "engine/core/os/UniqueId.h"
#include "engine/data/DataCollection.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "SpawnTestSupport.h"

namespace keld {
namespace {

using test::clearSpawnState;
using test::Placement;
using test::SpawnedUnit;
using test::SpawnFixture;
using test::SyncDraws;
using test::TestPoint;

bool waveVolleyPending() {
    return globalDelayObject().hasDelayedCall(FunctionFunctor(&GameSpawnData::onWaveEvent));
}

class SpawnTest : public SpawnFixture {};

TEST_F(SpawnTest, TheVolleyCountRule) {
    const struct {
        int32_t count, total;
        int32_t countAfter, totalAfter;
    } rows[] = {
        {2, 5, 2, 3}, {2, 1, 1, 0}, {2, 0, 0, 0}, {2, -1, 2, -1}, {3, 3, 3, 0}, {-2, 2147483647, -2, 2147483647},
    };
    for (const auto& row : rows) {
        GameSpawnData wave(row.count, 1, row.total, true, -1, 1.0f, 1.0f);
        wave.takeVolley();
        EXPECT_EQ(wave.count, row.countAfter) << row.count << " of " << row.total;
        EXPECT_EQ(wave.total, row.totalAfter) << row.count << " of " << row.total;
    }
}

TEST_F(SpawnTest, VolleysTakeTheirCountsUntilTheTotalIsSpent) {
    // A level wave and a wave bound to its point run the same volleys.
    for (const bool bound : {false, true}) {
        clearSpawnState();
        log.placements.clear();
        TestPoint* p = addPoint(0, 0.0f, 0.0f);
        GameSpawnData* wave = bound ? p->addSpawnData(2, 1, 5, 0, 1.0f, 1.0f) : levelWave(2, 1, 5, true, 1.0f, 1.0f);
        if (!bound) wave->start(0.0f);
        sim.seconds(10.0f);
        EXPECT_EQ(log.volleys(), (std::vector<int>{2, 2, 1})) << bound;
        EXPECT_FALSE(waveVolleyPending()) << bound;
        EXPECT_FALSE(p->isSpawnPending(wave->eventId)) << bound;
        EXPECT_EQ(wave->total, 0) << bound;
    }
}

TEST_F(SpawnTest, WithoutTotalVolleysGoOnUntilStopped) {
    addPoint(0, 0.0f, 0.0f);
    GameSpawnData* endless = levelWave(2, 1, -1, true, 1.0f, 1.0f);
    GameSpawnData* counted = levelWave(1, 1, 5, true, 1.0f, 1.0f);
    endless->start(0.0f);
    counted->start(0.0f);
    sim.seconds(2.5f);
    EXPECT_EQ(counted->total, 3);
    endless->stop();
    counted->stop();
    EXPECT_EQ(counted->total, 5);  // the counts are reset
    EXPECT_EQ(counted->count, 1);
    EXPECT_EQ(endless->total, -1);
    const size_t before = log.placements.size();
    EXPECT_EQ(before, 6u);
    sim.seconds(5.0f);
    EXPECT_EQ(log.placements.size(), before);
    EXPECT_FALSE(waveVolleyPending());
}

TEST_F(SpawnTest, AVolleyWithNothingLeftStillDrawsItsPointAndEnds) {
    addPoint(0, 0.0f, 0.0f);
    addPoint(1, 5.0f, 0.0f);
    GameSpawnData* wave = levelWave(3, 1, 0, true, 1.0f, 1.0f);
    SyncDraws draws;
    wave->fire();
    EXPECT_EQ(draws.count(), 1);  // the pause
    sim.seconds(3.0f);
    EXPECT_TRUE(log.placements.empty());
    EXPECT_EQ(SpawnedUnit::alive, 0);
    EXPECT_EQ(draws.count(), 2);  // and the point
    EXPECT_FALSE(waveVolleyPending());
}

TEST_F(SpawnTest, AUnitIsDrawnWithinTheRadiusRadiusFirst) {
    for (const float radius : {0.0f, 10.0f}) {
        clearSpawnState();
        TestPoint* p = addPoint(0, 5.0f, 7.0f, radius);
        p->y = 1.0f;
        SyncDraws draws(77);
        DisplayObject* unit = p->spawnOne(4, 9);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(draws.count(), radius > 0.0f ? 2 : 1);
        seedRandom(77);
        const Vector3 want = test::expectedPlacement(5.0f, 1.0f, 7.0f, radius);
        EXPECT_EQ(unit->x, want.x) << radius;
        EXPECT_EQ(unit->y, want.y) << radius;
        EXPECT_EQ(unit->z, want.z) << radius;
        if (radius == 0.0f) EXPECT_TRUE(unit->x == 5.0f && unit->z == 7.0f);
        EXPECT_LE(std::hypot(unit->x - 5.0f, unit->z - 7.0f), radius + 1e-4f);
    }
}

TEST_F(SpawnTest, UnitsOfASpreadWaveDrawPointRadiusAndAngleEach) {
    const float xs[] = {0.0f, 100.0f};
    addPoint(0, xs[0], 0.0f, 10.0f);
    addPoint(1, xs[1], 0.0f, 10.0f);
    GameSpawnData* wave = levelWave(3, 1, -1, false, 1.0f, 1.0f);
    SyncDraws draws(4321);
    wave->fire();
    sim.seconds(1.0f);
    ASSERT_EQ(log.placements.size(), 3u);
    EXPECT_EQ(draws.count(), 1 + 9 + 1);  // pause, three units, the next pause
    EXPECT_EQ(wave->count, 3);            // restored after the volley
    seedRandom(4321);
    randomFloat(1.0f, 1.0f);
    for (const Placement& got : log.placements) {
        const int32_t point = randomInt(0, 1);
        const Vector3 want = test::expectedPlacement(xs[point], 0.0f, 0.0f, 10.0f);
        EXPECT_EQ(got.point, point);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.z, want.z);
    }
}

TEST_F(SpawnTest, AGroupVolleyPutsAllItsUnitsAtOneDrawnPoint) {
    const float xs[] = {0.0f, 100.0f, 200.0f};
    for (int i = 0; i < 3; ++i) addPoint(i, xs[i], 0.0f, 10.0f);
    GameSpawnData* wave = levelWave(3, 1, 6, true, 1.0f, 1.0f);
    SyncDraws draws(99);
    wave->fire();
    sim.seconds(2.0f);
    ASSERT_EQ(log.placements.size(), 6u);
    EXPECT_EQ(draws.count(), 2 * (1 + 1 + 6));  // per volley: pause, point, radius and angle of each unit
    seedRandom(99);
    for (size_t volley = 0; volley < 2; ++volley) {
        randomFloat(1.0f, 1.0f);
        const int32_t point = randomInt(0, 2);
        for (size_t unit = 0; unit < 3; ++unit) {
            const Placement& got = log.placements[volley * 3 + unit];
            const Vector3 want = test::expectedPlacement(xs[point], 0.0f, 0.0f, 10.0f);
            EXPECT_EQ(got.point, point);
            EXPECT_EQ(got.x, want.x);
            EXPECT_EQ(got.z, want.z);
        }
    }
}

TEST_F(SpawnTest, ARandomPointIsDrawnOnlyAmongCandidates) {
    SyncDraws draws;
    EXPECT_EQ(GameSpawnPoint::getRandomSpawnPoint(1, -1), nullptr);
    EXPECT_EQ(draws.count(), 0);
    TestPoint* points[] = {addPoint(0, 0, 0), addPoint(1, 0, 0), addPoint(2, 0, 0)};
    GameSpawnPoint* drawn = GameSpawnPoint::getRandomSpawnPoint(1, -1);
    EXPECT_EQ(draws.count(), 1);
    seedRandom(1234);
    EXPECT_EQ(drawn, points[randomInt(0, 2)]);
}

TEST_F(SpawnTest, FindingPointsByKindAndCategory) {
    TestPoint* p5 = addPoint(5, 0, 0);
    TestPoint* p1 = addPoint(1, 0, 0);
    TestPoint* p3 = addPoint(3, 0, 0);
    TestPoint* p2 = addPoint(2, 0, 0);
    TestPoint* p4 = addPoint(4, 0, 0);
    p1->enabled = 0;
    p2->excludedKinds = {7};
    p3->allowedKinds = {8, 9};
    p4->typeId = 1;
    p5->allowedKinds = {7};
    using Points = std::vector<GameSpawnPoint*>;
    EXPECT_EQ(GameSpawnPoint::findPoints(7, -1), (Points{p4, p5}));
    EXPECT_EQ(GameSpawnPoint::findPoints(8, -1), (Points{p2, p3, p4}));
    EXPECT_EQ(GameSpawnPoint::findPoints(7, 1), (Points{p4}));
    EXPECT_EQ(GameSpawnPoint::findPoints(5, 2), (Points{}));
}

TEST_F(SpawnTest, ATeamFilterLeavesOtherSidesOut) {
    TestPoint* any = addPoint(0, 0, 0);
    TestPoint* blue = addPoint(1, 0, 0);
    blue->team = 1;
    GameSpawnData wave(1, 1, -1, true, -1, 1.0f, 1.0f);
    EXPECT_TRUE(any->accepts(&wave, false));
    EXPECT_FALSE(blue->accepts(&wave, false));
    wave.team = 1;
    EXPECT_TRUE(blue->accepts(&wave, false));
}

TEST_F(SpawnTest, AFullLimitQueuesACopyAndRetriesEverySecond) {
    DataCollection counted;
    Object a, b;
    counted.add(&a);
    counted.add(&b);
    GameSpawnPoint::setSpawnLimit(2.0f, &counted, true);
    TestPoint* p = addPoint(0, 0, 0);
    EXPECT_EQ(p->spawnOne(6, 1), nullptr);
    ASSERT_EQ(p->queueLength(), 1);
    TypedReference<GameSpawnData> copy(p->queue.front());
    EXPECT_EQ(copy->typeId, 6);
    EXPECT_EQ(copy->pausable, 0);
    EXPECT_TRUE(p->isSpawnPending(12345));  // the retry
    sim.seconds(1.1f);
    EXPECT_TRUE(log.placements.empty());  // still full: stays at the front
    EXPECT_EQ(p->queueLength(), 1);
    counted.remove(&b);
    sim.seconds(1.0f);
    EXPECT_EQ(log.placements.size(), 1u);
    EXPECT_EQ(p->queueLength(), 0);
    EXPECT_FALSE(copy);
    EXPECT_FALSE(p->isSpawnPending(12345));

    counted.add(&b);
    GameSpawnPoint::setSpawnLimit(2.0f, &counted, false);
    EXPECT_EQ(p->spawnOne(6, 1), nullptr);
    EXPECT_EQ(p->queueLength(), 0);  // dropped
}

TEST_F(SpawnTest, ClearingTheQueueDestroysTheCopiesAndTheRetry) {
    DataCollection counted;
    Object a;
    counted.add(&a);
    GameSpawnPoint::setSpawnLimit(1.0f, &counted, true);
    TestPoint* p = addPoint(0, 0, 0);
    p->spawnCount(1, 2, 0);
    p->spawnCount(1, 3, 0);
    ASSERT_EQ(p->queueLength(), 2);
    TypedReference<GameSpawnData> first(p->queue.front());
    TypedReference<GameSpawnData> second(p->queue.back());
    p->clearQueue();
    EXPECT_EQ(p->queueLength(), 0);
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_FALSE(p->isSpawnPending(-1));
}

TEST_F(SpawnTest, OneRetryChainWhateverProcessesTheQueue) {
    DataCollection counted;
    Object a;
    counted.add(&a);
    GameSpawnPoint::setSpawnLimit(1.0f, &counted, true);
    TestPoint* p = addPoint(0, 0, 0);
    for (int i = 0; i < 3; ++i) p->spawnOne(2, 0);
    sim.seconds(0.5f);
    p->cancelSpawns(99, 0.0f);  // processes the queue at once
    counted.remove(&a);
    sim.seconds(1.0f);
    EXPECT_EQ(log.placements.size(), 1u);
    sim.seconds(2.0f);
    EXPECT_EQ(log.volleys(), (std::vector<int>{1, 1, 1}));
}

TEST_F(SpawnTest, APointWaveTakesABattleIdAndJoinsTheRegistry) {
    TestPoint* p = addPoint(0, 0, 0);
    GameSpawnData* wave = p->addSpawnData(1, 3, 2, 0, 1.0f, 1.0f);
    EXPECT_EQ(wave->eventId, 1);  // battle ids restart with destroyAll
    EXPECT_EQ(wave->spawnPointId, 0);
    EXPECT_EQ(wave->group, 1);
    EXPECT_EQ(wave->typeId, 3);
    EXPECT_EQ(GameSpawnPoint::registeredWaves().at(1), wave);
    EXPECT_TRUE(p->isSpawnPending(1));
    EXPECT_EQ(p->addSpawnData(1, 3, 2, 40, 1.0f, 1.0f)->eventId, 40);

    // A wave under a taken id replaces the entry; the replaced one ends
    // with its pending volley.
    TypedReference<GameSpawnData> replaced(wave);
    GameSpawnData* other = p->addSpawnData(5, 3, 5, 1, 2.0f, 2.0f);
    EXPECT_FALSE(replaced);
    EXPECT_EQ(GameSpawnPoint::registeredWaves().at(1), other);
    sim.seconds(1.5f);
    EXPECT_EQ(log.placements.size(), 1u);  // the wave of id 40 only
    sim.seconds(1.0f);
    EXPECT_EQ(log.placements.size(), 7u);

    // A registered wave destroyed by someone else leaves the registry.
    other->destroy();
    EXPECT_EQ(GameSpawnPoint::registeredWaves().count(1), 0u);
}

TEST_F(SpawnTest, CancellingLaterCancelsTheCallsDestroysTheWaveAndProcessesTheQueue) {
    DataCollection counted;
    Object a;
    counted.add(&a);
    GameSpawnPoint::setSpawnLimit(1.0f, &counted, true);
    TestPoint* p = addPoint(0, 0, 0);
    p->spawnOne(2, 0);  // queued, retry at 1 s
    counted.remove(&a);
    TypedReference<GameSpawnData> wave(p->addSpawnData(1, 3, 2, 0, 5.0f, 5.0f));
    const int32_t id = wave->eventId;
    p->cancelSpawns(id, 0.5f);
    sim.seconds(0.4f);
    EXPECT_TRUE(wave);
    EXPECT_TRUE(p->isSpawnPending(id));
    sim.seconds(0.2f);
    EXPECT_FALSE(wave);
    EXPECT_EQ(GameSpawnPoint::registeredWaves().count(id), 0u);
    EXPECT_FALSE(globalDelayObject().hasDelayedCall(SpecificFunctor(p, &GameSpawnPoint::onSpawnEvent), id));
    EXPECT_EQ(log.placements.size(), 1u);  // the queue, before its retry
    EXPECT_NEAR(log.placements[0].frame, 15, 1);
    sim.seconds(6.0f);
    EXPECT_EQ(log.placements.size(), 1u);
}

TEST_F(SpawnTest, AWaveThatNeverFiredStopsAlone) {
    TestPoint* p = addPoint(0, 0, 0);
    GameSpawnData* running = levelWave(1, 1, -1, true, 1.0f, 1.0f);
    GameSpawnData* idle = levelWave(1, 1, -1, true, 1.0f, 1.0f);
    GameSpawnData* bound = p->addSpawnData(1, 1, -1, 0, 1.0f, 1.0f);
    GameSpawnData* idleBound = new GameSpawnData(1, 1, -1, true, p->id, 1.0f, 1.0f);
    running->start(0.0f);
    idle->stop();
    idleBound->stop();
    idleBound->destroy();
    sim.seconds(1.0f);
    EXPECT_EQ(log.placements.size(), 2u);
    EXPECT_TRUE(p->isSpawnPending(bound->eventId));
}

TEST_F(SpawnTest, TheGlobalPauseHoldsANewVolleyUntilResumed) {
    addPoint(0, 0, 0);
    GameSpawnData* wave = levelWave(1, 1, -1, true, 1.0f, 1.0f);
    GameBehaviorRegistry::pauseAll();
    wave->start(0.0f);
    sim.seconds(3.0f);
    EXPECT_TRUE(log.placements.empty());
    EXPECT_TRUE(waveVolleyPending());
    GameBehaviorRegistry::resumeAll();
    sim.seconds(1.0f);
    EXPECT_EQ(log.placements.size(), 1u);
}

TEST_F(SpawnTest, TheGlobalTimeScaleSlowsNewWaves) {
    GameBehaviorRegistry::setGlobalTimeScale(0.5f);
    for (const bool bound : {false, true}) {
        clearSpawnState();
        log.placements.clear();
        const int start = sim.frameCount();
        TestPoint* p = addPoint(0, 0, 0);
        GameSpawnData* wave = bound ? p->addSpawnData(1, 1, 2, 0, 1.0f, 1.0f) : levelWave(1, 1, 2, true, 1.0f, 1.0f);
        EXPECT_EQ(wave->timeScale, 0.5f);
        if (!bound) wave->start(0.0f);
        sim.seconds(5.0f);
        ASSERT_EQ(log.placements.size(), 2u) << bound;
        EXPECT_NEAR(log.placements[0].frame - start, 60, 1) << bound;
        EXPECT_NEAR(log.placements[1].frame - start, 120, 1) << bound;
    }
}

// Records when fire and finish run.
struct TimedWave : GameSpawnData {
    TimedWave(const test::SimStepper& s) : GameSpawnData(1, 1, -1, true, -1, 100.0f, 100.0f), sim(s) {}
    void fire() override {
        fires.push_back(sim.frameCount());
        GameSpawnData::fire();
    }
    void finish() override {
        finishes.push_back(sim.frameCount());
        GameSpawnData::finish();
    }
    const test::SimStepper& sim;
    std::vector<int> fires, finishes;
};

TEST_F(SpawnTest, StartDelayRunningTimeAndRepeat) {
    auto* wave = new TimedWave(sim);
    wave->startDelay = 2.0f;
    wave->start(-1.0f);
    EXPECT_TRUE(wave->fires.empty());
    sim.seconds(2.5f);
    ASSERT_EQ(wave->fires.size(), 1u);
    EXPECT_NEAR(wave->fires[0], 60, 1);
    wave->fires.clear();
    wave->start(0.0f);
    EXPECT_EQ(wave->fires, std::vector<int>{75});  // at once

    wave->stop();
    wave->fires.clear();
    wave->startDelay = 1.0f;
    wave->runningTime = 3.0f;
    wave->repeat = 1;
    const int t0 = sim.frameCount();
    wave->start(-1.0f);
    sim.seconds(8.5f);
    const int fires[] = {30, 150}, finishes[] = {120, 240};
    ASSERT_EQ(wave->fires.size(), 2u);
    ASSERT_EQ(wave->finishes.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(wave->fires[i] - t0, fires[i], 1) << i;
        EXPECT_NEAR(wave->finishes[i] - t0, finishes[i], 1) << i;
    }
    wave->destroy();
}

TEST_F(SpawnTest, SettingTheCounts) {
    GameSpawnData wave(2, 1, 10, true, -1, 1.0f, 1.0f);
    wave.setCount(4, GameSpawnData::kKeepTotal);
    EXPECT_EQ(wave.count, 4);
    EXPECT_EQ(wave.total, 10);
    wave.setCount(3, 7);
    wave.count = 0;
    wave.total = 1;
    wave.resetCounts();
    EXPECT_EQ(wave.count, 3);
    EXPECT_EQ(wave.total, 7);
}

TEST_F(SpawnTest, ACopyKeepsEveryField) {
    GameSpawnData wave(2, 6, 10, false, 4, 1.5f, 2.5f);
    wave.repeat = 1, wave.eventId = 8, wave.extra = 3, wave.team = 1, wave.startDelay = 4.0f;
    wave.runningTime = 9.0f, wave.initialCount = 5, wave.initialTotal = 11;
    wave.spawnTogether = 1;
    GameSpawnData copy(wave);
    EXPECT_EQ(copy.typeId, 6);
    EXPECT_EQ(copy.count, 2);
    EXPECT_EQ(copy.total, 10);
    EXPECT_EQ(copy.group, 0);
    EXPECT_EQ(copy.spawnPointId, 4);
    EXPECT_EQ(copy.delayMin, 1.5f);
    EXPECT_EQ(copy.delayMax, 2.5f);
    EXPECT_EQ(copy.repeat, 1);
    EXPECT_EQ(copy.eventId, 8);
    EXPECT_EQ(copy.extra, 3);
    EXPECT_EQ(copy.team, 1);
    EXPECT_EQ(copy.startDelay, 4.0f);
    EXPECT_EQ(copy.runningTime, 9.0f);
    EXPECT_EQ(copy.initialCount, 5);
    EXPECT_EQ(copy.initialTotal, 11);
    EXPECT_EQ(copy.spawnTogether, 1);
}

TEST_F(SpawnTest, DestroyingAllGoesLowestIdFirstAndRestartsBattleIds) {
    std::vector<int32_t> order;
    struct Witness : ReferenceObject {
        explicit Witness(std::vector<int32_t>& o) : order(o) {}
        void onDeleted(Event* e) { order.push_back(static_cast<GameSpawnPoint*>(e->target)->id); }
        std::vector<int32_t>& order;
    } witness(order);
    TestPoint* points[] = {addPoint(3, 0, 0), addPoint(1, 0, 0), addPoint(2, 0, 0)};
    for (TestPoint* p : points) p->addEventListener(Event::DELETED, SpecificFunctor(&witness, &Witness::onDeleted));
    points[0]->addSpawnData(1, 1, -1, 0, 1.0f, 1.0f);
    GameSpawnData* levelWaveWithId = levelWave(1, 1, -1, true, 1.0f, 1.0f);
    levelWaveWithId->fire();
    EXPECT_NE(levelWaveWithId->eventId, -1);
    nextBattleId();
    GameSpawnPoint::destroyAll();
    EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_TRUE(GameSpawnPoint::registeredPoints().empty());
    EXPECT_TRUE(GameSpawnPoint::registeredWaves().empty());
    EXPECT_FALSE(waveVolleyPending());
    EXPECT_EQ(levelWaveWithId->eventId, -1);
    EXPECT_EQ(nextBattleId(), 1);
}

TEST_F(SpawnTest, APointThatDiesLeavesTheRegistry) {
    TestPoint* stay = addPoint(0, 0, 0);
    TestPoint* gone = addPoint(1, 0, 0);
    gone->addSpawnData(1, 1, -1, 0, 1.0f, 1.0f);
    gone->destroy();
    ASSERT_EQ(GameSpawnPoint::registeredPoints().size(), 1u);
    EXPECT_EQ(GameSpawnPoint::findPoint(1), nullptr);
    EXPECT_EQ(GameSpawnPoint::findPoints(1, -1), std::vector<GameSpawnPoint*>{stay});
    GameSpawnData* wave = levelWave(1, 1, 5, false, 1.0f, 1.0f);
    wave->start(0.0f);
    sim.seconds(6.0f);
    EXPECT_EQ(log.placements.size(), 5u);
    GameSpawnPoint::cancelAll();
    // A replaced entry is not taken out by the point it no longer names.
    auto* first = new TestPoint(7, 0, 0, 0);
    GameSpawnPoint::registerPoint(first, -1.0f);
    auto* second = new TestPoint(9, 0, 0, 0);
    second->id = 7;
    GameSpawnPoint::registerPoint(second, -1.0f);
    first->destroy();
    EXPECT_EQ(GameSpawnPoint::findPoint(7), second);
}

TEST_F(SpawnTest, WavesClearedWhileTheirVolleysWaitFireNothing) {
    TestPoint* p = addPoint(0, 0, 0);
    level = new GameLevel(1);
    level->addSpawnData(1, 1, -1, true, 1.0f, 1.0f, 0.0f, 0.0f);
    GameSpawnData* bound = level->addSpawnData(1, 1, -1, true, 1.0f, 1.0f, 0.0f, 0.0f);
    bound->spawnPointId = p->id;
    level->start();
    EXPECT_TRUE(waveVolleyPending());
    EXPECT_TRUE(p->isSpawnPending(bound->eventId));
    level->clearSpawnData();
    sim.seconds(10.0f);
    EXPECT_TRUE(log.placements.empty());
}

TEST_F(SpawnTest, APointOrWaveEndedByItsOwnCallsStopsThere) {
    // A registered wave that repeats: stopping it through its point destroys it.
    TestPoint* p = addPoint(0, 0, 0);
    TypedReference<GameSpawnData> wave(p->addSpawnData(1, 1, -1, 0, 5.0f, 5.0f));
    wave->runningTime = 1.0f;
    wave->repeat = 1;
    wave->start(0.0f);
    sim.seconds(1.5f);
    EXPECT_FALSE(wave);

    // A listener that ends the point at its first unit.
    struct Ender : ReferenceObject {
        void onSpawned(Event* e) { static_cast<GameSpawnPoint*>(e->target)->destroy(); }
    } ender;
    TestPoint* q = addPoint(1, 0, 0);
    q->addEventListener(GameSpawnPoint::SPAWNED, SpecificFunctor(&ender, &Ender::onSpawned));
    const size_t before = log.placements.size();
    q->spawnCount(3, 1, 0);
    EXPECT_EQ(log.placements.size(), before + 1);
    EXPECT_EQ(GameSpawnPoint::findPoint(1), nullptr);
}

TEST_F(SpawnTest, SpawnedUnitsGoToTheWorldLayerOrAreReleased) {
    TestPoint* p = addPoint(0, 3.0f, 4.0f);
    DisplayObject* loose = p->spawnOne(1, 0);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(log.placements.size(), 1u);  // announced all the same
    EXPECT_TRUE(loose->isReleased());
    sim.frames(1);
    EXPECT_EQ(SpawnedUnit::alive, 0);

    auto* world = new Layer3D();
    setCurrentWorldLayer(world);
    p->spawnCount(2, 1, 0);
    EXPECT_EQ(world->getNumChildren(), 2);
    EXPECT_EQ(SpawnedUnit::alive, 2);
    for (DisplayObject* child : world->children()) EXPECT_EQ(child->z, 4.0f);
    world->destroyAllChildren();
    world->destroy();
    EXPECT_EQ(currentWorldLayer(), nullptr);
    sim.frames(1);
    EXPECT_EQ(SpawnedUnit::alive, 0);
}

// One battle: three points asking for id 0, a spread wave; the ids, the
// draws made and the places.
std::vector<Placement> scriptedBattle(SpawnFixture& fixture, test::SpawnLog& log, test::SimStepper& sim,
                                      std::vector<int32_t>& ids) {
    GameSpawnPoint::destroyAll();
    seedRandom(2024);
    log.placements.clear();
    ids.clear();
    for (int i = 0; i < 3; ++i) {
        auto* p = new TestPoint(0, float(i) * 50.0f, 0.0f, 0.0f);
        GameSpawnPoint::registerPoint(p, 180.0f);
        log.watch(*p);
        ids.push_back(p->id);
    }
    auto* level = new GameLevel(1);
    GameSpawnData* wave = level->addSpawnData(4, 1, 8, false, 0.5f, 1.5f, 0.0f, 0.0f);
    wave->start(0.0f);
    sim.seconds(5.0f);
    level->destroy();
    ids.push_back(syncRandomDrawCount());
    (void)fixture;
    return log.placements;
}

TEST_F(SpawnTest, TheSameBattleTwiceGivesTheSameIdsAndPlaces) {
    std::vector<int32_t> idsA, idsB;
    const std::vector<Placement> a = scriptedBattle(*this, log, sim, idsA);
    for (int i = 0; i < 50; ++i) nextUniqueId();
    const std::vector<Placement> b = scriptedBattle(*this, log, sim, idsB);
    ASSERT_EQ(idsA.size(), 4u);  // three point ids, then the draws made
    EXPECT_EQ(std::vector<int32_t>(idsA.begin(), idsA.begin() + 3), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(idsA, idsB);
    ASSERT_EQ(a.size(), 8u);
    ASSERT_EQ(b.size(), 8u);
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].frame - a[0].frame, b[i].frame - b[0].frame) << i;
        EXPECT_EQ(a[i].point, b[i].point) << i;
        EXPECT_EQ(a[i].x, b[i].x) << i;
        EXPECT_EQ(a[i].z, b[i].z) << i;
    }
}

}  // namespace
}  // namespace keld
