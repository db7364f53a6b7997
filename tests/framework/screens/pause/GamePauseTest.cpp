// The counted global pause: nesting, the quit flag, the unbalanced resume,
// the "paused" property, and what the pause holds (behaviours, effects by
// layer kind, delayed sounds and shakes, the animations named "pause").
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreensRigSupport.h"
#include "engine/core/animation/Animation.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/Functor.h"
#include "engine/sound/SoundManager.h"

namespace keld::testing {
namespace {

// An effect that only plays; in a 3D layer or not.
struct PauseProbeEffect : Effect {
    explicit PauseProbeEffect(bool in3D) : Effect(1.0f, 1.0f) {
        if (in3D) flags |= kFlagIn3DLayer;
        registerRunning();
        play(0.0f);
    }
};

// Counts the calls of the delayed shake and owns the animated value.
struct PauseShakeProbe : Object {
    int shakes = 0;
    float value = 0.0f;
    void shake(Event*) { ++shakes; }
    SpecificFunctor<PauseShakeProbe, Event*> functor() { return {this, &PauseShakeProbe::shake}; }
};

class GamePauseTest : public ScreensRigTest {};

TEST_F(GamePauseTest, NestedPausesCountAndOnlyTheLastResumeResumes) {
    make<GamePauseWindow>();
    ASSERT_EQ(pausedProperty(), 0);
    // 'P' pauseGame, 'R' resumeGame; then the count and the property.
    const struct {
        const char* steps;
        int32_t count;
        int32_t property;
    } rows[] = {
        {"P", 1, 1}, {"PP", 2, 1}, {"PPR", 1, 1}, {"PPRR", 0, 0}, {"R", 0, 0}, {"RRP", 1, 1}, {"PRR", 0, 0},
    };
    for (const auto& row : rows) {
        for (const char* c = row.steps; *c; ++c) {
            if (*c == 'P') GamePauseWindow::pauseGame();
            else GamePauseWindow::resumeGame();
        }
        EXPECT_EQ(GamePauseWindow::pauseCount, row.count) << row.steps;
        EXPECT_EQ(pausedProperty(), row.property) << row.steps;
        EXPECT_EQ(GameBehaviorRegistry::isGlobalPaused(), row.count > 0) << row.steps;
        while (GamePauseWindow::pauseCount > 0) GamePauseWindow::resumeGame();
    }
}

TEST_F(GamePauseTest, AnUnbalancedResumeRunsTheResumeStepsAgain) {
    make<GamePauseWindow>();
    // Paused behind the count's back.
    GameBehaviorRegistry::pauseAll();
    applicationEvents().setIntProperty(GamePauseWindow::kPausedProperty, 1);
    GamePauseWindow::resumeGame();
    EXPECT_EQ(GamePauseWindow::pauseCount, 0);
    EXPECT_FALSE(GameBehaviorRegistry::isGlobalPaused());
    EXPECT_EQ(pausedProperty(), 0);
}

TEST_F(GamePauseTest, WhileQuittingAResumeOnlyCountsDown) {
    make<GamePauseWindow>();
    GamePauseWindow::pauseGame();
    requestQuit();
    GamePauseWindow::resumeGame();
    EXPECT_EQ(GamePauseWindow::pauseCount, 0);
    EXPECT_TRUE(GameBehaviorRegistry::isGlobalPaused());
    EXPECT_EQ(pausedProperty(), 1);
    // And at 0 no resume step runs either.
    GamePauseWindow::resumeGame();
    EXPECT_EQ(GamePauseWindow::pauseCount, 0);
    EXPECT_TRUE(GameBehaviorRegistry::isGlobalPaused());
}

TEST_F(GamePauseTest, BeforeAnyPauseWindowThePauseWorksButPublishesNothing) {
    auto* flat = make<PauseProbeEffect>(false);
    auto* deep = make<PauseProbeEffect>(true);
    GamePauseWindow::pauseGame();
    EXPECT_EQ(pausedProperty(), -1);
    EXPECT_TRUE(GameBehaviorRegistry::isGlobalPaused());
    EXPECT_TRUE(deep->isPaused());
    EXPECT_FALSE(flat->isPaused());
    GamePauseWindow::resumeGame();
    EXPECT_EQ(pausedProperty(), -1);
    EXPECT_FALSE(GameBehaviorRegistry::isGlobalPaused());
    // A window's constructor creates the property at 0, paused or not.
    GamePauseWindow::pauseGame();
    make<GamePauseWindow>();
    EXPECT_EQ(pausedProperty(), 0);
}

TEST_F(GamePauseTest, EffectsOf3DLayersStopAndThoseOf2DLayersGoOn) {
    auto* flat = make<PauseProbeEffect>(false);
    auto* deep = make<PauseProbeEffect>(true);
    ASSERT_TRUE(flat->isRunning());
    ASSERT_TRUE(deep->isRunning());
    GamePauseWindow::pauseGame();
    GamePauseWindow::pauseGame();
    EXPECT_TRUE(flat->isRunning());
    EXPECT_FALSE(flat->isPaused());
    EXPECT_FALSE(deep->isRunning());
    EXPECT_TRUE(deep->isPaused());
    GamePauseWindow::resumeGame();
    EXPECT_TRUE(deep->isPaused());
    GamePauseWindow::resumeGame();
    EXPECT_TRUE(deep->isRunning());
    EXPECT_TRUE(flat->isRunning());
}

TEST_F(GamePauseTest, DelayedSoundsShakesAndPauseAnimationsWaitOutThePause) {
    auto* probe = make<PauseShakeProbe>();
    const auto shake = probe->functor();
    GamePauseWindow::setDelayedShakeCallback(&shake);
    globalDelayObject().delayCall(shake, nullptr, 1.0f);
    const int32_t sound = SoundManager::playAfter("tone.wav", 1.0f);
    ASSERT_GT(sound, 0);
    const FunctionFunctor<Event*> soundCall(&SoundManager::onDelayedSound);
    auto soundPending = [&] {
        return globalDelayObject().hasDelayedCall(soundCall, sound) || soundDelayObject().hasDelayedCall(soundCall, sound);
    };
    // A second animation of another name is not held.
    auto* named = new Animation(probe, &probe->value);
    named->setName(GamePauseWindow::kPauseAnimationName);
    globalAnimator().addAnimation(named, 0, 0, 1.0f, 1.0f, 0.0f);
    float other = 0.0f;
    globalAnimator().addAnimation(new Animation(probe, &other), 0, 0, 1.0f, 1.0f, 0.0f);

    frames().run(0.4);
    GamePauseWindow::pauseGame();
    const float atPause = probe->value;
    EXPECT_NEAR(atPause, 0.4f, 0.05f);
    frames().run(2.0);
    EXPECT_FLOAT_EQ(probe->value, atPause);
    EXPECT_FLOAT_EQ(other, 1.0f);
    EXPECT_EQ(probe->shakes, 0);
    EXPECT_TRUE(soundPending());
    GamePauseWindow::resumeGame();
    frames().run(0.5);  // 2.9 s
    EXPECT_EQ(probe->shakes, 0);
    EXPECT_TRUE(soundPending());
    EXPECT_GT(probe->value, 0.8f);
    EXPECT_LT(probe->value, 1.0f);
    frames().run(0.2);  // 3.1 s
    EXPECT_EQ(probe->shakes, 1);
    EXPECT_FALSE(soundPending());
    EXPECT_FLOAT_EQ(probe->value, 1.0f);
}

}  // namespace
}  // namespace keld::testing
