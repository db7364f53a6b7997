// A steady volley allocates only the units it makes and the event of the next
// volley's pending call (the delay object keeps the handler in its own block).
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include <vector>

#include "engine/core/animation/DelayObject.h"
#include "engine/display/Layer3D.h"
#include "framework/levels/GameLevel.h"
#include "framework/levels/GameSpawnData.h"
#include "framework/levels/GameSpawnPoint.h"

namespace {

using namespace keld;

struct AllocationUnit : DisplayObject {};

struct AllocationPoint : GameSpawnPoint {
    using GameSpawnPoint::GameSpawnPoint;
    DisplayObject* createSpawn(GameSpawnData*) override { return new AllocationUnit; }
};

TEST(SpawnAllocation, AVolleyAllocatesItsUnitsAndItsNextCall) {
    auto* world = new Layer3D();
    setCurrentWorldLayer(world);
    for (int i = 0; i < 4; ++i) GameSpawnPoint::registerPoint(new AllocationPoint(i, float(i), 0.0f, 0.0f), 10.0f);
    auto* level = new GameLevel(1);
    GameSpawnData* spread = level->addSpawnData(2, 1, -1, false, 1.0f, 2.0f, 0.0f, 0.0f);
    GameSpawnData* bound = GameSpawnPoint::findPoint(2)->addSpawnData(2, 1, -1, 0, 1.0f, 2.0f);
    spread->eventId = 900;

    // What the units cost by themselves: made, placed, added, destroyed.
    std::vector<DisplayObject*> retiring;
    auto retireUnits = [&] {
        retiring = world->children();
        for (DisplayObject* unit : retiring) unit->destroy();
    };
    const long units = countAllocations([&] {
        for (int i = 0; i < 2; ++i) {
            auto* unit = new AllocationUnit;
            unit->setPosition(1.0f, 0.0f, 2.0f);
            world->addChild(unit);
        }
        retireUnits();
    });

    SpawnWaveEvent spreadVolley(900, spread);
    EXPECT_EQ(countAllocations([&] {
                  GameSpawnData::onWaveEvent(&spreadVolley);
                  globalDelayObject().cancelAll();
                  retireUnits();
              }),
              units + 1 * 100);
    auto* point = GameSpawnPoint::findPoint(2);
    SpawnWaveEvent boundVolley(bound->eventId, bound);
    EXPECT_EQ(countAllocations([&] {
                  point->onSpawnEvent(&boundVolley);
                  globalDelayObject().cancelAll();
                  retireUnits();
              }),
              units + 1 * 100);

    GameSpawnPoint::destroyAll();
    GameLevel::destroyAll();
    setCurrentWorldLayer(nullptr);
    world->destroy();
}

}  // namespace
