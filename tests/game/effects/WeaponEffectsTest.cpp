// Weapon attack effects in the effects kit: musket smoke below every other
// effect with its flash leaping along the shot, and the slash arc in front
// of a weapon's wielder (a fake combatant of radius 20, centre 20 high).
#include <gtest/gtest.h>

#include <limits>

#include "engine/display/Layer3D.h"
#include "engine/display/sprite/Sprite.h"
#include "framework/fighters/Game3DModel.h"
#include "game/effects/GameEffects.h"
#include "game/effects/combatants/WeaponEffects.h"
#include "game/effects/fire/FlameEffect.h"
#include "game/effects/shots/MusketSmokeEffect.h"
#include "game/weapons/SVWeapon.h"
#include "support/EffectTestKit.h"
#include "support/GameDoubles.h"

namespace keld::testing {
namespace {

constexpr float kWeaponNaN = std::numeric_limits<float>::quiet_NaN();

class WeaponEffectsTest : public EffectKitTest {
protected:
    void SetUp() override {
        EffectKitTest::SetUp();
        installGameEffects();
    }
    void TearDown() override {
        uninstallGameEffects();
        EffectKitTest::TearDown();
    }
    FlameEffect* lastFlame() {
        DisplayObject& layer = kit().layer3D();
        FlameEffect* flame = nullptr;
        for (int32_t i = 0; i < layer.getNumChildren(); ++i) {
            if (auto* f = dynamic_cast<FlameEffect*>(layer.getChildAt(i))) flame = f;
        }
        return flame;
    }
};

TEST_F(WeaponEffectsTest, MusketSmokeLiesBelowAndItsFlashLeapsAlongTheShot) {
    kit().add(new DisplayObject());
    struct Row {
        float dx, dz;
        float endX, endZ;
    };
    for (const Row& row : {Row{1, 0, 16, 0}, Row{0, -1, 0, -16}, Row{0, 0, 0, 0}}) {
        MusketSmokeEffect* smoke = spawnMusketSmoke(-1, 0, 10, 0, row.dx, 0, row.dz, 20, -1);
        ASSERT_NE(smoke, nullptr);
        EXPECT_EQ(kit().layer3D().getChildAt(0), smoke) << "below every other child";
        FlameEffect* flash = lastFlame();
        ASSERT_NE(flash, nullptr);
        EXPECT_FLOAT_EQ(flash->flameSize, 12.0f);
        EXPECT_FLOAT_EQ(flash->flameStrength, 0.3f);
        kit().stepFrames(6);
        EXPECT_NEAR(flash->x, row.endX, 1e-3f) << "direction " << row.dx << ", " << row.dz;
        EXPECT_NEAR(flash->z, row.endZ, 1e-3f) << "direction " << row.dx << ", " << row.dz;
        EXPECT_NEAR(flash->y, 10.0f, 1e-3f);
    }
    MusketSmokeEffect* given = spawnMusketSmoke(3, 0, 0, 0, 1, 0, 0, 20, 2.0f);
    ASSERT_NE(given, nullptr);
    EXPECT_FLOAT_EQ(lastFlame()->flameStrength, 0.15f) << "a given spread is the flash's";
    EXPECT_EQ(spawnMusketSmoke(-1, kWeaponNaN, 0, 0, 1, 0, 0, 20, -1), nullptr);
}

TEST_F(WeaponEffectsTest, ASlashOpensInFrontOfItsWielderAndGoes) {
    SVWeapon weapon;
    DisplayObject& layer = kit().layer3D();
    const int32_t children = layer.getNumChildren();
    spawnSlashTrail(&weapon);
    spawnSlashTrail(nullptr);
    EXPECT_EQ(layer.getNumChildren(), children) << "nothing without a wielder";

    auto* owner = kit().add(new test::FakeCombatant(), 0, 0, 0);
    owner->radius = 20.0f;
    owner->centerOffset[1] = 20.0f;
    weapon.wielder.reset(owner);
    weapon.slashAngle = 45.0f;
    spawnSlashTrail(&weapon);
    ASSERT_EQ(layer.getNumChildren(), children + 2);
    DisplayObject* arc = layer.getChildAt(layer.getNumChildren() - 1);
    ASSERT_EQ(arc->getNumChildren(), 1);
    auto* slash = dynamic_cast<Sprite*>(arc->getChildAt(0));
    ASSERT_NE(slash, nullptr);
    EXPECT_FLOAT_EQ(slash->rotationX, -45.0f);
    EXPECT_FLOAT_EQ(slash->rotationY, -90.0f);
    EXPECT_FLOAT_EQ(arc->scaleX, 0.0f) << "the arc opens";
    const Vector3 facing = owner->getForwardVector();
    EXPECT_NEAR(arc->y, 20.0f, 1e-3f);
    EXPECT_NEAR(arc->x, 20.0f * facing.x, 1e-3f);
    EXPECT_NEAR(arc->z, 20.0f * facing.z, 1e-3f);
    TypedReference<DisplayObject> held(arc);
    kit().stepFrames(8);
    ASSERT_TRUE(held);
    EXPECT_NEAR(arc->scaleX, 1.0f, 1e-3f);
    EXPECT_NEAR(arc->z, 40.0f * facing.z, 1e-3f) << "follows through by a radius";
    kit().stepFrames(9);
    EXPECT_FALSE(held) << "gone after half a second";
    weapon.wielder.reset(nullptr);
}

}  // namespace
}  // namespace keld::testing
