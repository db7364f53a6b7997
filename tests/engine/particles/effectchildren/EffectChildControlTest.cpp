// Children by name, tints and colours, holding the particles.
#include <algorithm>
#include <set>
#include <string>

#include "EffectChildrenTestSupport.h"
#include "engine/core/os/FrameClock.h"

namespace keld::testing {
namespace {

class EffectChildControlTest : public EffectChildrenTest {
protected:
    // Children named smoke, smoke2, bigsmoke, spark and one without a name.
    Effect* family() {
        Effect* e = effect();
        for (const char* name : {"smoke", "smoke2", "bigsmoke", "spark", ""}) child(e, name);
        return e;
    }
    // The names of the children the call made transparent.
    static std::set<std::string> hidden(Effect* e) {
        std::set<std::string> out;
        for (auto& c : e->childEffects) {
            if (c && c->alpha == 0.0f) out.insert(c->getName());
        }
        return out;
    }
};

TEST_F(EffectChildControlTest, HidingByNameFollowsTheMatchRules) {
    using Names = std::set<std::string>;
    struct Row {
        bool except;
        const char* name;
        bool partial;
        Names expected;
    };
    const Row rows[] = {
        {false, "smoke", true, {"smoke", "smoke2"}},
        {false, "smoke", false, {"smoke"}},
        {false, "", false, {"smoke", "smoke2", "bigsmoke", "spark", ""}},
        {false, "fire", true, {}},
        {true, "", true, {}},
        {true, "", false, {"smoke", "smoke2", "bigsmoke", "spark"}},
        {true, "smoke", true, {"bigsmoke", "spark", ""}},
        {true, "smoke", false, {"smoke2", "bigsmoke", "spark", ""}},
    };
    for (const Row& row : rows) {
        Effect* e = family();
        const bool any = row.except ? e->hideChildrenExcept(row.name, false, row.partial)
                                    : e->hideChildrenNamed(row.name, false, row.partial);
        const std::string what = std::string(row.except ? "except " : "named ") + row.name + (row.partial ? " partial" : "");
        EXPECT_EQ(hidden(e), row.expected) << what;
        EXPECT_EQ(any, !row.expected.empty()) << what;
    }
}

TEST_F(EffectChildControlTest, ReleasingSmokeKeepsBigsmoke) {
    Effect* e = family();
    TypedReference<Effect> smoke(e->findChild("smoke")), smoke2(e->findChild("smoke2")),
        bigsmoke(e->findChild("bigsmoke"));
    EXPECT_TRUE(e->hideChildrenNamed("smoke", true, true));
    EXPECT_TRUE(smoke->isReleased());
    EXPECT_TRUE(smoke2->isReleased());
    EXPECT_FALSE(bigsmoke->isReleased());
    EXPECT_EQ(smoke->parent, nullptr) << "taken out of the effect at once";
    deleteDeferredObjects();
    EXPECT_FALSE(smoke);
    EXPECT_FALSE(smoke2);
    ASSERT_TRUE(bigsmoke);
    EXPECT_EQ(bigsmoke->alpha, 1.0f);
    EXPECT_EQ(e->findChild("smoke"), nullptr);
}

TEST_F(EffectChildControlTest, SingleChildOperationsFindTheFirstExactName) {
    Effect* e = family();
    auto* twin = child(e, "spark");
    auto* spark = static_cast<ChildEmitter*>(e->findChild("spark"));
    ASSERT_NE(spark, nullptr);
    EXPECT_NE(spark, twin) << "list order";
    EXPECT_EQ(e->findChild("spa"), nullptr) << "no partial match";
    EXPECT_EQ(effect()->findChild(""), nullptr) << "no children";

    EXPECT_TRUE(e->hideChild("spark", false));
    EXPECT_EQ(spark->alpha, 0.0f);
    EXPECT_EQ(twin->alpha, 1.0f);
    EXPECT_TRUE(e->showChild("spark"));
    EXPECT_EQ(spark->alpha, 1.0f);

    e->play(0.0f);
    worldFrames(2);
    ASSERT_GT(spark->getParticleCount(), 0);
    EXPECT_TRUE(e->stopChildEmission("spark", false));
    EXPECT_FALSE(spark->emitting);
    EXPECT_GT(spark->getParticleCount(), 0);
    EXPECT_TRUE(e->stopChildEmission("spark", true));
    EXPECT_EQ(spark->getParticleCount(), 0);
    EXPECT_TRUE(e->resumeChildEmission("spark"));
    EXPECT_TRUE(spark->emitting);
    EXPECT_TRUE(twin->emitting);

    e->setChildHiddenTypes("spark", 0x5u);
    EXPECT_EQ(spark->getVisibleTypes(), 0x5u);
    EXPECT_EQ(twin->getVisibleTypes(), 0xFFFFFFFFu);

    for (const char* unknown : {"fire", "spa"}) {
        EXPECT_FALSE(e->hideChild(unknown, true)) << unknown;
        EXPECT_FALSE(e->showChild(unknown)) << unknown;
        EXPECT_FALSE(e->stopChildEmission(unknown, true)) << unknown;
        EXPECT_FALSE(e->resumeChildEmission(unknown)) << unknown;
    }
    TypedReference<Effect> kept(spark);
    EXPECT_TRUE(e->hideChild("spark", true));
    deleteDeferredObjects();
    EXPECT_FALSE(kept);
}

TEST_F(EffectChildControlTest, SettingsReachEveryChild) {
    Effect* e = family();
    e->setVariable("speed", 3.0f);
    e->setChildrenRotation(10.0f, 20.0f, 30.0f);
    e->setChildrenPathTransform(1.0f, 2.0f, 3.0f, 0.5f);
    for (auto& c : e->childEffects) {
        auto* emitter = static_cast<ParticleEmitter*>(c.get());
        EXPECT_EQ(emitter->getVariable("varspeed"), 3.0f);
        EXPECT_EQ(emitter->rotationY, 20.0f);
        EXPECT_TRUE(emitter->pathTransformSet);
        EXPECT_EQ(emitter->pathTransform.scale, 0.5f);
    }
    e->setChildrenDirection(1.0f, 0.0f, 0.0f);
    auto* alone = new ChildEmitter();
    alone->setChildrenDirection(1.0f, 0.0f, 0.0f);
    for (auto& c : e->childEffects) EXPECT_FLOAT_EQ(c->rotationY, alone->rotationY);
    EXPECT_EQ(alone->rotationX, e->childEffects[0]->rotationX);
    delete alone;
    deleteDeferredObjects();
}

TEST_F(EffectChildControlTest, ChildrenColourTakesOneBrightnessForAll) {
    struct Row {
        const char* name;
        int32_t type;
        float minBrightness;
    };
    for (const Row& row : {Row{"", -1, 0.2f}, Row{"", 2, 0.2f}, Row{"smoke", 2, 0.5f}, Row{"", -1, 1.0f},
                           Row{"", 3, 7.0f}}) {
        Effect* e = family();
        e->setChildrenColorPacked(row.name, 0xC86432u, row.type, row.minBrightness);
        const ChildEmitter::ColorCall* first = nullptr;
        int32_t reached = 0;
        for (auto& c : e->childEffects) {
            auto* emitter = static_cast<ChildEmitter*>(c.get());
            const bool matches = *row.name == 0 || emitter->getName() == row.name;
            ASSERT_EQ(emitter->colorCalls.size(), matches ? 1u : 0u) << row.name << " " << emitter->getName();
            if (!matches) continue;
            ++reached;
            const auto& call = emitter->colorCalls[0];
            EXPECT_EQ(call.type, row.type);
            EXPECT_TRUE(call.setStart);
            EXPECT_EQ(call.setEnd, 1);
            if (!first) first = &call;
            EXPECT_EQ(call.r, first->r) << "one factor for every child";
            EXPECT_EQ(call.b, first->b);
        }
        EXPECT_EQ(reached, *row.name ? 1 : 5);
        const float f = float(first->r) / 200.0f;
        EXPECT_GE(f, std::min(row.minBrightness, 1.0f) - 0.01f) << row.type;
        EXPECT_LE(first->r, 200);
        EXPECT_NEAR(float(first->g), 100.0f * f, 1.0f);
        EXPECT_NEAR(float(first->b), 50.0f * f, 1.0f);
        if (row.minBrightness >= 1.0f) {
            EXPECT_EQ(first->r, 200) << "full brightness is exact";
        }
    }
    Effect* e = family();
    e->setChildrenColorValues("spark", 10.9f, 20.9f, 30.9f, 0, 1.0f);
    const auto& call = static_cast<ChildEmitter*>(e->findChild("spark"))->colorCalls.at(0);
    EXPECT_EQ(call.r, 10) << "truncated";
    EXPECT_EQ(call.g, 20);
    EXPECT_EQ(call.b, 30);
}

TEST_F(EffectChildControlTest, TintReachesUnlitChildrenThatDoNotAdd) {
    Effect* e = effect();
    ChildEmitter* plain = child(e, "plain");
    ChildEmitter* additive = child(e, "additive");
    additive->setBlendMode(1);
    ChildEmitter* lit = child(e, "lit");
    lit->setIgnoreLighting(false);
    ChildEmitter* subtractive = child(e, "subtractive");
    subtractive->setBlendMode(2);
    for (auto& c : e->childEffects) c->alpha = 0.5f;
    e->setChildrenTint(0xFF8000u);
    const auto rgb = [](Effect* c) { return (int32_t(c->color[2]) << 16) | (int32_t(c->color[1]) << 8) | c->color[0]; };
    EXPECT_EQ(rgb(plain), 0xFF8000);
    EXPECT_EQ(rgb(subtractive), 0xFF8000);
    EXPECT_EQ(rgb(additive), 0xFFFFFF);
    EXPECT_EQ(rgb(lit), 0xFFFFFF);
    for (auto& c : e->childEffects) EXPECT_EQ(c->alpha, 0.5f) << "alpha unchanged";
}

TEST_F(EffectChildControlTest, HoldingKeepsParticlesOnScreen) {
    for (bool stopped : {false, true}) {
        Effect* e = effect();
        FadeProbeLight* l = light(e, 0.0f, 0.0f, 0.0f);
        ChildEmitter* smoke = child(e, "smoke");
        ChildEmitter* trail = child(e, "trail", true);
        trail->lifeTime = 3.0f;
        e->autoFinish = smoke->autoFinish = true;
        e->play(0.0f);
        if (stopped) e->holdParticlesStopped(5.0f);
        else e->holdParticles(5.0f);
        EXPECT_EQ(l->fadeDuration, 0.25f) << stopped;
        EXPECT_FALSE(e->releaseOnFinish);
        for (Effect* x : {e, static_cast<Effect*>(smoke), static_cast<Effect*>(trail)}) {
            EXPECT_EQ(x->sortDepthFixed, 5.0f) << stopped;
        }
        if (stopped) {
            EXPECT_TRUE(e->isStopping(false));
            EXPECT_FALSE(e->autoFinish);
            EXPECT_FALSE(smoke->autoFinish);
            EXPECT_EQ(smoke->lifeTime, 0.0f);
            EXPECT_EQ(trail->lifeTime, 0.0f);
        } else {
            EXPECT_FALSE(e->emissionEnabled);
            EXPECT_FALSE(smoke->emissionEnabled);
            EXPECT_FALSE(smoke->playOnce) << "the non-trail child loops";
            EXPECT_EQ(smoke->lifeTime, frameStep());
            EXPECT_TRUE(trail->playOnce);
            EXPECT_EQ(trail->lifeTime, 3.0f);
        }
    }
}

}  // namespace
}  // namespace keld::testing
