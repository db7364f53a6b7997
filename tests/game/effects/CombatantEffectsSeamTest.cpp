// The game's effects seam with the game's effects installed, over the test
// bundle: each call of the combat and ability code reaches the effect of
// its name (a charge ring, a slash, the auras, ice, rocks, the overlay and
// the fortification display).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/display/Layer3D.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/files/BundleIndex.h"
#include "engine/scene/model/Model.h"
#include "framework/fighters/Game3DModel.h"
#include "game/effects/GameEffects.h"
#include "game/effects/auras/AuraEffect.h"
#include "game/effects/auras/FortifyEffects.h"
#include "game/effects/auras/ShieldAuraEffect.h"
#include "game/services/IGameEffects.h"
#include "game/weapons/SVWeapon.h"
#include "support/EffectTestKit.h"
#include "support/GameDoubles.h"

namespace keld::testing {
namespace {

class CombatantEffectsSeamTest : public EffectKitTest {
protected:
    void SetUp() override {
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        EffectKitTest::SetUp();
        installGameEffects();
        fighter_ = kit().add(new test::FakeCombatant());
        fighter_->radius = 20.0f;
        fighter_->centerOffset[1] = 20.0f;
        fighter_->width = 40.0f;
    }
    void TearDown() override {
        uninstallGameEffects();
        EffectKitTest::TearDown();
        File::setResourceRoot("");
    }
    // The layer's children that pass the test.
    int countIn(const std::function<bool(DisplayObject*)>& test) {
        int n = 0;
        DisplayObject& layer = kit().layer3D();
        for (int32_t i = 0; i < layer.getNumChildren(); ++i) n += test(layer.getChildAt(i)) ? 1 : 0;
        return n;
    }
    test::FakeCombatant* fighter_ = nullptr;
};

TEST_F(CombatantEffectsSeamTest, EachCallReachesTheEffectOfItsName) {
    IGameEffects& seam = gameEffects();
    const std::string id = fighter_->getIdString();
    SVWeapon weapon;
    weapon.wielder.reset(fighter_);
    struct Row {
        const char* call;
        std::function<void()> run;
        std::function<bool(DisplayObject*)> made;
    };
    const std::vector<Row> rows = {
        {"spawnChargeRing", [&] { seam.spawnChargeRing(fighter_, 0xFF8800); },
         [](DisplayObject* o) {
             auto* a = dynamic_cast<AuraEffect*>(o);
             return a && a->hasAura("charge3");
         }},
        {"spawnSlashTrail", [&] { seam.spawnSlashTrail(&weapon); },
         [](DisplayObject* o) { return o->getNumChildren() == 1 && dynamic_cast<Sprite*>(o->getChildAt(0)); }},
        {"addShieldAura", [&] { seam.addShieldAura(fighter_, "s", -1, 30.0f); },
         [&](DisplayObject* o) {
             auto* s = dynamic_cast<ShieldAuraEffect*>(o);
             return s && s->getName() == id + "s" && s->scaleY == 0.5f && s->getSize() == 0.75f;
         }},
        {"addTauntAura", [&] { seam.addTauntAura("t", fighter_, -1, -1); },
         [&](DisplayObject* o) { return dynamic_cast<AuraEffect*>(o) && o->getName() == id + "t"; }},
        {"spawnIceShards", [&] { seam.spawnIceShards(5, 0, 5); },
         [](DisplayObject* o) {
             auto* m = dynamic_cast<Model*>(o);
             return m && m->modelName == "ice.rkm2";
         }},
        {"addSteadfastRocks", [&] { seam.addSteadfastRocks(fighter_, 2.0f); },
         [&](DisplayObject* o) { return o->getName() == "steadFast" + id; }},
        {"addWorldOverlay", [&] { seam.addWorldOverlay(fighter_, 2.0f); },
         [&](DisplayObject* o) { return o->getName() == "worldOverlay" + id; }},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(countIn(row.made), 0) << row.call;
        row.run();
        EXPECT_EQ(countIn(row.made), 1) << row.call;
    }
    weapon.wielder.reset(nullptr);

    seam.addModelAura("m", fighter_, 0x00FF00, 0.0f);
    auto* aura = dynamic_cast<AuraEffect*>(fighter_->getAuraEffect());
    ASSERT_NE(aura, nullptr);
    EXPECT_TRUE(aura->hasAura("m4"));
    seam.removeModelAura("m", fighter_);
    EXPECT_FALSE(aura->hasAura("m1"));
    seam.removeShieldAura(fighter_, "s");
    seam.removeTauntAura("t", fighter_);
    EXPECT_EQ(countIn([&](DisplayObject* o) { return o->getName() == id + "s" || o->getName() == id + "t"; }), 0);
}

TEST_F(CombatantEffectsSeamTest, FortificationRunsOpenEndedUntilStopped) {
    gameEffects().startFortifyEffects();
    gameEffects().stopFortifyEffects();
    auto* fortify = kit().add(new FortifyEffects());
    ASSERT_EQ(FortifyEffects::current, fortify);
    gameEffects().startFortifyEffects();
    EXPECT_EQ(fortify->fortifyFrames, FortifyEffects::kOpenEnded);
    gameEffects().stopFortifyEffects();
    EXPECT_EQ(fortify->fortifyFrames, 0);
}

}  // namespace
}  // namespace keld::testing
