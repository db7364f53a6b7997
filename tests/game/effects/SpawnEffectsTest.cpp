// The spawn functions of single bursts in the effects kit (listener at the
// origin): nothing without a 3D layer or with values that are not finite;
// the explosion sound only at delay 0, heard twice as far; colours; dirt by
// land and setting; summons, hand shockwaves, sphere bursts, light beams and
// collapses.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/display/Layer2D.h"
#include "engine/display/Layer3D.h"
#include "engine/scene/model/Model.h"
#include "engine/sound/SoundManager.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/teams/TeamServices.h"
#include "game/effects/blood/ExtraBloodEffect.h"
#include "game/effects/dust/BuildingCollapseEffect.h"
#include "game/effects/explosions/DirtExplosionEffect.h"
#include "game/effects/explosions/EnergyExplosionEffect.h"
#include "game/effects/explosions/EnergySphereExplosionEffect.h"
#include "game/effects/explosions/ExplosionEffect.h"
#include "game/effects/explosions/LightBeamExplosionEffect.h"
#include "game/effects/explosions/ShockwaveExplosionEffect.h"
#include "game/effects/fire/SparkEffect.h"
#include "game/effects/spawn/ImpactEffects.h"
#include "game/effects/spawn/SpawnEffects.h"
#include "support/EffectSoundBundle.h"
#include "support/EffectTestKit.h"
#include "support/GameDoubles.h"

namespace keld::testing {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

const std::vector<std::string> kExplosionSounds = {"explosion1.wav", "explosion2.wav", "explosion3.wav"};

// Teams 3 and 4 are evil.
class SpawnTestTeams : public ITeamGame {
public:
    bool isEvilTeam(int32_t team) override { return team == 3 || team == 4; }
};

// The children of a layer that are of type E, in order.
template <class E>
std::vector<E*> childrenOf(DisplayObject& parent) {
    std::vector<E*> out;
    for (int32_t i = 0; i < parent.getNumChildren(); ++i) {
        if (auto* e = dynamic_cast<E*>(parent.getChildAt(i))) out.push_back(e);
    }
    return out;
}

// Each channel of a tint over its colour: one factor in [0.9, 1).
void expectTint(const Vector3& tint, float r, float g, float b, const char* what) {
    const float f = tint.x / r;
    EXPECT_GE(f, 0.9f) << what;
    EXPECT_LT(f, 1.0f) << what;
    EXPECT_NEAR(tint.y, g * f, 1.0f) << what;
    EXPECT_NEAR(tint.z, b * f, 1.0f) << what;
}

class SpawnEffectsTest : public EffectKitTest {
protected:
    void SetUp() override {
        EffectKitTest::SetUp();
        resetImpactSettings();
        setTeamGame(&teams_);
    }
    void TearDown() override {
        setTeamGame(nullptr);
        resetImpactSettings();
        EffectKitTest::TearDown();
    }
    Game3DModel* fighterAt(float x, float y, float z, int32_t team = 1) {
        auto* f = kit().add(new Game3DModel(), x, y, z);
        f->team = team;
        f->radius = 50.0f;
        return f;
    }

    test::TestGameState state_;
    SpawnTestTeams teams_;
};

// Every world spawn function, by name; true when it made something.
const std::vector<std::pair<const char*, std::function<bool(float, float)>>>& worldSpawns() {
    static const std::vector<std::pair<const char*, std::function<bool(float, float)>>> spawns = {
        {"spawnExplosionEffect", [](float v, float s) { return spawnExplosionEffect(true, -1, v, 0, 0, s, 0) != nullptr; }},
        {"spawnDirtExplosionEffect",
         [](float v, float s) { return spawnDirtExplosionEffect(true, v, 0, 0, s, 0) != nullptr; }},
        {"spawnSparkEffect", [](float v, float s) { return spawnSparkEffect(-1, v, 0, 0, s) != nullptr; }},
        {"spawnExtraBlood", [](float v, float s) { return spawnExtraBlood(-1, v, 0, 0, s) != nullptr; }},
        {"spawnLightBeamEffect", [](float v, float s) { return spawnLightBeamEffect(nullptr, "", -1, s, v) != nullptr; }},
        {"spawnExplosion", [](float v, float s) { return spawnExplosion(true, -1, v, 0, 0, s, 0) != nullptr; }},
        {"spawnDirtExplosion", [](float v, float s) { return spawnDirtExplosion(v, 0, 0, s, 0) != nullptr; }},
        {"spawnEnergyExplosion", [](float v, float s) { return spawnEnergyExplosion(-1, -1, v, 0, 0, s, 0) != nullptr; }},
        {"spawnSilentEnergyExplosion",
         [](float v, float s) { return spawnSilentEnergyExplosion(-1, -1, v, 0, 0, s, 0) != nullptr; }},
        {"spawnSnowExplosion", [](float v, float s) { return spawnSnowExplosion(v, 0, 0, s, 0) != nullptr; }},
        {"spawnSparkExplosion", [](float v, float s) { return spawnSparkExplosion(-1, v, 0, 0, s, 0) != nullptr; }},
        {"spawnLightBeamExplosion",
         [](float v, float s) { return spawnLightBeamExplosion(-1, v, 0, 0, s, -1, 0) != nullptr; }},
        {"spawnFlameEffect", [](float v, float s) { return spawnFlameEffect(v, 0, 0, s, -1, 0, 0) != nullptr; }},
        {"spawnLightningBolt",
         [](float v, float s) { return spawnLightningBolt(-1, -1, v, 0, 0, 0, 50, 0, s, -1, -1, -1, 0) != nullptr; }},
        {"spawnScorchMark", [](float v, float s) { return spawnScorchMark(v, 0, 0, s, -1, -1) != nullptr; }},
    };
    return spawns;
}

TEST_F(SpawnEffectsTest, NothingIsMadeOrHeardWithoutA3DLayer) {
    EffectSoundBundle sounds(kExplosionSounds);
    kit().layer3D().setDestroyWhenReplaced(false);
    kit().app().setScene(&kit().layer2D(), nullptr);
    for (const auto& [name, spawn] : worldSpawns()) EXPECT_FALSE(spawn(0.0f, 1.0f)) << name;
    Game3DModel fighter;
    EXPECT_EQ(spawnSummonEffect(&fighter, 0.0f, 1.0f), nullptr);
    Model building;
    EXPECT_EQ(spawnBuildingCollapseEffect(&building, 1.0f, 0.0f), nullptr);
    EXPECT_TRUE(sounds.takePlaying().empty());
    kit().app().setScene(&kit().layer2D(), &kit().layer3D());
    EXPECT_EQ(kit().layer3D().getNumChildren(), 0);
}

TEST_F(SpawnEffectsTest, APositionOrSizeThatIsNotFiniteMakesNothing) {
    EffectSoundBundle sounds(kExplosionSounds);
    for (const auto& [name, spawn] : worldSpawns()) {
        EXPECT_FALSE(spawn(kNaN, 1.0f)) << name << " at NaN";
        EXPECT_FALSE(spawn(0.0f, kInf)) << name << " of infinite size";
        EXPECT_TRUE(spawn(0.0f, 1.0f)) << name;
    }
    auto* fighter = fighterAt(0, 0, 0);
    EXPECT_EQ(spawnSummonEffect(fighter, kNaN, 1.0f), nullptr);
    const int32_t before = kit().layer3D().getNumChildren();
    spawnEnergySphereBurst(fighter, -1, kInf, 0, 0);
    spawnHandShockwave(fighter, kNaN);
    EXPECT_EQ(kit().layer3D().getNumChildren(), before);
}

TEST_F(SpawnEffectsTest, TheExplosionSoundIsHeardTwiceAsFarOnlyAtDelayZero) {
    EffectSoundBundle sounds(kExplosionSounds);
    struct Row {
        const char* name;
        float distance, delay;
        bool heard;
    };
    const Row rows[] = {
        {"1500 units, delay 0", 1500.0f, 0.0f, true},
        {"2500 units, delay 0", 2500.0f, 0.0f, false},
        {"100 units, delay 0.5", 100.0f, 0.5f, false},
    };
    for (const Row& r : rows) {
        for (int i = 0; i < 6; ++i) {
            ASSERT_NE(spawnExplosionEffect(true, -1, r.distance, 0, 0, 1.0f, r.delay), nullptr) << r.name;
            EXPECT_EQ(SoundManager::defaultMaxDistance, 1000.0f) << r.name;
            const auto playing = sounds.takePlaying();
            if (!r.heard) {
                EXPECT_TRUE(playing.empty()) << r.name;
                continue;
            }
            ASSERT_EQ(playing.size(), 1u) << r.name;
            EXPECT_NE(std::find(kExplosionSounds.begin(), kExplosionSounds.end(), playing[0].name),
                      kExplosionSounds.end())
                << r.name;
        }
    }
    // The dirt burst's sound the same way, only when asked for.
    spawnDirtExplosionEffect(true, 1500, 0, 0, 1.0f, 0.0f);
    EXPECT_EQ(sounds.takePlaying().size(), 1u);
    spawnDirtExplosionEffect(false, 10, 0, 0, 1.0f, 0.0f);
    spawnDirtExplosionEffect(true, 10, 0, 0, 1.0f, 0.5f);
    EXPECT_TRUE(sounds.takePlaying().empty());
    EXPECT_EQ(SoundManager::defaultMaxDistance, 1000.0f);
}

TEST_F(SpawnEffectsTest, ColoursGoOnDarkenedOrExactly) {
    auto* explosion = spawnExplosionEffect(false, 0xC08040, 0, 0, 0, 1.0f, 0.0f);
    ASSERT_NE(explosion, nullptr);
    expectTint(explosion->color1, 192, 128, 64, "explosion primary");
    expectTint(explosion->color3, 255, 192, 96, "explosion third");
    EXPECT_FALSE(explosion->onGround);
    // The impact module's explosion sets no third colour.
    auto* impact = spawnExplosion(true, 0xC08040, 0, 0, 0, 1.0f, 0.0f);
    expectTint(impact->color1, 192, 128, 64, "impact primary");
    EXPECT_EQ(impact->color3, ExplosionEffect(0, 1.0f).color3);
    expectTint(spawnSparkEffect(-1, 0, 0, 0, 1.0f)->color1, 255, 255, 255, "sparks without colour");
    expectTint(spawnExtraBlood(0x800000, 0, 0, 0, 1.0f)->color1, 128, 1, 1, "blood");
    expectTint(spawnExtraBlood(-1, 0, 0, 0, 1.0f)->color1, 136, 0, 0, "blood of the class colour");
    EXPECT_EQ(spawnLightBeamEffect(nullptr, "", -1, 1.0f, 0.0f)->color1, (Vector3{255, 255, 255}));
    EXPECT_EQ(spawnLightBeamEffect(nullptr, "", 0x102030, 1.0f, 0.0f)->color1, (Vector3{16, 32, 48}));
    expectTint(spawnLightBeamExplosion(-1, 0, 0, 0, 1.0f, -1, 0)->color1, 255, 255, 255, "light beam explosion");
}

TEST_F(SpawnEffectsTest, DirtIsColouredByTheLandAndSpikedWithFullEffects) {
    struct Row {
        int32_t terrain, setting;
        Vector3 colour;
        bool spikes;
    };
    const Row rows[] = {
        {4, 0, {238, 238, 238}, false},
        {1, 0, {142, 104, 81}, false},
        {0, 1, {142, 104, 81}, true},
        {4, 2, {238, 238, 238}, true},
    };
    for (const Row& r : rows) {
        state_.terrainType = r.terrain;
        state_.profile["effectsSetting"] = r.setting;
        auto* dirt = spawnDirtExplosionEffect(false, 0, 0, 0, 1.0f, 0.0f);
        ASSERT_NE(dirt, nullptr);
        EXPECT_EQ(dirt->color1, r.colour) << "terrain " << r.terrain;
        EXPECT_EQ(dirt->withSpikes, r.spikes) << "setting " << r.setting;
    }
}

TEST_F(SpawnEffectsTest, ASummonStartsBothBurstsAfterATenthOfASecond) {
    struct Row {
        int32_t team;
        float delay;
        int32_t blend;
    };
    for (const Row& r : {Row{1, 0.0f, 1}, Row{3, 0.0f, 2}, Row{4, 0.3f, 2}}) {
        Game3DModel* fighter = fighterAt(10, 0, 20, r.team);
        const int32_t before = kit().layer3D().getNumChildren();
        EnergyExplosionEffect* burst = spawnSummonEffect(fighter, r.delay, 1.0f);
        ASSERT_NE(burst, nullptr);
        ASSERT_EQ(kit().layer3D().getNumChildren(), before + 2);
        auto* dirt = dynamic_cast<DirtExplosionEffect*>(kit().layer3D().getChildAt(before));
        ASSERT_NE(dirt, nullptr);
        EXPECT_EQ(kit().layer3D().getChildAt(before + 1), burst);
        EXPECT_FLOAT_EQ(burst->getSize(), 1.0f);
        EXPECT_FLOAT_EQ(dirt->getSize(), 1.0f);
        EXPECT_EQ(burst->getPosition(), (Vector3{10, 0, 20}));
        EXPECT_TRUE(burst->withSparks && burst->withRays);
        EXPECT_EQ(burst->blendMode, r.blend) << "team " << r.team;
        const float start = std::max(0.1f, r.delay);
        // Not yet triggered a frame before the start; both on at it.
        kit().stepFrames(int(std::lround(start * 30.0f)) - 1);
        EXPECT_FALSE(burst->triggered) << "team " << r.team;
        EXPECT_FALSE(dirt->triggered);
        kit().stepFrames(2);
        EXPECT_TRUE(burst->triggered) << "team " << r.team;
        EXPECT_TRUE(dirt->triggered);
    }
    EXPECT_EQ(spawnSummonEffect(nullptr, 0.0f, 1.0f), nullptr);
}

TEST_F(SpawnEffectsTest, HandShockwavesAndSphereBurstsGoToTheRightHand) {
    Game3DModel* fighter = fighterAt(0, 0, 0);
    const std::array<float, 3> hand = fighter->getAttachPointPosition("r_hand", true);
    const Vector3 handAt{hand[0], hand[1], hand[2]};
    spawnHandShockwave(fighter, -1.0f);
    auto waves = childrenOf<ShockwaveExplosionEffect>(kit().layer3D());
    ASSERT_EQ(waves.size(), 1u);
    EXPECT_FLOAT_EQ(waves[0]->getSize(), 0.75f);
    EXPECT_FALSE(waves[0]->withSparks);
    EXPECT_FALSE(waves[0]->withPlumes);
    EXPECT_EQ(waves[0]->getPosition(), handAt);
    expectTint(waves[0]->color1, 255, 255, 255, "hand shockwave");
    spawnHandShockwave(fighter, 40.0f);
    waves = childrenOf<ShockwaveExplosionEffect>(kit().layer3D());
    ASSERT_EQ(waves.size(), 2u);
    EXPECT_FLOAT_EQ(waves[1]->getSize(), 0.2f);

    // At (0, 0, 0) both go to the hand, even with the fighter there; the
    // sphere first.
    spawnEnergySphereBurst(fighter, 0x40C0FF, 0, 0, 0);
    const int32_t n = kit().layer3D().getNumChildren();
    auto* sphere = dynamic_cast<EnergySphereExplosionEffect*>(kit().layer3D().getChildAt(n - 2));
    auto* wave = dynamic_cast<ShockwaveExplosionEffect*>(kit().layer3D().getChildAt(n - 1));
    ASSERT_NE(sphere, nullptr);
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(sphere->getPosition(), handAt);
    EXPECT_EQ(wave->getPosition(), handAt);
    EXPECT_FLOAT_EQ(sphere->getSize(), 0.75f);
    EXPECT_FLOAT_EQ(wave->getSize(), 0.75f);
    EXPECT_TRUE(wave->withSparks);
    expectTint(sphere->color1, 64, 192, 255, "sphere");
    spawnEnergySphereBurst(fighter, -1, 5, 6, 7);
    EXPECT_EQ(kit().layer3D().getChildAt(kit().layer3D().getNumChildren() - 1)->getPosition(), (Vector3{5, 6, 7}));
}

TEST_F(SpawnEffectsTest, ALightBeamFollowsItsTargetAndKeepsAGivenDuration) {
    Game3DModel* fighter = fighterAt(30, 0, -40);
    LightBeamExplosionEffect* beam = spawnLightBeamEffect(fighter, "", -1, 1.0f, 5.0f);
    LightBeamExplosionEffect* plain = spawnLightBeamEffect(nullptr, "", -1, 1.0f, 0.0f);
    ASSERT_NE(beam, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_FLOAT_EQ(beam->duration(), 5.0f);
    EXPECT_FLOAT_EQ(plain->duration(), LightBeamExplosionEffect(1.0f).duration());
    kit().stepFrames(2);
    EXPECT_EQ(beam->getPosition(), (Vector3{30, 0, -40}));
    EXPECT_EQ(plain->getPosition(), (Vector3{0, 0, 0}));
}

TEST_F(SpawnEffectsTest, ACollapseNeedsABuildingWithAModelFile) {
    Model bare;
    EXPECT_EQ(spawnBuildingCollapseEffect(&bare, 1.0f, 0.0f), nullptr);
    EXPECT_EQ(spawnBuildingCollapseEffect(nullptr, 1.0f, 0.0f), nullptr);
    auto* tower = kit().add(new Model());
    tower->modelName = "tower.kmd";
    BuildingCollapseEffect* dust = spawnBuildingCollapseEffect(tower, 1.0f, 4.0f);
    ASSERT_NE(dust, nullptr);
    EXPECT_EQ(dust->collapsingBuilding.get(), tower);
    EXPECT_FLOAT_EQ(dust->collapseDuration, 4.0f);
    EXPECT_EQ(dust->parent, &kit().layer3D());
}

}  // namespace
}  // namespace keld::testing
