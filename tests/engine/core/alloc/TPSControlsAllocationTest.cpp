// A steady frame of the third-person battle HUD (both sticks held, the look
// boost on, the hp bar and text told the same hit points again, the radar
// over a crowd of fighters, the weapon buttons) must not touch the heap.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include <memory>
#include <vector>

#include "engine/core/object/ApplicationEvents.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/progress/ProgressBar.h"
#include "framework/battle/TPSEnvironment.h"
#include "framework/controls/TPSControls.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/hud/Game3DRadar.h"
#include "framework/hud/GameAttackStick.h"
#include "framework/hud/GameMoveStick.h"
#include "framework/weapons/Game3DWeapon.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

class TPSControlsAllocation : public UiTest {};

// The centre of a placed stick in stage units.
Vector2 tpsAllocStickCentre(const DisplayObject& stick) {
    return {stick.x + stick.width * stick.scaleX * 0.5f, stick.y + stick.height * stick.scaleY * 0.5f};
}

TEST_F(TPSControlsAllocation, ASteadyHudFrameDoesNotAllocate) {
    {
        std::vector<std::unique_ptr<Game3DModel>> fighters;
        for (int i = 0; i < 30; ++i) {
            auto f = std::make_unique<Game3DModel>();
            f->setTeam(i % 2 == 0 ? 1 : 2);
            f->setIntProperty("targetable", 1);
            f->setPosition(float(i * 12), 0.0f, float(i * 4));
            fighters.push_back(std::move(f));
        }
        Game3DModel* own = fighters.front().get();
        for (int i = 0; i < 3; ++i) {
            auto* weapon = new Game3DWeapon();
            weapon->typeId = 800 + i;
            own->addWeapon(weapon, i == 0);
        }
        auto* world = new TPSEnvironment();
        auto* hud = new TPSControls();
        hud->showHpBar = true;
        hud->showHpText = true;
        hud->showRadar = true;
        layer = hud;
        application->setScene(hud, nullptr);
        deleteDeferredObjects();
        EventDispatcher& app = applicationEvents();
        app.setIntProperty("characterId", own->getId(), true);
        app.addFloatProperty("characterMaxHP", 400.0f, true);
        app.addFloatProperty("characterHP", 250.0f, true);
        frames().step();

        ASSERT_NE(hud->attackStick.get(), nullptr);
        const Vector2 attackAt = tpsAllocStickCentre(*hud->attackStick.get());
        InputEvent pressAttack = makePress(attackAt.x, attackAt.y, 1, kInputDeviceTouch);
        route(pressAttack);
        if (GameMoveStick* move = hud->moveStick.get()) {
            const Vector2 moveAt = tpsAllocStickCentre(*move);
            route(makePress(moveAt.x, moveAt.y, 0, kInputDeviceTouch));
            route(makeDrag(moveAt.x + 10.0f, moveAt.y - 10.0f, 10.0f, -10.0f, 0, kInputDeviceTouch));
        }
        int frame = 0;
        const auto step = [&] {
            ++frame;
            for (size_t i = 1; i < fighters.size(); ++i) {
                Game3DModel& f = *fighters[i];
                f.setPosition(f.x + float((frame + int(i)) % 3) - 1.0f, 0.0f, f.z);
            }
            // The world announces the same hit points again: nothing to redo.
            app.setFloatProperty("characterHP", 250.0f, true);
            frames().step();
        };
        for (int i = 0; i < 5; ++i) step();
        EXPECT_EQ(countAllocations(step, 30), 0);
        // The frame did the work it should: all parts built and live.
        ASSERT_NE(hud->moveStick.get(), nullptr);
        EXPECT_TRUE(hud->moveStick->isActive());
        ASSERT_NE(hud->hpText.get(), nullptr);
        EXPECT_EQ(hud->hpText->getText(), "HP: 250 / 400");
        EXPECT_NE(hud->hpBar.get(), nullptr);
        EXPECT_EQ(hud->weaponButtons.size(), 3u);
        ASSERT_NE(hud->radar.get(), nullptr);
        EXPECT_GT(hud->radar->blips.size(), 10u);
        EXPECT_TRUE(hud->attackStick->isActive());
        EXPECT_TRUE(hud->isLookBoostApplied());
        EXPECT_FLOAT_EQ(world->lookSensitivity, 1.2f);

        application->set2DLayer(nullptr);
        layer = nullptr;
        deleteDeferredObjects();
        world->destroy();
        deleteDeferredObjects();
    }
    DisplayObject::flushInvalidations();
    Game3DModel::resetUnitNumbers();
}

}  // namespace
}  // namespace keld::testing
