// Light: attributes, shader keys, the light table and lists, the main light,
// timed fades, following, flicker, influence and the cascade queries.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/FrameClock.h"
#include "engine/data/Data.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer.h"
#include "engine/display/Object3D.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/providers/RenderLight.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/scene/AttachPointSource.h"
#include "engine/scene/Light.h"
#include "tests/support/LogCapture.h"

using namespace keld;

namespace {

Data markup(const std::string& text) {
    Data node;
    EXPECT_TRUE(node.parseMarkup(text)) << text;
    return node;
}

// Lights made with new and possibly destroyed deferred: deleted at the end.
struct LightScope {
    std::vector<Reference> made;
    Light* make(int type = Light::Directional) {
        auto* light = new Light(type);
        made.emplace_back(light);
        return light;
    }
    ~LightScope() {
        for (Reference& r : made)
            if (auto* light = r.as<Light>()) light->destroy(true);
        deleteDeferredObjects();
    }
};

// A model stand-in with one attach point.
class AttachPointDouble : public DisplayObject, public AttachPointSource {
public:
    bool getAttachPointPosition(std::string_view name, bool inWorld, Vector3& out) override {
        if (name != "hand" || !inWorld) return false;
        out = {7.0f, 8.0f, 9.0f};
        return true;
    }
};

}  // namespace

TEST(LightAttributes, KeysApplyWithTheirRepairs) {
    struct Row {
        const char* name;
        const char* markup;
        int type;
        float fadeStart, fadeEnd;
        uint32_t categories;
        int flickerMode;
        float flickerStart, flickerEnd;
    };
    const Row rows[] = {
        {"defaults", "<o/>", 0, 100, 200, 1, 0, 0, 100},
        {"type df", R"(<o lightType="df"/>)", 3, 100, 200, 1, 0, 0, 100},
        {"type P upper case", R"(<o lightType="P"/>)", 0, 100, 200, 1, 0, 0, 100},
        {"type s", R"(<o lightType="s"/>)", 2, 100, 200, 1, 0, 0, 100},
        {"fadeStart alone", R"(<o fadeStart="50"/>)", 0, 100, 200, 1, 0, 0, 100},
        {"fade end not above start", R"(<o fadeStart="300" fadeEnd="250"/>)", 0, 300, 301, 1, 0, 0, 100},
        {"fade both", R"(<o fadeStart="10" fadeEnd="20"/>)", 0, 10, 20, 1, 0, 0, 100},
        {"negative fade ignored", R"(<o fadeStart="-5" fadeEnd="20"/>)", 0, 100, 200, 1, 0, 0, 100},
        {"categories", R"(<o categories="2,40"/>)", 0, 100, 200, 0x5, 0, 0, 100},
        {"negative category", R"(<o categories="-1,31"/>)", 0, 100, 200, 0x80000001u, 0, 0, 100},
        {"flicker fade 1", R"(<o flicker_fade="1"/>)", 0, 100, 200, 1, 0, 0, 100},
        {"flicker num 0", R"(<o flicker_fade="0.5" flicker_num="0"/>)", 0, 100, 200, 1, 0, 50, 100},
        {"flicker on", R"(<o flicker_fade="0.5"/>)", 0, 100, 200, 1, 1, 50, 100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Light light;
        light.applyAttributes(markup(row.markup));
        EXPECT_EQ(light.type(), row.type);
        EXPECT_EQ(light.kind, row.type);
        EXPECT_FLOAT_EQ(light.fadeStart(), row.fadeStart);
        EXPECT_FLOAT_EQ(light.fadeEnd(), row.fadeEnd);
        EXPECT_EQ(light.categoryBits(), row.categories);
        EXPECT_EQ(light.flickerMode(), row.flickerMode);
        EXPECT_FLOAT_EQ(light.flickerRange()[0], row.flickerStart);
        EXPECT_FLOAT_EQ(light.flickerRange()[1], row.flickerEnd);
        EXPECT_FLOAT_EQ(light.currentFlickerRange()[1], row.flickerEnd);
    }
}

TEST(LightAttributes, FieldsAndFlickerTimes) {
    Light light;
    light.applyAttributes(markup(R"(<o x="1" y="" z="3" dirX="0" dirY="0" dirZ="-2" colorR="10" colorG="20"
        colorB="30" brightness="0.5" priority="4" flicker_fade="2" flicker_speed="4" flicker_num="2"/>)"));
    EXPECT_FLOAT_EQ(light.position[0], 1.0f);
    EXPECT_FLOAT_EQ(light.position[1], 0.0f);  // empty text leaves the value
    EXPECT_FLOAT_EQ(light.position[2], 3.0f);
    EXPECT_FLOAT_EQ(light.direction[2], -2.0f);
    EXPECT_EQ(light.color[2], 30);
    EXPECT_EQ(light.priority, 4);
    EXPECT_EQ(light.flickerMode(), 1);
    EXPECT_FLOAT_EQ(light.burstTime[0], 0.25f);
    EXPECT_FLOAT_EQ(light.burstTime[1], 0.5f);
    EXPECT_FLOAT_EQ(light.calmTime[1], 0.05f);
    EXPECT_EQ(light.toggleCount[0], 6);
    EXPECT_EQ(light.toggleCount[1], 12);
    EXPECT_FLOAT_EQ(light.flickerRange()[0], 200.0f);
}

TEST(Light, RangeSetters) {
    Light light;
    light.setFadeRange(50, 50);
    EXPECT_FLOAT_EQ(light.fadeEnd(), 51.0f);
    light.setFadeRange(100, 200);
    light.setFlickerRange(10, 20);
    light.scaleRange(2.0f);
    EXPECT_FLOAT_EQ(light.fadeStart(), 200.0f);
    EXPECT_FLOAT_EQ(light.fadeEnd(), 400.0f);
    EXPECT_FLOAT_EQ(light.flickerRange()[1], 40.0f);
    EXPECT_FLOAT_EQ(light.currentFlickerRange()[1], 40.0f);
    light.scaleRange(0.0f);
    EXPECT_FLOAT_EQ(light.fadeEnd(), 1.0f);
    EXPECT_FLOAT_EQ(light.flickerRange()[1], 0.1f);
    light.setFlicker(1, 2, 0, 0, 1, 2);
    EXPECT_EQ(light.flickerMode(), 0);
    EXPECT_FLOAT_EQ(light.burstTime[1], 0.0f);
    light.setFlicker(1, 2, 2.9f, 6, 1, 2);
    EXPECT_EQ(light.flickerMode(), 1);
    EXPECT_EQ(light.toggleCount[0], 2);
    light.setFlicker(1, 2, 0, 3, 1, 2);  // one count above 0 is enough
    EXPECT_EQ(light.flickerMode(), 1);
    EXPECT_EQ(light.toggleCount[1], 3);
}

TEST(Light, ToStringEndsWithType) {
    Light light(Light::Spot);
    std::string text = light.toString();
    EXPECT_NE(text.find(":Light:2"), std::string::npos) << text;
}

class LightGraphics : public ::testing::Test {
protected:
    void SetUp() override { startRecordingGraphics(RecordingProfile::MesaEs3, 64, 64); }
    void TearDown() override { stopRecordingGraphics(); }
};

TEST_F(LightGraphics, ShaderKeysByTypeAndShadows) {
    struct Row {
        const char* name;
        int type;
        bool shadows;
        int mode;
        uint64_t key;
    };
    const Row rows[] = {
        {"directional", 0, false, 2, 0x7000000000020000ull},
        {"point", 1, false, 0, 0x7000000000020008ull},
        {"spot", 2, false, 0, 0x7000000000420008ull},
        {"box", 3, false, 0, 0x7000000000020000ull},
        {"shadow map directional", 0, true, 2, 0x7000000000020002ull},
        {"shadow volume directional", 0, true, 1, 0x7000000000020004ull},
        {"shadows off directional", 0, true, 0, 0x7000000000020000ull},
        {"shadowed point", 1, true, 2, 0x7000000000020008ull},
        {"shadowed box", 3, true, 1, 0x7000000000020000ull},
    };
    IGraphics& graphics = *graphicsInstance();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        graphics.shadowsMode = row.mode;
        Light light(row.type);
        light.setCastsShadows(row.shadows);
        EXPECT_EQ(light.shaderKey(), row.key);
        EXPECT_EQ(light.cascades() != nullptr, row.shadows);
    }
    // The settings event recomputes the key; leaving shadows drops the bit.
    graphics.shadowsMode = 2;
    Light light(Light::Directional);
    light.setCastsShadows(true);
    graphics.shadowsMode = 1;
    graphics.dispatchEvent(IGraphics::EVENT_SHADOWS_CHANGED, nullptr);
    EXPECT_EQ(light.shaderKey(), 0x7000000000020004ull);
    light.setCastsShadows(false);
    EXPECT_EQ(light.shaderKey(), 0x7000000000020000ull);
    graphics.shadowsMode = 0;
}

TEST(LightTable, SlotsAndLookups) {
    LightScope scope;
    Light* a = scope.make();
    Light* b = scope.make();
    ASSERT_GT(a->tableIndex(), 0);
    EXPECT_EQ(b->tableIndex(), a->tableIndex() + 1);
    EXPECT_EQ(a->lightId, a->tableIndex());
    EXPECT_EQ(lightById(uint16_t(b->tableIndex())), b);
    EXPECT_EQ(lightById(0), nullptr);
    int freed = a->tableIndex();
    a->destroy();
    EXPECT_EQ(Light::lightAt(freed), nullptr);
    Light* c = scope.make();
    EXPECT_EQ(c->tableIndex(), freed);  // first free slot again
}

TEST(LightTable, FullTableLeavesTheNewLightOutAndKeepsTheOccupant) {
    std::vector<std::unique_ptr<Light>> lights;
    while (Light::lightAt(Light::kTableSize - 1) == nullptr) lights.push_back(std::make_unique<Light>());
    Light* last = Light::lightAt(Light::kTableSize - 1);
    {
        test::LogCapture log;
        Light extra;
        EXPECT_EQ(extra.tableIndex(), 0);
        EXPECT_EQ(extra.lightId, 0);
        ASSERT_FALSE(log.lines().empty());
        EXPECT_NE(log.lines()[0].find("light table full"), std::string::npos);
    }
    EXPECT_EQ(Light::lightAt(Light::kTableSize - 1), last);
}

TEST(LightLists, AllLightsInOrderOfMaking) {
    LightScope scope;
    int before = Light::lightCount();
    Light* a = scope.make();
    Light* b = scope.make();
    Light* c = scope.make();
    EXPECT_EQ(Light::lightCount(), before + 3);
    b->destroy();
    std::vector<Light*> seen;
    for (Light* l = Light::firstLight(); l; l = l->nextLight())
        if (l == a || l == c) seen.push_back(l);
    EXPECT_EQ(seen, (std::vector<Light*>{a, c}));
    EXPECT_EQ(Light::lightCount(), before + 2);
}

TEST(LightMainLight, PrefersThreeDLayersThenDirectionalLights) {
    enum Where { kNone, k3D, k2D };
    struct Spec {
        int type;
        Where where;
        bool active;
        float brightness;
    };
    struct Row {
        const char* name;
        std::vector<Spec> lights;
        int expected;  // index into lights, -1 none
    };
    const Row rows[] = {
        {"point in 3D first, directional in 2D", {{1, k3D, true, 1}, {0, k2D, true, 1}}, 1},
        {"directional in 2D first, point in 3D", {{0, k2D, true, 1}, {1, k3D, true, 1}}, 1},
        {"first of two directional", {{0, k3D, true, 1}, {0, k3D, true, 1}}, 0},
        {"inactive skipped", {{0, k3D, false, 1}, {1, k3D, true, 1}}, 1},
        {"dim skipped", {{0, k3D, true, 0.005f}, {1, k3D, true, 1}}, 1},
        {"no layer skipped", {{0, kNone, true, 1}}, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The layers own their lights; a light in none is owned here.
        std::vector<std::unique_ptr<Light>> unattached;
        Layer layer3D, layer2D;
        layer3D.flags |= kFlagIn3DLayer;
        layer2D.flags &= ~uint32_t(kFlagIn3DLayer);
        std::vector<Light*> lights;
        for (const Spec& s : row.lights) {
            auto* l = new Light(s.type);
            lights.push_back(l);
            if (s.where == kNone) unattached.emplace_back(l);
            else (s.where == k3D ? layer3D : layer2D).addLight(l);
            if (!s.active) l->turnOff();
            l->brightness = s.brightness;
            l->setCastsShadows(true);
        }
        Light* expected = row.expected < 0 ? nullptr : lights[size_t(row.expected)];
        EXPECT_EQ(Light::findMainLight(), expected);
        EXPECT_EQ(findMainLight(), expected);  // the renderer's look-up
    }
}

TEST(LightMainLight, CasterListFollowsTableIndexNotShadowOrder) {
    std::vector<Light*> lights;
    Layer layer;
    for (int i = 0; i < 3; ++i) {
        lights.push_back(new Light(Light::Point));
        layer.addLight(lights.back());
    }
    // Casting switched on in reverse: the lowest table index still comes first.
    for (int i = 2; i >= 0; --i) lights[size_t(i)]->setCastsShadows(true);
    EXPECT_EQ(Light::findMainLight(), lights[0]);
    lights[0]->setCastsShadows(false);
    EXPECT_EQ(Light::findMainLight(), lights[1]);
    layer.destroyLight(lights[1]);
    EXPECT_EQ(Light::findMainLight(), lights[2]);
}

TEST(LightFades, TimedFadeInAndOutDestroysTheLight) {
    LightScope scope;
    Light* light = scope.make();
    Reference alive(light);
    light->applyAttributes(markup(R"(<o time_fadeIn="1" time_fadeOut="2" time_total="5" time_delay="0.5"/>)"));
    EXPECT_FLOAT_EQ(light->brightness, 0.0f);
    auto advanceTo = [&, now = 0.0f](float t) mutable {
        while (now < t - 1e-4f) {
            globalAnimator().advanceBy(0.05f);
            now += 0.05f;
        }
    };
    advanceTo(0.45f);
    EXPECT_FLOAT_EQ(light->brightness, 0.0f);  // still waiting out the delay
    advanceTo(1.0f);
    EXPECT_GT(light->brightness, 0.5f);  // ease-out: more than half way at half time
    EXPECT_LT(light->brightness, 1.0f);
    advanceTo(3.5f);
    EXPECT_FLOAT_EQ(light->brightness, 1.0f);
    advanceTo(4.5f);
    EXPECT_GT(light->brightness, 0.0f);
    EXPECT_LT(light->brightness, 0.5f);
    EXPECT_FALSE(light->isReleased());
    advanceTo(5.6f);
    ASSERT_NE(alive.get(), nullptr);
    EXPECT_TRUE(light->isReleased());
    EXPECT_FLOAT_EQ(light->brightness, 0.0f);
    deleteDeferredObjects();
    EXPECT_EQ(alive.get(), nullptr);
}

TEST(LightFollow, FollowsPositionsAndAttachPoints) {
    LightScope scope;
    DisplayObject loose;
    loose.x = 1;
    loose.y = 2;
    loose.z = 3;
    Light* light = scope.make(Light::Point);
    light->follow(&loose, true, true, 10, 0, 0);
    EXPECT_TRUE(light->isFollowing());
    EXPECT_FLOAT_EQ(light->position[0], 11.0f);
    EXPECT_FLOAT_EQ(light->position[2], 3.0f);
    EXPECT_TRUE(light->isActive());

    DisplayObject root;
    AttachPointDouble model;
    model.parent = &root;
    light->followAttachPoint(&model, "hand", true, false, 0, 1, 0);
    EXPECT_FLOAT_EQ(light->position[0], 7.0f);
    EXPECT_FLOAT_EQ(light->position[1], 9.0f);
    model.parent = nullptr;

    loose.cumulativeAlpha = 0.0f;
    light->follow(&loose, true, true, 0, 0, 0);
    EXPECT_FALSE(light->isActive());
    loose.cumulativeAlpha = 1.0f;
    loose.visibilityCounter = 0;
    GlobalEvents::dispatchEvent(GlobalEvents::POST_UPDATE);
    EXPECT_FALSE(light->isActive());
    loose.visibilityCounter = 1;
    loose.x = 5;
    GlobalEvents::dispatchEvent(GlobalEvents::POST_UPDATE);
    EXPECT_TRUE(light->isActive());
    EXPECT_FLOAT_EQ(light->position[0], 5.0f);
}

TEST(LightFollow, DeletedTargetEndsTheFollowing) {
    struct Row {
        const char* name;
        bool destroyWithTarget;
    };
    for (const Row& row : {Row{"destroy with target", true}, Row{"keep", false}}) {
        SCOPED_TRACE(row.name);
        LightScope scope;
        Light* light = scope.make(Light::Point);
        Light* bystander = scope.make(Light::Point);
        auto* target = new DisplayObject();
        auto* other = new DisplayObject();
        light->follow(target, row.destroyWithTarget, true, 0, 0, 0);
        bystander->follow(other, true, true, 0, 0, 0);
        delete target;
        EXPECT_FALSE(light->isReleased());
        GlobalEvents::dispatchEvent(GlobalEvents::POST_UPDATE);
        EXPECT_EQ(light->isReleased(), row.destroyWithTarget);
        EXPECT_FALSE(light->isFollowing());
        EXPECT_TRUE(bystander->isFollowing());
        EXPECT_FALSE(bystander->isReleased());
        delete other;
    }
}

TEST(LightPrepare, WorkingValuesAndSkips) {
    Light light(Light::DirectionalBox);
    EXPECT_FALSE(light.prepare());  // not on
    light.turnOn();
    light.brightness = 0.005f;
    EXPECT_FALSE(light.prepare());
    light.brightness = 2.0f;
    light.setColor(255, 0, 51);
    light.ambientStrength = 0.25f;
    light.diffuseStrength = 1.0f;
    light.specularStrength = 0.5f;
    light.direction[0] = 3;
    light.direction[1] = 0;
    light.direction[2] = 4;
    light.rotationY = 90.0f;
    ASSERT_TRUE(light.prepare());
    EXPECT_NEAR(light.workingColor[0], 1.0f, 1e-6f);
    EXPECT_NEAR(light.workingColor[2], 0.2f, 1e-6f);
    EXPECT_FLOAT_EQ(light.ambientTerm, 0.5f);
    EXPECT_FLOAT_EQ(light.diffuseTerm, 1.5f);
    EXPECT_FLOAT_EQ(light.specularTerm, 1.0f);
    EXPECT_FLOAT_EQ(light.direction[0], 0.6f);
    EXPECT_FLOAT_EQ(light.direction[2], 0.8f);
    EXPECT_NEAR(light.boxRotation[2], 1.0f, 1e-6f);   // row 0 = (cos a, 0, sin a)
    EXPECT_NEAR(light.boxRotation[6], -1.0f, 1e-6f);  // row 2 = (-sin a cos b, ...)
    Light point(Light::Point);
    point.turnOn();
    point.direction[1] = 5;
    ASSERT_TRUE(point.prepare());
    EXPECT_FLOAT_EQ(point.direction[1], 5.0f);  // positions only
}

TEST(LightPrepare, FlickerDimsWithinTheRanges) {
    setFrameRate(4.0f);  // 0.25 s per frame
    tickFrameClock();
    Light light(Light::Point);
    light.turnOn();
    light.setFlickerRange(10, 20);
    light.setFlicker(0.1f, 0.1f, 1, 1, 0.1f, 0.1f);
    ASSERT_TRUE(light.prepare());
    EXPECT_TRUE(light.flickerDimmed());
    float start = light.currentFlickerRange()[0];
    float end = light.currentFlickerRange()[1];
    EXPECT_GE(start, 10.0f);
    EXPECT_LE(start, 55.0f);  // fadeStart + (10 - 100) × t, t in [0.5, 1]
    EXPECT_GE(end, 20.0f);
    EXPECT_LE(end, 110.0f);
    bool undimmed = false;
    for (int i = 0; i < 8 && !undimmed; ++i) {
        light.prepare();
        undimmed = !light.flickerDimmed();
    }
    EXPECT_TRUE(undimmed);
}

TEST(LightInfluence, ReachAndKeys) {
    Light point(Light::Point);
    point.setFadeRange(100, 200);
    const float far[3] = {250, 0, 0};
    EXPECT_TRUE(point.influences(far, 60, 1));
    EXPECT_FLOAT_EQ(point.influenceDistance(), 250.0f);
    EXPECT_FALSE(point.influences(far, 50, 1));  // exactly at the reach misses
    point.invertedRange = true;
    const float near[3] = {0, 150, 0};
    EXPECT_TRUE(point.influences(near, 40, 1));
    EXPECT_FALSE(point.influences(near, 60, 1));

    Light sun(Light::Directional);
    sun.direction[1] = -1.0f;
    const float p[3] = {0, 10, 0};
    EXPECT_TRUE(sun.influences(p, 1, 2));
    EXPECT_FLOAT_EQ(sun.influenceKey(), 5.0f);
    EXPECT_FLOAT_EQ(sun.influenceDistance(), 0.0f);

    Light box(Light::DirectionalBox);
    box.turnOn();
    box.width = 100;
    box.setFadeRange(0, 50);
    box.prepare();  // rows of the identity rotation
    const float inside[3] = {50, 0, 20};
    const float beside[3] = {50, 0, 60};
    EXPECT_TRUE(box.influences(inside, 1, 1));
    EXPECT_FALSE(box.influences(beside, 5, 1));
    EXPECT_TRUE(box.influences(beside, 10, 1));
}

TEST(LightCascades, IsInCascadeAroundTheCentre) {
    Light light(Light::Directional);
    EXPECT_FALSE(light.isInCascade(0, 0, 0, 0, 100));  // no cascades
    light.setCastsShadows(true);
    ShadowCascade& c = light.cascades()[1];
    c.centreX = 100;
    c.halfWidth = 10;
    c.centreY = 20;
    c.halfHeight = 10;
    struct Row {
        const char* name;
        int cascade;
        float x, y, margin;
        bool in;
    };
    const Row rows[] = {
        {"inside", 1, 105, 20, 0, true},
        {"shrunk out", 1, 105, 20, -6, false},
        {"grown in", 1, 115, 20, 6, true},
        {"edge is out", 1, 110, 20, 0, false},
        {"y out", 1, 100, 31, 0, false},
        {"around the origin is out", 1, 5, 0, 0, false},
        {"index too high", 4, 100, 20, 0, false},
        {"negative index", -1, 100, 20, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(light.isInCascade(row.cascade, row.x, row.y, 0, row.margin), row.in);
    }
    // The point goes through the cascade view.
    c.view[12] = -50.0f;
    EXPECT_TRUE(light.isInCascade(1, 150, 20, 0, 0));
    EXPECT_FALSE(light.isInCascade(1, 100, 20, 0, 0));
}

TEST(LightCascades, RangesAndEnds) {
    Light light;
    const float ranges[4][2] = {{20, 319}, {319, 1216}, {1216, 3010}, {3010, 6000}};
    for (int i = 0; i < 4; ++i) light.setCascadeRange(i, ranges[i][0], ranges[i][1]);
    EXPECT_EQ(light.getCascadeRange(2), std::make_pair(1216.0f, 3010.0f));
    EXPECT_EQ(light.getCascadeRange(4), std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(light.getCascadeEnds(), (std::array<float, 4>{319, 1216, 3010, 6000}));
}
