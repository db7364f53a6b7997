// The frame every game effect shares, through a probe recipe: the tick
// factor and damping powers at 30 and 60 frames a second, the three ends,
// an effect never started, paused or delayed, size 0 and bad sizes, colours
// held to 0-255 and the colour approach.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"
#include "game/effects/GameEffect.h"
#include "support/EffectTestKit.h"

namespace keld::testing {
namespace {

// One particle of type 0 rising at 10 x S per tick, its speed damped by 0.9
// per tick, fading at `fade` per tick; the end rule is the test's.
class ProbeGameEffect : public GameEffect {
public:
    ProbeGameEffect(float size, End end, float fade = -0.1f) : GameEffect(size, "ProbeGameEffect", end), fade(fade) {
        setDampings({0.9f});
    }
    void trigger() override {
        GameEffect::trigger();
        ++triggers;
        for (int i = 0; i < burst; ++i) addParticle(0);
    }
    Particle* addParticle(int type) override {
        Particle* p = GameEffect::addParticle(type);
        if (!p) return nullptr;
        p->width = p->height = 10.0f * size;
        p->velocityY = 10.0f * size;
        p->alphaRate = fade;
        return p;
    }
    void integrateParticle(Particle* p, int32_t index) override {
        GameEffect::integrateParticle(p, index);
        p->velocityX = dampingPower(0);
        if (endRule == End::Fade) settleFade(p);
        else if (p->alpha <= 0.0f) p->dead = 1;
    }
    void afterParticles() override {
        ++afterCalls;
        if (endRule == End::Fade && beginFadeAt >= 0 && afterCalls >= beginFadeAt) triggered = false;
    }
    float subObjectAlpha() const override { return subAlpha; }

    End endRule = End::Burst;
    int burst = 1;
    float fade;
    int triggers = 0;
    int afterCalls = 0;
    int beginFadeAt = -1;
    float subAlpha = 0.0f;
};

class GameEffectFrameTest : public EffectKitTest {
protected:
    ProbeGameEffect* probe(GameEffect::End end, float size = 1.0f, float fade = -0.1f) {
        auto* e = kit().add(new ProbeGameEffect(size, end, fade));
        e->endRule = end;
        probe_ = e;
        return e;
    }
    Particle* first() const { return static_cast<Particle*>(probe_.get()->firstParticle); }

    TypedReference<ProbeGameEffect> probe_;
};

TEST_F(GameEffectFrameTest, TickFactorAndDampingFollowTheFrameRate) {
    struct Row {
        float fps;
        float k;
        float damping;
        float risePerFrame;
    };
    for (const Row& row : {Row{30.0f, 1.0f, 0.9f, 10.0f}, Row{60.0f, 0.5f, 0.9487f, 5.0f}}) {
        SCOPED_TRACE(row.fps);
        useKit(row.fps);
        ProbeGameEffect* e = probe(GameEffect::End::Burst, 2.0f, 0.0f);
        e->play(0.0f);
        ASSERT_EQ(e->getParticleCount(), 1);
        kit().stepFrames(1);
        EXPECT_FLOAT_EQ(frameFactor(), row.k);
        ASSERT_NE(first(), nullptr);
        EXPECT_NEAR(first()->velocityX, row.damping, 1e-4f) << "powf(0.9, k)";
        EXPECT_FLOAT_EQ(first()->y, row.risePerFrame * 2.0f) << "10 S a tick";
        kit().stepFrames(1);
        EXPECT_FLOAT_EQ(first()->y, 2.0f * row.risePerFrame * 2.0f);
    }
}

TEST_F(GameEffectFrameTest, NeverStartedOrPausedNothingAdvancesDelayedTriggersLater) {
    ProbeGameEffect* idle = probe(GameEffect::End::Burst);
    kit().stepFrames(30);
    EXPECT_EQ(idle->triggers, 0);
    EXPECT_EQ(idle->getParticleCount(), 0);
    EXPECT_FALSE(idle->isFinished());

    ProbeGameEffect* paused = probe(GameEffect::End::Burst, 1.0f, -0.01f);
    paused->play(0.0f);
    kit().stepFrames(1);
    const float y = first()->y;
    const float age = first()->age;
    paused->pause();
    kit().stepFrames(20);
    EXPECT_FLOAT_EQ(first()->y, y);
    EXPECT_FLOAT_EQ(first()->age, age);
    EXPECT_EQ(paused->afterCalls, 1);

    ProbeGameEffect* late = probe(GameEffect::End::Burst);
    late->play(0.5f);
    kit().stepFrames(14);
    EXPECT_EQ(late->triggers, 0) << "before 0.5 s";
    kit().stepFrames(2);
    EXPECT_EQ(late->triggers, 1) << "at 0.5 s";
    EXPECT_EQ(late->getParticleCount(), 1);
}

TEST_F(GameEffectFrameTest, BurstEndFinishesOnTheFirstFrameWithoutParticles) {
    // Alpha 1 at -0.25 a tick: 0.75, 0.5, 0.25, 0 (dead on the fourth frame).
    ProbeGameEffect* e = probe(GameEffect::End::Burst, 1.0f, -0.25f);
    e->play(0.0f);
    kit().stepFrames(3);
    EXPECT_FALSE(e->isFinished());
    kit().stepFrames(1);
    EXPECT_EQ(probe_.get(), nullptr) << "finished and released";

    // Nothing emitted at all: finished on its next active frame.
    ProbeGameEffect* empty = probe(GameEffect::End::Burst);
    empty->burst = 0;
    empty->play(0.0f);
    EXPECT_FALSE(empty->isFinished());
    kit().stepFrames(1);
    EXPECT_EQ(probe_.get(), nullptr);
}

TEST_F(GameEffectFrameTest, SubObjectEndWaitsForTheSubObjectToFade) {
    ProbeGameEffect* e = probe(GameEffect::End::SubObject, 1.0f, -1.0f);
    e->subAlpha = 0.5f;
    e->play(0.0f);
    kit().stepFrames(3);
    ASSERT_NE(probe_.get(), nullptr);
    EXPECT_EQ(e->getParticleCount(), 0);
    EXPECT_FALSE(e->isFinished());
    e->subAlpha = 0.01f;
    kit().stepFrames(1);
    EXPECT_EQ(probe_.get(), nullptr);
}

TEST_F(GameEffectFrameTest, FadeEndWaitsForItsEndThenForNoVisibleParticle) {
    // Faded before the end began: it keeps running.
    ProbeGameEffect* e = probe(GameEffect::End::Fade, 1.0f, -0.5f);
    e->beginFadeAt = 10;
    e->play(0.0f);
    kit().stepFrames(5);
    EXPECT_EQ(e->getParticleCount(), 0);
    EXPECT_FALSE(e->isFinished());
    kit().stepFrames(5);
    EXPECT_FALSE(e->triggered);
    kit().stepFrames(1);
    EXPECT_EQ(probe_.get(), nullptr) << "the first frame after the end began with nothing visible";

    // A visible particle holds it until the frame its alpha reaches 0.
    ProbeGameEffect* f = probe(GameEffect::End::Fade, 1.0f, -0.3f);
    f->beginFadeAt = 1;
    f->play(0.0f);
    kit().stepFrames(3);  // 0.7, 0.4, 0.1
    ASSERT_NE(probe_.get(), nullptr);
    EXPECT_EQ(f->getParticleCount(), 1);
    kit().stepFrames(1);
    EXPECT_EQ(probe_.get(), nullptr);
}

TEST_F(GameEffectFrameTest, SizeZeroAndBadSizesMakeZeroSizedParticlesThatStillFinish) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float size : {0.0f, -3.0f, nan, inf, -inf}) {
        SCOPED_TRACE(size);
        ProbeGameEffect* e = probe(GameEffect::End::Burst, size, -0.5f);
        EXPECT_EQ(e->getSize(), 0.0f);
        e->play(0.0f);
        ASSERT_NE(first(), nullptr);
        EXPECT_EQ(first()->width, 0.0f);
        EXPECT_EQ(first()->velocityY, 0.0f);
        kit().stepFrames(2);
        EXPECT_EQ(probe_.get(), nullptr);
    }
}

TEST_F(GameEffectFrameTest, ColoursAreHeldToTheByteRange) {
    ProbeGameEffect* e = probe(GameEffect::End::Burst);
    e->setColor1(300, -20, 128, 1.0f);
    e->setColor2Packed(0x1020FF, 1.0f);
    e->setColor3Values(-1.0f, 999.0f, 255.0f, 1.0f);
    EXPECT_EQ(e->color1, (Vector3{255.0f, 0.0f, 128.0f}));
    EXPECT_EQ(e->color2, (Vector3{16.0f, 32.0f, 255.0f}));
    EXPECT_EQ(e->color3, (Vector3{0.0f, 255.0f, 255.0f}));
}

TEST(GameEffectApproach, MovesByStepTimesTickUnlessCloserThanTheStep) {
    struct Row {
        uint8_t from;
        float target, step, k;
        uint8_t to;
    };
    const Row rows[] = {
        {200, 51.0f, -20.0f, 1.0f, 180},  // toward a lower target
        {200, 51.0f, -20.0f, 0.5f, 190},  // half a tick at 60 fps
        {60, 51.0f, -20.0f, 1.0f, 60},    // closer than the step: kept
        {0, 51.0f, 7.5f, 1.0f, 7},        // truncated to a byte
        {250, 255.0f, 2.0f, 1.0f, 252},
        {254, 300.0f, 20.0f, 1.0f, 255},  // held to 255
        {5, -100.0f, -20.0f, 1.0f, 0},    // held to 0
    };
    for (const Row& r : rows) {
        uint8_t c = r.from;
        GameEffect::approach(c, r.target, r.step, r.k);
        EXPECT_EQ(int(c), int(r.to)) << int(r.from) << " toward " << r.target << " by " << r.step << " x " << r.k;
    }
}

}  // namespace
}  // namespace keld::testing
