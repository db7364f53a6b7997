// The game's spawn points: which waves a team's population limit holds back
// (and retries from the queue), what each type id makes, how one spawn's
// units share the place the first found, and the point a built unit gets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/object/Functor.h"
#include "engine/display/Layer.h"
#include "framework/levels/GameSpawnData.h"
#include "framework/levels/GameSpawnPoint.h"
#include "framework/teams/GameTeam.h"
#include "game/buildings/Building.h"
#include "game/data/SVData.h"
#include "game/heroes/HeroData.h"
#include "game/heromodels/Hero.h"
#include "game/services/IBattleServices.h"
#include "game/spawning/SpawnPoint.h"
#include "game/units/unit/Unit.h"
#include "tests/support/CombatHarness.h"

namespace keld {
namespace {

using test::StandIn;
using test::StandInCombatant;

// The battle's services with units made by the test's factory, in the
// kit's world; the kit's own services come back afterwards.
class PointUnitServices : public IBattleServices {
public:
    explicit PointUnitServices(test::CombatServices& kit) : kit_(kit) { setBattleServices(this); }
    ~PointUnitServices() override { setBattleServices(&kit_); }
    std::function<Game3DModel*(int32_t type)> make;
    Layer* battleLayer() override { return kit_.battleLayer(); }
    Game3DModel* createUnit(int32_t type, int32_t, int32_t) override {
        Game3DModel* unit = make(type);
        if (Layer* layer = battleLayer()) layer->addChild(unit);
        return unit;
    }

private:
    test::CombatServices& kit_;
};

// A bodiless combatant that only stands in a team's count.
struct PointBystander : SVModel {};

// Counts the SPAWNED events of a point.
struct PointSpawnCounter : ReferenceObject {
    int32_t count = 0;
    void onSpawned(Event*) { ++count; }
};

class SpawnPointTest : public ::testing::Test {
protected:
    test::CombatHarness h{4216, 30.0f};
    GameTeam humans{1, false};
    GameTeam computer{3, true};
    std::vector<SVModel*> crowd;
    std::vector<SVData*> records;

    void SetUp() override {
        h.state.teams[1] = &humans;
        h.state.teams[3] = &computer;
        h.asDevice(1, nullptr);
        Unit::heroSpawnPointCache().reset(nullptr);
    }
    void TearDown() override {
        for (SVModel* m : crowd) m->destroy();
        crowd.clear();
        for (SVData* r : records) r->destroy();
        h.state.teamData.clear();
        GameSpawnPoint::destroyAll();
        GameSpawnPoint::setSpawnLimit(0.0f, nullptr, false);
        Unit::heroSpawnPointCache().reset(nullptr);
        h.state.teams.clear();
    }

    static SpawnPoint* point(int32_t id, float px, float pz, float radius) {
        auto* p = new SpawnPoint(id, px, 0.0f, pz);
        GameSpawnPoint::registerPoint(p, radius);
        return p;
    }
    // n characters ("modelType" 1) of the team, wall units (target type 3)
    // or ground ones; or of another model type.
    void populate(int32_t team, int32_t n, bool wall, int32_t modelType = 1) {
        for (int32_t i = 0; i < n; ++i) {
            auto* m = new PointBystander;
            m->setTeam(team);
            m->setIntProperty("modelType", modelType);
            m->setIntProperty("targetType", wall ? 3 : 2);
            crowd.push_back(m);
        }
    }
    void dropCrowd(size_t n) {
        for (size_t i = 0; i < n && !crowd.empty(); ++i) {
            crowd.back()->destroy();
            crowd.pop_back();
        }
    }
    // Of the crowd from `first` on: `wall` wall units and `ground` ground
    // units of the team, the rest parked on a team nobody asks about.
    void arrange(size_t first, int32_t team, int32_t wall, int32_t ground) {
        for (size_t i = first; i < crowd.size(); ++i) {
            const auto n = int32_t(i - first);
            crowd[i]->setTeam(n < wall + ground ? team : kParkedTeam);
            crowd[i]->setIntProperty("targetType", n < wall ? 3 : 2);
        }
    }
    static constexpr int32_t kParkedTeam = 9;
    // The team's record of the type, a wall kind (category 1) or not.
    void kindRecord(int32_t team, int32_t type, bool wall) {
        auto* r = new SVData(type);
        r->category = wall ? 1 : 0;
        records.push_back(r);
        h.state.teamData[{team, type}] = r;
    }
    static int32_t draws(const std::function<void()>& op) { return test::CombatHarness::syncDraws(op); }
};

// A wave of the team: `count` of the type.
struct PointWave : GameSpawnData {
    PointWave(int32_t type, int32_t team, int32_t count) : GameSpawnData(count, type, -1, false, -1, 0.0f, 0.0f) {
        this->team = team;
    }
};

// The limit a wave meets is its own team's, chosen by that team's castle and
// the kind's record, and it holds back only computer teams' unit waves:
// which team this device plays, and which team it takes for the enemy,
// change nothing.
TEST_F(SpawnPointTest, APopulationLimitHoldsBackOnlyAComputerTeamsWaveOfUnits) {
    struct Row {
        const char* name;
        int32_t waveTeam;
        int32_t type;
        bool castle;
        bool wallKind;
        int32_t wallUnits;    // of the wave's team, alive
        int32_t groundUnits;  // of the wave's team, alive
        int32_t localTeam;
        int32_t enemyTeam;
        bool refused;
    } rows[] = {
        {"25 alive, no castle", 3, 1000, false, false, 0, 25, 1, 3, true},
        {"24 alive, no castle", 3, 1000, false, false, 0, 24, 1, 3, false},
        {"walls count without a castle", 3, 1000, false, false, 20, 5, 1, 3, true},
        {"a human player's team", 1, 1000, false, false, 0, 30, 1, 3, false},
        {"this device plays the computer's team", 3, 1000, false, false, 0, 25, 3, 1, true},
        {"this device's enemy is another team", 3, 1000, false, false, 0, 25, 1, 2, true},
        {"a building", 3, 2003, false, false, 0, 25, 1, 3, false},
        {"a race's hero", 3, 101, false, false, 0, 25, 1, 3, false},
        {"castle: 15 wall units, a wall kind", 3, 1002, true, true, 15, 0, 1, 3, true},
        {"castle: 14 wall units, a wall kind", 3, 1002, true, true, 14, 19, 1, 3, false},
        {"castle: 15 wall units, another kind", 3, 1000, true, false, 15, 19, 1, 3, false},
        {"castle: 20 others, another kind", 3, 1000, true, false, 0, 20, 1, 3, true},
        {"castle: 20 others, a wall kind", 3, 1002, true, true, 14, 20, 1, 3, false},
    };
    SpawnPoint* p = point(1, 0.0f, 0.0f, 10.0f);
    populate(2, 30, false);    // another team's crowd never counts
    populate(3, 10, false, 0);  // nor models that are not characters
    const size_t others = crowd.size();
    populate(kParkedTeam, 35, false);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        arrange(others, row.waveTeam, row.wallUnits, row.groundUnits);
        h.state.local = row.localTeam;
        h.state.enemy = row.enemyTeam;
        if (row.castle) h.battle.castles[row.waveTeam] = {};
        kindRecord(row.waveTeam, row.type, row.wallKind);
        PointWave wave(row.type, row.waveTeam, 1);
        DisplayObject* made = nullptr;
        const int32_t drawn = draws([&] { made = p->spawn(&wave, false); });
        EXPECT_EQ(made == nullptr, row.refused);
        if (row.refused) {
            EXPECT_EQ(drawn, 0);
            ASSERT_EQ(p->queueLength(), 1);
            EXPECT_EQ(p->queue.front()->typeId, row.type);
        } else {
            EXPECT_EQ(p->queueLength(), 0);
        }
        p->clearQueue();
        if (made) made->destroy();
        h.battle.castles.clear();
    }
    h.state.local = 1;
    h.state.enemy = 0;
}

// A refused wave waits in the queue (a copy, spawnTogether kept) and is
// tried again every second; once there is room it spawns and leaves the
// queue. A wave refused from the queue is not queued a second time.
TEST_F(SpawnPointTest, ARefusedWaveIsRetriedEverySecondUntilThereIsRoom) {
    SpawnPoint* p = point(1, 0.0f, 0.0f, 10.0f);
    populate(3, 25, false);
    PointWave wave(1000, 3, 2);
    wave.spawnTogether = 1;
    EXPECT_EQ(p->spawn(&wave, false), nullptr);
    ASSERT_EQ(p->queueLength(), 1);
    EXPECT_EQ(p->queue.front()->spawnTogether, 1);
    h.step(31);  // a retry: still full
    EXPECT_EQ(p->queueLength(), 1);
    EXPECT_TRUE(h.services.unitTypes.empty());
    dropCrowd(1);
    h.step(30);
    EXPECT_EQ(p->queueLength(), 0);
    EXPECT_EQ(h.services.unitTypes, (std::vector<int32_t>{1000, 1000}));
    EXPECT_EQ(GameSpawnPoint::spawnLimit(), SpawnPoint::kFieldUnitLimit);
}

// What a type id stands for: units through the battle's services, the
// buildings, the races' heroes and, from 200000, an entry of the wave
// owner's hero list as the match shared it (never this device's own list).
TEST_F(SpawnPointTest, WhatEachTypeIdMakes) {
    HeroData* ownList[4] = {new HeroData(0, true), new HeroData(1, true), new HeroData(2, true),
                            new HeroData(0, true)};
    HeroData* shared[4] = {new HeroData(2, true), new HeroData(0, true), new HeroData(1, true),
                           new HeroData(101, true)};
    h.state.heroes.assign(ownList, ownList + 4);
    h.state.sharedHeroLists[2].assign(shared, shared + 4);
    h.state.makeHero = [](HeroData* record, bool, bool) { return new Hero(record->type); };
    struct Row {
        const char* name;
        int32_t type;
        int32_t owner;
        const char* made;  // class, or empty for nothing
        int32_t kind;      // the unit's type, the building's kind or the hero's race
        HeroData* record;  // the record createHeroModel is asked for
    } rows[] = {
        {"a type of nothing", 150, 0, "", 0, nullptr},
        {"below the units", 999, 0, "", 0, nullptr},
        {"a unit", 1000, 0, "StandIn", 1000, nullptr},
        {"the last unit", 1120, 0, "StandIn", 1120, nullptr},
        {"past the units", 1121, 0, "", 0, nullptr},
        {"the base heart", 2000, 0, "Building", 2000, nullptr},
        {"a tower", 2003, 0, "Building", 2003, nullptr},
        {"the last tower", 2005, 0, "Building", 2005, nullptr},
        {"past the buildings", 2006, 0, "", 0, nullptr},
        {"a goblin hero", 101, 0, "Hero", 101, nullptr},
        {"a human hero", 0, 0, "Hero", 0, nullptr},
        {"a skeleton hero", 100, 0, "Hero", 100, nullptr},
        {"a mummy hero", 102, 0, "Hero", 102, nullptr},
        {"between the races", 99, 0, "", 0, nullptr},
        {"not a race", 3, 0, "", 0, nullptr},
        {"the owner's fourth hero", 200003, 2, "Hero", 101, shared[3]},
        {"past the owner's list", 200004, 2, "", 0, nullptr},
        {"an owner without a shared list", 200003, 1, "", 0, nullptr},
        {"no owner", 200000, 0, "", 0, nullptr},
    };
    SpawnPoint* p = point(1, 100.0f, -50.0f, 20.0f);
    PointSpawnCounter spawned;
    p->addEventListener(GameSpawnPoint::SPAWNED, SpecificFunctor(&spawned, &PointSpawnCounter::onSpawned));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        h.state.spawning = row.owner;
        h.state.heroModelCalls.clear();
        h.services.unitTypes.clear();
        spawned.count = 0;
        PointWave wave(row.type, 1, 1);
        DisplayObject* made = p->spawn(&wave, false);
        const std::string kind = row.made;
        ASSERT_EQ(made != nullptr, !kind.empty());
        EXPECT_EQ(spawned.count, kind.empty() ? 0 : 1);
        EXPECT_EQ(h.services.unitTypes.size(), kind == "StandIn" ? 1u : 0u);
        ASSERT_EQ(h.state.heroModelCalls.size(), row.record ? 1u : 0u);
        if (row.record) {
            EXPECT_EQ(h.state.heroModelCalls[0].hero, row.record);
            EXPECT_TRUE(h.state.heroModelCalls[0].equip);    // dressed
            EXPECT_TRUE(h.state.heroModelCalls[0].preview);  // its record marked summoned
        }
        if (!made) continue;
        auto* m = dynamic_cast<SVModel*>(made);
        ASSERT_NE(m, nullptr);
        if (kind == "StandIn") {
            EXPECT_NE(dynamic_cast<StandInCombatant*>(m), nullptr);
            EXPECT_EQ(m->typeId, row.kind);
        } else if (kind == "Building") {
            EXPECT_NE(dynamic_cast<Building*>(m), nullptr);
            EXPECT_EQ(m->typeId, row.kind);
        } else {
            EXPECT_NE(dynamic_cast<Hero*>(m), nullptr);
            EXPECT_EQ(m->raceTypeId, row.kind);
        }
        // Given the wave's team, on the point's disc, in the battle's layer.
        EXPECT_EQ(m->team, 1);
        EXPECT_LE(std::hypot(m->x - 100.0f, m->z + 50.0f), 20.0f + 0.01f);
        EXPECT_EQ(m->parent, &h.world());
        m->destroy();
    }
    h.state.spawning = 0;
    h.state.heroes.clear();
    h.state.sharedHeroLists.clear();
    h.state.makeHero = nullptr;
    for (HeroData* r : ownList) r->destroy();
    for (HeroData* r : shared) r->destroy();
}

// Each unit of a spawn that takes a unit's spawn-point placement finds its
// own place, unless the wave spawns together: then every one after the
// first that found a place takes that one. Nothing is kept past the wave.
TEST_F(SpawnPointTest, UnitsOfOneSpawnShareThePlaceOnlyWhenTheySpawnTogether) {
    SpawnPoint* p = point(1, 0.0f, 0.0f, 10.0f);
    SpawnPoint* first = point(2, 300.0f, 0.0f, 10.0f);
    SpawnPoint* second = point(3, -300.0f, 0.0f, 10.0f);
    // The probe's placement as a unit's: the cached place, else a new one
    // (each probe finds the next point of the list), which it caches.
    std::vector<GameSpawnPoint*> seen;
    std::vector<GameSpawnPoint*> places = {first, second, first};
    size_t next = 0;
    struct Probe : StandInCombatant {
        std::function<void()> placing;
        void onSpawn() override {
            placing();
            StandInCombatant::onSpawn();
        }
    };
    PointUnitServices services(h.services);
    services.make = [&](int32_t type) {
        auto* probe = new Probe;
        probe->typeId = type;
        probe->placing = [&seen, &places, &next] {
            TypedReference<GameSpawnPoint>& cache = Unit::heroSpawnPointCache();
            seen.push_back(cache.get());
            if (!cache.get()) cache.reset(places[next++ % places.size()]);
        };
        return probe;
    };
    for (bool together : {false, true}) {
        SCOPED_TRACE(together ? "together" : "apart");
        seen.clear();
        next = 0;
        Unit::heroSpawnPointCache().reset(second);  // a place left from before
        PointWave wave(1000, 1, 3);
        wave.spawnTogether = together ? 1 : 0;
        p->spawn(&wave, false);
        const std::vector<GameSpawnPoint*> want =
            together ? std::vector<GameSpawnPoint*>{nullptr, first, first}
                     : std::vector<GameSpawnPoint*>{nullptr, nullptr, nullptr};
        EXPECT_EQ(seen, want);
        EXPECT_EQ(Unit::heroSpawnPointCache().get(), nullptr);
    }
}

// The game's own units (Unit::create, as the game's services answer) come
// in on the disc with the wave's team and are counted on it.
TEST_F(SpawnPointTest, TheGamesUnitsSpawnOnTheDiscAndCountOnTheirTeam) {
    SpawnPoint* p = point(1, -60.0f, 80.0f, 25.0f);
    PointUnitServices services(h.services);
    services.make = [](int32_t type) { return Unit::create(type, 3, 0); };
    PointWave wave(1000, 3, 2);
    auto* last = dynamic_cast<Unit*>(p->spawn(&wave, false));
    ASSERT_NE(last, nullptr);
    int32_t units = 0;
    for (Game3DModel* f : test::FighterHarness::liveFighters()) {
        auto* u = dynamic_cast<Unit*>(f);
        if (!u) continue;
        ++units;
        EXPECT_EQ(u->team, 3);
        EXPECT_EQ(u->parent, &h.world());
        EXPECT_LE(std::hypot(u->x + 60.0f, u->z - 80.0f), 25.0f + 0.01f);
    }
    EXPECT_EQ(units, 2);
    EXPECT_EQ(computer.unitCounts[1000], 2);
}

// Per unit made: its construction's draws, the disc point's two, then its
// spawn's; a type that makes nothing draws nothing.
TEST_F(SpawnPointTest, EachUnitDrawsItsDiscPointAfterItsConstruction) {
    SpawnPoint* p = point(1, 40.0f, 40.0f, 15.0f);
    std::vector<int32_t> marks;
    struct Marked : StandInCombatant {
        std::vector<int32_t>* marks = nullptr;
        void onSpawn() override {
            marks->push_back(syncRandomDrawCount());
            StandInCombatant::onSpawn();
        }
    };
    PointUnitServices services(h.services);
    services.make = [&](int32_t type) {
        randomFloat(0.0f, 1.0f);  // the construction's one draw
        marks.push_back(syncRandomDrawCount());
        auto* m = new Marked;
        m->typeId = type;
        m->marks = &marks;
        return m;
    };
    const int32_t start = syncRandomDrawCount();
    PointWave wave(1000, 1, 2);
    p->spawn(&wave, false);
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(marks[0] - start, 1);
    EXPECT_EQ(marks[1] - marks[0], 2);  // the disc point: angle and distance
    EXPECT_EQ(marks[3] - marks[2], 2);
    PointWave nothing(150, 1, 3);
    EXPECT_EQ(draws([&] { p->spawn(&nothing, false); }), 0);
}

// The point a built unit comes in at: drawn among the registered points, in
// id order, that accept the type for the team; none without a draw.
TEST_F(SpawnPointTest, PickingThePointForABuiltUnit) {
    EXPECT_EQ(draws([] { EXPECT_EQ(pickSpawnPointForUnit(1, 1000), nullptr); }), 0);
    SpawnPoint* p7 = point(7, 0.0f, 0.0f, 5.0f);
    SpawnPoint* p2 = point(2, 0.0f, 0.0f, 5.0f);
    SpawnPoint* p5 = point(5, 0.0f, 0.0f, 5.0f);
    SpawnPoint* other = point(3, 0.0f, 0.0f, 5.0f);
    SpawnPoint* excluded = point(4, 0.0f, 0.0f, 5.0f);
    SpawnPoint* closed = point(6, 0.0f, 0.0f, 5.0f);
    SpawnPoint* choosy = point(8, 0.0f, 0.0f, 5.0f);
    p5->team = 1;
    other->team = 3;
    excluded->excludedKinds.insert(1000);
    closed->enabled = 0;
    choosy->allowedKinds.insert(1001);
    for (SpawnPoint* q : {p2, p5, p7, excluded}) q->excludedKinds.insert(1050);
    // Of the other team's point alone: none for this team, itself without a
    // draw for its own.
    EXPECT_EQ(draws([] { EXPECT_EQ(pickSpawnPointForUnit(1, 1050), nullptr); }), 0);
    EXPECT_EQ(draws([&] { EXPECT_EQ(pickSpawnPointForUnit(3, 1050), other); }), 0);
    const std::vector<GameSpawnPoint*> candidates = {p2, p5, p7};
    for (int32_t seed : {1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(seed);
        seedRandom(seed);
        GameSpawnPoint* want = candidates[size_t(randomInt(0, 2))];
        seedRandom(seed);
        GameSpawnPoint* got = nullptr;
        EXPECT_EQ(draws([&] { got = pickSpawnPointForUnit(1, 1000); }), 1);
        EXPECT_EQ(got, want);
    }
}

}  // namespace
}  // namespace keld
