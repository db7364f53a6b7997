// How a Model shapes the material of each mesh's render record: the copy of
// the mesh's material template, the model's and the renderer's adjustments,
// and the model-wide switches.

#include <algorithm>
#include <cmath>

#include "engine/app/ApplicationBootUpInterface.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/display/Layer.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/GraphicsStartup.h"
#include "engine/graphics/geometry/Geometry.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/renderer/RenderSettings.h"
#include "engine/resources/model/KeldModel.h"
#include "engine/resources/model/KeldModelCollection.h"
#include "engine/resources/model/KeldModelMaterial.h"
#include "engine/resources/model/ModelData.h"
#include "engine/scene/model/Model.h"

namespace keld {

namespace {

// What the renderer's settings switch off for models: normal maps (low
// lighting 2), reflections (low lighting 3 or reflection level 0) and
// specular (low lighting 4).
struct RendererSwitches {
    bool normalMapsOff = false;
    bool reflectionsOff = false;
    bool specularOff = false;
    bool fogOn = false;
    float specularLevel = 1.0f;
    float glossMultiplier = 1.0f;
    float glossAdd = 0.0f;
    int32_t shadowsMode = 0;
    int32_t environmentMaps = 0;
    KdTexture* environmentCube = nullptr;
};

RendererSwitches rendererSwitches() {
    RendererSwitches s;
    IGraphics* graphics = graphicsInstance();
    if (!graphics) return s;
    const RenderSettings* settings = graphics->renderSettings();
    s.normalMapsOff = settings->lowLighting2;
    s.reflectionsOff = settings->lowLighting3 || settings->reflectionLevel == 0;
    s.specularOff = settings->lowLighting4;
    s.fogOn = settings->fogEnabled;
    s.specularLevel = graphics->globalSpecularIntensity;
    s.glossMultiplier = graphics->globalGlossMultiplier;
    s.glossAdd = graphics->globalGlossAdd;
    s.shadowsMode = graphics->shadowsMode;
    s.environmentMaps = graphics->environmentMapCount;
    s.environmentCube = graphics->environmentCubeTexture;
    return s;
}

uint32_t layerSlotOf(const Layer* layer) { return layer ? uint32_t(layer->layerIndex()) : 0u; }

// The template of a mesh for a material frame and row; null when the mesh has none.
MaterialState* templateOf(KeldModel* mesh, int32_t frame, int32_t row) {
    return mesh ? mesh->materialState(frame, row) : nullptr;
}

}  // namespace

void Model::copyMeshMaterial(size_t meshIndex) {
    if (!collection || meshIndex >= collection->meshes.size() || meshIndex >= renderRecords.size()) return;
    KeldModel* mesh = collection->meshes[meshIndex];
    RenderRecord* record = renderRecords[meshIndex];
    if (MaterialState* source = templateOf(mesh, materialFrame, materialRow(int32_t(meshIndex)))) {
        record->material.copyFrom(*source, layerSlotOf(layer));
    }
    record->material.resetShaderState();
    applyMeshMaterial(record, mesh, record->material);
}

void Model::applyMeshMaterial(RenderRecord* record, KeldModel* mesh, MaterialState& m) {
    const RendererSwitches r = rendererSwitches();
    const bool in3D = (flags & kFlagIn3DLayer) != 0;
    const bool metal = graphicsApi() == kGraphicsApiMetal;
    const int32_t meshIndex = mesh ? mesh->index : -1;

    // 1-2. Layer slot and the environment cube.
    m.setLayerSlot(layerSlotOf(layer));
    if (m.has(kMatReflectionMap) && r.environmentMaps > 0) {
        m.setTexture(MaterialState::kSlotReflectionMap, r.environmentCube);
    }
    // 3. Shadows.
    if (r.shadowsMode != 0 && in3D && receivesShadows) {
        const MeshSettings* settings =
            meshIndex >= 0 && size_t(meshIndex) < settingsByMesh.size() ? settingsByMesh[size_t(meshIndex)] : nullptr;
        m.setReceivesShadows(!(settings && settings->receivesNoShadow));
        applyShadowTextures(m);
    }
    // 4. Model and renderer switches.
    if (ignoreLighting) m.setLightingEnabled(false);
    if (reflectionDisabled || r.reflectionsOff) m.setReflectionMapEnabled(false);
    if (specularDisabled || r.specularOff) m.setSpecularEnabled(false);
    if (r.normalMapsOff) m.setNormalMapEnabled(false);
    // 6. Fog.
    if (in3D && !ignoresFog && r.fogOn) m.setFogEnabled(true);
    // 7. Specular level, on the byte just copied from the template (so a
    // second application starts from the template again, never compounds).
    if (!metal) m.setSpecularIntensity(float(m.specularIntensity) * 0.1f * r.specularLevel);
    // 8. Gloss: a gloss map replaces the gloss scalar.
    if (m.has(kMatGlossMap)) {
        m.setBrightnessPercent(0);
        if (std::fabs(r.glossMultiplier) >= 0.01f) {
            if (std::fabs(r.glossMultiplier - 1.0f) >= 0.01f) m.setGlossMultiplyEnabled(true);
            if (std::fabs(r.glossAdd) >= 0.01f) m.setGlossAddEnabled(true);
        } else {
            m.setGlossMapEnabled(false);
            m.setGlossAddEnabled(false);
            m.setGlossMultiplyEnabled(false);
        }
    }
    // 9. Wireframe and colour overlay.
    if (wireframe) {
        m.setLineWidthEnabled(true);
        m.setLineWidth(lineWidth);
    }
    if (colorOverlayOn) m.setColorOverlay(true, colorOverlayMode);
    // 10. Tint of a drawn mesh.
    const DrawEntry* entry =
        meshIndex >= 0 && size_t(meshIndex) < drawEntryByMesh.size() ? drawEntryByMesh[size_t(meshIndex)] : nullptr;
    if (entry) m.setColor(tintWord(entry->settings));
    // 11.
    if (m.has(kMatReflectionMap)) usesEnvironmentReflection = 1;
    // 12. Queue and render-state options.
    m.addQueueFlags(kQueueTemporaryAlpha);
    if (flags & kFlagDrawFirst) m.setOpaqueFirst(true);
    m.setStencilMask(maskOwner ? maskOwner->maskId : 0, maskInverted != 0, false);
    // Only a closed mesh asks for culling; an open one keeps the template's.
    if (mesh && mesh->geometry && mesh->geometry->cullBackFaces) m.setCullBackFaces(true);
    if (flags & kFlagClip) m.setScissorRect(clipRect.x, clipRect.y, clipRect.width, clipRect.height);
    m.drawableFlags = uint8_t((m.drawableFlags & ~1u) | (recordFlag ? 1u : 0u));
    // 13.
    m.updateAlphaTest();
    m.updateTransparency();
    m.syncUnlitQueueFlag();
    m.setDepthEnabled(depthForced != 0);
    if (onTop) {
        m.setTop(true);
    } else if (onBottom) {
        m.setBottom(true);
    }
    if (depthWriteDisabled) {
        m.addQueueFlags(kQueueNoDepthWrite);
        m.setDepthWriteDisabled(true);
    }
    // 14.
    selectShader(record);
}

uint32_t Model::tintWord(const MeshSettings* settings) const {
    const uint32_t rgb = settings && settings->hasColor ? settings->color : uint32_t(getColor()) & 0xFFFFFF;
    return (rgb << 8) | alphaByte;
}

void Model::setMaterialFrame(int32_t index) {
    if (index < 0 || index == materialFrame) return;
    if (!modelData || !modelData->collection) {
        materialFrame = 0;
        return;
    }
    if (index > 0 && collection) {
        const int32_t count = collection->textureSetCount();
        if (index >= count) index = std::max(count - 1, 0);
    }
    materialFrame = index;
    for (size_t j = 0; j < renderRecords.size(); ++j) copyMeshMaterial(j);
}

int32_t Model::getMaterialFrameCount() const {
    KeldModelCollection* reference = modelData ? modelData->collection.get() : nullptr;
    return reference ? reference->textureSetCount() : 0;
}

void Model::setReflectionDisabled(bool on) {
    if (reflectionDisabled == uint8_t(on)) return;
    reflectionDisabled = uint8_t(on);
    for (size_t j = 0; j < renderRecords.size(); ++j) {
        MaterialState* md = collection && j < collection->meshes.size()
                                ? templateOf(collection->meshes[j], materialFrame, materialRow(int32_t(j)))
                                : nullptr;
        renderRecords[j]->material.setReflectionMapEnabled(!on && md && md->has(kMatReflectionMap));
    }
}

void Model::setSpecularDisabled(bool on) {
    if (specularDisabled == uint8_t(on)) return;
    specularDisabled = uint8_t(on);
    for (size_t j = 0; j < renderRecords.size(); ++j) {
        MaterialState* md = collection && j < collection->meshes.size()
                                ? templateOf(collection->meshes[j], materialFrame, materialRow(int32_t(j)))
                                : nullptr;
        renderRecords[j]->material.setSpecularEnabled(!on && md && md->has(kMatSpecular));
    }
}

void Model::onMaterialRefresh() {
    const RendererSwitches r = rendererSwitches();
    for (size_t j = 0; j < renderRecords.size(); ++j) {
        MaterialState* md = collection && j < collection->meshes.size()
                                ? templateOf(collection->meshes[j], materialFrame, materialRow(int32_t(j)))
                                : nullptr;
        if (!md) continue;
        MaterialState& m = renderRecords[j]->material;
        m.setNormalMapEnabled(!r.normalMapsOff && md->has(kMatNormalMap));
        m.setReflectionMapEnabled(!(reflectionDisabled || r.reflectionsOff) && md->has(kMatReflectionMap));
        m.setSpecularEnabled(!(specularDisabled || r.specularOff) && md->has(kMatSpecular));
    }
}

void Model::applySpecular(float level) {
    for (DrawEntry& entry : drawEntries) {
        if (!entry.record || !entry.meshMaterial) continue;
        entry.record->material.setSpecularIntensity(level * entry.meshMaterial->specularIntensity);
    }
}

void Model::applyGloss(float multiplier, float addend) {
    for (DrawEntry& entry : drawEntries) {
        if (!entry.record) continue;
        MaterialState& m = entry.record->material;
        if (std::fabs(multiplier) < 0.01f) {
            m.setGlossMapEnabled(false);
            m.setGlossAddEnabled(false);
            m.setGlossMultiplyEnabled(false);
            continue;
        }
        const int32_t j = entry.mesh ? entry.mesh->index : -1;
        MaterialState* md = templateOf(entry.mesh, materialFrame, materialRow(j));
        m.setGlossMapEnabled(md && md->has(kMatGlossMap));
        m.setGlossMultiplyEnabled(std::fabs(multiplier - 1.0f) >= 0.01f);
        m.setGlossAddEnabled(std::fabs(addend) >= 0.01f);
    }
}

void Model::refreshEnvironmentReflections() {
    IGraphics* graphics = graphicsInstance();
    KdTexture* texture =
        graphics && graphics->environmentMapCount > 0 ? graphics->environmentCubeTexture : nullptr;
    for (Model* model = allModels.head(); model; model = ModelList::next(model)) {
        if (!model->usesEnvironmentReflection) continue;
        for (RenderRecord* record : model->renderRecords) {
            record->material.setTexture(MaterialState::kSlotReflectionMap, texture);
        }
    }
}

namespace {

void installHook() { setEnvironmentReflectionHook(&Model::refreshEnvironmentReflections); }
void removeHook() { setEnvironmentReflectionHook(nullptr); }

INITIALIZER(installHook, removeHook);

}  // namespace

}  // namespace keld
