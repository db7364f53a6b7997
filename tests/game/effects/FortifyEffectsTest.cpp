// The fortify outline in the kit (30 frames a second): the display's frames
// (held to the int range, open-ended for a negative time, stopped at once),
// the walk on every sixth frame left round every shielded, targetable
// building drawn in the frame before, at world points; the sparks' start
// delay; the instance the battle reaches; a footprint that is not finite.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "engine/graphics/context/GraphicsContext.h"
#include "framework/fighters/Game3DModel.h"
#include "game/effects/auras/FortifyEffects.h"
#include "support/EffectTestKit.h"

namespace keld::testing {
namespace {

// A building whose footprint is a box of its own space.
class StandInBuilding : public Game3DModel {
public:
    explicit StandInBuilding(float side, int32_t shields = 1) : Game3DModel("", 0) {
        addIntProperty("modelType", 2);
        addIntProperty("shieldCount", shields);
        high_[0] = high_[2] = side;
        high_[1] = 40.0f;
    }
    void getBounds(float minOut[3], float maxOut[3]) override {
        for (int k = 0; k < 3; ++k) {
            minOut[k] = low_[k];
            maxOut[k] = high_[k];
        }
    }
    // As if drawn in the frame before the update.
    void markDrawn() { lastRenderFrame = renderFrameNumber(); }
    float low_[3] = {0.0f, 0.0f, 0.0f};
    float high_[3] = {30.0f, 40.0f, 30.0f};
};

class FortifyEffectsTest : public EffectKitTest {
protected:
    FortifyEffects* outline() {
        auto* e = kit().add(new FortifyEffects());
        effect_.reset(e);
        return e;
    }
    StandInBuilding* building(float x, float z, float side = 30.0f, int32_t shields = 1) {
        auto* b = kit().add(new StandInBuilding(side, shields), x, 0.0f, z);
        b->markDrawn();
        return b;
    }
    // One frame; the sparks it made (the older ones are marked first).
    int stepCountingSparks(ParticleSystem& s) {
        for (ParticleLink* l = s.firstParticle; l; l = l->next) static_cast<Particle*>(l)->userByte = 1;
        kit().stepFrames(1);
        int n = 0;
        for (ParticleLink* l = s.firstParticle; l; l = l->next) n += static_cast<Particle*>(l)->userByte == 0;
        return n;
    }
    TypedReference<FortifyEffects> effect_;
};

TEST_F(FortifyEffectsTest, ItStartsItselfAndIsTheCurrentOne) {
    FortifyEffects* first = outline();
    EXPECT_EQ(first->getClassName(), "FortifyEffects");
    EXPECT_TRUE(first->started);
    EXPECT_EQ(FortifyEffects::current, first);
    EXPECT_EQ(first->width, 80.0f);
    EXPECT_EQ(first->height, 120.0f);
    EXPECT_EQ(first->depthSize, 80.0f);
    // The orange darkened by at most a tenth.
    EXPECT_GE(first->color1.x, 0.9f * 255.0f - 1e-3f);
    EXPECT_GE(first->color1.y, 0.9f * 170.0f - 1e-3f);
    EXPECT_EQ(first->color1.z, 0.0f);
    auto* second = kit().add(new FortifyEffects());
    EXPECT_EQ(FortifyEffects::current, second);
    first->destroy();
    kit().stepFrames(1);
    EXPECT_EQ(FortifyEffects::current, second) << "only its own instance clears it";
    second->destroy();
    kit().stepFrames(1);
    EXPECT_EQ(FortifyEffects::current, nullptr);
}

TEST_F(FortifyEffectsTest, FramesOfTheDisplay) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float seconds, rate;
        int32_t frames;
    } rows[] = {{2.0f, 30.0f, 60}, {2.0f, 60.0f, 120}, {0.0f, 30.0f, 0},         {-1.0f, 30.0f, 999999},
                {nan, 30.0f, 0},   {1e12f, 30.0f, INT32_MAX}, {0.99f, 30.0f, 29}, {2.0f, 0.0f, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.seconds);
        EXPECT_EQ(FortifyEffects::framesFor(row.seconds, row.rate), row.frames);
    }
    FortifyEffects* e = outline();
    e->fortifyFor(5.0f);
    e->fortifyFor(2.0f);
    EXPECT_EQ(e->fortifyFrames, 150) << "the longer display";
    e->stopFortify();
    EXPECT_EQ(e->fortifyFrames, 0);
    e->fortifyFor(-1.0f);
    EXPECT_EQ(e->fortifyFrames, 999999);
}

TEST_F(FortifyEffectsTest, TwoSecondsOutlineForSixtyFramesOnEverySixth) {
    FortifyEffects* e = outline();
    StandInBuilding* b = building(0.0f, 0.0f);
    e->fortifyFor(2.0f);
    std::vector<int> walks;
    for (int frame = 1; frame <= 70; ++frame) {
        b->markDrawn();
        const int made = stepCountingSparks(*e);
        if (made > 0) {
            walks.push_back(frame);
            // 0-30 in x and z: x and z from -12 while below 42, step 15, on
            // both edges each.
            EXPECT_EQ(made, 16) << frame;
        }
    }
    EXPECT_EQ(walks, (std::vector<int>{6, 12, 18, 24, 30, 36, 42, 48, 54, 60}));
    EXPECT_EQ(e->fortifyFrames, 0);
}

TEST_F(FortifyEffectsTest, StopFortifyEndsItAtOnce) {
    FortifyEffects* e = outline();
    StandInBuilding* b = building(0.0f, 0.0f);
    e->fortifyFor(-1.0f);
    kit().stepFrames(6);
    EXPECT_EQ(e->getParticleCount(), 16);
    e->stopFortify();
    for (int i = 0; i < 12; ++i) {
        b->markDrawn();
        EXPECT_EQ(stepCountingSparks(*e), 0);
    }
}

TEST_F(FortifyEffectsTest, OnlyShieldedTargetableBuildingsDrawnLastFrameAreOutlined) {
    FortifyEffects* e = outline();
    StandInBuilding* shielded = building(0.0f, 0.0f);
    StandInBuilding* bare = building(200.0f, 0.0f, 30.0f, 0);
    StandInBuilding* hidden = building(-200.0f, 0.0f);
    StandInBuilding* untargetable = building(0.0f, 200.0f);
    untargetable->setTargetable(0);
    auto* fighter = kit().add(new StandInBuilding(30.0f), 0.0f, 0.0f, -200.0f);
    fighter->addIntProperty("modelType", 1);
    fighter->markDrawn();
    e->fortifyFor(-1.0f);
    for (int i = 0; i < 6; ++i) {
        for (StandInBuilding* b : {shielded, bare, untargetable, fighter}) b->markDrawn();
        hidden->lastRenderFrame = renderFrameNumber() - 1;
        kit().stepFrames(1);
    }
    const ParticleCensus c = particleCensus(*e);
    EXPECT_EQ(c.count(7), 16) << "the shielded one only";
    EXPECT_GE(c.of(7).x.min, -12.0f - 1e-3f);
    EXPECT_LT(c.of(7).x.max, 42.0f);
    EXPECT_GE(c.of(7).z.min, -12.0f - 1e-3f);
    EXPECT_LT(c.of(7).z.max, 42.0f);
}

// Each side runs from 12 before the footprint to short of 12 past it in
// steps of 15: sides of 6, 36 and 51 end exactly on that bound, left out.
TEST_F(FortifyEffectsTest, SparksPerSideStopShortOfTheFarBound) {
    const struct {
        float side;
        int sparks;
    } rows[] = {{6.0f, 8}, {30.0f, 16}, {36.0f, 16}, {51.0f, 20}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.side);
        FortifyEffects* e = outline();
        StandInBuilding* b = building(0.0f, 0.0f, row.side);
        e->fortifyFor(-1.0f);
        for (int i = 0; i < 6; ++i) {
            b->markDrawn();
            kit().stepFrames(1);
        }
        EXPECT_EQ(e->getParticleCount(), row.sparks);
        b->destroy();
        e->destroy();
        kit().stepFrames(1);
    }
}

TEST_F(FortifyEffectsTest, SparksStandAtWorldPointsRoundAMovedScaledBuilding) {
    FortifyEffects* e = outline();
    StandInBuilding* b = building(100.0f, 50.0f, 10.0f);
    b->setScale(3.0f, 3.0f, 3.0f);
    b->setPosition(100.0f, 20.0f, 50.0f);
    e->fortifyFor(-1.0f);
    for (int i = 0; i < 6; ++i) {
        b->markDrawn();
        kit().stepFrames(1);
    }
    const ParticleCensus census = particleCensus(*e);
    const TypeCensus& sparks = census.of(7);
    ASSERT_GT(sparks.count, 0);
    // The footprint 100-130 by 50-80, the sparks 12 outside it.
    EXPECT_GE(sparks.x.min, 88.0f - 1e-3f);
    EXPECT_LE(sparks.x.max, 142.0f);
    EXPECT_GE(sparks.z.min, 38.0f - 1e-3f);
    EXPECT_LE(sparks.z.max, 92.0f);
    // 12 below the building, within a tenth of H either way.
    EXPECT_GE(sparks.y.min, 8.0f - 12.0f - 1e-3f);
    EXPECT_LE(sparks.y.max, 8.0f + 12.0f + 1e-3f);
}

TEST_F(FortifyEffectsTest, ASparkWaitsOutItsDelayUnseenThenShowsAndRises) {
    FortifyEffects* e = outline();
    StandInBuilding* b = building(0.0f, 0.0f);
    e->fortifyFor(0.2f);
    kit().stepFrames(6);
    ASSERT_EQ(e->getParticleCount(), 16);
    auto* p = static_cast<Particle*>(e->firstParticle);
    const float y0 = p->y;
    // A delay of 0.1-0.4 s, one step of it gone.
    EXPECT_LT(p->age, -0.1f + 1.0f / 30.0f + 1e-6f);
    EXPECT_GE(p->age, -0.4f);
    EXPECT_EQ(p->alpha, 0.0f);
    EXPECT_EQ(p->frame, 4);
    int frames = 0;
    while (p->age < 0.0f && frames < 20) {
        b->markDrawn();
        kit().stepFrames(1);
        ++frames;
        if (p->age < 0.0f) EXPECT_EQ(p->y, y0) << "still while it waits";
    }
    // The delay left after its first step: 0.4 - 1/30 s at most.
    EXPECT_GE(frames, 2);
    EXPECT_LE(frames, 12);
    EXPECT_NEAR(p->alpha, 1.0f - 0.03f, 1e-4f);
    EXPECT_GT(p->y, y0);
}

// A footprint that is not finite would never end its edges; such a building
// gets no sparks, and the walk goes on with the next.
TEST_F(FortifyEffectsTest, AFootprintThatIsNotFiniteIsSkipped) {
    FortifyEffects* e = outline();
    StandInBuilding* broken = building(0.0f, 0.0f);
    broken->high_[0] = std::numeric_limits<float>::infinity();
    StandInBuilding* fine = building(300.0f, 0.0f);
    e->fortifyFor(-1.0f);
    for (int i = 0; i < 6; ++i) {
        broken->markDrawn();
        fine->markDrawn();
        kit().stepFrames(1);
    }
    EXPECT_EQ(e->getParticleCount(), 16);
    EXPECT_GE(particleCensus(*e).of(7).x.min, 288.0f - 1e-3f);
}

}  // namespace
}  // namespace keld::testing
