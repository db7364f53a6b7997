// The collapse's dust and the menu's motes in the kit (30 frames a second).
// The collapse: its settings by size, "effectsSetting" and the land's
// terrain, the outline walk of a footprint 0-30 (16 particles a walk) and
// its period, a duration, a building deleted between walks, the dust's
// set-up and steps, colours capped at 255 on snow, a period below one frame
// (no modulo by zero) and a footprint that asks for more particles than the
// system holds. The menu: emitting or not, a mote's life, its alpha cap and
// its colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/app/Device.h"
#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/Layer2D.h"
#include "engine/display/Layer3D.h"
#include "engine/particles/ParticleModule.h"
#include "engine/scene/model/Model.h"
#include "game/effects/dust/BuildingCollapseEffect.h"
#include "game/effects/dust/MenuEffect.h"
#include "support/EffectTestKit.h"
#include "support/GameDoubles.h"

namespace keld::testing {
namespace {

using Collapse = BuildingCollapseEffect;

// A building whose geometry spans a fixed box.
class FootprintModel : public Model {
public:
    FootprintModel(const Vector3& lo, const Vector3& hi) : lo_(lo), hi_(hi) {}
    void getBounds(float minOut[3], float maxOut[3]) override {
        minOut[0] = lo_.x, minOut[1] = lo_.y, minOut[2] = lo_.z;
        maxOut[0] = hi_.x, maxOut[1] = hi_.y, maxOut[2] = hi_.z;
    }

private:
    Vector3 lo_, hi_;
};

std::vector<Particle*> dustOf(const ParticleSystem& s) {
    std::vector<Particle*> out;
    for (ParticleLink* l = s.firstParticle; l; l = l->next) out.push_back(static_cast<Particle*>(l));
    return out;
}

class BuildingCollapseEffectTest : public EffectKitTest {
protected:
    void SetUp() override {
        EffectKitTest::SetUp();
        state_.profile["effectsSetting"] = 1;
    }
    // A building standing on the ground (y 24), its footprint 0-30.
    FootprintModel* building(float lo = 0.0f, float hi = 30.0f) {
        auto* m = new FootprintModel({lo, 0.0f, lo}, {hi, 10.0f, hi});
        m->setPosition(0.0f, 24.0f, 0.0f);
        kit().layer3D().addChild(m);
        building_.reset(m);
        return m;
    }
    Collapse* collapse(Model* b, float size = -1.0f) {
        auto* e = kit().add(new Collapse(b, size));
        collapse_.reset(e);
        e->play(0.0f);
        return e;
    }
    // Frames (of the next `frames`) on which particles were added.
    std::vector<int> walkFrames(Collapse* e, int frames, std::vector<int>* added = nullptr) {
        std::vector<int> walks;
        for (int i = 0; i < frames && collapse_; ++i) {
            const int before = e->getParticleCount();
            kit().stepFrames(1);
            if (!collapse_) break;
            // Nothing dies within a walk's period, so a rise is a walk.
            const int after = e->getParticleCount();
            if (after > before) {
                walks.push_back(int(frameCounter()));
                if (added) added->push_back(after - before);
            }
        }
        return walks;
    }

    test::TestGameState state_;
    TypedReference<FootprintModel> building_;
    TypedReference<Collapse> collapse_;
};

TEST_F(BuildingCollapseEffectTest, SettingsBySizeEffectsSettingAndLand) {
    FootprintModel* b = building();
    Collapse* e = collapse(b);
    EXPECT_EQ(e->getClassName(), "BuildingCollapseEffect");
    EXPECT_EQ(e->size, 16.0f) << "size -1";
    EXPECT_EQ(e->blendMode, 0);
    EXPECT_EQ(e->integrationMode, 0);
    EXPECT_TRUE(e->releaseOnFinish);
    EXPECT_EQ(e->durationScale, 0.2f) << "the period, full effects";
    EXPECT_EQ(e->walkFrames(), 6);
    EXPECT_EQ(e->collapsingBuilding.get(), b);
    // Earth: 0x644B3C, 0x6F5342, 0xA8A47F, each darkened by up to a tenth.
    EXPECT_GE(e->color1.x, 90.0f);
    EXPECT_LE(e->color1.x, 100.0f);
    EXPECT_GE(e->color3.y, 164.0f * 0.9f);
    EXPECT_LE(e->color3.y, 164.0f);
    EXPECT_EQ(kit().add(new Collapse(b, 3.0f))->size, 3.0f);

    state_.profile["effectsSetting"] = 0;
    state_.terrainType = Collapse::kSnowTerrain;
    Collapse* snow = kit().add(new Collapse(b, -1.0f));
    EXPECT_EQ(snow->durationScale, 0.5f);
    EXPECT_EQ(snow->walkFrames(), 15);
    EXPECT_GE(snow->color1.x, 170.0f * 0.9f);
    EXPECT_GE(snow->color3.z, 255.0f * 0.9f);
    state_.terrainType = 3;
    EXPECT_LE(kit().add(new Collapse(b, -1.0f))->color3.z, 127.0f) << "forest is earth";
}

TEST_F(BuildingCollapseEffectTest, AWalkOfTheFootprintGivesSixteenParticlesAlongItsSides) {
    Collapse* e = collapse(building());
    std::vector<int> added;
    const std::vector<int> walks = walkFrames(e, 6, &added);
    ASSERT_EQ(walks, std::vector<int>{6});
    ASSERT_EQ(added, std::vector<int>{16});
    const std::vector<Particle*> dust = dustOf(*e);
    // Sides at maxZ and minZ for x = -12, 3, 18, 33, then at maxX and minX
    // for z = -12, 3, 18, 33; each 24 below the building, jittered by 3
    // (and moved by one frame of its velocity).
    const float steps[4] = {-12.0f, 3.0f, 18.0f, 33.0f};
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        const Particle* p = dust[size_t(i)];
        const float along = steps[(i % 8) / 2];
        const float side = i % 2 == 0 ? 30.0f : 0.0f;
        const float ax = i < 8 ? along : side;
        const float az = i < 8 ? side : along;
        EXPECT_NEAR(p->x, ax, 3.0f + 2.5f);
        EXPECT_NEAR(p->z, az, 3.0f + 2.5f);
        EXPECT_NEAR(p->y, 0.0f, 3.0f + 4.0f);
        EXPECT_GT(p->velocityY, 0.0f) << "rising";
        // Sliding along its side: mostly along x on the first two sides.
        if (i < 8) EXPECT_LE(std::fabs(p->velocityZ), 0.1f * 1.1f * 0.95f + 1e-4f);
        else EXPECT_LE(std::fabs(p->velocityX), 0.1f * 1.1f * 0.95f + 1e-4f);
        EXPECT_GE(p->width, 24.0f * 0.6f);
        EXPECT_LT(p->width, 24.0f * 1.6f);
        EXPECT_LE(p->frame, 2);
        EXPECT_GE(p->alpha, 0.6f - 0.02f);
        EXPECT_LE(p->alpha, 0.8f);
        EXPECT_NEAR(p->scaleRateX * 24.0f, p->width * 0.01f, 1e-4f) << "growth x a";
        EXPECT_NEAR(p->alphaRate, -p->scaleRateX, 1e-6f);
    }
}

TEST_F(BuildingCollapseEffectTest, WalksComeEveryPeriodByEffectsSetting) {
    struct Row {
        int setting;
        float fps;
        int every;
    };
    for (const Row& r : {Row{1, 30.0f, 6}, Row{0, 30.0f, 15}, Row{1, 60.0f, 12}, Row{0, 60.0f, 30}}) {
        SCOPED_TRACE(r.setting);
        SCOPED_TRACE(r.fps);
        useKit(r.fps);
        state_.profile["effectsSetting"] = r.setting;
        Collapse* e = collapse(building());
        EXPECT_EQ(e->walkFrames(), r.every);
        const std::vector<int> walks = walkFrames(e, 3 * r.every);
        EXPECT_EQ(walks, (std::vector<int>{r.every, 2 * r.every, 3 * r.every}));
    }
}

TEST_F(BuildingCollapseEffectTest, APeriodBelowOneFrameWalksEveryFrame) {
    setFrameRate(0.0f);
    Collapse* e = collapse(building());
    EXPECT_EQ(e->walkFrames(), 1);
    e->durationScale = 0.001f;
    setFrameRate(30.0f);
    EXPECT_EQ(e->walkFrames(), 1) << "30 x 0.001 frames";
    std::vector<int> added;
    EXPECT_EQ(walkFrames(e, 3, &added), (std::vector<int>{1, 2, 3}));
}

TEST_F(BuildingCollapseEffectTest, ADurationEndsTheWalksAndItFinishesThoughTheBuildingStands) {
    Collapse* e = collapse(building());
    e->setDuration(2.0f);
    EXPECT_EQ(e->collapseDuration, 2.0f);
    const std::vector<int> walks = walkFrames(e, 300);
    ASSERT_FALSE(walks.empty());
    EXPECT_EQ(walks.back(), 60) << "59 frames of running time, 1.97 s";
    EXPECT_EQ(walks.size(), 10u);
    EXPECT_FALSE(collapse_) << "finished after its last particle";
    EXPECT_TRUE(building_) << "the building stands";
}

TEST_F(BuildingCollapseEffectTest, ABuildingDeletedBetweenWalksEndsThemAndItFinishesAfterItsDust) {
    FootprintModel* b = building();
    Collapse* e = collapse(b);
    ASSERT_EQ(walkFrames(e, 8), std::vector<int>{6});
    kit().layer3D().destroyChild(b);
    kit().stepFrames(1);
    EXPECT_FALSE(building_);
    int most = e->getParticleCount();
    int frames = 0;
    while (collapse_ && frames < 200) {
        kit().stepFrames(1);
        ++frames;
        if (collapse_) {
            EXPECT_LE(e->getParticleCount(), most) << "no further walk";
            most = e->getParticleCount();
        }
    }
    EXPECT_FALSE(collapse_);
    // The dust lives 38 to 133 frames: the first walk was nine frames ago.
    EXPECT_GE(frames, 30);
    EXPECT_LE(frames, 132);
}

TEST_F(BuildingCollapseEffectTest, DustRisesSlowsAndStopsSpinning) {
    Collapse* e = collapse(building());
    walkFrames(e, 6);
    auto* p = dustOf(*e).front();
    p->velocityX = 1.0f, p->velocityY = 1.0f;
    p->rotationRateZ = 10.0f;
    kit().stepFrames(1);
    EXPECT_NEAR(p->velocityX, 0.95f, 1e-6f);
    EXPECT_NEAR(p->velocityY, (1.0f + 0.01f) * 0.95f, 1e-6f);
    EXPECT_NEAR(p->rotationRateZ, 8.5f, 1e-5f);
    p->age = 31.0f;
    kit().stepFrames(1);
    EXPECT_NEAR(p->velocityX, 0.95f, 1e-6f) << "no slowing once 30 s old";
}

TEST_F(BuildingCollapseEffectTest, ColoursCapAt255OnSnowAndStayBrownOnEarth) {
    for (int terrain : {0, Collapse::kSnowTerrain}) {
        SCOPED_TRACE(terrain);
        useKit(30.0f);
        state_.terrainType = terrain;
        Collapse* e = collapse(building(0.0f, 600.0f));
        walkFrames(e, 6);
        const std::vector<Particle*> dust = dustOf(*e);
        ASSERT_GT(dust.size(), 100u);
        int capped = 0;
        for (const Particle* p : dust) {
            if (terrain == Collapse::kSnowTerrain) {
                // The darkest snow colour x 0.9 x 0.8: a wrapped channel is darker.
                EXPECT_GE(int(p->red), int(170 * 0.9f * 0.8f));
                EXPECT_GE(int(p->blue), int(170 * 0.9f * 0.8f));
                capped += p->red == 255 && p->green == 255 && p->blue == 255;
            } else {
                EXPECT_GT(int(p->red), int(p->blue)) << "brown";
                EXPECT_LE(int(p->red), 202);
            }
        }
        if (terrain == Collapse::kSnowTerrain) EXPECT_GT(capped, 0) << "a third-colour particle brightened";
    }
}

TEST_F(BuildingCollapseEffectTest, TheParticlesLookTheSameForAnySize) {
    std::vector<float> widths[2];
    const float sizes[2] = {-1.0f, 7.0f};
    for (int i = 0; i < 2; ++i) {
        useKit(30.0f, 77);
        Collapse* e = collapse(building(), sizes[i]);
        walkFrames(e, 6);
        for (const Particle* p : dustOf(*e)) widths[i].push_back(p->width);
    }
    EXPECT_EQ(widths[0], widths[1]);
    EXPECT_EQ(widths[0].size(), 16u);
}

TEST_F(BuildingCollapseEffectTest, AFootprintAskingForMillionsStopsAtTheSystemsRoom) {
    Collapse* e = collapse(building(-1.0e10f, 1.0e10f));
    std::vector<int> added;
    walkFrames(e, 6, &added);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(e->getParticleCount(), e->maxParticles);
    // An empty model's bounds are a point: two particles a side pair.
    auto* empty = new Model();
    kit().layer3D().addChild(empty);
    Collapse* f = kit().add(new Collapse(empty, -1.0f));
    f->play(0.0f);
    kit().stepFrames(6);
    EXPECT_EQ(f->getParticleCount(), 8);
}

TEST_F(BuildingCollapseEffectTest, RunningTimeIsTheSumOfItsSteps) {
    Collapse* e = collapse(building());
    kit().stepFrames(45);
    EXPECT_NEAR(e->runningTime(), 1.5f, 1e-4f);
}

// --- The menu's motes ------------------------------------------------------------------

class MenuEffectTest : public EffectKitTest {
protected:
    MenuEffect* menu() {
        auto* e = new MenuEffect();
        kit().layer2D().addChild(e);
        menu_.reset(e);
        return e;
    }
    TypedReference<MenuEffect> menu_;
};

TEST_F(MenuEffectTest, RunsFromItsCreationAndEmitsOnlyWhileEmitting) {
    MenuEffect* e = menu();
    EXPECT_EQ(e->getClassName(), "MenuEffect");
    EXPECT_EQ(e->emitting, 0);
    EXPECT_TRUE(e->isRunning());
    EXPECT_FALSE(e->releaseOnFinish);
    e->spawnParticle(MenuEffect::kMoteType, -1, -1, -1, 6.0f, 10.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    kit().stepFrames(10);
    EXPECT_EQ(e->getParticleCount(), 1) << "only what it has";
    e->emitting = 1;
    kit().stepFrames(10);
    EXPECT_EQ(e->getParticleCount(), 11) << "one a frame";
    e->emitting = 0;
    kit().stepFrames(200);
    EXPECT_EQ(e->getParticleCount(), 0);
    EXPECT_TRUE(menu_) << "never finishes by itself";
}

TEST_F(MenuEffectTest, MotesDriftInAcrossTheStageVisibleTwoToFourSecondsUnderTheirCap) {
    MenuEffect* e = menu();
    e->emitting = 1;
    kit().stepFrames(1);
    const Particle* p = static_cast<const Particle*>(e->lastParticle);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->type, MenuEffect::kMoteType);
    EXPECT_GE(p->x, 0.0f);
    EXPECT_LT(p->x, stageWidth());
    EXPECT_LE(p->y, -2.0f);
    EXPECT_GT(p->y, -12.0f);
    EXPECT_GE(p->userData[0], 2.0f);
    EXPECT_LT(p->userData[0], 4.0f);
    EXPECT_GE(p->userData[1], 0.4f);
    EXPECT_LT(p->userData[1], 1.0f);
    EXPECT_GE(int(p->red), 242) << "near-white, not black";
    EXPECT_EQ(p->red, p->blue);
    e->emitting = 0;
    // Follow one mote: drifting in (up the stage), held under its cap, gone
    // between its hold and the fade after it.
    const float cap = p->userData[1], hold = p->userData[0];
    float peak = 0.0f;
    int frames = 1;
    while (e->getParticleCount() > 0 && frames < 200) {
        kit().stepFrames(1);
        ++frames;
        if (e->getParticleCount() == 0) break;
        EXPECT_LE(p->alpha, cap);
        peak = std::max(peak, p->alpha);
    }
    EXPECT_FLOAT_EQ(peak, cap);
    EXPECT_GE(float(frames) / 30.0f, hold);
    EXPECT_LE(float(frames) / 30.0f, hold + 0.5f);
}

TEST_F(MenuEffectTest, AMoteTakesThePrimaryColourWhenOneIsSet) {
    MenuEffect* e = menu();
    e->setColor1(40, 120, 255, 1.0f);
    e->emitting = 1;
    kit().stepFrames(1);
    const Particle* p = static_cast<const Particle*>(e->lastParticle);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(int(p->red), 40);
    EXPECT_EQ(int(p->blue), 255);
}

}  // namespace
}  // namespace keld::testing
