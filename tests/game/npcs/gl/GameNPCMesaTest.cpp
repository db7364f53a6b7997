// A treasure chest and the Blacksmith from the bundle, drawn on Mesa through
// the effect kit's 3D layer (128 x 128, mid grey), shown four times their
// size: half a second after popping in, both stand in their summon bursts;
// a second after the chest opens, its light is gone and the yellow light
// beam rises over it, its rays across the picture. The pictures are kept
// as artifacts.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/Light.h"
#include "game/effects/gl/EffectMesaTest.h"
#include "game/npcs/GameNPC.h"
#include "support/GameDoubles.h"

namespace keld::testing {
namespace {

class NpcMesaServices : public test::TestBattleServices {
public:
    Layer* environment = nullptr;
    Layer* battleLayer() override { return environment; }
};

class GameNPCMesaTest : public EffectMesaTest {
protected:
    GameNPCMesaTest() : EffectMesaTest("castle_npcs") {}
};

INSTANTIATE_TEST_SUITE_P(Versions, GameNPCMesaTest, ::testing::Values(30), versionName);

// Red and green over blue: how yellow the patch is.
float yellowness(const MeanColour& c) { return (c.r + c.g) * 0.5f - c.b; }

TEST_P(GameNPCMesaTest, AChestInItsLightBesideTheBlacksmith) {
    EffectKit& k = makeKit();
    test::TestGameState state;
    state.landId = GameNPC::kCastleLand;
    NpcMesaServices services;
    services.environment = &k.layer3D();
    auto* chest = new GameNPC(5019);
    auto* smith = new GameNPC(5000);
    k.layer3D().addChild(chest);
    k.layer3D().addChild(smith);
    chest->setPosition(40.0f, 0.0f, 0.0f);
    smith->setPosition(-40.0f, 0.0f, 0.0f);
    chest->onSpawn();
    smith->onSpawn();
    ASSERT_NE(chest->chestLight.get(), nullptr);
    k.stepFrames(30);
    chest->setScale(4.0f, 4.0f, 4.0f);
    smith->setScale(4.0f, 4.0f, 4.0f);
    chest->setRotation(0.0f, 0.0f, 0.0f);
    smith->setRotation(0.0f, 0.0f, 0.0f);
    const Bytes lit = frameAfter(1, "chest_lit");
    const MeanColour chestLit = meanAt(lit, 40.0f, 12.0f, 0.0f, 2);
    const MeanColour smithLit = meanAt(lit, -40.0f, 30.0f, 0.0f, 1);
    EXPECT_GT(std::abs(chestLit.sum() - kEffectBare), 30.0f) << "the chest is drawn";
    EXPECT_GT(std::abs(smithLit.sum() - kEffectBare), 30.0f) << "the keeper is drawn";

    chest->onInteract();
    const Bytes after = frameAfter(70, "chest_opened");
    EXPECT_EQ(chest->chestLight.get(), nullptr);
    const MeanColour beamBefore = meanAt(lit, 40.0f, 60.0f, 0.0f, 2);
    const MeanColour beam = meanAt(after, 40.0f, 60.0f, 0.0f, 2);
    EXPECT_GT(yellowness(beam), 25.0f) << beam.r << " " << beam.g << " " << beam.b;
    EXPECT_GT(beam.sum(), kEffectBare + 60.0f);
    EXPECT_LT(yellowness(beamBefore), 10.0f) << beamBefore.r << " " << beamBefore.g << " " << beamBefore.b;

    chest->destroy(false);
    smith->destroy(false);
}

}  // namespace
}  // namespace keld::testing
