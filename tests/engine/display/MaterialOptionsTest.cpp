// The per-object material options pushed to every render record, their
// subtree forms, and the renderer's shadow event.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "RecordTestSupport.h"
#include "engine/display/Layer.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/renderer/RenderSettings.h"

namespace keld::testing {
namespace {

// Takes material maps, as sprites and primitives do, and counts its shadow
// and detail-group calls.
struct MaterialOptionsMapObject : DisplayObject {
    bool maps = true;
    bool effect = false;
    int shadowUpdates = 0;
    int32_t timeGroup = -1;
    bool supportsMaterialMaps() const override { return maps; }
    void updateShadowSettings() override { ++shadowUpdates; }
    bool isEffect() const override { return effect; }
    void setTimeGroup(int32_t group) override { timeGroup = group; }
};

class MaterialOptions : public DisplayGraphicsTest {
protected:
    // An object with two records, under `parent` when given.
    MaterialOptionsMapObject* withRecords(DisplayObject* parent = nullptr) {
        auto* o = own(new MaterialOptionsMapObject());
        if (parent) parent->addChild(o);
        o->addRenderRecord();
        o->addRenderRecord();
        return o;
    }
    static bool everyRecord(DisplayObject* o, const std::function<bool(const MaterialState&)>& test) {
        for (RenderRecord* r : o->renderRecords) {
            if (!test(r->material)) return false;
        }
        return !o->renderRecords.empty();
    }
};

TEST_F(MaterialOptions, OnTopCountsOnceAndMarksTheSubtree) {
    const int32_t before = DisplayObject::onTopCount;
    MaterialOptionsMapObject* root = withRecords();
    MaterialOptionsMapObject* child = withRecords(root);
    MaterialOptionsMapObject* grandchild = withRecords(child);
    auto top = [](const MaterialState& m) { return (m.queueWord & kQueueTop) != 0; };
    root->setOnTop(true);
    root->setOnTop(true);
    EXPECT_EQ(DisplayObject::onTopCount, before + 1);
    EXPECT_TRUE(everyRecord(grandchild, top));
    EXPECT_EQ(grandchild->onTopInherited, 1);
    // A node on top by itself stays on top when the root is not any more.
    child->setOnTop(true);
    root->setOnTop(false);
    EXPECT_EQ(DisplayObject::onTopCount, before + 1);
    EXPECT_FALSE(everyRecord(root, top));
    EXPECT_EQ(root->onTopInherited, 0);
    EXPECT_TRUE(everyRecord(grandchild, top));
    child->toggleOnTop();
    EXPECT_EQ(DisplayObject::onTopCount, before);
    EXPECT_FALSE(everyRecord(grandchild, top));
    EXPECT_EQ(grandchild->onTopInherited, 0);
    // Bottom likewise, with its own queue bit.
    root->setOnBottom(true);
    EXPECT_TRUE(everyRecord(grandchild, [](const MaterialState& m) { return (m.queueWord & kQueueBottom) != 0; }));
    root->setOnBottom(false);
    EXPECT_FALSE(everyRecord(grandchild, [](const MaterialState& m) { return (m.queueWord & kQueueBottom) != 0; }));
    // An object that dies on top leaves the count.
    child->setOnTop(true);
    delete root;
    deleteDeferredObjects();
    EXPECT_EQ(DisplayObject::onTopCount, before);
}

TEST_F(MaterialOptions, DepthWritesOffOnEveryRecord) {
    MaterialOptionsMapObject* o = withRecords();
    o->setDepthWriteDisabled(true);
    EXPECT_TRUE(everyRecord(o, [](const MaterialState& m) {
        return (m.queueWord & kQueueNoDepthWrite) && (m.renderState & 0x8000000) && m.has(kMatDepthWriteDisabled);
    }));
    o->setDepthWriteDisabled(false);
    EXPECT_TRUE(everyRecord(o, [](const MaterialState& m) {
        return !(m.queueWord & kQueueNoDepthWrite) && !(m.renderState & 0x8000000) && !m.has(kMatDepthWriteDisabled);
    }));
}

TEST_F(MaterialOptions, OptionsReachEveryRecordOfTheNodesTheyName) {
    struct Row {
        const char* name;
        std::function<void(MaterialOptionsMapObject* root)> apply;
        // Checked on the child's records (the subtree forms) or the root's.
        bool onChild;
        std::function<bool(const MaterialState&)> expected;
    };
    const Row rows[] = {
        {"alpha blending", [](MaterialOptionsMapObject* r) { r->setAlphaBlending(true); }, false,
         [](const MaterialState& m) { return m.has(kMatAlphaBlending); }},
        {"lighting back on", [](MaterialOptionsMapObject* r) { r->setIgnoreLighting(true), r->setIgnoreLighting(false); }, false,
         [](const MaterialState& m) { return m.has(kMatLighting) && !(m.queueWord & kQueueUnlit); }},
        {"depth forced, recursive", [](MaterialOptionsMapObject* r) { r->setDepthEnabled(true, true); }, true,
         [](const MaterialState& m) { return m.has(kMatDepthForced); }},
        {"draw first, recursive", [](MaterialOptionsMapObject* r) { r->setDrawFirst(true); }, true,
         [](const MaterialState& m) { return (m.queueWord & kQueueOpaqueFirst) != 0; }},
        {"draw first cleared", [](MaterialOptionsMapObject* r) { r->setDrawFirst(true), r->clearDrawFirst(true); }, true,
         [](const MaterialState& m) { return !(m.queueWord & kQueueOpaqueFirst); }},
        {"colour overlay, recursive", [](MaterialOptionsMapObject* r) { r->setColorOverlay(3, true); }, true,
         [](const MaterialState& m) { return m.has(kMatColorOverlay) && m.colorOverlayMode == 3; }},
        {"colour overlay cleared", [](MaterialOptionsMapObject* r) { r->setColorOverlay(3, true), r->clearColorOverlay(true); }, true,
         [](const MaterialState& m) { return !m.has(kMatColorOverlay); }},
        {"colour overlay, this node only", [](MaterialOptionsMapObject* r) { r->setColorOverlay(3, false); }, true,
         [](const MaterialState& m) { return !m.has(kMatColorOverlay); }},
        {"wireframe", [](MaterialOptionsMapObject* r) { r->setWireframe(true, true, 2.5f); }, true,
         [](const MaterialState& m) {
             return (m.drawBits & kDrawLineMode) && (m.drawBits & kDrawLineWidth) == 5 &&
                    (m.queueWord & kQueueManualShader);
         }},
        {"wireframe off", [](MaterialOptionsMapObject* r) { r->setWireframe(true, true, 0), r->setWireframe(false, true, 0); }, true,
         [](const MaterialState& m) { return !(m.drawBits & kDrawLineMode) && !(m.queueWord & kQueueManualShader); }},
        {"flat colour", [](MaterialOptionsMapObject* r) { r->setFlatColor(0x102030, true); }, true,
         [](const MaterialState& m) { return (m.queueWord & kQueueManualShader) != 0; }},
        {"flat colour cleared",
         [](MaterialOptionsMapObject* r) { r->setFlatColor(0x102030, true), r->clearFlatColor(0x102030, true); }, true,
         [](const MaterialState& m) { return !(m.queueWord & kQueueManualShader); }},
        {"shader by name", [](MaterialOptionsMapObject* r) { r->setShaderName("custom"); }, false,
         [](const MaterialState& m) { return (m.queueWord & kQueueManualShader) != 0; }},
        {"front faces culled", [](MaterialOptionsMapObject* r) { r->cullFrontFaces = 1, r->applyCullFaceOverride(); }, false,
         [](const MaterialState& m) { return m.has(kMatCullSideGiven) && !m.has(kMatCullBack); }},
        {"cull override removed",
         [](MaterialOptionsMapObject* r) { r->cullFrontFaces = 1, r->applyCullFaceOverride(), r->cullFrontFaces = 0, r->applyCullFaceOverride(); },
         false, [](const MaterialState& m) { return !m.has(kMatCullSideGiven); }},
    };
    for (const Row& row : rows) {
        MaterialOptionsMapObject* root = withRecords();
        MaterialOptionsMapObject* child = withRecords(root);
        row.apply(root);
        EXPECT_TRUE(everyRecord(row.onChild ? child : root, row.expected)) << row.name;
    }
}

TEST_F(MaterialOptions, MaterialScalarInPercentOnlyWhereMapsAreTaken) {
    MaterialOptionsMapObject* o = withRecords();
    o->setMaterialScalar(1.5f);
    EXPECT_EQ(o->primaryRecord->material.brightnessPercent, 150);
    EXPECT_FLOAT_EQ(o->getMaterialScalar(), 1.5f);
    MaterialOptionsMapObject* plain = withRecords();
    plain->maps = false;
    plain->setMaterialScalar(1.5f);
    EXPECT_EQ(plain->primaryRecord->material.brightnessPercent, 100);
    EXPECT_EQ(plain->getMaterialScalar(), 0.0f);
}

TEST_F(MaterialOptions, SpecularAndGlossOnThePrimaryRecord) {
    MaterialOptionsMapObject* o = withRecords();
    graphics().globalSpecularIntensity = 2.0f;
    o->setSpecular(0.5f);
    const MaterialState& m = o->primaryRecord->material;
    EXPECT_TRUE(m.has(kMatSpecular));
    EXPECT_EQ(m.specularIntensity, 10);  // 2 x 0.5 = 1.0
    // Steps below 0.01 are no change.
    o->setSpecular(0.505f);
    EXPECT_EQ(o->specularStrength, 0.5f);
    o->applyGloss(1.5f, 0.2f);
    EXPECT_TRUE(m.has(kMatGlossMultiply) && m.has(kMatGlossAdd));
    o->applyGloss(0.0f, 0.2f);
    EXPECT_FALSE(m.has(kMatGlossMultiply) || m.has(kMatGlossAdd));
}

TEST_F(MaterialOptions, DrawOrderAndDetailGroupsDownTheTree) {
    MaterialOptionsMapObject* root = withRecords();
    MaterialOptionsMapObject* child = withRecords(root);
    MaterialOptionsMapObject* effect = withRecords(child);
    effect->effect = true;
    root->setDrawOrder(4, false);
    EXPECT_EQ(root->drawOrder, 4);
    EXPECT_EQ(child->drawOrder, -1);
    root->setDrawOrder(6, true);
    EXPECT_EQ(effect->drawOrder, 6);
    root->setDetailGroupRecursive(2);
    EXPECT_EQ(effect->timeGroup, 2);
    EXPECT_EQ(child->timeGroup, -1);
}

TEST_F(MaterialOptions, ShadowObjectsHearTheRenderersShadowEventWhileTheyNeedIt) {
    MaterialOptionsMapObject* o = withRecords();
    auto changed = [this] { graphics().dispatchEvent(IGraphics::EVENT_SHADOWS_CHANGED, nullptr); };
    o->setCastsShadows(true, false);
    EXPECT_EQ(o->shadowUpdates, 1);
    o->setReceivesShadows(true, false);
    EXPECT_EQ(o->shadowUpdates, 2);
    changed();
    EXPECT_EQ(o->shadowUpdates, 3);  // one listener, however many reasons
    o->setCastsShadows(false, false);
    changed();
    EXPECT_EQ(o->shadowUpdates, 5);
    o->setReceivesShadows(false, false);
    changed();
    EXPECT_EQ(o->shadowUpdates, 6);
    EXPECT_EQ(o->graphicsListenerActive, 0);
    // A dying object stops listening.
    o->setCastsShadows(true, false);
    delete o;
    changed();
}

TEST_F(MaterialOptions, FogFollowsTheRendererOptionInThreeDLayers) {
    auto* layer = own(new Layer());
    layer->flags |= kFlagIn3DLayer;
    MaterialOptionsMapObject* o = withRecords(layer);
    o->flags |= kFlagIn3DLayer;
    graphics().renderSettings()->fogEnabled = true;
    o->updateFog();
    EXPECT_TRUE(everyRecord(o, [](const MaterialState& m) { return m.has(kMatFog); }));
    o->setIgnoreFogRecursive(true, true);
    EXPECT_TRUE(everyRecord(o, [](const MaterialState& m) { return !m.has(kMatFog); }));
    o->setIgnoreFogRecursive(false, true);
    graphics().renderSettings()->fogEnabled = false;
    o->updateFog3D();
    EXPECT_TRUE(everyRecord(o, [](const MaterialState& m) { return !m.has(kMatFog); }));
}

}  // namespace
}  // namespace keld::testing
