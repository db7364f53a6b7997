// Hit feedback of the fighter: the point on its body the effects share,
// blood, sparks, floating numbers; and the battle-effects seam they draw
// through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/fighters/FighterEffects.h"
#include "support/FighterEffectsDouble.h"

namespace keld {
namespace {

TEST(FighterHitFeedbackTest, WithoutAnEffectsModuleTheBattleEffectsMakeNothingAndDrawNothing) {
    IFighterEffects& fx = fighterEffects();
    EXPECT_EQ(fx.makeBloodEffects(), nullptr);
    EXPECT_EQ(fx.makeShootingEffects(1.0f), nullptr);
    EXPECT_EQ(fx.makeEnvironmentEffects(nullptr, 0.75f, 0.5f, 0.35f), nullptr);
    EXPECT_EQ(fx.makeLightningEffect(0, 0, 0, 1, 1, 1, 2), nullptr);
    EXPECT_EQ(fx.makeSwirlingEnergyEffect(3.0f, 0.1f), nullptr);
    // The draw calls take a missing effect without failing.
    fx.emitBlood(nullptr, 12, 0, 0, 0, 18, 154, 33, 15, 1, -1);
    fx.addBolt(nullptr, 1, 2, 3, 0, 0, 0, 1, 1, 1, 2, 1, 0.3f);
    fx.setLightningLook(nullptr, 0xff0000, 0x00ff00, 0.9f, 2, 1, 1, 999999, 0.1f);
    fx.fadeOutAfter(nullptr, 0.5f);
    fx.spawnImpactExplosion(0, -1, 0, 0, 0, 1, 0);
    fx.spawnEnergyExplosion(0xff0000, 0x00ff00, 0, 0, 0, 1, 0);
}

TEST(FighterHitFeedbackTest, TheRecordingEffectsKeepEveryCallInOrderAndPutTheDefaultBack) {
    {
        test::RecordingFighterEffects fx;
        fx.makeEffects = true;
        EXPECT_EQ(&fighterEffects(), &fx);
        Effect* blood = fighterEffects().makeBloodEffects();
        ASSERT_NE(blood, nullptr);
        fighterEffects().emitBlood(blood, 12, 1, 2, 3, 18, 154, 33, 15, 1, -1);
        fighterEffects().spawnImpactExplosion(0, -1, 4, 5, 6, 0.5f, 0.2f);
        Effect* swirl = fighterEffects().makeSwirlingEnergyEffect(3.0f, 0.1f);
        fighterEffects().fadeOutAfter(swirl, 0.4f);
        std::vector<std::string> names;
        for (const auto& c : fx.log) names.push_back(c.name);
        EXPECT_EQ(names, (std::vector<std::string>{"makeBloodEffects", "emitBlood", "spawnImpactExplosion",
                                                   "makeSwirlingEnergyEffect", "fadeOutAfter"}));
        const auto emitted = fx.callsNamed("emitBlood");
        ASSERT_EQ(emitted.size(), 1u);
        EXPECT_EQ(emitted[0].effect, blood);
        EXPECT_EQ(emitted[0].args, (std::vector<float>{12, 1, 2, 3, 18, 154, 33, 15, 1, -1}));
        EXPECT_EQ(fx.callsNamed("fadeOutAfter")[0].effect, swirl);
        blood->destroy();
        swirl->destroy();
    }
    EXPECT_EQ(fighterEffects().makeBloodEffects(), nullptr) << "the default is back";
}

}  // namespace
}  // namespace keld
