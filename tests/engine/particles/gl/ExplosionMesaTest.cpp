// The bundled explosion on Mesa, as the check scene plays it: the reference
// "bigExplosion" applied to an effect that follows the tip of the stand-in
// tube over black. Nothing shows before the reference's delay; after it the
// lit pixels lie around the followed point, and when the tube moves their
// centre moves with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ParticleLayerMesaSupport.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "engine/core/os/FrameClock.h"
#include "engine/core/os/Log.h"
#include "engine/particles/EffectDefinition.h"
#include "engine/particles/EmitterDefinition.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/scene/model/Model.h"

namespace keld::testing {
namespace {

constexpr int kSide = 320;
constexpr const char* kTip = "muzzle";
// The farthest a keyframe of the explosion puts a particle from the
// emitter at size 1: the sparks' outer sphere.
constexpr float kReach = 62.0f;
// The reference's delay.
constexpr float kDelay = 0.25f;

std::vector<std::string>& loggedLines() {
    static std::vector<std::string> lines;
    return lines;
}

struct Lit {
    int count = 0;
    double x = 0, y = 0;  // brightness-weighted centre
    float farthest = 0;   // from the followed point, in pixels
};

class ExplosionMesaTest : public ParticleLayerMesaTest {
protected:
    ExplosionMesaTest() : ParticleLayerMesaTest(kSide, "explosion") {}

    void releaseResources() override {
        ParticleLayerMesaTest::releaseResources();
        explosion = nullptr;
        tube = nullptr;
    }

    void makeScene() {
        makeLayer(0.0f);
        if (HasFatalFailure()) return;
        seedLocalRandom(7);
        fillTrackParticleFields();
        // Upright, its tip a little left of the middle; hidden, so that only
        // the particles light pixels.
        tube = new Model("tube.rkm2");
        tube->setScale(25.0f, 25.0f, 25.0f);
        tube->setPosition(kSide / 2.0f - 50.0f, kSide / 2.0f - 60.0f, 0.0f);
        tube->hide();
        layer->addChild(tube);
        ASSERT_TRUE(tube->hasAttachPoint(kTip));

        explosion = addBundledEffect("bigExplosion");
        ASSERT_NE(explosion, nullptr);
        explosion->follow(tube, kTip, false, false, 0.0f, 0.0f, 0.0f);
    }

    // The followed point on screen (the layer's space is the world's).
    void tip(float& sx, float& sy) const {
        const auto p = tube->getAttachPointPosition(kTip, false);
        const Vector3 w = tube->localToGlobal(nullptr, false, p[0], p[1], p[2]);
        const float in[3] = {w.x, w.y, w.z};
        project(*layer, in, sx, sy);
    }
    Lit measure(const Bytes& frame) const {
        float tx = 0, ty = 0;
        tip(tx, ty);
        Lit lit;
        double weight = 0;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const int b = brightness(frame, x, y);
                if (b == 0) continue;
                ++lit.count;
                weight += b;
                lit.x += double(b) * (x + 0.5);
                lit.y += double(b) * (y + 0.5);
                lit.farthest = std::max(lit.farthest, std::hypot(x + 0.5f - tx, y + 0.5f - ty));
            }
        }
        if (weight > 0) lit.x /= weight, lit.y /= weight;
        return lit;
    }
    // The largest drawn extent of a live particle of any of the emitters.
    float largestParticle() const {
        float largest = 0.0f;
        for (const auto& c : explosion->childEffects) {
            if (const Effect* child = c.get())
                largest = std::max(largest, ParticleLayerMesaTest::largestParticle<AdvancedParticle>(*child));
        }
        return largest;
    }
    int liveParticles() const {
        int count = 0;
        for (const auto& c : explosion->childEffects) {
            if (const Effect* child = c.get()) count += child->getParticleCount();
        }
        return count;
    }
    static int framesFor(float seconds) { return std::max(1, int(std::lround(seconds / frameStep()))); }
    Bytes frames(int n) {
        for (int i = 1; i < n; ++i) app->runFrame();
        return drawFrame();
    }

    // Owned by the layer.
    Effect* explosion = nullptr;
    Model* tube = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Versions, ExplosionMesaTest, ::testing::Values(30, 20), versionName);

TEST_P(ExplosionMesaTest, BurstsAroundTheFollowedPointAndMovesWithIt) {
    // The explosion's light reaches the light block on either version
    // (without uniform blocks through its staging copy) without complaint.
    loggedLines().clear();
    setLogSink([](const std::string& line) { loggedLines().push_back(line); });
    struct Unsink {
        ~Unsink() { setLogSink(nullptr); }
    } unsink;
    makeScene();
    if (HasFatalFailure()) return;
    deleteDeferredObjects();
    ASSERT_EQ(explosion->getNumChildren(), 3) << "flash, smoke and sparks; the debris hidden";

    // Within the delay nothing is lit.
    const Bytes waiting = frames(framesFor(kDelay) - 2);
    writePicture(waiting, "delay");
    EXPECT_EQ(measure(waiting).count, 0);
    EXPECT_EQ(liveParticles(), 0);

    // Flash, sparks and the first smoke, then the blast a little later.
    const Bytes early = frames(framesFor(kDelay / 2.0f) + 2);
    const Bytes blast = frames(framesFor(0.2f));
    writePicture(early, "early");
    writePicture(blast, "blast");
    ASSERT_GT(liveParticles(), 20);

    // Lit pixels lie around the followed point: centred on it, and within
    // the sparks' sphere at the reference's size widened by half the
    // diagonal of the largest particle.
    const auto around = [&](const Bytes& frame, const char* name) {
        SCOPED_TRACE(name);
        float tx = 0, ty = 0;
        tip(tx, ty);
        const Lit lit = measure(frame);
        EXPECT_GT(lit.count, 800);
        EXPECT_LT(std::hypot(lit.x - tx, lit.y - ty), 15.0) << "centre " << lit.x << ", " << lit.y;
        EXPECT_LE(lit.farthest, kReach * explosion->getSize() + 0.71f * largestParticle());
        return lit;
    };
    around(early, "early");
    const Lit before = around(blast, "blast");

    // The tube walks right; the explosion goes with it.
    float fromX = 0, fromY = 0, toX = 0, toY = 0;
    tip(fromX, fromY);
    tube->setPosition(tube->x + 70.0f, tube->y, tube->z);
    const Bytes moved = frames(framesFor(0.05f));
    writePicture(moved, "moved");
    tip(toX, toY);
    ASSERT_GT(toX - fromX, 60.0f) << "the tip moved on screen";
    const Lit after = around(moved, "moved");
    EXPECT_NEAR(after.x - before.x, toX - fromX, 15.0) << "centre x " << before.x << " -> " << after.x;
    for (const std::string& line : loggedLines()) EXPECT_EQ(line.find("light"), std::string::npos) << line;
}

}  // namespace
}  // namespace keld::testing
