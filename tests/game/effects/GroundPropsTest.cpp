// Ground props and dust in the effects kit with a battle world (its shared
// normal-blended particles): ice crystals' lives, bramble rings, sinking
// with the fighter's own behaviour, dust puffs by size and land, dust
// clouds and dust trails.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/display/Layer3D.h"
#include "engine/particles/SingleParticleEffects.h"
#include "engine/scene/model/Model.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/fighters/Game3DModel.h"
#include "game/effects/GameEffects.h"
#include "game/effects/combatants/GroundProps.h"
#include "support/EffectSoundBundle.h"
#include "support/EffectTestKit.h"
#include "support/GameDoubles.h"

namespace keld::testing {
namespace {

constexpr float kGroundNaN = std::numeric_limits<float>::quiet_NaN();

std::vector<Model*> groundModelsOf(const DisplayObject& parent, const std::string& file) {
    std::vector<Model*> out;
    for (int32_t i = 0; i < parent.getNumChildren(); ++i) {
        auto* m = dynamic_cast<Model*>(parent.getChildAt(i));
        if (m && !dynamic_cast<Game3DModel*>(m) && (file.empty() || m->modelName == file)) out.push_back(m);
    }
    return out;
}

// A kind that sinks its own way: the free function never calls it.
class OwnSinker : public Game3DModel {
public:
    int overridden = 0;
    void sinkIntoGround() override { ++overridden; }
};

class GroundPropsTest : public EffectKitTest {
protected:
    void SetUp() override {
        EffectKitTest::SetUp();
        installGameEffects();
        world_ = new Game3DEnvironment();
        dust()->clearAllParticles();
    }
    void TearDown() override {
        world_->destroy();
        uninstallGameEffects();
        EffectKitTest::TearDown();
    }
    SingleParticleEffects* dust() { return Game3DEnvironment::sharedNormalParticles; }

    Game3DEnvironment* world_ = nullptr;
    test::TestGameState state_;
};

TEST_F(GroundPropsTest, DustPuffsBySizeAndLand) {
    struct Row {
        float size;
        int32_t terrain;
        float r, g, b;
        int particles;
        float expectR, expectG, expectB;
    };
    const Row rows[] = {
        {1.0f, 0, -1, -1, -1, 0, 0, 0, 0},
        {10.0f, 0, -1, -1, -1, 5, 188, 149, 127},
        {10.0f, 4, -1, -1, -1, 5, 238, 238, 238},
        {10.0f, 4, 100, 50, 20, 5, 100, 50, 20},
    };
    for (const Row& row : rows) {
        dust()->clearAllParticles();
        state_.terrainType = row.terrain;
        spawnGroundDust(0, 0, 0, row.size, 0, 0, 0, row.r, row.g, row.b);
        const ParticleCensus c = particleCensus(*dust());
        ASSERT_EQ(c.count(3), row.particles) << "size " << row.size << " land " << row.terrain;
        if (!row.particles) continue;
        // The type shades each particle itself; the hue is the colour's.
        const TypeCensus& t = c.of(3);
        EXPECT_LE(t.red.max, row.expectR);
        EXPECT_NEAR(t.green.max / t.red.max, row.expectG / row.expectR, 0.02f) << "land " << row.terrain;
        EXPECT_NEAR(t.blue.max / t.red.max, row.expectB / row.expectR, 0.02f) << "land " << row.terrain;
    }
    spawnGroundDust(kGroundNaN, 0, 0, 10, 0, 0, 0, -1, -1, -1);
    spawnGroundDust(0, 0, 0, 10, kGroundNaN, 0, 0, -1, -1, -1);
    EXPECT_EQ(particleCensus(*dust()).count(3), 5) << "nothing from values that are not finite";
}

TEST_F(GroundPropsTest, ADustCloudRisesSlowly) {
    spawnDustCloud(0, 0, 0, 20, 0, 0, 0);
    const ParticleCensus c = particleCensus(*dust());
    ASSERT_EQ(c.count(6), 10);
    float rise = 0.0f;
    float fadeRate = 0.0f;
    for (const ParticleLink* l = dust()->firstParticle; l; l = l->next) {
        const auto* p = static_cast<const Particle*>(l);
        rise += p->velocityY / 10.0f;
        fadeRate += p->alphaRate / 10.0f;
    }
    EXPECT_NEAR(rise, 1.6f, 0.15f) << "0.08 x size a tick, the type's jitter about it";
    // Within 1.5 x size across (half that in height), plus the type's own
    // jitter of 0.1 x size either way.
    EXPECT_GE(c.of(6).x.min, -32.0f);
    EXPECT_LE(c.of(6).x.max, 32.0f);
    EXPECT_GE(c.of(6).y.min, -17.0f);
    EXPECT_LE(c.of(6).y.max, 17.0f);
    // A plain puff of the type fades three to five times faster.
    dust()->clearAllParticles();
    float plain = 0.0f;
    for (int i = 0; i < 10; ++i) plain += dust()->spawnParticle(6, 1, 1, 1, 20, 0, 0, 0, 0, 1.6f, 0)->alphaRate / 10.0f;
    EXPECT_GT(fadeRate / plain, 0.15f);
    EXPECT_LT(fadeRate / plain, 0.35f);
}

TEST_F(GroundPropsTest, ADustTrailLeavesTheEndOut) {
    spawnDustTrail(0, 0, 0, 11, 0, 0);
    const ParticleCensus c = particleCensus(*dust());
    EXPECT_EQ(c.count(2), 2);
    EXPECT_EQ(c.total, 2);
    EXPECT_FLOAT_EQ(dust()->rowDelay, 0.0f) << "the stagger is put back";
    EXPECT_FLOAT_EQ(dust()->intensity, 1.0f);
}

TEST_F(GroundPropsTest, IceGrowsAndIsGoneWithinItsLife) {
    std::vector<TypedReference<Model>> crystals;
    for (int i = 0; i < 6; ++i) {
        Model* ice = spawnIceShards(float(20 * i), 0, 0, -1, -1);
        ASSERT_NE(ice, nullptr);
        EXPECT_FLOAT_EQ(ice->scaleX, 0.0f);
        crystals.emplace_back(ice);
    }
    kit().stepFrames(20);
    for (auto& c : crystals) EXPECT_GT(c->scaleX, 0.0f) << "grown";
    kit().stepFrames(87 - 20);
    for (auto& c : crystals) EXPECT_TRUE(c) << "alive at 2.9 s";
    kit().stepFrames(139 - 87);
    for (auto& c : crystals) EXPECT_FALSE(c) << "gone by 4.6 s";
    EXPECT_EQ(spawnIceShards(0, kGroundNaN, 0, -1, -1), nullptr);
}

TEST_F(GroundPropsTest, BramblesRingTheCombatantAndCrack) {
    EffectSoundBundle sounds({"wood_break1.wav"});
    auto* f = kit().add(new Game3DModel(), 30, 0, 40);
    f->radius = 0.0f;
    spawnBrambleRing(f);
    auto brambles = groundModelsOf(kit().layer3D(), "");
    ASSERT_EQ(brambles.size(), 8u);
    for (size_t i = 0; i < brambles.size(); ++i) {
        EXPECT_FLOAT_EQ(brambles[i]->x, 30.0f);
        EXPECT_FLOAT_EQ(brambles[i]->z, 40.0f);
        EXPECT_FLOAT_EQ(brambles[i]->rotationY, 45.0f * float(i));
    }
    const auto heard = sounds.takePlaying();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].name, "wood_break1.wav");

    auto* wide = kit().add(new Game3DModel(), 0, 0, 0);
    wide->radius = 20.0f;
    spawnBrambleRing(wide);
    brambles = groundModelsOf(kit().layer3D(), "");
    ASSERT_EQ(brambles.size(), 16u);
    EXPECT_NEAR(brambles[8]->z, -20.0f, 1e-3f);
    EXPECT_NEAR(std::hypot(brambles[10]->x, brambles[10]->z), 20.0f, 1e-3f);
    TypedReference<Model> last(brambles[15]);
    kit().stepFrames(37);
    EXPECT_FALSE(last) << "gone after 1.2 s";
}

TEST_F(GroundPropsTest, SinkingIsTheFightersOwnAtSixtyASecond) {
    auto* kind = kit().add(new OwnSinker(), 0, 10, 0);
    kind->removeAfterDeath = 0;
    sinkIntoGround(kind);
    sinkIntoGround(nullptr);
    EXPECT_EQ(kind->overridden, 0);
    kit().stepFrames(15);
    EXPECT_LT(kind->y, 10.0f);
    EXPECT_GT(kind->y, -50.0f);
    kit().stepFrames(20);
    EXPECT_NEAR(kind->y, -50.0f, 1e-3f);
}

}  // namespace
}  // namespace keld::testing
