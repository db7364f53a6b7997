#pragma once
// Spawn points that make counted units, a log of every placement, and a
// fixture that starts and ends with no levels, points, waves, limit or
// world layer.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/math/Vector.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer3D.h"
#include "framework/levels/BattleIds.h"
#include "framework/levels/GameLevel.h"
#include "framework/levels/GameSpawnData.h"
#include "framework/levels/GameSpawnPoint.h"
#include "support/FrameworkTestSupport.h"

namespace keld::test {

struct SpawnedUnit : DisplayObject {
    SpawnedUnit() { ++alive; }
    ~SpawnedUnit() override { --alive; }
    static inline int alive = 0;
};

struct TestPoint : GameSpawnPoint {
    TestPoint(int32_t id, float px, float py, float pz) : GameSpawnPoint(id, px, py, pz) {}
    DisplayObject* createSpawn(GameSpawnData*) override {
        lastMade = new SpawnedUnit;
        return lastMade;
    }
    DisplayObject* lastMade = nullptr;
};

struct Placement {
    int frame;
    int32_t point;
    float x, y, z;
};

// Hears SPAWNED of the points it watches.
struct SpawnLog : ReferenceObject {
    explicit SpawnLog(const SimStepper& s) : sim(s) {}
    void watch(TestPoint& p) { p.addEventListener(GameSpawnPoint::SPAWNED, SpecificFunctor(this, &SpawnLog::onSpawned)); }
    void onSpawned(Event* e) {
        auto* p = static_cast<TestPoint*>(e->target);
        placements.push_back({sim.frameCount(), p->id, p->lastMade->x, p->lastMade->y, p->lastMade->z});
    }
    // Units per frame that had any, in frame order.
    std::vector<int> volleys() const {
        std::map<int, int> byFrame;
        for (const Placement& p : placements) ++byFrame[p.frame];
        std::vector<int> out;
        for (auto [frame, n] : byFrame) out.push_back(n);
        return out;
    }
    const SimStepper& sim;
    std::vector<Placement> placements;
};

inline void clearSpawnState() {
    GameSpawnPoint::destroyAll();
    GameLevel::destroyAll();
    GameSpawnPoint::setSpawnLimit(0.0f, nullptr, false);
    setCurrentWorldLayer(nullptr);
}

class SpawnFixture : public ::testing::Test {
protected:
    void SetUp() override { clearSpawnState(); }
    void TearDown() override { clearSpawnState(); }

    // A registered point watched by the log.
    TestPoint* addPoint(int32_t id, float px, float pz, float radius = 0.0f) {
        auto* p = new TestPoint(id, px, 0.0f, pz);
        GameSpawnPoint::registerPoint(p, radius);
        log.watch(*p);
        return p;
    }
    // A level wave: (count, kind, total, group, delay min, delay max).
    GameSpawnData* levelWave(int32_t count, int32_t kind, int32_t total, bool group, float delayMin, float delayMax) {
        if (!level) level = new GameLevel(1);
        return level->addSpawnData(count, kind, total, group, delayMin, delayMax, 0.0f, 0.0f);
    }

    SimStepper sim;
    SpawnLog log{sim};
    GameLevel* level = nullptr;
};

// Where a unit lands from a point at p with that radius, drawing as the
// spawn does: the radius, then the angle when the offset is not 0.
inline Vector3 expectedPlacement(float px, float py, float pz, float radius) {
    Vector3 offset{0.0f, 0.0f, randomFloat(0.0f, radius)};
    if (offset.z != 0.0f) rotateAboutY(offset, float(randomInt(0, 360)));
    return {px + offset.x, py + offset.y, pz + offset.z};
}

}  // namespace keld::test
