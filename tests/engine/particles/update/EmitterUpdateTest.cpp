// The emitter's particle update: the choice of form, the death rules, the
// stop fade-out, sort groups, frame wrap, trails, motion alignment, shape
// objects and removal.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/math/Easing.h"
#include "engine/core/object/Reference.h"
#include "engine/particles/ParticlePools.h"
#include "engine/particles/update/UpdateTestSupport.h"

namespace {

using namespace keld;
using keld::testing::UpdateEmitter;
using DeathRule = ParticleEmitter::DeathRule;
using EmitterUpdate = keld::testing::UpdateTest;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST_F(EmitterUpdate, FormsFollowTheFiveSettings) {
    struct Row {
        const char* name;
        bool repeating, clear;
        float lifeTime;
        bool stopping, shapes;
        int32_t form;  // 1-based, as the forms are numbered
    };
    const Row rows[] = {
        {"all on, no life time", true, true, 0.0f, true, true, 1},
        {"repeating, shrink rule, running, quads", true, true, 0.0f, false, false, 4},
        {"life time gives the invisible rule", true, true, 2.0f, true, false, 6},
        {"NaN life time is not above 0", true, true, kNaN, false, true, 3},
        {"no clearing ignores the life time", true, false, 2.0f, false, true, 11},
        {"clamp-only, shrink rule", false, true, -1.0f, true, true, 13},
        {"clamp-only, invisible, running, shapes", false, true, 0.5f, false, true, 19},
        {"clamp-only, nothing", false, false, 0.0f, false, false, 24},
    };
    UpdateEmitter* e = updateEmitter();
    DisplayObject shape;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        e->repeatingAnimations = r.repeating;
        e->clearInvisibleParticles = r.clear;
        e->lifeTime = r.lifeTime;
        e->stopping = r.stopping;
        e->shapeObjects.clear();
        if (r.shapes) e->shapeObjects[nullptr] = &shape;
        EXPECT_EQ(ParticleEmitter::updateFormIndex(e->selectUpdateForm()), r.form - 1);
    }
    e->shapeObjects.clear();
    for (int32_t i = 0; i < ParticleEmitter::kUpdateFormCount; ++i) {
        EXPECT_EQ(ParticleEmitter::updateFormIndex(ParticleEmitter::updateFormAt(i)), i);
    }
    const auto form8 = ParticleEmitter::updateFormAt(7);
    EXPECT_TRUE(form8.repeating);
    EXPECT_EQ(form8.deathRule, DeathRule::Invisible);
    EXPECT_FALSE(form8.fadeOut);
    EXPECT_FALSE(form8.shapes);
}

TEST_F(EmitterUpdate, RepeatModesCountOnlyWithRepeatingAnimations) {
    for (bool repeating : {true, false}) {
        SCOPED_TRACE(repeating ? "repeating" : "clamp only");
        UpdateEmitter* e = updateEmitter();
        e->repeatingAnimations = repeating;
        e->clearInvisibleParticles = 0;
        AdvancedParticle* p = particle(e);
        addParticleAnimationFrom(p, ParticleField::Width, kEaseLinear, kParticleRepeatLoop, kParticleValueFloat,
                                 0.0f, 8.0f, 1.0f, 0.0f);
        e->step = 1.5f;
        e->updateParticles();
        EXPECT_NEAR(p->width, repeating ? 4.0f : 8.0f, 0.01f);
    }
}

// A shape object made during an update (here for a trail particle) is kept
// in step from the next update on.
TEST_F(EmitterUpdate, SettingsChangedDuringAnUpdateCountFromTheNext) {
    UpdateEmitter* e = updateEmitter();
    auto* shape = new DisplayObject();
    e->onSpawn = [&](AdvancedParticle* t) { e->shapeObjects[t] = shape; };
    AdvancedParticle* parent = particle(e, [](AdvancedParticle& p) { p.trailType = 1; });
    jump(parent, ParticleField::TrailCounter, 0.0f, 1.0f);
    e->updateParticles();
    ASSERT_EQ(e->shapeObjects.size(), 1u);
    EXPECT_TRUE(e->applied.empty());
    e->updateParticles();
    ASSERT_EQ(e->applied.size(), 1u);
    EXPECT_EQ(e->applied[0].object, shape);
    e->shapeObjects.clear();
    shape->destroy(true);
}

TEST_F(EmitterUpdate, UpdateWithoutParticlesChangesNothing) {
    UpdateEmitter* e = updateEmitter();
    e->spawnPoint = {1.0f, 2.0f, 3.0f};
    e->emitTotal = 7;
    e->stopping = true;
    for (int32_t form = 0; form < ParticleEmitter::kUpdateFormCount; ++form) e->updateParticleList(form);
    e->updateParticles();
    EXPECT_EQ(e->particleCount, 0);
    EXPECT_EQ(e->firstParticle, nullptr);
    EXPECT_TRUE(e->sortGroupHeads.empty());
    EXPECT_TRUE(e->spawns.empty());
    EXPECT_EQ(e->emitTotal, 7);
    EXPECT_EQ(e->spawnPoint.z, 3.0f);
}

TEST_F(EmitterUpdate, DeathRules) {
    struct Row {
        const char* name;
        bool clear;
        float lifeTime;
        float alpha, scaleX, scaleY;
        int updates;
        int removedAt;  // 0: never
    };
    // Steps of 1 s: the age is exactly 5.0 at the fifth update.
    const Row rows[] = {
        {"shrunk dies once 5 s old", true, 0.0f, 1.0f, 0.0f, 1.0f, 8, 5},
        {"negative y scale counts as shrunk", true, 0.0f, 1.0f, 1.0f, -0.5f, 8, 5},
        {"with a life time the scale is not looked at", true, 2.0f, 1.0f, 0.0f, 0.0f, 8, 0},
        {"invisible dies at once", true, 2.0f, 0.0f, 1.0f, 1.0f, 3, 1},
        {"invisible dies under the shrink rule too", true, 0.0f, -0.1f, 1.0f, 1.0f, 3, 1},
        {"without clearing nothing dies", false, 0.0f, 0.0f, 0.0f, 0.0f, 8, 0},
        {"NaN alpha is not invisible", true, 2.0f, kNaN, 1.0f, 1.0f, 3, 0},
        {"NaN scale is not shrunk", true, 0.0f, 1.0f, kNaN, 1.0f, 8, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        UpdateEmitter* e = updateEmitter();
        e->step = 1.0f;
        e->clearInvisibleParticles = r.clear;
        e->lifeTime = r.lifeTime;
        AdvancedParticle* p = particle(e, [&](AdvancedParticle& q) {
            q.alpha = r.alpha;
            q.scaleX = r.scaleX;
            q.scaleY = r.scaleY;
        });
        // A record that keeps writing its end value: alpha stays as set.
        addParticleAnimationFrom(p, ParticleField::Alpha, kEaseLinear, kParticleRepeatClamp, kParticleValueFloat,
                                 r.alpha, r.alpha, 0.01f, 0.0f);
        int removedAt = 0;
        for (int u = 1; u <= r.updates && removedAt == 0; ++u) {
            e->updateParticles();
            if (e->particleCount == 0) removedAt = u;
        }
        EXPECT_EQ(removedAt, r.removedAt);
        if (r.removedAt == 0) {
            EXPECT_EQ(p->animationCount, 1);
            EXPECT_NE(p->animations, nullptr);
        }
    }
}

TEST_F(EmitterUpdate, StopFadeOutIsDecidedOncePerParticle) {
    struct Row {
        const char* name;
        bool keyframe, hasEnd;
        float endMax, delayMax, lifeTime;
        bool fades;
    };
    const Row rows[] = {
        {"ends at 0 before the life is over", true, true, 0.0f, 1.0f, 2.0f, false},
        {"ends below 0", true, true, -1.0f, 0.5f, 2.0f, false},
        {"no end given", true, false, 0.0f, 1.0f, 2.0f, true},
        {"ends visible", true, true, 0.5f, 1.0f, 2.0f, true},
        {"delay not below the life time", true, true, 0.0f, 2.0f, 2.0f, true},
        {"no life time, no delay", true, true, 0.0f, 0.0f, 0.0f, true},
        {"type without an alpha keyframe", false, false, 0.0f, 0.0f, 2.0f, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        UpdateEmitter* e = updateEmitter();
        e->lifeTime = r.lifeTime;
        e->clearInvisibleParticles = 0;
        if (r.keyframe) {
            e->addKeyframe(4, kAlphaTrack, 0, 1.0f, 1.0f, 0.0f, r.endMax, 1.0f, 1.0f, 0.0f, r.delayMax);
            e->addPlaceholderKeyframe(4, kAlphaTrack);  // the last real one counts
            Keyframe* last = e->findLastKeyframe(4, kAlphaTrack);
            ASSERT_NE(last, nullptr);
            last->hasEnd = r.hasEnd;
        }
        AdvancedParticle* p = particle(e, [](AdvancedParticle& q) { q.type = 4; });
        e->updateParticles();  // running: nothing decided
        EXPECT_EQ(p->animationCount, 0);
        EXPECT_EQ(p->flags & kParticleEmitterBit, 0);
        e->stopping = true;
        e->updateParticles();
        EXPECT_EQ(p->animationCount, r.fades ? 1 : 0);
        EXPECT_NE(p->flags & kParticleEmitterBit, 0);
        // Stopped and started again: still one fade-out at most.
        e->stopping = false;
        e->updateParticles();
        e->stopping = true;
        e->updateParticles();
        EXPECT_EQ(p->animationCount, r.fades ? 1 : 0);
    }
}

TEST_F(EmitterUpdate, StopFadeOutFollowsRegularEaseOutToZero) {
    UpdateEmitter* e = updateEmitter();
    e->stopping = true;
    e->lifeTime = 2.0f;
    AdvancedParticle* p = particle(e, [](AdvancedParticle& q) { q.alpha = 0.8f; });
    e->updateParticles();  // added at age 0.125; starts at the next update from the alpha then
    EXPECT_EQ(p->alpha, 0.8f);
    EXPECT_EQ(p->animationCount, 1);
    e->updateParticles();  // age 0.25: half way
    const float half = easingTable()[kEaseRegularOut * kEasingTableSamples + 2047];
    EXPECT_FLOAT_EQ(p->alpha, 0.8f - 0.8f * half);
    EXPECT_LT(p->alpha, 0.4f);  // eases out: more than half of the fall at half time
    e->updateParticles();  // age 0.375: 0.25 s after it was added
    EXPECT_EQ(e->particleCount, 0);
}

TEST_F(EmitterUpdate, FirstUpdateTurnsFullyTowardTheMotion) {
    enum Source { Shift, Own, Spawn };
    struct Row {
        const char* name;
        Source source;
        Vector3 motion;
        int32_t pitchMode;
        float rotationY, rotationZ;
    };
    const Row rows[] = {
        {"+x", Own, {1, 0, 0}, 3, 0.0f, 0.0f},
        {"+x with u", Own, {1, 0, 0}, 0, 0.0f, -90.0f},
        {"+z", Own, {0, 0, 1}, 3, -90.0f, 0.0f},
        {"-z", Own, {0, 0, -1}, 3, 90.0f, 0.0f},
        {"-x", Own, {-1, 0, 0}, 3, 180.0f, 0.0f},
        {"-x by the emitter's movement", Shift, {-1, 0, 0}, 3, 180.0f, 0.0f},
        {"+z by the spawn point's movement", Spawn, {0, 0, 2}, 3, -90.0f, 0.0f},
        {"(1, 2, 0) is clamped to 45", Own, {1, 2, 0}, 3, 0.0f, 45.0f},
        {"(1, 1, 0)", Shift, {1, 1, 0}, 3, 0.0f, 45.0f},
        {"(0, 1, 0) keeps the yaw", Own, {0, 1, 0}, 3, 30.0f, 90.0f},
        {"(0, -1, 0)", Spawn, {0, -1, 0}, 3, 30.0f, -90.0f},
        {"(0, -1, 0) with u", Own, {0, -1, 0}, 0, 30.0f, -180.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        UpdateEmitter* e = updateEmitter();
        e->alignPitchMode = r.pitchMode;
        AdvancedParticle* p = particle(e, [](AdvancedParticle& q) {
            q.alignToMotion = 0.25f;  // the first update turns fully anyway
            q.rotationX = 5.0f;
            q.rotationY = 30.0f;
            q.rotationZ = 10.0f;
        });
        if (r.source == Own) {
            jump(p, ParticleField::X, 0.0f, r.motion.x);
            jump(p, ParticleField::Y, 0.0f, r.motion.y);
            jump(p, ParticleField::Z, 0.0f, r.motion.z);
        } else if (r.source == Shift) {
            e->triggerPosition = {-r.motion.x, -r.motion.y, -r.motion.z};
        } else {
            e->previousSpawnPoint = {1.0f, 1.0f, 1.0f};
            e->spawnPoint = {1.0f + r.motion.x, 1.0f + r.motion.y, 1.0f + r.motion.z};
        }
        e->updateParticles();
        EXPECT_NEAR(p->rotationY, r.rotationY, 1e-3f);
        EXPECT_NEAR(p->rotationZ, r.rotationZ, 1e-3f);
        EXPECT_EQ(p->rotationX, 5.0f);
    }
}

TEST_F(EmitterUpdate, LaterUpdatesTurnByTheParticlesWeight) {
    UpdateEmitter* e = updateEmitter();
    auto make = [&](float weight) {
        return particle(e, [&](AdvancedParticle& q) { q.alignToMotion = weight; });
    };
    AdvancedParticle* quarter = make(0.25f);
    AdvancedParticle* never = make(0.0f);
    AdvancedParticle* still = make(1.0f);
    AdvancedParticle* wrapping = make(0.25f);
    wrapping->updateCount = 65534;  // the second evaluation wraps to 0, the third gives 1
    // An animation turns `still`, which does not move: the turn is undone.
    jump(still, ParticleField::RotationY, 10.0f, 50.0f);
    still->rotationY = 10.0f;
    e->updateParticles();  // nobody moves: rotations stay
    EXPECT_EQ(quarter->rotationY, 0.0f);
    EXPECT_EQ(still->rotationY, 10.0f);

    e->triggerPosition = {0.0f, 0.0f, -1.0f};  // the emitter moves +z each update: yaw -90
    // `still` moves too from now on, and its animation wrote 50 in this update.
    e->updateParticles();
    EXPECT_FLOAT_EQ(quarter->rotationY, -22.5f);
    EXPECT_EQ(never->rotationY, 0.0f);
    EXPECT_FLOAT_EQ(wrapping->rotationY, -22.5f);  // update count 0 is no first update
    // Its animation wrote 50 again: the turn adds to the rotation before it.
    EXPECT_FLOAT_EQ(still->rotationY, 10.0f - 90.0f);
    e->updateParticles();
    EXPECT_FLOAT_EQ(quarter->rotationY, -39.375f);
    EXPECT_FLOAT_EQ(wrapping->rotationY, -90.0f);  // update count 1 again: fully turned
}

TEST_F(EmitterUpdate, AnAngleAnAnimationMovedTurnsFromWhereItWas) {
    UpdateEmitter* e = updateEmitter();
    e->triggerPosition = {0.0f, 0.0f, -1.0f};  // +z: yaw -90
    AdvancedParticle* p = particle(e, [](AdvancedParticle& q) { q.alignToMotion = 0.5f; });
    // Starts at the second update and writes 20 from then on.
    addParticleAnimationFrom(p, ParticleField::RotationY, kEaseLinear, kParticleRepeatClamp, kParticleValueFloat,
                             20.0f, 20.0f, 0.01f, 0.25f);
    addParticleAnimationFrom(p, ParticleField::RotationX, kEaseLinear, kParticleRepeatClamp, kParticleValueFloat,
                             8.0f, 8.0f, 0.01f, 0.25f);
    e->updateParticles();
    EXPECT_FLOAT_EQ(p->rotationY, -90.0f);
    e->updateParticles();
    EXPECT_FLOAT_EQ(p->rotationY, -90.0f + -90.0f * 0.5f);
    EXPECT_FLOAT_EQ(p->rotationX, 0.0f + 8.0f * 0.5f);
}

TEST_F(EmitterUpdate, FrameWrapsIntoTheSheet) {
    struct Row {
        float frame;
        int32_t frameCount;
        float expected;
    };
    const Row rows[] = {
        {5.7f, 4, 1.0f},        {-1.5f, 4, -1.0f},    {5.7f, 1, 5.7f},      {5.7f, 0, 5.7f},
        {3.0f, 3, 0.0f},        {-0.5f, 4, 0.0f},     {1e10f, 3, 1.0f},     {-5e9f, 3, -2.0f},
        {2147483520.0f, 11, 6.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.frame) + " of " + std::to_string(r.frameCount));
        UpdateEmitter* e = updateEmitter();
        e->frameCount = r.frameCount;
        e->clearInvisibleParticles = 0;
        AdvancedParticle* p = particle(e, [&](AdvancedParticle& q) { q.frame = r.frame; });
        e->updateParticles();
        EXPECT_EQ(p->frame, r.expected);
        EXPECT_FALSE(std::signbit(p->frame) && r.expected == 0.0f);
    }
    UpdateEmitter* e = updateEmitter();
    e->frameCount = 4;
    AdvancedParticle* nan = particle(e, [](AdvancedParticle& q) { q.frame = kNaN; });
    AdvancedParticle* inf = particle(e, [](AdvancedParticle& q) { q.frame = -INFINITY; });
    e->updateParticles();
    EXPECT_TRUE(std::isnan(nan->frame));  // the drawing shows frame 0 for it
    EXPECT_EQ(inf->frame, -INFINITY);
}

TEST_F(EmitterUpdate, TrailsAreEmittedWhereTheParentIsAndLinkedBeforeIt) {
    UpdateEmitter* e = updateEmitter();
    e->spawnPoint = {7.0f, 8.0f, 9.0f};
    e->emitTotal = 12;
    e->emitIndex = 5;
    AdvancedParticle* parent = particle(e, [](AdvancedParticle& q) {
        q.trailType = 3;
        q.trailCounter = 2.9f;
    });
    AdvancedParticle* falling = particle(e, [](AdvancedParticle& q) {
        q.trailType = 1;
        q.trailCounter = 5.1f;
    });
    jump(parent, ParticleField::TrailCounter, 2.9f, 5.1f);
    jump(parent, ParticleField::X, 0.0f, 4.0f);
    jump(falling, ParticleField::TrailCounter, 5.1f, 4.2f);
    e->updateParticles();
    ASSERT_EQ(e->spawns.size(), 3u);
    for (const auto& s : e->spawns) {
        EXPECT_EQ(s.type, 2);
        EXPECT_EQ(s.at.x, 4.0f);
        EXPECT_EQ(s.at.y, 0.0f);
        EXPECT_EQ(s.total, 1);
        EXPECT_EQ(s.index, 0);
    }
    EXPECT_EQ(e->spawnPoint.x, 7.0f);
    EXPECT_EQ(e->spawnPoint.z, 9.0f);
    EXPECT_EQ(e->emitTotal, 1);
    EXPECT_EQ(e->emitIndex, 0);
    const auto order = list(e);
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(order[3], parent);
    EXPECT_EQ(order[4], falling);
    EXPECT_EQ(e->particleCount, 5);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(order[size_t(i)]->trailType, 0);
        EXPECT_EQ(order[size_t(i)]->updateCount, 0) << "updated in the pass that made it";
    }
    EXPECT_EQ(order[0]->prev, nullptr);
    EXPECT_EQ(order[2]->next, parent);
    EXPECT_EQ(parent->prev, order[2]);
}

TEST_F(EmitterUpdate, TrailsOfDyingParentsAndTrailsWithSortGroups) {
    UpdateEmitter* e = updateEmitter();
    e->onSpawn = [](AdvancedParticle* t) { t->sortGroup = 2; };
    AdvancedParticle* parent = particle(e, [](AdvancedParticle& q) { q.trailType = 1; });
    jump(parent, ParticleField::TrailCounter, 0.0f, 2.0f);
    jump(parent, ParticleField::Alpha, 1.0f, 0.0f);
    e->updateParticles();
    // The parent died but left two trails; placed at the end, they were
    // updated in the same pass.
    const auto order = list(e);
    ASSERT_EQ(order.size(), 2u);
    for (AdvancedParticle* t : order) {
        EXPECT_EQ(t->sortGroup, 2);
        EXPECT_EQ(t->updateCount, 1);
        EXPECT_EQ(t->trailType, 0);
    }
    EXPECT_EQ(e->particleCount, 2);
}

// A counter driven far by data stops at the first refused spawn instead of
// looping once per whole number.
TEST_F(EmitterUpdate, AHugeTrailCounterStopsAtTheSystemsCap) {
    UpdateEmitter* e = updateEmitter();
    e->maxParticles = 40;
    AdvancedParticle* parent = particle(e, [](AdvancedParticle& q) { q.trailType = 1; });
    jump(parent, ParticleField::TrailCounter, 0.0f, 1e12f);
    AdvancedParticle* far = particle(e, [](AdvancedParticle& q) {
        q.trailType = 1;
        q.trailCounter = -3e9f;
    });
    jump(far, ParticleField::TrailCounter, -3e9f, 5e9f);
    e->updateParticles();
    EXPECT_EQ(e->particleCount, 40);
    EXPECT_EQ(e->spawns.size(), 40u);  // 38 made and one refused for each parent
}

TEST_F(EmitterUpdate, SortGroupTableListsLiveGroupsInListOrder) {
    UpdateEmitter* e = updateEmitter();
    const int groups[] = {0, 3, 5, 3, 7, 9};
    std::vector<AdvancedParticle*> ps;
    for (int g : groups) ps.push_back(particle(e, [&](AdvancedParticle& q) { q.sortGroup = uint8_t(g); }));
    jump(ps[4], ParticleField::Alpha, 1.0f, 0.0f);  // dies: its group is not listed
    AdvancedParticle* spawned = ps[5];
    e->sortGroupHeads.push_back({9, spawned});  // put there by this frame's spawning
    e->updateParticles();
    ASSERT_EQ(e->sortGroupHeads.size(), 3u);
    EXPECT_EQ(e->sortGroupHeads[0].group, 9);
    EXPECT_EQ(e->sortGroupHeads[1].group, 3);
    EXPECT_EQ(e->sortGroupHeads[1].first, ps[1]);
    EXPECT_EQ(e->sortGroupHeads[2].group, 5);
    EXPECT_EQ(e->sortGroupHeads[2].first, ps[2]);
}

TEST_F(EmitterUpdate, ShapeObjectsFollowTheirParticlesAndGoWithThem) {
    UpdateEmitter* e = updateEmitter();
    AdvancedParticle* live = particle(e);
    AdvancedParticle* dying = particle(e);
    jump(dying, ParticleField::Alpha, 1.0f, 0.0f);
    auto* liveShape = new DisplayObject();
    auto* deadShape = new DisplayObject();
    Reference watch(deadShape);
    e->shapeObjects[live] = liveShape;
    e->shapeObjects[dying] = deadShape;
    e->updateParticles();
    ASSERT_EQ(e->applied.size(), 1u);
    EXPECT_EQ(e->applied[0].particle, live);
    EXPECT_EQ(e->applied[0].object, liveShape);
    EXPECT_EQ(e->shapeObjects.size(), 1u);
    EXPECT_EQ(e->shapeObjects.count(live), 1u);
    ASSERT_TRUE(watch);  // deferred: still there until the frame's pass
    EXPECT_TRUE(deadShape->isReleased());
    deleteDeferredObjects();
    EXPECT_FALSE(watch);
    e->updateParticles();
    EXPECT_EQ(e->applied.size(), 2u);
    e->shapeObjects.clear();
    liveShape->destroy(true);
}

TEST_F(EmitterUpdate, RemovalRelinksTheListAndReturnsThePoolBlocks) {
    UpdateEmitter* e = updateEmitter();
    e->clearInvisibleParticles = 0;  // death rule none: only the dead flag removes
    std::vector<AdvancedParticle*> ps;
    for (int i = 0; i < 5; ++i) {
        AdvancedParticle* p = particle(e);
        jump(p, ParticleField::Width, 0.0f, 1.0f);
        ps.push_back(p);
    }
    for (int i : {0, 2, 4}) ps[size_t(i)]->flags |= kParticleDeadBit;
    const auto lastType = int32_t(ps[4]->type);
    e->setLastParticle(lastType, ps[4]);
    const int32_t records = advancedParticlePool().inUse();
    const int32_t arrays = particleAnimationPool(8).inUse();
    e->updateParticles();
    EXPECT_EQ(list(e), (std::vector<AdvancedParticle*>{ps[1], ps[3]}));
    EXPECT_EQ(e->firstParticle, ps[1]);
    EXPECT_EQ(e->lastParticle, ps[3]);
    EXPECT_EQ(ps[1]->prev, nullptr);
    EXPECT_EQ(ps[3]->prev, ps[1]);
    EXPECT_EQ(ps[3]->next, nullptr);
    EXPECT_EQ(e->particleCount, 2);
    EXPECT_EQ(advancedParticlePool().inUse(), records - 3);
    EXPECT_EQ(particleAnimationPool(8).inUse(), arrays - 3);
    EXPECT_EQ(e->lastParticleOf(lastType), nullptr);  // its block went back
    ps[1]->flags |= kParticleDeadBit;
    ps[3]->flags |= kParticleDeadBit;
    e->updateParticles();
    EXPECT_EQ(e->firstParticle, nullptr);
    EXPECT_EQ(e->lastParticle, nullptr);
    EXPECT_EQ(e->particleCount, 0);
}

}  // namespace
