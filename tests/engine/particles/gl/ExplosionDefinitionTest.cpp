// The bundled explosion's definitions: "explosion" lists four emitters and a
// light; "bigExplosion" refers to it with a size, a colour, a hidden child
// and a delay. Applied to an effect in a 3D layer (the light needs one), the
// reference makes three emitters and one light with its overrides on top.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ParticleLayerMesaSupport.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "engine/core/os/FrameClock.h"
#include "engine/data/Data.h"
#include "engine/data/DataFile.h"
#include "engine/particles/EffectDefinition.h"
#include "engine/particles/EmitterDefinition.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/scene/Light.h"

namespace keld::testing {
namespace {

class ExplosionDefinitionTest : public ParticleLayerMesaTest {
protected:
    ExplosionDefinitionTest() : ParticleLayerMesaTest(64, "explosion_definition") {}


    static std::vector<std::string> childNames(const Effect& e) {
        std::vector<std::string> names;
        for (const auto& c : e.childEffects) {
            if (const Effect* child = c.get()) names.push_back(child->getName());
        }
        return names;
    }
};

INSTANTIATE_TEST_SUITE_P(Versions, ExplosionDefinitionTest, ::testing::Values(30), versionName);

TEST_P(ExplosionDefinitionTest, TheReferenceResolvesToTheObjectList) {
    ScopedDataFile file("effects");
    const Data* big = findDataFileScene("bigExplosion");
    const Data* list = findDataFileScene("explosion");
    ASSERT_NE(big, nullptr);
    ASSERT_NE(list, nullptr);

    const EffectDefinition& ref = getEffectDefinition(*big);
    EXPECT_TRUE(ref.isReference);
    EXPECT_TRUE(ref.sceneFound);
    EXPECT_EQ(ref.file, "effects.keld");
    EXPECT_EQ(ref.scene, "explosion");
    EXPECT_EQ(ref.referenced, list);
    EXPECT_TRUE(ref.hasSize);
    EXPECT_FLOAT_EQ(ref.size, 1.4f);
    EXPECT_TRUE(ref.hasColor) << "spaces around the commas";
    EXPECT_FLOAT_EQ(ref.color[0], 255.0f);
    EXPECT_FLOAT_EQ(ref.color[1], 175.0f);
    EXPECT_FLOAT_EQ(ref.color[2], 105.0f);
    EXPECT_EQ(ref.hidden, std::vector<std::string>{"debris"});
    EXPECT_FLOAT_EQ(ref.delay, 0.25f);
    EXPECT_EQ(currentDataFileName(), "effects.keld") << "the current file restored";

    const EffectDefinition& objects = getEffectDefinition(*list);
    EXPECT_FALSE(objects.isReference);
    ASSERT_EQ(objects.objects.size(), 5u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(objects.objects[i].isEmitter) << i;
        EXPECT_FALSE(objects.objects[i].hideEmit) << i;
    }
    EXPECT_TRUE(objects.objects[4].isLight);
    EXPECT_EQ(objects.objects[4].layer, 3) << "the 3D scene layer";
}

// The list alone: four emitters and the light, not played; each emitter
// carries what makes it part of an explosion.
TEST_P(ExplosionDefinitionTest, TheListMakesAFlashSmokeSparksAndDebris) {
    makeLayer(0.0f);
    if (HasFatalFailure()) return;
    fillTrackParticleFields();
    Effect* e = addBundledEffect("explosion");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(childNames(*e), (std::vector<std::string>{"flash", "smoke", "sparks", "debris"}));
    EXPECT_EQ(e->lights.size(), 1u);
    EXPECT_FALSE(e->started || e->delayed) << "the creator plays a list";
    const auto emitter = [&](const char* name) { return dynamic_cast<ParticleEmitter*>(e->findChild(name)); };
    ParticleEmitter* flash = emitter("flash");
    ParticleEmitter* smoke = emitter("smoke");
    ParticleEmitter* sparks = emitter("sparks");
    ASSERT_TRUE(flash && smoke && sparks);

    // The flash: one burst at random moments, additive.
    const Keyframe* burst = flash->getKeyframe(0, kEmissionTrack, 0);
    ASSERT_NE(burst, nullptr);
    ASSERT_FALSE(burst->timeTerms.empty());
    EXPECT_EQ(burst->timeTerms.front().text, "R");
    EXPECT_EQ(flash->blendMode, 1);
    // The smoke: fading in then out, changing colour, normally blended.
    EXPECT_NE(smoke->getKeyframe(0, kAlphaTrack, 0), nullptr);
    ASSERT_NE(smoke->getKeyframe(0, kAlphaTrack, 1), nullptr);
    EXPECT_FLOAT_EQ(smoke->getKeyframe(0, kAlphaTrack, 1)->endMax, 0.0f);
    const Keyframe* soot = smoke->getKeyframe(0, kRedTrack, 0);
    ASSERT_NE(soot, nullptr);
    EXPECT_TRUE(soot->hasEnd);
    EXPECT_LT(soot->endMax, soot->startMin);
    EXPECT_EQ(smoke->blendMode, 0);
    // The sparks: out from a sphere to a sphere (y and z follow x), along
    // their motion, each leaving embers of type 1.
    const Keyframe* shape = sparks->getKeyframe(0, kShapeTrack, 0);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->prev, float(kShapeSphere));
    EXPECT_EQ(shape->cur, float(kShapeSphere));
    for (int32_t axis : {kYTrack, kZTrack}) {
        const Keyframe* k = sparks->getKeyframe(0, axis, 0);
        ASSERT_NE(k, nullptr) << axis;
        EXPECT_FLOAT_EQ(k->endMax, sparks->getKeyframe(0, kXTrack, 0)->endMax) << axis;
    }
    ASSERT_NE(sparks->getKeyframe(0, kRdirTrack, 0), nullptr);
    EXPECT_FLOAT_EQ(sparks->getKeyframe(0, kRdirTrack, 0)->startMin, 1.0f);
    ASSERT_NE(sparks->getKeyframe(0, kTrailTrack, 0), nullptr);
    EXPECT_FLOAT_EQ(sparks->getKeyframe(0, kTrailTrack, 0)->cur, 1.0f);
    ASSERT_EQ(sparks->activeTypes.size(), 2u);
    EXPECT_EQ(sparks->activeTypes[1].type, 1);
}

TEST_P(ExplosionDefinitionTest, AppliedItMakesThreeEmittersAndALightWithTheOverrides) {
    makeLayer(0.0f);
    if (HasFatalFailure()) return;
    seedLocalRandom(3);
    fillTrackParticleFields();
    Effect* e = addBundledEffect("bigExplosion");
    ASSERT_NE(e, nullptr);
    deleteDeferredObjects();

    // The debris is hidden; the others keep the list's order, and draw by
    // their sort offsets: smoke (0), sparks (1), flash (2).
    EXPECT_EQ(childNames(*e), (std::vector<std::string>{"flash", "smoke", "sparks"}));
    EXPECT_EQ(e->findChild("debris"), nullptr);
    ASSERT_EQ(e->getNumChildren(), 3);
    EXPECT_EQ(e->getChildAt(0)->getName(), "smoke");
    EXPECT_EQ(e->getChildAt(1)->getName(), "sparks");
    EXPECT_EQ(e->getChildAt(2)->getName(), "flash");

    // Size 1.4 on the effect and on every emitter; the colour on every
    // type's colour channels, start and end, times one brightness in
    // [0.9, 1) per emitter.
    EXPECT_FLOAT_EQ(e->getSize(), 1.4f);
    for (const auto& c : e->childEffects) {
        // The released debris leaves an empty reference.
        if (!c.get()) continue;
        auto* emitter = dynamic_cast<ParticleEmitter*>(c.get());
        ASSERT_NE(emitter, nullptr);
        SCOPED_TRACE(emitter->getName());
        EXPECT_FLOAT_EQ(emitter->getSize(), 1.4f);
        ASSERT_FALSE(emitter->activeTypes.empty());
        const Keyframe* red = emitter->getKeyframe(emitter->activeTypes.front().type, kRedTrack, 0);
        ASSERT_NE(red, nullptr);
        const float f = red->startMin / 255.0f;
        EXPECT_GE(f, 0.89f);
        EXPECT_LE(f, 1.0f);
        for (const auto& active : emitter->activeTypes) {
            const struct {
                int32_t track;
                float full;
            } channels[] = {{kRedTrack, 255.0f}, {kGreenTrack, 175.0f}, {kBlueTrack, 105.0f}};
            for (const auto& ch : channels) {
                const Keyframe* k = emitter->getKeyframe(active.type, ch.track, 0);
                ASSERT_NE(k, nullptr) << "type " << active.type << " track " << ch.track;
                EXPECT_NEAR(k->startMin, std::floor(ch.full * f), 1.0f) << active.type << "/" << ch.track;
                EXPECT_FLOAT_EQ(k->endMax, k->startMin) << active.type << "/" << ch.track;
            }
        }
    }

    // One orange point light in the 3D layer, its range grown with the size.
    ASSERT_EQ(e->lights.size(), 1u);
    Light* light = e->lights[0].light.get();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->type(), int32_t(Light::Point));
    EXPECT_EQ(light->color[0], 255);
    EXPECT_EQ(light->color[1], 170);
    EXPECT_FLOAT_EQ(light->fadeEnd(), 220.0f * 1.4f);
    EXPECT_FLOAT_EQ(e->lights[0].baseOffset.y, 10.0f);

    // The reference plays itself after its delay.
    EXPECT_TRUE(e->started || e->delayed);
    EXPECT_FALSE(e->isRunning()) << "still within the delay";
    const int delayFrames = int(std::ceil(0.25f / frameStep()));
    // The flash's bursts come within a tenth of a second.
    for (int i = 0; i < delayFrames + int(0.12f / frameStep()); ++i) app->runFrame();
    EXPECT_TRUE(e->isRunning());
    auto* flash = dynamic_cast<ParticleEmitter*>(e->findChild("flash"));
    ASSERT_NE(flash, nullptr);
    EXPECT_GT(flash->getParticleCount(), 0) << "the flash is out";
    // The light's total time: gone 0.8 s after it was made.
    for (int i = 0; i < int(0.8f / frameStep()) + 2; ++i) app->runFrame();
    EXPECT_EQ(e->lights[0].light.get(), nullptr);
}

}  // namespace
}  // namespace keld::testing
