// A layer's lights: attaching (also from another layer), removing and
// destroying, the per-frame active list the renderer reads, the 3D layer's
// shadow-map step, the main light over real layers, and light selection
// from a layer's real lights.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/display/Layer.h"
#include "engine/display/Layer2D.h"
#include "engine/display/Layer3D.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/objects/ShaderKeyBits.h"
#include "engine/graphics/shader/types/ShaderTypes.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "tests/engine/display/RecordTestSupport.h"

namespace keld {
namespace {

using testing::DisplayGraphicsTest;

// The layer's list, head to tail.
std::vector<Light*> listed(const Layer& layer) {
    std::vector<Light*> out;
    for (Light* l = layer.firstLight(); l; l = l->layerNext) out.push_back(l);
    return out;
}

// The active list as the renderer reads it.
std::vector<RenderLight*> active(Layer& layer) {
    RenderLayer& asRenderLayer = layer;
    std::vector<RenderLight*> out;
    for (int i = 0; i < asRenderLayer.lightCount(); ++i) out.push_back(asRenderLayer.light(i));
    return out;
}

struct ShadowFitLog : Light {
    using Light::Light;
    std::vector<bool> fits;  // the cascaded flag of each call
    void updateShadowMatrices(RenderCamera*, bool cascaded) override { fits.push_back(cascaded); }
};

class LayerLights : public DisplayGraphicsTest {};

TEST_F(LayerLights, AttachingTwiceOrFromAnotherLayerKeepsOneEntry) {
    Layer first, second;
    auto* a = new Light();
    auto* b = new Light();
    first.addLight(a);
    first.addLight(b);
    first.addLight(a);
    EXPECT_EQ(listed(first), (std::vector<Light*>{a, b}));
    EXPECT_EQ(first.attachedLightCount(), 2);
    EXPECT_TRUE(a->isActive());
    EXPECT_EQ(a->layer(), &first);

    // Moving the head: both lists stay whole.
    second.addLight(a);
    EXPECT_EQ(listed(first), (std::vector<Light*>{b}));
    EXPECT_EQ(first.attachedLightCount(), 1);
    EXPECT_EQ(first.selectableLights(), (std::vector<SelectableLight*>{b}));
    EXPECT_EQ(listed(second), (std::vector<Light*>{a}));
    EXPECT_EQ(b->layerPrevious, nullptr);
    EXPECT_EQ(a->layer(), &second);
    EXPECT_TRUE(a->isActive());
    // And the tail.
    second.addLight(b);
    EXPECT_EQ(listed(first), (std::vector<Light*>{}));
    EXPECT_EQ(listed(second), (std::vector<Light*>{a, b}));
    EXPECT_EQ(second.selectableLights(), (std::vector<SelectableLight*>{a, b}));
}

TEST_F(LayerLights, RemovingUnlinksOnlyTheLayersOwnLights) {
    Layer layer, other;
    auto* a = new Light();
    auto* b = new Light();
    auto* c = new Light();
    auto* elsewhere = new Light();
    for (Light* l : {a, b, c}) layer.addLight(l);
    other.addLight(elsewhere);

    EXPECT_EQ(layer.removeLight(elsewhere), elsewhere);
    EXPECT_EQ(elsewhere->layer(), &other);
    EXPECT_TRUE(elsewhere->isActive());

    EXPECT_EQ(layer.removeLight(b), b);
    EXPECT_EQ(listed(layer), (std::vector<Light*>{a, c}));
    EXPECT_EQ(layer.attachedLightCount(), 2);
    EXPECT_EQ(b->layer(), nullptr);
    EXPECT_FALSE(b->isActive());
    EXPECT_EQ(b->layerNext, nullptr);
    EXPECT_EQ(b->layerPrevious, nullptr);
    // A removed light is the caller's again.
    delete b;
    EXPECT_EQ(listed(layer), (std::vector<Light*>{a, c}));
}

TEST_F(LayerLights, ADestroyedLightLeavesItsLayerAndTheActiveList) {
    struct Row {
        const char* name;
        void (*destroy)(Layer&, Light*);
    } rows[] = {
        {"through the layer", [](Layer& layer, Light* l) { layer.destroyLight(l); }},
        {"on its own", [](Layer&, Light* l) { l->destroy(); }},
        {"deferred", [](Layer&, Light* l) { l->destroyDeferred(); }},
    };
    for (const Row& row : rows) {
        const int before = Light::lightCount();
        Layer layer;
        auto* a = new Light();
        auto* b = new Light();
        auto* c = new Light();
        for (Light* l : {a, b, c}) layer.addLight(l);
        layer.rebuildActiveLights();
        ASSERT_EQ(active(layer).size(), 3u) << row.name;
        row.destroy(layer, b);
        // At once, even while the deletion waits: the renderer reads the list.
        EXPECT_EQ(listed(layer), (std::vector<Light*>{a, c})) << row.name;
        EXPECT_EQ(active(layer), (std::vector<RenderLight*>{a, c})) << row.name;
        EXPECT_EQ(layer.selectableLights(), (std::vector<SelectableLight*>{a, c})) << row.name;
        deleteDeferredObjects();
        EXPECT_EQ(Light::lightCount(), before + 2) << row.name;
    }
}

TEST_F(LayerLights, TheLayerDeletesItsLights) {
    const int before = Light::lightCount();
    {
        Layer layer;
        for (int i = 0; i < 3; ++i) layer.addLight(new Light());
        EXPECT_EQ(Light::lightCount(), before + 3);
        layer.destroyAllLights();
        EXPECT_EQ(Light::lightCount(), before);
        EXPECT_EQ(layer.firstLight(), nullptr);
        EXPECT_EQ(layer.attachedLightCount(), 0);
        for (int i = 0; i < 2; ++i) layer.addLight(new Light());
        layer.rebuildActiveLights();
    }
    EXPECT_EQ(Light::lightCount(), before);
}

TEST_F(LayerLights, ActiveLightsByPriorityInListOrder) {
    struct Spec {
        int32_t priority;
        bool on;
        float brightness;
    };
    struct Row {
        const char* name;
        std::vector<Spec> lights;
        std::vector<int> expected;  // indexes into lights
    } rows[] = {
        {"5, 2, 5", {{5, true, 1}, {2, true, 1}, {5, true, 1}}, {1, 0, 2}},
        {"lower at the head", {{3, true, 1}, {1, true, 1}, {0, true, 1}}, {2, 1, 0}},
        {"equal keep list order", {{1, true, 1}, {1, true, 1}, {1, true, 1}}, {0, 1, 2}},
        {"negative first", {{0, true, 1}, {-4, true, 1}, {7, true, 1}}, {1, 0, 2}},
        {"off and dim left out", {{1, false, 1}, {2, true, 0.005f}, {0, true, 0.01f}}, {2}},
    };
    for (const Row& row : rows) {
        Layer layer;
        std::vector<Light*> lights;
        for (const Spec& s : row.lights) {
            auto* l = new Light(Light::Point);
            l->priority = s.priority;
            l->brightness = s.brightness;
            layer.addLight(l);
            if (!s.on) l->turnOff();
            lights.push_back(l);
        }
        layer.rebuildActiveLights();
        std::vector<RenderLight*> expected;
        for (int i : row.expected) expected.push_back(lights[size_t(i)]);
        EXPECT_EQ(active(layer), expected) << row.name;
        // A second rebuild gives the same list; asking past the end gives none.
        layer.rebuildActiveLights();
        EXPECT_EQ(active(layer), expected) << row.name;
        RenderLayer& asRenderLayer = layer;
        EXPECT_EQ(asRenderLayer.light(int(expected.size())), nullptr) << row.name;
        EXPECT_EQ(asRenderLayer.light(-1), nullptr) << row.name;
    }
}

TEST_F(LayerLights, AddingAnActiveLightDirectly) {
    Layer layer, other;
    auto* low = new Light();
    auto* high = new Light();
    auto* foreign = new Light();
    low->priority = 1;
    high->priority = 9;
    layer.addLight(low);
    layer.addLight(high);
    other.addLight(foreign);
    layer.addActiveLight(high);
    layer.addActiveLight(low);
    layer.addActiveLight(high);
    layer.addActiveLight(foreign);
    EXPECT_EQ(active(layer), (std::vector<RenderLight*>{low, high}));
}

TEST_F(LayerLights, TheThreeDLayerRebuildsItsLightsAndFitsShadowsOnlyForMaps) {
    struct Row {
        const char* name;
        int32_t shadowsMode;
        bool cascaded;
        std::vector<bool> directionalFits;
    } rows[] = {
        {"shadow maps", 2, false, {false}},
        {"cascaded shadow maps", 2, true, {true}},
        {"volumes", 1, true, {}},
        {"off", 0, false, {}},
    };
    for (const Row& row : rows) {
        Layer3D layer;
        layer.addChild(own(new DisplayObject()));
        auto* directional = new ShadowFitLog(Light::Directional);
        auto* point = new ShadowFitLog(Light::Point);
        auto* plain = new ShadowFitLog(Light::Directional);
        for (ShadowFitLog* l : {directional, point, plain}) layer.addLight(l);
        directional->setCastsShadows(true);
        point->setCastsShadows(true);
        directional->priority = 3;
        graphics().shadowsMode = row.shadowsMode;
        graphics().cascadedShadows = row.cascaded;
        DisplayObject::flushInvalidations();
        layer.render();
        EXPECT_EQ(directional->fits, row.directionalFits) << row.name;
        EXPECT_TRUE(point->fits.empty()) << row.name;
        EXPECT_TRUE(plain->fits.empty()) << row.name;
        EXPECT_EQ(active(layer), (std::vector<RenderLight*>{point, plain, directional})) << row.name;
        layer.removeAllChildren();
    }
    graphics().shadowsMode = 0;
    graphics().cascadedShadows = false;
}

TEST_F(LayerLights, ShadowsFitThisFramesCameraAndOnlyTheLayersOwnLights) {
    graphics().shadowsMode = 2;
    graphics().cascadedShadows = true;
    Layer3D world, other;
    world.addChild(own(new DisplayObject()));
    auto* sun = new Light(Light::Directional);
    world.addLight(sun);
    sun->setCastsShadows(true);
    sun->direction[0] = 0.3f;
    sun->direction[1] = 1.0f;
    sun->direction[2] = 0.2f;
    auto* elsewhere = new ShadowFitLog(Light::Directional);
    other.addLight(elsewhere);
    elsewhere->setCastsShadows(true);
    DisplayObject::flushInvalidations();
    world.camera->setPosition(0.0f, 50.0f, 0.0f);
    world.render();
    // The camera moves and turns between frames: the next frame's cascades
    // follow it.
    world.camera->setPosition(400.0f, 80.0f, -250.0f);
    world.camera->setRotation(20.0f, 35.0f, 0.0f);
    world.render();
    // A light of no layer, fitted by hand to the camera as it stands.
    Light reference(Light::Directional);
    reference.setCastsShadows(true);
    std::copy(sun->direction, sun->direction + 3, reference.direction);
    reference.updateShadowMatrices(world.camera, true);
    for (int c = 0; c < Light::kCascades; ++c) {
        for (int i = 0; i < 16; ++i) {
            EXPECT_FLOAT_EQ(sun->cascadeViewProjection[c][i], reference.cascadeViewProjection[c][i]) << c << " " << i;
        }
    }
    EXPECT_TRUE(elsewhere->fits.empty()) << "another layer's light";
    world.removeAllChildren();
    graphics().shadowsMode = 0;
    graphics().cascadedShadows = false;
}

TEST_F(LayerLights, TheTwoDLayerRebuildsItsLightsWhenItRenders) {
    Layer2D layer;
    layer.addChild(own(new DisplayObject()));
    auto* light = new Light(Light::Point);
    layer.addLight(light);
    EXPECT_TRUE(active(layer).empty());
    DisplayObject::flushInvalidations();
    layer.render();
    EXPECT_EQ(active(layer), (std::vector<RenderLight*>{light}));
    layer.removeAllChildren();
}

TEST_F(LayerLights, TheMainLightPrefersTheThreeDLayerThenDirectionalLights) {
    Layer3D world;
    Layer flat;  // not a 3D layer
    auto* point = new Light(Light::Point);
    auto* directional = new Light(Light::Directional);
    world.addLight(point);
    flat.addLight(directional);
    point->setCastsShadows(true);
    directional->setCastsShadows(true);
    EXPECT_EQ(Light::findMainLight(), directional);
    // A directional light of the 3D layer wins over the flat one.
    auto* worldDirectional = new Light(Light::Directional);
    world.addLight(worldDirectional);
    worldDirectional->setCastsShadows(true);
    EXPECT_EQ(Light::findMainLight(), worldDirectional);
    world.destroyLight(worldDirectional);
    flat.removeLight(directional);
    EXPECT_EQ(Light::findMainLight(), point);
    delete directional;
}

// Light selection over a 3D layer's real lights: the camera looks along +z
// at an object at the origin, so a light behind the object has a positive
// influence key and one between camera and object a negative one.
class LayerLightSelection : public DisplayGraphicsTest {
protected:
    void SetUp() override {
        DisplayGraphicsTest::SetUp();
        createShaderTypes();
        layer = new Layer3D();
        layer->camera->setPosition(0.0f, 0.0f, -100.0f);
        object = new DisplayObject();
        layer->addChild(object);
        record = object->addRenderRecord();
        record->material.setLayerSlot(uint32_t(layer->layerIndex()));
        record->material.setLightingEnabled(true);
        record->material.setReceivesShadows(true);
        object->lightCategoryMask = 2;
        // Twelve point lights; 3 out of reach; 1, 6 and 10 in category 1,
        // 6 and 10 in front of the object (10 the most so), 1 behind it.
        for (int i = 0; i < 12; ++i) {
            auto* l = new Light(Light::Point);
            const float z = i == 6 ? -40.0f : i == 10 ? -150.0f : 10.0f + float(i);
            l->setPosition(float(i), 0.0f, i == 3 ? 900.0f : z);
            if (i == 1 || i == 6 || i == 10) l->setCategoryBits(1 | 2);
            layer->addLight(l);
            lights.push_back(l);
        }
    }
    void TearDown() override {
        layer->removeAllChildren();
        delete object;
        delete layer;
        releaseShaderTypes();
        graphics().shadowsMode = 0;
        DisplayGraphicsTest::TearDown();
    }
    void select() {
        const float point[3] = {0.0f, 0.0f, 0.0f};
        object->selectLights(layer->selectableLights(), point, false, true, record, 1.0f);
    }
    uint16_t id(int i) const { return lights[size_t(i)]->lightId; }

    Layer3D* layer = nullptr;
    DisplayObject* object = nullptr;
    RenderRecord* record = nullptr;
    std::vector<Light*> lights;
};

TEST_F(LayerLightSelection, NineOfTheLayersLightsStayAndTheSortedFirstInTheMaskIsMain) {
    select();
    // In reach in list order: 0-2 and 4-11; the walk stops at nine (0-2, 4-9),
    // before light 10, which would sort first. Light 6 sorts before light 1
    // (a negative key before positive ones).
    EXPECT_EQ(record->material.mainLightId, id(6));
    std::vector<uint16_t> further(record->material.secondaryLights.begin(),
                                  record->material.secondaryLights.end());
    EXPECT_EQ(further, (std::vector<uint16_t>{id(0), id(1), id(2), id(4), id(5), id(7), id(8), id(9)}));
}

TEST_F(LayerLightSelection, ALightTurnedOffTakesNoSlot) {
    // Nine lights behind the object, nearest first; eight slots.
    layer->destroyAllLights();
    lights.clear();
    for (int i = 0; i < 9; ++i) {
        auto* l = new Light(Light::Point);
        l->setPosition(0.0f, 0.0f, 10.0f + float(i));
        layer->addLight(l);
        lights.push_back(l);
    }
    object->maxLights = 8;
    object->extraLights = 0;
    lights[0]->turnOff();
    layer->rebuildActiveLights();
    select();
    std::vector<uint16_t> chosen;
    if (record->material.mainLightId) chosen.push_back(record->material.mainLightId);
    for (uint16_t light : record->material.secondaryLights) {
        if (light) chosen.push_back(light);
    }
    std::sort(chosen.begin(), chosen.end());
    std::vector<uint16_t> lit;
    for (int i = 1; i < 9; ++i) lit.push_back(id(i));
    std::sort(lit.begin(), lit.end());
    // The ninth-nearest light is in; every chosen light is one the renderer writes.
    EXPECT_EQ(chosen, lit);
    const std::vector<RenderLight*> written = active(*layer);
    for (int i = 1; i < 9; ++i) {
        EXPECT_NE(std::find(written.begin(), written.end(), lights[size_t(i)]), written.end()) << i;
    }
}

TEST_F(LayerLightSelection, TheVolumeShadowBitFollowsTheChosenCasters) {
    struct Row {
        const char* name;
        int caster;  // index into the lights
        int32_t shadowsMode;
        bool volumeBit;
    } rows[] = {
        {"chosen caster, volumes", 2, 1, true},
        {"chosen main light casting, volumes", 6, 1, true},
        {"chosen caster, shadow maps", 2, 2, false},
        {"chosen caster, shadows off", 2, 0, false},
        {"caster left out, volumes", 11, 1, false},
    };
    for (const Row& row : rows) {
        Light* caster = lights[size_t(row.caster)];
        caster->setCastsShadows(true);
        graphics().shadowsMode = row.shadowsMode;
        select();
        EXPECT_EQ((record->material.litKey.word0 & kKeyShadowVolumetric) != 0, row.volumeBit) << row.name;
        caster->setCastsShadows(false);
    }
}

}  // namespace
}  // namespace keld
