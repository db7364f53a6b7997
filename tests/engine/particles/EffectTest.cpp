// The effect base: the play state machine with delays, pauses and timed
// stops, the running cache, time scales and groups, the global 2D/3D pause,
// release when finished, sizes, the tints and the two list walks.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

#include "EffectTestSupport.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/app/KeldApplication.h"
#include "engine/display/Layer3D.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"

namespace {

using namespace keld;
using keld::testing::ProbeEffect;
using EffectTest = keld::testing::EffectTest;

// Runs a function on every event it hears.
struct Listener : ReferenceObject {
    std::function<void(Event*)> run;
    void heard(Event* e) { run(e); }
    SpecificFunctor<Listener, Event*> functor() { return SpecificFunctor<Listener, Event*>(this, &Listener::heard); }
};

TEST_F(EffectTest, NewEffectDefaultsAndLists) {
    const int32_t before = Effect::effectCount();
    ProbeEffect* e = effect();
    EXPECT_EQ(Effect::effectCount(), before + 1);
    EXPECT_EQ(e->getClassName(), "Effect");
    EXPECT_TRUE(e->isEffect());
    EXPECT_TRUE(e->needsStart);
    EXPECT_FALSE(e->started);
    EXPECT_FALSE(e->isRegistered());
    EXPECT_TRUE(e->releaseOnFinish);
    EXPECT_TRUE(e->playOnce);
    EXPECT_FALSE(e->isRunning());
    EXPECT_FLOAT_EQ(e->cullRadius, 120.0f);
    delete e;
    EXPECT_EQ(Effect::effectCount(), before);
}

TEST_F(EffectTest, PlayWithADelayThenWithoutCutsTheDelay) {
    ProbeEffect* e = effect();
    e->play(2.0f);
    EXPECT_TRUE(e->delayed);
    EXPECT_EQ(e->triggers, 0);
    frames(e, 10);
    e->play(0.0f);
    EXPECT_EQ(e->delaysElapsed, 1);
    EXPECT_EQ(e->triggers, 1);
    EXPECT_FALSE(e->delayed);
    EXPECT_TRUE(e->isRunning());
    frames(e, 200);
    EXPECT_EQ(e->triggers, 1);
}

TEST_F(EffectTest, DelayRunsOutOnScaledTime) {
    const struct {
        const char* name;
        float scale;
        int framesBefore;  // still delayed after these
        int framesAfter;   // running after these
    } rows[] = {
        {"scale 1", 1.0f, 58, 62},
        {"scale 2", 2.0f, 28, 32},
    };
    for (const auto& row : rows) {
        ProbeEffect* e = effect();
        e->keepTimeScale = true;
        e->setTimeScale(row.scale);
        e->play(1.0f);
        frames(e, row.framesBefore);
        EXPECT_TRUE(e->delayed) << row.name;
        frames(e, row.framesAfter - row.framesBefore);
        EXPECT_FALSE(e->delayed) << row.name;
        EXPECT_EQ(e->triggers, 1) << row.name;
        EXPECT_TRUE(e->isRunning()) << row.name;
    }
}

TEST_F(EffectTest, PlayOnARunningEffectDoesNothing) {
    ProbeEffect* e = effect();
    e->play(0.0f);
    e->play(0.0f);
    e->play(1.0f);
    EXPECT_EQ(e->triggers, 1);
    EXPECT_FALSE(e->delayed);
}

TEST_F(EffectTest, StopAfterCountsScaledTime) {
    ProbeEffect* e = effect();
    e->play(0.0f);
    e->stopAfter(1.0f);
    EXPECT_TRUE(e->isStopping(true));
    EXPECT_FALSE(e->isStopping(false));
    frames(e, 58);
    EXPECT_FALSE(e->stopping);
    frames(e, 4);
    EXPECT_TRUE(e->stopping);

    ProbeEffect* frozen = effect();
    frozen->play(0.0f);
    frozen->keepTimeScale = true;
    frozen->setTimeScale(0.0f);
    frozen->stopAfter(1.0f);
    frames(frozen, 200);
    EXPECT_FLOAT_EQ(frozen->stopCountdown, 1.0f);
    EXPECT_FALSE(frozen->stopping);
}

TEST_F(EffectTest, StopAfterAndPauseAreIgnoredWhereTheyMeanNothing) {
    ProbeEffect* e = effect();
    e->play(0.0f);
    e->stop();
    e->stopAfter(5.0f);
    EXPECT_FLOAT_EQ(e->stopCountdown, 0.0f);
    e->releaseOnFinish = false;
    e->finish();
    e->pause();
    EXPECT_FALSE(e->paused);
    e->play(0.0f);
    EXPECT_FALSE(e->isRunning());
    EXPECT_EQ(e->triggers, 1);
}

TEST_F(EffectTest, GlobalPauseOfOneDomain) {
    ProbeEffect* flat = effect(false);
    ProbeEffect* deep = effect(true);
    ProbeEffect* waiting = effect(false);
    for (ProbeEffect* e : {flat, deep, waiting}) e->registerRunning();
    flat->play(0.0f);
    deep->play(0.0f);
    waiting->play(0.0f);
    waiting->delayRemaining = 0.5f;  // a remaining delay to replay
    Effect::pauseAllEffects(true, false);
    EXPECT_TRUE(flat->isPaused());
    EXPECT_FALSE(flat->isRunning());
    EXPECT_FALSE(deep->isPaused());
    EXPECT_TRUE(deep->isRunning());
    EXPECT_TRUE(waiting->isPaused());

    Effect::resumeAllEffects(true, false);
    EXPECT_FALSE(flat->isPaused());
    EXPECT_TRUE(flat->isRunning());
    EXPECT_TRUE(deep->isRunning());
    // Replayed with its remaining delay.
    EXPECT_TRUE(waiting->delayed);
    EXPECT_FLOAT_EQ(waiting->delayRemaining, 0.5f);
    EXPECT_EQ(flat->triggers, 1);
}

TEST_F(EffectTest, PauseExemptEffectRunsThroughAGlobalPause) {
    ProbeEffect* e = effect();
    e->registerRunning();
    e->setPauseExempt(true);
    EXPECT_FALSE(e->isRegistered());
    e->play(0.0f);
    Effect::pauseAllEffects(true, true);
    EXPECT_TRUE(e->isRunning());
    EXPECT_FALSE(e->isPaused());
}

TEST_F(EffectTest, TimeGroupsAndDetailLevels) {
    ProbeEffect* e = effect();
    e->play(0.0f);
    e->setTimeGroup(3);
    EXPECT_FLOAT_EQ(e->getEffectiveTimeScale(), 1.0f);
    EXPECT_TRUE(e->isRunning());
    e->setLODLevel(3);
    EXPECT_EQ(e->getLODLevel(), 0);

    Effect::timeGroupScales = {1.0f, 0.5f};
    Effect::timeGroupPauseCounts = {0, 2};
    e->setTimeGroup(1);
    EXPECT_FLOAT_EQ(e->getEffectiveTimeScale(), 0.5f);
    EXPECT_FALSE(e->isRunning());
    e->setTimeGroup(-1);
    EXPECT_FLOAT_EQ(e->getEffectiveTimeScale(), 1.0f);
    EXPECT_TRUE(e->isRunning());

    Effect::maxLODLevel = 2;
    e->setLODLevel(3);
    EXPECT_EQ(e->getLODLevel(), 2);
}

TEST_F(EffectTest, ChildrenTakeGroupDetailSizeAndStops) {
    ProbeEffect* parentEffect = effect();
    ProbeEffect* child = effect();
    parentEffect->size = 2.0f;
    child->size = 3.0f;
    parentEffect->addChildEffect(child);
    Effect::maxLODLevel = 5;
    parentEffect->setLODLevel(4);
    parentEffect->setTimeGroup(7);
    parentEffect->setSize(4.0f);
    EXPECT_EQ(child->getLODLevel(), 4);
    EXPECT_EQ(child->timeGroup, 7);
    EXPECT_FLOAT_EQ(child->size, 6.0f);
    parentEffect->play(0.0f);
    EXPECT_EQ(child->triggers, 1);
    parentEffect->stop();
    EXPECT_TRUE(child->stopping);
    parentEffect->registerRunning();
    EXPECT_TRUE(child->isRegistered());
}

TEST_F(EffectTest, TimeScaleReachesChildrenThatDoNotKeepTheirs) {
    ProbeEffect* parentEffect = effect();
    ProbeEffect* follows = effect();
    ProbeEffect* keeps = effect();
    keeps->keepTimeScale = true;
    keeps->speed = 3.0f;
    parentEffect->addChildEffect(follows);
    parentEffect->addChildEffect(keeps);
    parentEffect->setTimeScale(0.25f);
    EXPECT_FLOAT_EQ(parentEffect->speed, 0.25f);
    EXPECT_FLOAT_EQ(follows->speed, 0.25f);
    EXPECT_FLOAT_EQ(keeps->speed, 3.0f);
}

TEST_F(EffectTest, GlobalResumeLeavesAPausedTimeGroupPaused) {
    ProbeEffect* e = effect();
    e->registerRunning();
    e->play(0.0f);
    Effect::timeGroupPauseCounts = {0, 1};
    e->setTimeGroup(1);
    Effect::pauseAllEffects(true, true);
    EXPECT_TRUE(e->isPaused());
    Effect::resumeAllEffects(true, true);
    EXPECT_TRUE(e->isPaused());
    Effect::timeGroupPauseCounts = {0, 0};
    Effect::resumeAllEffects(true, true);
    EXPECT_FALSE(e->isPaused());
    EXPECT_TRUE(e->isRunning());
}

TEST_F(EffectTest, SetSizeFromZeroDoesNotRescale) {
    ProbeEffect* parentEffect = effect();
    ProbeEffect* child = effect();
    parentEffect->size = 0.0f;
    child->size = 3.0f;
    parentEffect->addChildEffect(child);
    auto* light = new Light(Light::Point);
    light->setFadeRange(10.0f, 20.0f);
    parentEffect->addOwnedLight(light, 0, 0, 0);
    parentEffect->setSize(5.0f);
    EXPECT_FLOAT_EQ(parentEffect->getSize(), 5.0f);
    EXPECT_FLOAT_EQ(child->size, 3.0f);
    parentEffect->lights.clear();
    delete light;
}

TEST_F(EffectTest, RunningIsCachedUntilMarkedDirty) {
    ProbeEffect* e = effect();
    e->play(0.0f);
    ASSERT_TRUE(e->isRunning());
    // A change nobody marked is not seen: the cached value answers.
    Effect::effects2DEnabled = false;
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(e->isRunning());
    EXPECT_FALSE(e->isRunningNow(false));
    e->markRunningDirty();
    EXPECT_FALSE(e->isRunning());
}

TEST_F(EffectTest, ComputeRunningRules) {
    const struct {
        const char* name;
        std::function<void(Effect*)> set;
        bool includeDelayed, checkPause, expected;
    } rows[] = {
        {"not started", [](Effect*) {}, false, true, false},
        {"delayed, included", [](Effect* e) { e->play(1.0f); }, true, true, true},
        {"delayed, not included", [](Effect* e) { e->play(1.0f); }, false, true, false},
        {"delayed, pending stop", [](Effect* e) { e->play(1.0f); e->stopCountdown = 1.0f; }, true, true, false},
        {"started", [](Effect* e) { e->play(0.0f); }, false, true, true},
        {"paused", [](Effect* e) { e->play(0.0f); e->pause(); }, false, false, false},
        {"2D off", [](Effect* e) { e->play(0.0f); Effect::effects2DEnabled = false; }, false, true, false},
        {"2D off, no pause check", [](Effect* e) { e->play(0.0f); Effect::effects2DEnabled = false; }, false, false, true},
        {"3D off, 2D effect", [](Effect* e) { e->play(0.0f); Effect::effects3DEnabled = false; }, false, true, true},
        {"2D off, exempt", [](Effect* e) { e->play(0.0f); e->pauseExempt = true; Effect::effects2DEnabled = false; }, false, true, true},
    };
    for (const auto& row : rows) {
        Effect::resetGlobals();
        ProbeEffect* e = effect();
        row.set(e);
        EXPECT_EQ(e->computeRunning(row.includeDelayed, row.checkPause), row.expected) << row.name;
    }
}

TEST_F(EffectTest, FinishDispatchesOnceAndReleasesLater) {
    ProbeEffect* e = effect();
    int finishedEvents = 0;
    Listener count;
    count.run = [&](Event*) { ++finishedEvents; };
    e->addEventListener(kEffectFinishedEvent, count.functor());
    TypedReference<Effect> alive(e);
    e->play(0.0f);
    e->finish();
    e->finish();
    EXPECT_EQ(finishedEvents, 1);
    EXPECT_TRUE(alive);
    deleteDeferredObjects();
    EXPECT_FALSE(alive);
}

TEST_F(EffectTest, FinishWithAParentLeavesIt) {
    ProbeEffect* parentEffect = effect();
    ProbeEffect* child = effect();
    parentEffect->addChild(child);
    TypedReference<Effect> alive(child);
    child->finish();
    EXPECT_EQ(parentEffect->getNumChildren(), 0);
    deleteDeferredObjects();
    EXPECT_FALSE(alive);
}

TEST_F(EffectTest, KeptEffectFinishesItsChildrenAndKeepsNoParticles) {
    ProbeEffect* parentEffect = effect();
    ProbeEffect* child = effect();
    parentEffect->releaseOnFinish = false;
    child->releaseOnFinish = false;
    parentEffect->addChildEffect(child);
    parentEffect->newParticle();
    parentEffect->finish();
    EXPECT_TRUE(child->isFinished());
    EXPECT_EQ(parentEffect->getParticleCount(), 0);
}

TEST_F(EffectTest, AListenerMayDeleteTheEffectWhileItFinishes) {
    ProbeEffect* e = effect();
    ProbeEffect* child = effect();
    e->releaseOnFinish = false;
    e->addChildEffect(child);
    Listener kill;
    kill.run = [&](Event*) { delete e; };
    e->addEventListener(kEffectFinishedEvent, kill.functor());
    e->finish();
    // The child was not finished through a deleted parent.
    EXPECT_FALSE(child->isFinished());
}

TEST_F(EffectTest, AutoFinishOnceEmptyAndChildrenDone) {
    ProbeEffect* e = effect();
    ProbeEffect* child = effect();
    e->releaseOnFinish = false;
    child->releaseOnFinish = false;
    e->addChildEffect(child);
    e->autoFinish = true;
    e->play(0.0f);
    frames(e, 1);
    EXPECT_FALSE(e->isFinished());
    child->finish();
    frames(e, 1);
    EXPECT_TRUE(e->isFinished());
}

TEST_F(EffectTest, CompleteNeedsAutoFinish) {
    ProbeEffect* e = effect();
    EXPECT_FALSE(e->isComplete());
    e->autoFinish = true;
    EXPECT_TRUE(e->isComplete());
    e->newParticle();
    EXPECT_FALSE(e->isComplete());
}

TEST_F(EffectTest, StoppedStartedEffectBecomesOneShotAndResetRestarts) {
    ProbeEffect* e = effect();
    e->playOnce = false;
    EXPECT_TRUE(e->isLooping());
    e->play(0.0f);
    e->stop();
    EXPECT_TRUE(e->playOnce);
    EXPECT_FALSE(e->isLooping());
    e->releaseOnFinish = false;
    e->restart();
    EXPECT_EQ(e->triggers, 2);
}

TEST_F(EffectTest, TriggerSetsTheDomainTimeScaleUnlessKept) {
    Effect::defaultTimeScale3D = 0.5f;
    ProbeEffect* deep = effect(true);
    ProbeEffect* kept = effect(true);
    kept->keepTimeScale = true;
    kept->speed = 2.0f;
    deep->play(0.0f);
    kept->play(0.0f);
    EXPECT_FLOAT_EQ(deep->speed, 0.5f);
    EXPECT_FLOAT_EQ(kept->speed, 2.0f);
    kept->setKeepTimeScale(false, true);
    EXPECT_FLOAT_EQ(kept->speed, 0.5f);
    kept->setKeepTimeScale(true, true);
    EXPECT_FLOAT_EQ(kept->speed, 1.0f);
}

TEST_F(EffectTest, TintSetters) {
    ProbeEffect* e = effect();
    e->setColor1(255, 0, 0, 1.0f);
    EXPECT_EQ(e->color1.x, 255.0f);
    EXPECT_EQ(e->color1.y, 0.0f);
    EXPECT_EQ(e->color1.z, 0.0f);
    seedLocalRandom(5);
    bool belowFull = false;
    for (int i = 0; i < 20; ++i) {
        e->setColor2(255, 0, 0, 0.0f);
        EXPECT_GE(e->color2.x, 0.0f);
        EXPECT_LE(e->color2.x, 255.0f);
        EXPECT_EQ(e->color2.y, 0.0f);
        belowFull = belowFull || e->color2.x < 200.0f;
    }
    EXPECT_TRUE(belowFull);
    e->setColor3Packed(0x102030, 1.0f);
    EXPECT_EQ(e->color3.x, 16.0f);
    EXPECT_EQ(e->color3.y, 32.0f);
    EXPECT_EQ(e->color3.z, 48.0f);
    e->setColor1Values(10.9f, 20.5f, 30.1f, 2.0f);  // brightness held to 1
    EXPECT_EQ(e->color1.x, 10.0f);
    EXPECT_EQ(e->color1.y, 20.0f);
    EXPECT_EQ(e->color1.z, 30.0f);
}

// Deletes another effect, or itself, when told to follow.
struct Deleter : ProbeEffect {
    Effect* victim = nullptr;
    int follows = 0;
    int pauses = 0;
    void updateFollow() override {
        ++follows;
        delete std::exchange(victim, nullptr);
    }
    void onGlobalPause() override {
        ++pauses;
        delete std::exchange(victim, nullptr);
    }
};

TEST_F(EffectTest, ListWalksSurviveEffectsLeavingDuringTheirCall) {
    for (bool self : {false, true}) {
        auto* a = new Deleter();
        auto* b = new Deleter();
        auto* c = new Deleter();
        // a deletes b (the walk's next), b would be skipped, c still runs;
        // with self, b deletes itself.
        if (self) b->victim = b;
        else a->victim = b;
        Effect::followPass();
        EXPECT_EQ(a->follows, 1);
        EXPECT_EQ(c->follows, 1);
        for (Deleter* d : {a, c}) d->registerRunning();
        auto* d = new Deleter();
        d->registerRunning();
        a->victim = c;
        Effect::pauseAllEffects(true, true);
        EXPECT_EQ(a->pauses, 1);
        EXPECT_EQ(d->pauses, 1);
        delete a;
        delete d;
        Effect::resetGlobals();
    }
}

TEST_F(EffectTest, OwnedLightsFollowAndSwitch) {
    ProbeEffect* e = effect();
    auto* light = new Light(Light::Point);
    e->addOwnedLight(light, 1.0f, 2.0f, 3.0f);
    e->setPosition(10.0f, 0.0f, 0.0f);
    e->play(1.0f);
    EXPECT_FALSE(light->isActive());
    e->play(0.0f);
    EXPECT_TRUE(light->isActive());
    e->lightsOff();
    EXPECT_FALSE(light->isActive());
    EXPECT_FALSE(e->areLightsOn());
    e->lightsOn();
    EXPECT_TRUE(light->isActive());
    e->lights.clear();
    delete light;
}

TEST_F(EffectTest, CullingAgainstTheCamera) {
    auto* app = new KeldApplication();
    auto* world = new Layer3D();
    app->setScene(nullptr, world);
    Camera* camera = world->camera;
    camera->setPosition(0.0f, 0.0f, 0.0f);
    camera->setRotation(0.0f, 0.0f, 0.0f);
    camera->updateMatrices();
    const float far = camera->farDistance();
    const struct {
        const char* name;
        float x, z;
        bool in3D;
        bool inView;
    } rows[] = {
        {"121 beyond the far plane", 0.0f, -(far + 121.0f), true, false},
        {"119 beyond the far plane", 0.0f, -(far + 119.0f), true, true},
        {"ahead", 0.0f, -500.0f, true, true},
        {"behind the camera", 0.0f, 500.0f, true, false},
        {"far to the side", 5000.0f, -500.0f, true, false},
        {"2D, anywhere", 0.0f, 500.0f, false, true},
    };
    for (const auto& row : rows) {
        ProbeEffect* e = effect(row.in3D);
        e->cullingEnabled = true;
        e->setPosition(row.x, 0.0f, row.z);
        e->play(0.0f);
        Particle* p = e->newParticle();
        p->velocityX = 1.0f;
        e->stopAfter(10.0f);
        frames(e, 2);
        EXPECT_EQ(e->isInView(), row.inView) << row.name;
        EXPECT_FLOAT_EQ(p->x, row.inView ? 2.0f : 0.0f) << row.name;
        // Timers advance either way.
        EXPECT_LT(e->stopCountdown, 10.0f) << row.name;
    }
    ProbeEffect* hidden = effect(true);
    hidden->setPosition(0.0f, 0.0f, -500.0f);
    hidden->alpha = 0.0f;
    hidden->updateInView();
    EXPECT_FALSE(hidden->isInView());
    delete app;
    ProbeEffect* noLayer = effect(true);
    noLayer->updateInView();
    EXPECT_FALSE(noLayer->isInView());
}

}  // namespace
