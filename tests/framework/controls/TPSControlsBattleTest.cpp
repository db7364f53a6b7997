// The third-person HUD over the headless battle: with its sticks idle it is
// local to the device (it publishes properties and queues only what a
// player asks for), so the battle's turns and records are those of the
// battle without it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

struct TpsBattleRun {
  std::vector<int32_t> checksums;
  std::vector<std::string> records;
  std::vector<std::string> chatShown;
};

TpsBattleRun runTpsBattle(bool withHud) {
  HeadlessBattle b;
  b.turns().logging = false;
  HeadlessBattle::Setup setup{kTpsBattlePerTeam, kTpsBattleTurns};
  // Made before the world, as a game makes its scene: it hears the world
  // name its character.
  TPSControls *hud = withHud ? new TPSControls() : nullptr;
  if (hud) {
    hud->showHpBar = true;
    hud->showHpText = true;
    setup.hud = hud;
  }
  b.begin(setup);
  if (hud) {
    EXPECT_EQ(b.app().sceneLayer2D(), hud);
    EXPECT_NE(hud->attackStick.get(), nullptr);
  }
  b.step(kTpsBattleTurns / 2);
  // A screen message mid-battle draws nothing from the battle's stream.
  if (hud)
    hud->showMessage("halfway");
  b.step(kTpsBattleTurns - kTpsBattleTurns / 2);
  if (hud) {
    // Idle all along: nothing held, nothing announced as held.
    EXPECT_FALSE(hud->attackStick->isActive());
    EXPECT_FALSE(hud->isLookBoostApplied());
    EXPECT_EQ(applicationEvents().getIntProperty("moved"), 0);
    EXPECT_EQ(applicationEvents().getIntProperty("autoAimAttacked"), 0);
  }
  return {b.checksums(), b.snapshots, b.chatShown()};
}

TEST(TPSControlsBattle, TheHudWithIdleSticksLeavesTheBattleAsItWas) {
  const TpsBattleRun without = runTpsBattle(false);
  const TpsBattleRun with = runTpsBattle(true);
  ASSERT_EQ(without.checksums.size(), size_t(kTpsBattleTurns));
  EXPECT_EQ(with.checksums, without.checksums);
  EXPECT_EQ(with.records, without.records);
  EXPECT_EQ(with.chatShown, without.chatShown);
}

} // namespace
} // namespace keld
