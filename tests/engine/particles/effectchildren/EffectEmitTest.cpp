// Emitting at points and along paths, and the path's point sequence.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <cstdint>
#include <limits>
#include <vector>

#include "EffectChildrenTestSupport.h"
#include "engine/app/KeldApplication.h"
#include "engine/data/DataFile.h"
#include "engine/display/Layer3D.h"
#include "engine/files/BundleIndex.h"
#include "engine/core/os/FrameClock.h"
#include "engine/particles/EffectDefinition.h"
#include "engine/particles/ParticleAnimation.h"

namespace keld::testing {
namespace {

class EffectEmitTest : public EffectChildrenTest {
protected:
    void TearDown() override {
        EffectChildrenTest::TearDown();
        // A definition's file stays current, and its version would set the
        // defaults of every emitter read after it. The definitions cached by
        // its nodes go with it.
        clearEffectDefinitionCache();
        clearDataFiles();
    }
    // A playing effect at the origin with a trail child and a smoke child.
    Effect* pair(ChildEmitter*& trail, ChildEmitter*& smoke) {
        Effect* e = effect();
        trail = child(e, "trail", true);
        smoke = child(e, "smoke");
        e->play(0.0f);
        trail->spawns.clear();
        smoke->spawns.clear();
        return e;
    }
    static std::vector<float> xs(const std::vector<Vector3>& points) {
        std::vector<float> out;
        for (const Vector3& p : points) out.push_back(p.x);
        return out;
    }
};

TEST_F(EffectEmitTest, PathPointsAreStepsThenTheEnd) {
    struct Row {
        float length, step;
        std::vector<float> points;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Row rows[] = {
        {10.0f, 3.0f, {0.0f, 3.0f, 6.0f, 9.0f, 10.0f}},
        {10.0f, 5.0f, {0.0f, 5.0f, 10.0f}},
        {10.0f, 20.0f, {0.0f, 10.0f}},
        {10.0f, 10.0f, {0.0f, 10.0f}},
        {1.0f, 0.1f, {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f}},
        {0.0f, 1.0f, {}},
        {-1.0f, 1.0f, {}},
        {10.0f, 0.0f, {}},
        {10.0f, -3.0f, {}},
        {nan, 1.0f, {}},
        {10.0f, nan, {}},
        {inf, 1.0f, {}},
    };
    for (const Row& row : rows) {
        const int64_t n = Effect::alongPointCount(row.length, row.step);
        ASSERT_EQ(n, int64_t(row.points.size())) << row.length << " / " << row.step;
        for (int64_t i = 0; i < n; ++i) {
            EXPECT_FLOAT_EQ(Effect::alongPoint(i, n, row.length, row.step), row.points[size_t(i)])
                << row.length << " / " << row.step << " #" << i;
        }
    }
    // A float sum stalls at 2^24; the count does not.
    const int64_t n = Effect::alongPointCount(1e8f, 1.0f);
    EXPECT_EQ(n, 100000001);
    EXPECT_EQ(Effect::alongPoint(n - 2, n, 1e8f, 1.0f), float(99999999.0));
    EXPECT_EQ(Effect::alongPoint(n - 1, n, 1e8f, 1.0f), 1e8f);
    EXPECT_EQ(Effect::alongPointCount(3e38f, 1e-30f), std::numeric_limits<int64_t>::max()) << "no overflow";
}

TEST_F(EffectEmitTest, AlongAPathTrailsEmitEverywhereOthersNearTheEnd) {
    ChildEmitter *trail, *smoke;
    Effect* e = pair(trail, smoke);
    e->setRotation(5.0f, 6.0f, 7.0f);
    e->emitAlong("", 0.0f, 0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 3.0f, 0.0f);
    EXPECT_EQ(xs(trail->spawns), (std::vector<float>{0.0f, 3.0f, 6.0f, 9.0f, 10.0f})) << "ends after the end point";
    EXPECT_EQ(xs(smoke->spawns), (std::vector<float>{9.0f, 10.0f}));
    EXPECT_EQ(e->rotationY, 0.0f);
    EXPECT_EQ(e->rotationZ, 0.0f);
    EXPECT_FALSE(smoke->playOnce);
    EXPECT_EQ(smoke->lifeTime, frameStep());
    EXPECT_TRUE(trail->playOnce);
    EXPECT_EQ(trail->spawnRotation.y, 0.0f) << "along +x";

    struct Row {
        const char* name;
        float x1, y1, step;
        std::vector<float> trailXs, smokeXs;
    };
    const Row rows[] = {
        {"", 4.0f, 0.0f, 9.0f, {0.0f, 4.0f}, {0.0f, 4.0f}},
        {"smoke", 4.0f, 0.0f, 9.0f, {}, {0.0f, 4.0f}},
        {"trail", 10.0f, 0.0f, 3.0f, {0.0f, 3.0f, 6.0f, 9.0f, 10.0f}, {}},
        {"", 4.0f, 0.0f, 0.0f, {}, {}},
        {"", 4.0f, 0.0f, -1.0f, {}, {}},
        {"", 0.0f, 0.0f, 1.0f, {}, {}},
    };
    for (const Row& row : rows) {
        Effect* f = pair(trail, smoke);
        f->emitAlong(row.name, 0.0f, 0.0f, 0.0f, row.x1, row.y1, 0.0f, row.step, 2.0f);
        EXPECT_EQ(xs(trail->spawns), row.trailXs) << row.name << " " << row.step;
        EXPECT_EQ(xs(smoke->spawns), row.smokeXs) << row.name << " " << row.step;
        const bool emitted = !row.trailXs.empty() || !row.smokeXs.empty();
        EXPECT_EQ(f->size, emitted ? 2.0f : 1.0f) << "size only with points";
        EXPECT_EQ(smoke->size, emitted ? 2.0f : 1.0f);
    }
}

TEST_F(EffectEmitTest, PathTurnsTheChildrenAndFadesOutTheirNewParticles) {
    ChildEmitter *trail, *smoke;
    Effect* e = pair(trail, smoke);
    const int32_t trailBefore = trail->getParticleCount();
    e->emitAlong("", 0.0f, 0.0f, 0.0f, 0.0f, 10.0f, 0.0f, 4.0f, 0.0f);
    EXPECT_FLOAT_EQ(smoke->spawnRotation.y, -90.0f);
    EXPECT_FLOAT_EQ(smoke->spawnRotation.z, 90.0f) << "straight up";
    EXPECT_EQ(trail->spawnRotation.y, smoke->spawnRotation.y);

    ASSERT_GT(smoke->getParticleCount(), 0);
    for (ParticleLink* l = smoke->firstParticle; l; l = l->next) {
        auto* p = static_cast<AdvancedParticle*>(l);
        ASSERT_GT(p->pendingCount, 0);
        const ParticleAnimation& fade = p->animations[p->pendingCount - 1];
        EXPECT_EQ(fade.field, ParticleField::Alpha) << "after the other pending records";
        EXPECT_EQ(fade.easing, 2);
        EXPECT_FLOAT_EQ(fade.duration, std::max(smoke->lifeTime, kMinParticleAnimationDuration));
        EXPECT_EQ(fade.start, p->age);
        EXPECT_EQ(fade.delta, 0.0f) << "to 0";
        int fades = 0;
        for (int i = 0; i < p->animationCount; ++i) {
            fades += p->animations[i].field == ParticleField::Alpha && p->animations[i].easing == 2;
        }
        EXPECT_EQ(fades, 1) << "one fade per particle, from its own point";
    }
    ASSERT_GT(trail->getParticleCount(), trailBefore);
    for (ParticleLink* l = trail->firstParticle; l; l = l->next) {
        auto* p = static_cast<AdvancedParticle*>(l);
        for (int i = 0; i < p->animationCount; ++i) EXPECT_NE(p->animations[i].easing, 2) << "trails keep theirs";
    }
}

TEST_F(EffectEmitTest, EmitAtRestartsMatchingChildrenThere) {
    ChildEmitter *trail, *smoke;
    Effect* e = pair(trail, smoke);
    ChildEmitter* spark = child(e, "spark");
    ChildEmitter* stack = child(e, "smokestack");
    e->emitAt("smoke", 2.0f, 3.0f, 4.0f, 3.0f);
    for (Effect* c : {static_cast<Effect*>(trail), static_cast<Effect*>(smoke), static_cast<Effect*>(spark)}) {
        EXPECT_EQ(c->size, 3.0f) << "set, not multiplied";
    }
    EXPECT_EQ(e->size, 3.0f);
    ASSERT_FALSE(smoke->spawns.empty());
    EXPECT_EQ(smoke->spawns.back().x, 2.0f);
    EXPECT_EQ(smoke->spawns.back().z, 4.0f);
    EXPECT_FALSE(smoke->animateSelf);
    EXPECT_GT(smoke->getParticleCount(), 0);
    EXPECT_TRUE(spark->animateSelf) << "not matching";
    EXPECT_EQ(spark->getParticleCount(), 0);
    EXPECT_TRUE(stack->animateSelf) << "names match whole, not by prefix";
    EXPECT_EQ(stack->getParticleCount(), 0);
    EXPECT_TRUE(trail->spawns.empty()) << "trails are not flushed, nor matching";
}

TEST_F(EffectEmitTest, BurstsUseTheMaskAndRestoreIt) {
    for (bool along : {false, true}) {
        ChildEmitter *trail, *smoke;
        Effect* e = pair(trail, smoke);
        smoke->setVisibleTypes(0x3u);
        if (along) e->burstAlong("smoke", 0x1u, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 5.0f, 0.0f);
        else e->burstAt("smoke", 0x1u, 1.0f, 0.0f, 0.0f, 0.0f);
        ASSERT_FALSE(smoke->masks.empty()) << along;
        EXPECT_EQ(smoke->masks.back(), 0x1u) << along;
        EXPECT_EQ(smoke->getVisibleTypes(), 0x3u) << along;
        EXPECT_GT(smoke->getParticleCount(), 0) << along;

        // Once the children's own emission is out, an unknown name adds nothing.
        Effect* f = pair(trail, smoke);
        worldFrames(1);
        const int32_t smokeBefore = smoke->getParticleCount(), trailBefore = trail->getParticleCount();
        trail->spawns.clear();
        if (along) f->burstAlong("fire", 0x1u, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 5.0f, 0.0f);
        else f->burstAt("fire", 0x1u, 1.0f, 0.0f, 0.0f, 0.0f);
        EXPECT_EQ(smoke->getParticleCount(), smokeBefore) << along;
        EXPECT_EQ(trail->getParticleCount(), trailBefore) << along;
        EXPECT_TRUE(trail->spawns.empty()) << along;
    }
}

TEST_F(EffectEmitTest, EmitAtLeavesTheDefinitionsTimedLightsThere) {
    const auto dir = std::filesystem::temp_directory_path() / ("keld_emit_at_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "emitfx.keld") << R"(<keld><version>1</version><scenes><name>boom</name>
      <objects><type>light</type><layer>3</layer><time_total>0.5</time_total><x>1</x><y>2</y>
        <fadeStart>10</fadeStart><fadeEnd>20</fadeEnd></objects>
      <objects><type>light</type><layer>3</layer><time_total>0</time_total></objects>
      <objects><type>light</type><layer>0</layer><time_total>0.5</time_total></objects>
      <objects><type>light</type><layer>2</layer><time_total>0.5</time_total></objects>
      <objects><type>particleemitter</type><time_total>0.5</time_total></objects>
    </scenes></keld>)";
    File::setResourceRoot(dir.string());
    auto* app = new KeldApplication();
    auto* world = new Layer3D();
    app->setScene(nullptr, world);

    struct Row {
        float size;
        float fadeEnd;
    };
    for (const Row& row : {Row{2.0f, 40.0f}, Row{0.0f, 20.0f}}) {
        ChildEmitter *trail, *smoke;
        Effect* e = pair(trail, smoke);
        e->definitionFile = "emitfx";
        e->definitionScene = "boom";
        e->emitAt("", 5.0f, 0.0f, 0.0f, row.size);
        std::vector<Light*> made;
        for (Light* l = Light::firstLight(); l; l = l->nextLight()) {
            if (l->layer() == world) made.push_back(l);
        }
        ASSERT_EQ(made.size(), 1u) << "positive time, an existing layer";
        EXPECT_EQ(made[0]->position[0], 6.0f);
        EXPECT_EQ(made[0]->position[1], 2.0f);
        EXPECT_FLOAT_EQ(made[0]->fadeEnd(), row.fadeEnd) << "scaled by the effect's size";
        EXPECT_TRUE(e->lights.empty()) << "not owned";
        EXPECT_EQ(currentDataFileName(), "emitfx.keld") << "the definition's file stays current";
        for (Light* l : made) delete l;
    }
    Effect::effectLightsEnabled = false;
    ChildEmitter *trail, *smoke;
    Effect* e = pair(trail, smoke);
    e->definitionScene = "boom";
    e->emitAt("", 5.0f, 0.0f, 0.0f, 1.0f);
    for (Light* l = Light::firstLight(); l; l = l->nextLight()) EXPECT_NE(l->layer(), world) << "lights off";

    TypedReference<Layer3D> layer(world);
    delete app;
    deleteDeferredObjects();
    delete layer.get();
    File::setResourceRoot("");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace keld::testing
