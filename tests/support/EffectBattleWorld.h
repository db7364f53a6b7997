#pragma once
// A battle world for effect tests: a camera (the kit's, or none) and a
// controlled hero (or none), current from construction to destruction.
//
//   EffectBattleWorld world(kit.layer3D().camera, hero);
//   glow->update();  // reads currentBattleWorld()

#include "tests/support/HeroOnlyWorld.h"

namespace keld::testing {

using EffectBattleWorld = test::HeroOnlyWorld;

}  // namespace keld::testing
