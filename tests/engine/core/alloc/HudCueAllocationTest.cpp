// The battle controls' per-frame work: a dozen grouped weapon buttons
// refreshing their bars and shades, and a sliding tutorial cue, allocate
// nothing once steady.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AllocationCounter.h"

#include "engine/input/InputLock.h"
#include "engine/ui/windows/UILayer2D.h"
#include "framework/hud/GameWeaponButton.h"
#include "framework/tutorial/GameTutorialCue.h"
#include "framework/weapons/GameWeapon.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

class HudCueAllocation : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        auto* ui = new UILayer2D();
        layer = ui;
        application->set2DLayer(ui);
        deleteDeferredObjects();
    }
    void TearDown() override {
        UiTest::TearDown();
        GameTutorialCue::cues().clear();
        setInputLocked(false);
    }
};

TEST_F(HudCueAllocation, TwelveGroupedButtonsRefreshWithoutAllocating) {
    std::vector<std::unique_ptr<GameWeapon>> weapons;
    std::vector<GameWeaponButton*> buttons;
    for (int i = 0; i < 12; ++i) {
        auto weapon = std::make_unique<GameWeapon>();
        weapon->typeId = 800 + i;
        weapon->level = 1;
        weapon->groupSize = float(i % 3) * 2.0f;
        weapon->groupUses = weapon->groupSize / 2.0f;
        weapon->maxUses = 100.0f;
        weapon->uses = 100.0f;
        weapon->reloadDuration = 30.0f;
        weapon->coolDownDuration = 30.0f;
        weapon->duration = 20.0f;
        // Idle, cooling down, reloading and a running skill, in turn.
        switch (i % 4) {
            case 1: weapon->startCooldown(); break;
            case 2:
                if (weapon->groupSize > 0.0f) weapon->reload(false);
                break;
            case 3: weapon->activate(); break;
            default: break;
        }
        auto* button = make<GameWeaponButton>(weapon.get(), true);
        button->shadeMode = i % 2 == 0;
        button->shadeByGroup = i % 5 == 0;
        layer->addChild(button);
        button->setPosition(30.0f + 35.0f * float(i), 100.0f, 0.0f);
        buttons.push_back(button);
        weapons.push_back(std::move(weapon));
    }
    frames().run(1.0);
    EXPECT_EQ(countAllocations([&] {
                  for (GameWeaponButton* button : buttons) button->onWeaponFrame(nullptr);
                  frames().step();
              },
                                20),
              0);
    for (GameWeaponButton* button : buttons) button->destroy();
}

TEST_F(HudCueAllocation, ASlidingCueRunsItsFramesWithoutAllocating) {
    auto* cue = make<GameTutorialCue>(1, 5, 200.0f, 150.0f);
    layer->addChild(cue);
    cue->showDimmer(false, -1.0f, -1, 0.0f);
    // Past the first slide; the counted frames hold the next slide step.
    frames().run(2.1);
    EXPECT_EQ(countAllocations([&] { frames().step(); }, 70), 0);
    cue->dismiss();
    frames().run(0.5);
}

}  // namespace
}  // namespace keld::testing
