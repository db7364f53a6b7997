// The lightning bolt in the kit (30 frames a second): the depth a segment
// length or static mode asks for (held to 1 ... 8), the pieces of a bolt and
// its core, the kinds' vertical jitter, re-flashes that keep every piece
// alive, targets (followed, and gone before the strike), the fade, static
// striking and its timer, and bolts that draw nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer3D.h"
#include "engine/particles/ParticleModule.h"
#include "game/effects/fire/LightningEffect.h"
#include "support/EffectTestKit.h"

namespace keld::testing {
namespace {

using Bolt = LightningEffect;

class LightningEffectTest : public EffectKitTest {
protected:
    Bolt* bolt(const Vector3& a, const Vector3& b, float size = 1.0f) {
        auto* e = kit().add(new Bolt(a.x, a.y, a.z, b.x, b.y, b.z, size));
        bolt_.reset(e);
        return e;
    }
    static std::vector<Particle*> piecesOf(const ParticleSystem& s, int type = -1) {
        std::vector<Particle*> out;
        for (ParticleLink* l = s.firstParticle; l; l = l->next) {
            auto* p = static_cast<Particle*>(l);
            if (type < 0 || p->type == type) out.push_back(p);
        }
        return out;
    }
    // Frames until the bolt is gone (at most `limit`).
    int framesToGo(int limit) {
        int frames = 0;
        while (bolt_.get() && frames < limit) {
            kit().stepFrames(1);
            ++frames;
        }
        return frames;
    }
    TypedReference<Bolt> bolt_;
};

TEST_F(LightningEffectTest, ResetGivesTheSheetAndTheDefaults) {
    Bolt* e = bolt({0, 0, 0}, {100, 0, 0}, 2.0f);
    EXPECT_EQ(e->getClassName(), "LightningEffect");
    EXPECT_EQ(e->cullMode, 1);
    EXPECT_EQ(e->integrationMode, 2);
    EXPECT_EQ(e->boltWidth, 20.0f);
    EXPECT_EQ(e->mainDepth, 4);
    EXPECT_EQ(e->endWithTargets, 1);
    EXPECT_EQ(e->fadeRate, -0.05f);
    EXPECT_EQ(e->color1.z, 0.0f);
    EXPECT_GE(e->color1.x, 255.0f * 0.9f);
    EXPECT_GE(e->color2.z, 255.0f * 0.9f);
    EXPECT_EQ(e->fromPoint, (Vector3{0, 0, 0}));
    EXPECT_EQ(e->toPoint, (Vector3{100, 0, 0}));
}

// One table: the depth a bolt is built with, and its streaks.
TEST_F(LightningEffectTest, DepthFromTheSegmentLengthOrStaticModeIsHeldToOneToEight) {
    struct Row {
        const char* name;
        float length;           // between the ends
        float segmentLength;    // 0: none asked for
        int staticDepth;        // 0: not static
        int directDepth;        // written straight into mainDepth (0: none)
        int depth;
    };
    const Row rows[] = {
        {"8 over 100", 100.0f, 8.0f, 0, 0, 4},
        {"0.001 over 1000", 1000.0f, 0.001f, 0, 0, 8},
        {"longer than the bolt", 100.0f, 500.0f, 0, 0, 1},
        {"default", 100.0f, 0.0f, 0, 0, 4},
        {"static 30", 20.0f, 0.0f, 30, 0, 8},
        {"static -3", 20.0f, 0.0f, -3, 0, 1},
        {"written 20", 100.0f, 0.0f, 0, 20, 8},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Bolt* e = bolt({0, 0, 0}, {r.length, 0, 0});
        e->segmentLength = r.segmentLength;
        if (r.staticDepth != 0) {
            e->setStatic(r.staticDepth, 10.0f, 1.0f);
            e->staticRadius = 0.0f;  // keeps the straight ends
            e->strikeRate = 0.0f;
        }
        e->displacement = 0.0f;
        if (r.directDepth != 0) e->mainDepth = r.directDepth;
        e->play(0.0f);
        EXPECT_EQ(e->mainDepth, r.depth);
        const int segments = 1 << r.depth;
        // Each segment two streaks, each with its core copy.
        const std::vector<Particle*> streaks = piecesOf(*e, Bolt::kStreak);
        ASSERT_EQ(streaks.size(), size_t(4 * segments));
        for (const Particle* p : streaks) EXPECT_NEAR(p->width, r.length / float(segments), 1e-3f);
        // Five glow dots a segment and one at every inner joint, doubled.
        EXPECT_EQ(piecesOf(*e, Bolt::kGlow).size(), size_t(2 * (5 * segments + segments - 1)));
        kit().layer3D().destroyChild(e);
        kit().stepFrames(1);
    }
}

TEST_F(LightningEffectTest, TheCoreIsAThinnerPalerCopyOfEveryPiece) {
    Bolt* e = bolt({-50, 0, 0}, {50, 0, 0});
    e->mainDepth = 1;
    e->play(0.0f);
    const std::vector<Particle*> all = piecesOf(*e);
    ASSERT_EQ(all.size() % 2, 0u);
    const size_t half = all.size() / 2;
    const float w = e->boltWidth;
    for (size_t i = 0; i < half; ++i) {
        SCOPED_TRACE(i);
        const Particle* p = all[i];
        const Particle* c = all[half + i];
        EXPECT_EQ(c->type, p->type);
        EXPECT_EQ(c->x, p->x);
        EXPECT_EQ(c->scaleRateY, p->scaleRateY) << "with its rates";
        EXPECT_FLOAT_EQ(c->height, p->height - 0.2f * w);
        EXPECT_FLOAT_EQ(c->width, p->type == Bolt::kGlow ? p->width - 0.2f * w : p->width);
        EXPECT_EQ(int(p->red), int(e->color1.x));
        EXPECT_EQ(int(p->blue), 0);
        EXPECT_EQ(int(c->green), int((e->color1.y + e->color2.y) * 0.5f));
        EXPECT_EQ(int(c->blue), int(e->color2.z * 0.5f));
    }
    // The first segment's pair: the second turned a quarter about it.
    const std::vector<Particle*> streaks = piecesOf(*e, Bolt::kStreak);
    EXPECT_EQ(streaks[0]->rotationOrder, 0);
    EXPECT_EQ(streaks[1]->rotationOrder, 1);
    EXPECT_EQ(streaks[1]->rotationX, -90.0f);
    EXPECT_FLOAT_EQ(streaks[0]->pivotX, -streaks[0]->width / 2.0f);
}

TEST_F(LightningEffectTest, KindsJitterUpOnlyDownOnlyOrBoth) {
    struct Row {
        int kind;
        bool above, below;  // some vertex above / below the line
    };
    for (const Row& r : {Row{0, true, true}, Row{1, true, false}, Row{2, false, true}}) {
        SCOPED_TRACE(r.kind);
        Bolt* e = bolt({-100, 0, 0}, {100, 0, 0});
        e->kind = r.kind;
        e->displacement = 60.0f;
        e->play(0.0f);
        bool above = false, below = false;
        for (const Particle* p : piecesOf(*e)) {
            above = above || p->y > 0.0f;
            below = below || p->y < 0.0f;
        }
        EXPECT_EQ(above, r.above);
        EXPECT_EQ(below, r.below);
        kit().layer3D().destroyChild(e);
        kit().stepFrames(1);
    }
}

TEST_F(LightningEffectTest, FlickersReflashAndNoPieceDiesBeforeTheLast) {
    Bolt* e = bolt({-100, 0, 0}, {100, 0, 0});
    e->addFlickers(1);
    EXPECT_TRUE(e->flickerIntervals.empty()) << "one flash is the strike itself";
    e->addFlickers(3);
    ASSERT_EQ(e->flickerIntervals.size(), 2u);
    for (float t : e->flickerIntervals) {
        EXPECT_GE(t, 0.15f);
        EXPECT_LT(t, 0.35f);
    }
    e->play(0.0f);
    const int pieces = e->getParticleCount();
    std::vector<int> flashes;
    float lastScale = 1.0f;
    for (int frame = 1; frame <= 30; ++frame) {
        kit().stepFrames(1);
        ASSERT_TRUE(bolt_);
        const float scale = static_cast<Particle*>(e->firstParticle)->scaleY;
        if (scale > lastScale) flashes.push_back(frame);
        lastScale = scale;
        if (flashes.size() < 2) EXPECT_EQ(e->getParticleCount(), pieces) << "frame " << frame;
    }
    ASSERT_EQ(flashes.size(), 2u);
    EXPECT_GE(flashes[0], 5);
    EXPECT_LE(flashes[0], 12);
    EXPECT_GE(flashes[1] - flashes[0], 4);
    EXPECT_LE(flashes[1] - flashes[0], 12);
    // After the last it fades like any bolt.
    EXPECT_LT(framesToGo(60), 40);
    EXPECT_FALSE(bolt_);

    // Pieces faded out before a flash wait for it and show again.
    Bolt* f = bolt({-100, 0, 0}, {100, 0, 0});
    f->addFlickers(2);
    f->play(0.0f);
    const int count = f->getParticleCount();
    for (ParticleLink* l = f->firstParticle; l; l = l->next) static_cast<Particle*>(l)->alphaRate = -0.5f;
    kit().stepFrames(4);
    ASSERT_TRUE(bolt_);
    EXPECT_EQ(f->getParticleCount(), count);
    ASSERT_NE(f->firstParticle, nullptr);
    EXPECT_EQ(static_cast<Particle*>(f->firstParticle)->alpha, 0.0f);
    for (int i = 0; i < 12 && bolt_ && !f->flickerIntervals.empty(); ++i) kit().stepFrames(1);
    ASSERT_TRUE(bolt_);
    ASSERT_TRUE(f->flickerIntervals.empty());
    EXPECT_EQ(f->getParticleCount(), count);
    EXPECT_GT(static_cast<Particle*>(f->firstParticle)->alpha, 0.0f) << "flashed back";
}

TEST_F(LightningEffectTest, TheDefaultFadeIsGoneInAboutTwentyTicks) {
    for (int32_t seed : {1, 2, 3}) {
        SCOPED_TRACE(seed);
        useKit(30.0f, seed);
        Bolt* e = bolt({-100, 0, 0}, {100, 0, 0});
        e->play(0.0f);
        EXPECT_LE(e->fadeRate, -0.04f);
        EXPECT_GE(e->fadeRate, -0.06f);
        const int frames = framesToGo(60);
        EXPECT_GE(frames, 17);
        EXPECT_LE(frames, 27);
    }
}

TEST_F(LightningEffectTest, EndsOnATargetFollowItsPointAndAGoneTargetFinishesIt) {
    auto* from = new DisplayObject();
    from->setPosition(50.0f, 0.0f, 0.0f);
    kit().layer3D().addChild(from);
    Bolt* e = bolt({0, 10, 0}, {-100, 0, 0});
    e->displacement = 0.0f;
    e->setFromTarget(from);
    EXPECT_EQ(e->fromTarget(), from);
    e->play(0.0f);
    const Particle* first = piecesOf(*e, Bolt::kStreak).front();
    EXPECT_FLOAT_EQ(first->x, 50.0f) << "the offset in the target's space";
    EXPECT_FLOAT_EQ(first->y, 10.0f);

    // Gone before the strike: nothing drawn, finished.
    auto* to = new DisplayObject();
    kit().layer3D().addChild(to);
    Bolt* f = bolt({0, 0, 0}, {0, 0, 0});
    f->setToTarget(to);
    kit().layer3D().destroyChild(to);
    kit().stepFrames(1);
    EXPECT_EQ(f->toTarget(), nullptr);
    f->play(0.0f);
    EXPECT_EQ(f->getParticleCount(), 0);
    EXPECT_TRUE(f->isFinished());
    kit().stepFrames(1);
    EXPECT_FALSE(bolt_);

    // Without endWithTargets the point is taken as it is.
    auto* gone = new DisplayObject();
    kit().layer3D().addChild(gone);
    Bolt* g = bolt({0, 0, 0}, {40, 0, 0});
    g->setToTarget(gone);
    g->endWithTargets = 0;
    kit().layer3D().destroyChild(gone);
    kit().stepFrames(1);
    g->play(0.0f);
    EXPECT_GT(g->getParticleCount(), 0);
}

TEST_F(LightningEffectTest, BoltsThatDrawNothingFinishOnTheNextUpdate) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        const char* name;
        Vector3 a, b;
    };
    const Row rows[] = {{"equal ends", {5, 5, 5}, {5, 5, 5}},
                        {"infinite end", {0, 0, 0}, {inf, 0, 0}},
                        {"not a number", {nan, 0, 0}, {10, 0, 0}},
                        {"too far to measure", {-3e38f, 0, 0}, {3e38f, 0, 0}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Bolt* e = bolt(r.a, r.b);
        e->segmentLength = 8.0f;
        e->play(0.0f);
        EXPECT_EQ(e->getParticleCount(), 0);
        EXPECT_TRUE(bolt_);
        kit().stepFrames(1);
        EXPECT_FALSE(bolt_);
    }
}

TEST_F(LightningEffectTest, StaticStrikesComeByChanceUntilTheTimerRunsOut) {
    // A timer of 0.3 s: chance (0.3 + 0.4) x rate x k on the first frame.
    constexpr int kBalls = 300;
    std::vector<TypedReference<Bolt>> balls;
    for (int i = 0; i < kBalls; ++i) {
        auto* e = kit().add(new Bolt(0, 0, 0, 0, 0, 0, 1.0f), float(i), 0.0f, 0.0f);
        e->setStatic(2, 40.0f, 1.0f);
        e->strikeTimer = 0.3f;
        e->play(0.0f);
        EXPECT_EQ(e->getParticleCount(), 0) << "the first bolt has equal ends";
        balls.emplace_back(e);
    }
    kit().stepFrames(1);
    int struck = 0;
    for (auto& b : balls) struck += b->getParticleCount() > 0;
    EXPECT_NEAR(float(struck) / float(kBalls), 0.7f, 0.08f);
    // About ten frames later the timers have run out: no more strikes, and
    // each fades and finishes.
    kit().stepFrames(9);
    for (auto& b : balls) {
        if (Bolt* e = b.get()) EXPECT_EQ(e->staticMode, 0);
    }
    kit().stepFrames(6);
    int left = 0;
    for (auto& b : balls) left += b.get() != nullptr;
    EXPECT_EQ(left, 0);
}

TEST_F(LightningEffectTest, AnUntimedBallStrikesAtItsRateTimesKUntilStopped) {
    for (float fps : {30.0f, 60.0f}) {
        SCOPED_TRACE(fps);
        useKit(fps);
        Bolt* e = kit().add(new Bolt(0, 0, 0, 0, 0, 0, 1.0f));
        bolt_.reset(e);
        e->setStatic(2, 40.0f, 0.5f);
        e->widthJitter = 1.0f;
        e->play(0.0f);
        int strikes = 0;
        constexpr int kFrames = 400;
        const float width = e->boltWidth;
        for (int i = 0; i < kFrames; ++i) {
            kit().stepFrames(1);
            const auto* first = static_cast<const Particle*>(e->firstParticle);
            if (!first) continue;
            // A bolt struck this frame has not moved yet.
            if (first->age == 0.0f) {
                ++strikes;
                const float r = std::sqrt(first->x * first->x + first->y * first->y + first->z * first->z);
                EXPECT_LE(r, 40.0f * 1.001f) << "from a point on the ball";
            }
        }
        EXPECT_EQ(e->boltWidth, width) << "the jitter lasts one strike";
        EXPECT_NEAR(float(strikes) / float(kFrames), 0.5f * 30.0f / fps, 0.07f);
        e->stop();
        EXPECT_EQ(e->staticMode, 0);
        // A static bolt shrinks by T / 0.1 a tick: gone in 3 frames at 30 a second, 12 at 60.
        EXPECT_LE(framesToGo(20), fps == 30.0f ? 5 : 14);
        EXPECT_FALSE(bolt_);
    }
}

TEST_F(LightningEffectTest, KeepAliveOutlivesItsPieces) {
    Bolt* e = bolt({0, 0, 0}, {0, 0, 0});
    e->keepAlive = 1;
    e->play(0.0f);
    kit().stepFrames(5);
    EXPECT_TRUE(bolt_);
    EXPECT_FALSE(e->isFinished());
}

TEST_F(LightningEffectTest, AFullPoolStopsTheBoltWithoutHarm) {
    setMaxParticlesPerSystem(50);
    Bolt* e = bolt({-100, 0, 0}, {100, 0, 0});
    e->mainDepth = 8;
    e->play(0.0f);
    EXPECT_EQ(e->getParticleCount(), 50);
    EXPECT_LT(framesToGo(60), 40);
    resetParticleSettings();
    setDefaultBlendMode(1);
}

TEST_F(LightningEffectTest, FiveSecondsOfBoltsStayOffTheSynchronisedStream) {
    const int32_t before = syncRandomDrawCount();
    Bolt* ball = kit().add(new Bolt(0, 0, 0, 0, 0, 0, 1.0f));
    ball->setStatic(3, 30.0f, 1.0f);
    ball->play(0.0f);
    for (int i = 0; i < 150; ++i) {
        if (i % 10 == 0) {
            Bolt* e = kit().add(new Bolt(-80, 0, 0, 80, 0, 0, 1.0f));
            e->addFlickers(2);
            e->play(0.0f);
        }
        kit().stepFrames(1);
    }
    EXPECT_EQ(syncRandomDrawCount(), before);
}

}  // namespace
}  // namespace keld::testing
