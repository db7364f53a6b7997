// The third-person HUD over the headless battle: with its sticks idle it is
// local to the device (it publishes properties and queues only what a
// player asks for), so the battle's turns and records are those of the
// battle without it. Its weapon buttons take the character's selection
// through the lockstep (a deselection here, its weapons being of level 0):
// with them the battle is the one without a HUD that queued that same
// action.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/LockstepTurns.h"
#include "engine/core/object/ApplicationEvents.h"
#include "framework/controls/TPSControls.h"
#include "framework/hud/GameAttackStick.h"
#include "framework/hud/GameMoveStick.h"
#include "support/HeadlessBattle.h"

namespace keld {
namespace {

using test::HeadlessBattle;

constexpr int kTpsBattlePerTeam = 5;
constexpr int kTpsBattleTurns = 300;

enum class TpsBattleHud { kNone, kNoneDeselecting, kWithoutWeaponButtons, kWithWeaponButtons };

struct TpsBattleRun {
    std::vector<int32_t> checksums;
    std::vector<std::string> records;
    std::vector<std::string> chatShown;
};

TpsBattleRun runTpsBattle(TpsBattleHud kind) {
    HeadlessBattle b;
    b.turns().logging = false;
    HeadlessBattle::Setup setup{kTpsBattlePerTeam, kTpsBattleTurns};
    // Made before the world, as a game makes its scene: it hears the world
    // name its character.
    TPSControls* hud = nullptr;
    if (kind == TpsBattleHud::kWithoutWeaponButtons || kind == TpsBattleHud::kWithWeaponButtons) {
        hud = new TPSControls();
        hud->showHpBar = true;
        hud->showHpText = true;
        hud->showWeaponButtons = kind == TpsBattleHud::kWithWeaponButtons;
        setup.hud = hud;
    }
    b.begin(setup);
    if (kind == TpsBattleHud::kNoneDeselecting) {
        lockstep().queueActionWithTarget(Game3DActionController::kDeselectWeapon, ILockstep::QUEUE_FORCE,
                                         b.playerUnit(1));
    }
    if (hud) {
        EXPECT_EQ(b.app().sceneLayer2D(), hud);
        EXPECT_NE(hud->attackStick.get(), nullptr);
        EXPECT_NE(hud->moveStick.get(), nullptr);
        EXPECT_NE(hud->pauseButton.get(), nullptr);
        EXPECT_EQ(hud->character.get(), b.world().controlledCharacter());
        EXPECT_EQ(hud->weaponButtons.size(), kind == TpsBattleHud::kWithWeaponButtons ? 4u : 0u);
    }
    b.step(3);
    // The deselection took effect before the script's first selection.
    const bool deselected = kind == TpsBattleHud::kNoneDeselecting || kind == TpsBattleHud::kWithWeaponButtons;
    EXPECT_EQ(b.world().controlledCharacter()->selectedWeapon == nullptr, deselected);
    b.step(kTpsBattleTurns / 2 - 3);
    // A screen message mid-battle draws nothing from the battle's stream.
    if (hud) hud->showMessage("halfway");
    b.step(kTpsBattleTurns - kTpsBattleTurns / 2);
    if (hud) {
        // Idle all along: nothing held, nothing announced as held, and the
        // hit points followed.
        EXPECT_FALSE(hud->attackStick->isActive());
        EXPECT_FALSE(hud->isLookBoostApplied());
        EXPECT_EQ(applicationEvents().getIntProperty("moved"), 0);
        EXPECT_EQ(applicationEvents().getIntProperty("autoAimAttacked"), 0);
        const Game3DModel* mine = b.world().controlledCharacter();
        EXPECT_FLOAT_EQ(hud->characterHp, mine->hp);
    }
    return {b.checksums(), b.snapshots, b.chatShown()};
}

void expectSameBattle(const TpsBattleRun& a, const TpsBattleRun& b) {
    ASSERT_EQ(a.checksums.size(), size_t(kTpsBattleTurns));
    EXPECT_EQ(a.checksums, b.checksums);
    EXPECT_EQ(a.records, b.records);
    EXPECT_EQ(a.chatShown, b.chatShown);
}

TEST(TPSControlsBattle, TheHudWithIdleSticksLeavesTheBattleAsItWas) {
    {
        SCOPED_TRACE("without weapon buttons");
        expectSameBattle(runTpsBattle(TpsBattleHud::kNone), runTpsBattle(TpsBattleHud::kWithoutWeaponButtons));
    }
    {
        SCOPED_TRACE("with weapon buttons");
        const TpsBattleRun deselecting = runTpsBattle(TpsBattleHud::kNoneDeselecting);
        expectSameBattle(deselecting, runTpsBattle(TpsBattleHud::kWithWeaponButtons));
    }
}

}  // namespace
}  // namespace keld
