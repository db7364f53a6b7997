// The play state machine against a small reference model: seeded random
// sequences of plays, pauses, stops, finishes, resets, global pauses and
// time scale changes, with frames between them.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "EffectTestSupport.h"
#include "engine/core/os/FrameClock.h"

namespace {

using namespace keld;
using keld::testing::ProbeEffect;
using EffectModelTest = keld::testing::EffectTest;

// The rules for a registered 2D effect that is kept when finished.
struct Model {
    bool needsStart = true, started = false, paused = false, stopping = false, finished = false, delayed = false;
    float delay = 0.0f, countdown = 0.0f, scale = 1.0f;
    bool enabled = true;
    int triggers = 0;

    bool activeIgnoringPause() const { return started && !paused && !finished; }
    bool running() const { return activeIgnoringPause() && enabled; }

    void play(float d) {
        if (!delayed && running() && !stopping) return;
        if (finished) return;
        const bool hadDelay = delay > 0.0f;
        paused = false;
        delay = d;
        if (!delayed) {
            if (d > 0.0f) {
                delayed = true;
                return;
            }
            if (needsStart) {
                needsStart = false;
                ++triggers;
                scale = 1.0f;  // the domain's default time scale
            }
            started = true;
        }
        stopping = false;
        if (hadDelay && delay <= 0.0f) delayElapsed();
    }
    void delayElapsed() {
        delayed = false;
        play(0.0f);
    }
    void pause() {
        if (!paused && !finished) paused = true;
    }
    void stopAfter(float s) {
        if (stopping || finished) return;
        countdown = s;
        if (s <= 0.0f) stopping = true;
    }
    void finish() {
        if (finished) return;
        started = false;
        finished = true;
    }
    void reset() {
        needsStart = true;
        stopAfter(0.0f);
    }
    void pauseAll() {
        enabled = false;
        if (activeIgnoringPause()) pause();
    }
    void resumeAll() {
        enabled = true;
        play(delay);
    }
    void frame(float step) {
        if (scale <= 0.0f || finished) return;
        const float dt = step * scale;
        if (countdown > 0.0f) {
            countdown -= dt;
            if (countdown <= 0.0f) {
                countdown = 0.0f;
                stopAfter(0.0f);
            }
        } else if (delay > 0.0f && delayed && !stopping && !paused && !started) {
            delay -= dt;
            if (delay <= 0.0f) delayElapsed();
        }
    }
};

TEST_F(EffectModelTest, RandomSequencesFollowTheRules) {
    for (int seed = 1; seed <= 400; ++seed) {
        std::mt19937 generator{uint32_t(seed)};
        auto pick = [&](int n) { return int(generator() % uint32_t(n)); };
        ProbeEffect* e = effect();
        e->releaseOnFinish = false;
        e->registerRunning();
        Model m;
        std::ostringstream trace;
        const int steps = 1 + pick(8);
        for (int s = 0; s < steps; ++s) {
            const float delays[] = {0.0f, 0.05f, 0.2f};
            switch (pick(9)) {
            case 0: case 1: {
                const float d = delays[pick(3)];
                trace << " play(" << d << ")";
                e->play(d);
                m.play(d);
                break;
            }
            case 2:
                trace << " pause";
                e->pause();
                m.pause();
                break;
            case 3: {
                const float d = pick(2) ? 0.1f : 0.0f;
                trace << " stopAfter(" << d << ")";
                e->stopAfter(d);
                m.stopAfter(d);
                break;
            }
            case 4:
                trace << " finish";
                e->finish();
                m.finish();
                break;
            case 5:
                trace << " reset";
                e->reset();
                m.reset();
                break;
            case 6:
                trace << " pauseAll";
                Effect::pauseAllEffects(true, false);
                m.pauseAll();
                break;
            case 7:
                trace << " resumeAll";
                Effect::resumeAllEffects(true, false);
                m.resumeAll();
                break;
            case 8: {
                const float scale = pick(2) ? 1.0f : 0.0f;
                trace << " scale(" << scale << ")";
                e->setTimeScale(scale);
                m.scale = scale;
                break;
            }
            }
            const int n = pick(12);
            trace << " frames(" << n << ")";
            for (int f = 0; f < n; ++f) {
                e->updateSystem();
                m.frame(frameStep());
            }
            const std::string at = "seed " + std::to_string(seed) + ":" + trace.str();
            ASSERT_EQ(e->triggers, m.triggers) << at;
            ASSERT_EQ(e->isRunning(), m.running()) << at;
            ASSERT_EQ(e->isPaused(), m.paused) << at;
            ASSERT_EQ(e->isStopping(false), m.stopping) << at;
            ASSERT_EQ(e->isFinished(), m.finished) << at;
            ASSERT_EQ(e->delayed, m.delayed) << at;
            ASSERT_FLOAT_EQ(e->delayRemaining, m.delay) << at;
        }
        delete e;
        Effect::resetGlobals();
    }
}

}  // namespace
