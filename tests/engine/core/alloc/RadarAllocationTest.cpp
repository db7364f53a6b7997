// The battle radar once warm: a frame with fighters moving, attacking, dying
// and coming into and out of range, with the camera turning, reuses its dots
// and allocates nothing.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include <memory>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "engine/scene/Camera.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/hud/Game3DRadar.h"

namespace keld::testing {
namespace {

TEST(RadarAllocation, ASteadyRefreshDoesNotAllocate) {
    {
        std::vector<std::unique_ptr<Game3DModel>> fighters;
        for (int i = 0; i < 40; ++i) {
            auto f = std::make_unique<Game3DModel>();
            f->setTeam(i % 2 == 0 ? 1 : 2);
            f->setPosition(float(i * 15), 0.0f, float(i * 5));
            fighters.push_back(std::move(f));
        }
        auto* world = new Game3DEnvironment();
        auto* radar = new Game3DRadar(fighters.front().get(), nullptr, 400.0f);
        radar->teamColors[2] = 0x3366FF;
        int frame = 0;
        auto step = [&] {
            ++frame;
            if (Camera* cam = world->camera()) cam->setRotation(0.0f, float(frame % 360), 0.0f);
            for (size_t i = 1; i < fighters.size(); ++i) {
                Game3DModel& f = *fighters[i];
                f.setPosition(f.x + float((frame + int(i)) % 5) - 2.0f, 0.0f, f.z);
                f.attackCount = (frame + int(i)) % 4 == 0 ? 1 : 0;
            }
            fighters[3]->dead = frame % 2;
            radar->refresh();
            DisplayObject::flushInvalidations();
        };
        for (int i = 0; i < 20; ++i) step();
        const size_t dots = radar->blips.size();
        EXPECT_EQ(countAllocations(step), 0);
        EXPECT_EQ(radar->blips.size(), dots);
        radar->destroy();
        world->destroy();
        deleteDeferredObjects();
    }
    DisplayObject::flushInvalidations();
    Game3DModel::resetUnitNumbers();
}

}  // namespace
}  // namespace keld::testing
