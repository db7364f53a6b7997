// The weather in the kit around a camera of its own (at 100 above the
// origin, looking along -z): construction and its bad values, the top-up
// cadence and counts, the volume with and without followCamera (turning the
// camera clears what is behind it), rain placed high, each kind's fade and
// recycling, spawnAt and the splash, brightness, the wind streak's tilt, the
// camera gone, the stop, and every kind for 5 s.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "engine/display/Layer3D.h"
#include "engine/particles/ParticleModule.h"
#include "engine/scene/Camera.h"
#include "game/effects/weather/EnvironmentEffects.h"
#include "support/EffectTestKit.h"

namespace keld::testing {
namespace {

using Weather = EnvironmentEffects;

const Vector3 kEye{0.0f, 100.0f, 0.0f};

class EnvironmentEffectsTest : public EffectKitTest {
protected:
    void SetUp() override {
        EffectKitTest::SetUp();
        eye_ = std::make_unique<Camera>(nullptr);
        eye_->setPosition(kEye.x, kEye.y, kEye.z);
        eye_->updateMatrices();
    }
    void TearDown() override {
        weather_.reset();
        EffectKitTest::TearDown();
        eye_.reset();
    }
    // Radius factor 0.1 (R 180, H 288), density 1 (target 400), started.
    Weather* weather(float radiusFactor = 0.1f, float density = 1.0f) {
        Weather* w = kit().add(new Weather(eye_.get(), radiusFactor, density));
        w->play(0.0f);
        weather_.reset(w);
        return w;
    }
    static std::vector<Particle*> of(const ParticleSystem& s, int type = -1) {
        std::vector<Particle*> out;
        for (ParticleLink* l = s.firstParticle; l; l = l->next) {
            auto* p = static_cast<Particle*>(l);
            if (type < 0 || p->type == type) out.push_back(p);
        }
        return out;
    }
    // The particle's horizontal offset along the camera's forward.
    float ahead(const Particle& p) const {
        const Vector3 f = eye_->getForwardVector();
        return (p.x - kEye.x) * f.x + (p.z - kEye.z) * f.z;
    }

    std::unique_ptr<Camera> eye_;
    TypedReference<Weather> weather_;
};

TEST_F(EnvironmentEffectsTest, ConstructedAroundItsCameraLitNormalBlendedAndKept) {
    Weather* w = weather(0.5f, 0.75f);
    EXPECT_EQ(w->getClassName(), "EnvironmentEffects");
    EXPECT_EQ(w->radius, 900.0f);
    EXPECT_EQ(w->volumeHeight(), 1440.0f);
    EXPECT_EQ(w->width, 1800.0f);
    EXPECT_EQ(w->depthSize, 1800.0f);
    EXPECT_EQ(w->size, 0.5f);
    EXPECT_EQ(w->targetCount, 300);
    EXPECT_EQ(w->blendMode, 0);
    EXPECT_EQ(w->ignoreLighting, 0) << "lit by the scene";
    EXPECT_FALSE(w->releaseOnFinish);
    EXPECT_EQ(w->cullMode, 1);
    EXPECT_EQ(w->integrationMode, 2);
    EXPECT_EQ(w->currentCamera(), eye_.get());
    for (const Vector3& c : {w->color1, w->color2, w->color3}) {
        EXPECT_LE(c.x, -0.9f);
        EXPECT_GE(c.x, -1.0f);
    }
    EXPECT_EQ(w->followCamera, 1);
}

TEST_F(EnvironmentEffectsTest, TheTargetIsHeldToWhatTheSystemHoldsAndBadValuesAreZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row {
        float radiusFactor, density;
        float radius;
        int32_t target;
    };
    const int32_t most = maxParticlesPerSystem();
    const Row rows[] = {
        {0.1f, 1.0f, 180.0f, 400},   {0.1f, 0.5f, 180.0f, 200},  {0.1f, 1e9f, 180.0f, most},
        {0.1f, inf, 180.0f, 0},      {0.1f, nan, 180.0f, 0},     {0.1f, -2.0f, 180.0f, 0},
        {nan, 1.0f, 0.0f, 400},      {-1.0f, 1.0f, 0.0f, 400},   {inf, 1.0f, 0.0f, 400},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.radiusFactor << " " << r.density);
        Weather* w = weather(r.radiusFactor, r.density);
        EXPECT_EQ(w->radius, r.radius);
        EXPECT_EQ(w->targetCount, r.target);
        w->destroy();
    }
}

TEST_F(EnvironmentEffectsTest, WithNoKindOnNothingIsEmitted) {
    Weather* w = weather();
    kit().stepFrames(10);
    EXPECT_EQ(w->getParticleCount(), 0);
    EXPECT_FALSE(w->isFinished());
}

TEST_F(EnvironmentEffectsTest, TheTopUpRunsThirtyTimesASecond) {
    for (float fps : {30.0f, 60.0f}) {
        SCOPED_TRACE(fps);
        useKit(fps);
        Weather* w = weather();
        // Rain tops up a quarter of the shortfall: the count grows on each
        // top-up and stays on the frames between.
        w->withRain = 1;
        std::vector<bool> grew;
        int last = 0;
        for (int f = 0; f < 6; ++f) {
            kit().stepFrames(1);
            grew.push_back(w->getParticleCount() > last);
            last = w->getParticleCount();
        }
        if (fps == 30.0f) {
            EXPECT_EQ(grew, std::vector<bool>(6, true));
        } else {
            // Every second frame, whichever comes first.
            for (size_t i = 1; i < grew.size(); ++i) EXPECT_NE(grew[i], grew[i - 1]) << i;
        }
    }
}

TEST_F(EnvironmentEffectsTest, EachEnabledKindTakesTheWholeShortfall) {
    Weather* w = weather();
    w->withSnow = 1;
    w->withMotes = 1;
    kit().stepFrames(1);
    const ParticleCensus c = particleCensus(*w);
    EXPECT_EQ(c.count(Weather::kSnow), 400);
    EXPECT_EQ(c.count(Weather::kMote), 400);
    kit().stepFrames(3);
    EXPECT_LE(particleCensus(*w).count(Weather::kSnow), 400) << "above the target: no more";
    EXPECT_LE(particleCensus(*w).count(Weather::kMote), 400);
}

TEST_F(EnvironmentEffectsTest, TurningTheCameraClearsWhatIsBehindItAndTheTopUpFillsTheFront) {
    Weather* w = weather();
    w->withSnow = 1;
    kit().stepFrames(2);
    ASSERT_EQ(w->getParticleCount(), 400);
    for (Particle* p : of(*w)) EXPECT_GE(ahead(*p), 0.0f);
    eye_->setRotation(0.0f, 180.0f, 0.0f);
    eye_->updateMatrices();
    kit().stepFrames(1);
    EXPECT_EQ(w->getParticleCount(), 0) << "every flake was behind";
    kit().stepFrames(1);
    EXPECT_EQ(w->getParticleCount(), 400);
    for (Particle* p : of(*w)) EXPECT_GE(ahead(*p), 0.0f) << "placed in the new front";
}

TEST_F(EnvironmentEffectsTest, TheVolumeIsASquareAheadOrACircleAndHalfItsHeightEachWay) {
    struct Row {
        const char* name;
        bool follow;
        Vector3 offset;  // from the camera
        bool survives;
    };
    // R 180, H 288; the camera looks along -z.
    const Row rows[] = {
        {"ahead", true, {0, 0, -100}, true},
        {"behind", true, {0, 0, 20}, false},
        {"square corner", true, {170, 0, -170}, true},
        {"beyond the square", true, {0, 0, -190}, false},
        {"circle corner", false, {170, 0, -170}, false},
        {"circle behind", false, {0, 0, 170}, true},
        {"too high", false, {0, 150, 0}, false},
        {"too low", false, {0, -150, 0}, false},
        {"just inside", false, {0, 140, 0}, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Weather* w = weather();
        w->followCamera = uint8_t(r.follow);
        kit().stepFrames(1);
        Particle* p = w->spawnAt(Weather::kSnow, kEye.x + r.offset.x, kEye.y + r.offset.y, kEye.z + r.offset.z, 1.0f);
        ASSERT_NE(p, nullptr);
        p->velocityX = p->velocityY = p->velocityZ = 0.0f;
        kit().stepFrames(1);
        EXPECT_EQ(w->getParticleCount(), r.survives ? 1 : 0);
        w->destroy();
        kit().stepFrames(1);
    }
}

TEST_F(EnvironmentEffectsTest, RainPlacedHighDiesUnlessItFellBelowHalfTheHeight) {
    struct Row {
        float fps, startShare;
        bool falls, survives;
    };
    // H 288: it falls 0.12 H a tick.
    const Row rows[] = {
        {30.0f, 0.55f, true, true},   {30.0f, 0.55f, false, false},
        {60.0f, 0.52f, true, true},   {60.0f, 0.58f, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.fps << " " << r.startShare << " " << r.falls);
        useKit(r.fps);
        Weather* w = weather();
        const float h = w->volumeHeight();
        Particle* p = w->spawnAt(Weather::kRain, kEye.x, kEye.y + r.startShare * h, kEye.z - 50.0f, 1.0f);
        ASSERT_NE(p, nullptr);
        EXPECT_FLOAT_EQ(p->velocityY, -0.12f * h);
        if (!r.falls) p->velocityY = 0.0f;
        kit().stepFrames(1);
        EXPECT_EQ(w->getParticleCount(), r.survives ? 1 : 0);
    }
}

TEST_F(EnvironmentEffectsTest, AFadedParticleRecyclesOnlyWhenItsKindIsOnAndItMay) {
    struct Row {
        const char* name;
        int type;
        bool kindOn, spawned, stopping, recycles;
    };
    const Row rows[] = {
        {"snow", Weather::kSnow, true, false, false, true},
        {"snow switched off", Weather::kSnow, false, false, false, false},
        {"snow placed by spawnAt", Weather::kSnow, true, true, false, false},
        {"snow while stopping", Weather::kSnow, true, false, true, false},
        {"leaf", Weather::kLeaf, true, false, false, true},
        {"leaf switched off", Weather::kLeaf, false, false, false, false},
        {"rain", Weather::kRain, true, false, false, true},
        {"rain switched off", Weather::kRain, false, false, false, false},
        {"rain placed by spawnAt", Weather::kRain, true, true, false, false},
        {"ember", Weather::kEmber, true, false, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Weather* w = weather();
        w->followCamera = 0;
        w->targetCount = 0;
        w->withSnow = uint8_t(r.kindOn && r.type == Weather::kSnow);
        w->withLeaves = uint8_t(r.kindOn && r.type == Weather::kLeaf);
        w->withRain = uint8_t(r.kindOn && r.type == Weather::kRain);
        w->withEmbers = uint8_t(r.kindOn && r.type == Weather::kEmber);
        Particle* p = r.spawned ? w->spawnAt(r.type, kEye.x, kEye.y, kEye.z - 50.0f, 1.0f) : w->addParticle(r.type);
        ASSERT_NE(p, nullptr);
        for (Particle* q : of(*w)) {
            if (q != p) w->releaseParticle(q);
        }
        // Near the camera, still, fading out this tick.
        p->x = kEye.x;
        p->y = kEye.y;
        p->z = kEye.z - 50.0f;
        p->velocityX = p->velocityY = p->velocityZ = 0.0f;
        p->alpha = 0.05f;
        p->alphaRate = -0.1f;
        p->scaleX = 1.0f;
        p->scaleRateX = 0.0f;
        if (r.stopping) w->stopping = true;
        kit().stepFrames(1);
        ASSERT_EQ(w->getParticleCount(), r.recycles ? 1 : 0);
        if (r.recycles) {
            EXPECT_EQ(p->alpha, 0.0f);
            EXPECT_EQ(p->alphaRate, 0.06f) << "fading in again";
            EXPECT_FALSE(p->x == kEye.x && p->z == kEye.z - 50.0f) << "at a new place";
        }
        w->destroy();
        kit().stepFrames(1);
    }
}

TEST_F(EnvironmentEffectsTest, MotesDustAndStreaksHoldThenFadeAndEmbersFadeOnceGrown) {
    Weather* w = weather();
    w->followCamera = 0;
    w->targetCount = 0;
    const Vector3 at{kEye.x, kEye.y, kEye.z - 50.0f};
    Particle* mote = w->spawnAt(Weather::kMote, at.x, at.y, at.z, 1.0f);
    Particle* dust = w->spawnAt(Weather::kDust, at.x, at.y, at.z, 1.0f);
    Particle* streak = w->spawnAt(Weather::kWindStreak, at.x, at.y, at.z, 1.0f);
    Particle* ember = w->spawnAt(Weather::kEmber, at.x, at.y, at.z, 1.0f);
    ASSERT_TRUE(mote && dust && streak && ember);
    for (Particle* p : {mote, dust, streak, ember}) p->velocityX = p->velocityY = p->velocityZ = 0.0f;
    mote->velocityX = 1.0f;
    mote->age = -0.1f;
    dust->age = -0.1f;
    streak->age = -0.1f;
    ember->scaleX = 1.49f;
    ember->scaleRateX = 0.02f;
    kit().stepFrames(1);
    EXPECT_NEAR(mote->velocityX, 0.98f, 1e-6f) << "damped a frame";
    EXPECT_GT(mote->alphaRate, 0.0f) << "held";
    EXPECT_GT(dust->alphaRate, 0.0f);
    EXPECT_GT(streak->alphaRate, 0.0f);
    EXPECT_LE(dust->alpha, 0.5f);
    kit().stepFrames(3);
    EXPECT_LE(mote->alphaRate, -0.04f);
    EXPECT_GE(mote->alphaRate, -0.05f);
    EXPECT_FLOAT_EQ(mote->scaleRateY, mote->alphaRate / 2.0f) << "shrinking as it fades";
    EXPECT_LE(dust->alphaRate, -0.01f);
    EXPECT_FLOAT_EQ(dust->scaleRateZ, dust->alphaRate / 2.0f);
    EXPECT_EQ(streak->alphaRate, -0.06f);
    EXPECT_LE(streak->alpha, 0.25f);
    EXPECT_FLOAT_EQ(ember->alphaRate, -2.0f * ember->scaleRateX) << "grown past 1.5";
}

TEST_F(EnvironmentEffectsTest, SpawnAtAndTheSplash) {
    Weather* w = weather();
    Particle* p = w->spawnAt(Weather::kSnow, 5.0f, 60.0f, -7.0f, 2.0f);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->x, 5.0f);
    EXPECT_EQ(p->y, 60.0f);
    EXPECT_EQ(p->z, -7.0f);
    EXPECT_EQ(p->userData[2], -1.0f);
    EXPECT_GE(p->width, 12.0f * 0.2f);
    EXPECT_LT(p->width, 16.0f * 0.2f) << "twice the size of 0.1";
    EXPECT_EQ(w->size, 0.1f) << "the size comes back";
    EXPECT_EQ(w->spawnAt(Weather::kSnow, 0.0f, 0.0f, 0.0f, std::numeric_limits<float>::quiet_NaN())->width, 0.0f);
    p->rotationY = 33.0f;
    p->pivotZ = 4.0f;
    w->brightness = 0.5f;
    Particle* splash = w->spawnSplash(p);
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->type, Weather::kSplash);
    EXPECT_EQ(splash->frame, 1);
    EXPECT_EQ(splash->width, 8.0f);
    EXPECT_EQ(splash->y, 1.0f);
    EXPECT_EQ(splash->x, 5.0f);
    EXPECT_EQ(splash->z, -7.0f);
    EXPECT_EQ(splash->rotationZ, 33.0f);
    EXPECT_EQ(splash->pivotY, -4.0f);
    EXPECT_EQ(splash->widthRate, 6.0f);
    EXPECT_EQ(splash->rotationX, -90.0f);
    EXPECT_EQ(splash->red, 70);
    EXPECT_EQ(splash->blue, 108);
    EXPECT_EQ(splash->alphaRate, -0.06f);
    Particle* bare = w->spawnSplash(nullptr);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->x, 0.0f);
}

TEST_F(EnvironmentEffectsTest, BrightnessBelowOneDarkensEveryKindAndAboveChangesNothing) {
    struct Kind {
        const char* name;
        int type;
        std::function<void(Weather&)> colour;
    };
    // Motes and embers blend toward colours of their own without a set
    // colour; with one, they are scaled like the rest.
    const Kind kinds[] = {
        {"rain", Weather::kRain, nullptr},
        {"snow", Weather::kSnow, nullptr},
        {"leaf", Weather::kLeaf, nullptr},
        {"dust", Weather::kDust, nullptr},
        {"wind streak", Weather::kWindStreak, nullptr},
        {"mote, third colour", Weather::kMote, [](Weather& w) { w.color3 = Vector3{200, 100, 50}; }},
        {"ember, primary colour", Weather::kEmber, [](Weather& w) { w.color1 = Vector3{240, 120, 60}; }},
        {"snow, primary colour", Weather::kSnow, [](Weather& w) { w.color1 = Vector3{100, 200, 250}; }},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        struct Drawn {
            int r, g, b;
        };
        const auto draw = [&](float brightness) {
            seedLocalRandom(77);
            Weather* w = weather();
            if (k.colour) k.colour(*w);
            w->brightness = brightness;
            const Particle* p = w->addParticle(k.type);
            const Drawn d{p->red, p->green, p->blue};
            w->destroy();
            return d;
        };
        const Drawn full = draw(1.0f), half = draw(0.5f), over = draw(2.0f);
        EXPECT_NEAR(half.r, full.r / 2, 1);
        EXPECT_NEAR(half.g, full.g / 2, 1);
        EXPECT_NEAR(half.b, full.b / 2, 1);
        EXPECT_EQ(over.r, full.r);
        EXPECT_EQ(over.g, full.g);
        EXPECT_EQ(over.b, full.b);
    }
}

TEST_F(EnvironmentEffectsTest, WindStreaksLieAlongTheWindWithAFiniteTilt) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Row {
        float windY, width, tilt;
    };
    const Row rows[] = {
        {0.0f, 200.0f, 0.0f},   {100.0f, 200.0f, 30.0f}, {5000.0f, 200.0f, 90.0f},
        {-5000.0f, 200.0f, -90.0f}, {5.0f, 0.0f, 0.0f},  {inf, 200.0f, 0.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.windY << " " << r.width);
        EXPECT_NEAR(Weather::streakTilt(r.windY, r.width), r.tilt, 1e-3f);
    }
    Weather* w = weather();
    w->wind = Vector3{0.0f, 5000.0f, 0.0f};
    w->withWindStreaks = 1;
    kit().stepFrames(1);
    for (Particle* p : of(*w, Weather::kWindStreak)) {
        EXPECT_TRUE(std::isfinite(p->rotationZ));
        EXPECT_NEAR(p->rotationZ, 90.0f, 1e-3f);
    }
    w->wind = Vector3{2.0f, 0.0f, 1.0f};
    w->streakWidth = 0.0f;
    const Particle* flat = w->addParticle(Weather::kWindStreak);
    EXPECT_EQ(flat->width, 0.0f);
    EXPECT_EQ(flat->rotationZ, 0.0f);
    EXPECT_NEAR(flat->rotationY, std::atan2(2.0f, 1.0f) * 57.29578f - 90.0f, 1e-3f);
}

TEST_F(EnvironmentEffectsTest, WithItsCameraGoneItTopsUpAndPlacesNothingAndItsParticlesFadeOut) {
    Weather* w = weather();
    w->withSnow = 1;
    w->withRain = 1;
    kit().stepFrames(3);
    ASSERT_GT(w->getParticleCount(), 400);
    eye_.reset();
    EXPECT_EQ(w->currentCamera(), nullptr);
    const std::vector<Particle*> left = of(*w);
    kit().stepFrames(1);
    EXPECT_LE(w->getParticleCount(), int(left.size())) << "no top-up";
    const Particle* fresh = w->addParticle(Weather::kSnow);
    EXPECT_EQ(fresh->x, 0.0f) << "not placed";
    EXPECT_EQ(fresh->z, 0.0f);
    kit().stepFrames(20);
    EXPECT_EQ(w->getParticleCount(), 0) << "faded out";
    kit().stepFrames(5);
    EXPECT_EQ(w->getParticleCount(), 0);
    EXPECT_FALSE(w->isFinished()) << "still there, waiting";
}

TEST_F(EnvironmentEffectsTest, StoppedItNeitherTopsUpNorRecyclesAndStaysEmptyOnceFinished) {
    Weather* w = weather();
    w->withSnow = 1;
    kit().stepFrames(2);
    ASSERT_EQ(w->getParticleCount(), 400);
    w->stop();
    for (Particle* p : of(*w)) {
        p->alpha = 0.05f;
        p->alphaRate = -0.1f;
    }
    kit().stepFrames(1);
    EXPECT_EQ(w->getParticleCount(), 0) << "no recycling";
    kit().stepFrames(1);
    EXPECT_TRUE(w->isFinished());
    EXPECT_EQ(w->parent, &kit().layer3D()) << "kept in the world";
    kit().stepFrames(3);
    EXPECT_EQ(w->getParticleCount(), 0);
}

TEST_F(EnvironmentEffectsTest, NotStartedItDoesNothing) {
    Weather* w = kit().add(new Weather(eye_.get(), 0.1f, 1.0f));
    weather_.reset(w);
    w->withSnow = 1;
    kit().stepFrames(5);
    EXPECT_EQ(w->getParticleCount(), 0);
    w->play(0.5f);
    kit().stepFrames(5);
    EXPECT_EQ(w->getParticleCount(), 0) << "waiting out its delay";
    kit().stepFrames(12);
    EXPECT_EQ(w->getParticleCount(), 400);
}

TEST_F(EnvironmentEffectsTest, FiveSecondsOfEveryKindStayWithinTheirVolume) {
    Weather* w = weather();
    w->wind = Vector3{2.0f, 0.5f, 1.0f};
    w->rainTilt = 15.0f;
    w->withRain = w->withSnow = w->withEmbers = w->withLeaves = w->withDust = w->withMotes = w->withWindStreaks = 1;
    int most = 0;
    for (int f = 0; f < 150; ++f) {
        kit().stepFrames(1);
        most = std::max(most, w->getParticleCount());
        if (f % 30 == 0) eye_->setRotation(0.0f, float(f), 0.0f);
    }
    EXPECT_GT(w->getParticleCount(), 0);
    // The target plus a shortfall per kind (and the embers' cores).
    EXPECT_LE(most, 400 + 7 * 400 + 400);
    const float h = w->volumeHeight();
    for (Particle* p : of(*w)) {
        EXPECT_LE(std::fabs(p->y - kEye.y), h / 2.0f + 40.0f);
        EXPECT_TRUE(std::isfinite(p->x) && std::isfinite(p->rotationZ));
    }
    w->clearKinds();
    EXPECT_EQ(w->withRain + w->withSnow + w->withEmbers + w->withLeaves + w->withDust + w->withMotes +
                  w->withWindStreaks,
              0);
}

}  // namespace
}  // namespace keld::testing
