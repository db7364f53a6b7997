// A model's part in the two shadow techniques: the per-mesh caster jobs and
// receiver records of volumetric shadows, the caster records of the shadow
// map, the receiving state of its own records, the hand-over to the passes
// each frame (or once per volumetric reset for a model that stays in place),
// and the shadow cascade a draw entry falls into.
#include <algorithm>

#include "engine/app/Device.h"
#include "engine/core/os/Log.h"
#include "engine/display/Layer.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/geometry/Geometry.h"
#include "engine/graphics/geometry/GeometryBufferRing.h"
#include "engine/graphics/geometry/VertexAttributeArray.h"
#include "engine/graphics/material/DrawRange.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/objects/ShaderKeyBits.h"
#include "engine/graphics/queues/RenderQueueUnorderedBatch.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/resources/model/KeldModel.h"
#include "engine/resources/model/KeldModelCollection.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "engine/scene/model/Model.h"
#include "engine/scene/model/ShadowCasterJob.h"

namespace keld {

namespace {

// Built-in shaders of the shadow records.
constexpr int32_t kReceiverShader = 0;
constexpr int32_t kShadowMapShader = 3;
// Shadow data kinds a mesh prepares.
constexpr int kVolumetricData = 1;
constexpr int kShadowMapData = 2;
// Bits of a record's first material flag byte (any bit keeps it out of batches).
constexpr uint8_t kDrawMainGeometryCpuLess = 0x1;
constexpr uint8_t kDrawGpuOnly = 0x4;
constexpr uint8_t kDrawSkinnedPerVertex = 0x8;
// Far distance of the outside-the-view test of a handed-over caster.
constexpr float kCasterViewDistance = 1e9f;

int shadowMode() {
    IGraphics* graphics = graphicsInstance();
    return graphics ? graphics->shadowsMode : 0;
}

int shadowRingBufferCount() {
    Device* device = Device::instance();
    return device && device->ramMB > 800 ? 2 : 1;
}

void setDrawBit(MaterialState& m, uint8_t bit, bool on) {
    m.drawableFlags = uint8_t(on ? m.drawableFlags | bit : m.drawableFlags & ~bit);
}

// The index buffer has no processor copy, or drops it at upload.
bool lacksCpuIndices(const KdIndexBuffer* buffer) { return !buffer || !buffer->data() || buffer->freeAfterUpload; }

void transformPoint(const float* m, const float p[3], float out[3]) {
    for (int row = 0; row < 3; ++row) out[row] = m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + m[12 + row];
}

}  // namespace

// --- Set-up ---------------------------------------------------------------------------

bool Model::isVertexAnimated(const KeldModel& mesh) {
    return mesh.attributes[KeldModel::kSlotPosition].isAnimated();
}

const MaterialState* Model::shadowTemplateOf(KeldModel* mesh) const {
    return mesh ? mesh->materialState(materialFrame, 0) : nullptr;
}

void Model::applyShadowTextures(MaterialState& m) const {
    IGraphics* graphics = graphicsInstance();
    const int mode = graphics ? graphics->shadowsMode : 0;
    if (mode == 1) {
        m.setTexture(MaterialState::kSlotFourth, nullptr);
        m.setTexture(MaterialState::kSlotRenderer, graphics->volumetricShadowTexture());
    } else if (mode == 2) {
        m.setTexture(MaterialState::kSlotFourth, graphics->shadowMapTexture());
        m.setTexture(MaterialState::kSlotRenderer, nullptr);
    }
}

void Model::setRecordsReceiving(bool receiving) {
    for (size_t i = 0; i < renderRecords.size(); ++i) {
        MaterialState& m = renderRecords[i]->material;
        if (!receiving) {
            m.setReceivesShadows(false);
            m.setTexture(MaterialState::kSlotFourth, nullptr);
            m.setTexture(MaterialState::kSlotRenderer, nullptr);
            continue;
        }
        const MeshSettings* settings = i < settingsByMesh.size() ? settingsByMesh[i] : nullptr;
        m.setReceivesShadows(!(settings && settings->receivesNoShadow));
        applyShadowTextures(m);
    }
}

void Model::updateShadowSettings() {
    IGraphics* graphics = graphicsInstance();
    const int mode = shadowMode();
    const bool in3D = (flags & kFlagIn3DLayer) != 0;
    if (!collection || mode == 0 || !in3D || !(castsShadows || receivesShadows)) {
        setRecordsReceiving(false);
        resizeCasterJobs(0);
        for (auto& records : shadowRecords) resizeRecords(records, 0);
        if (preRenderListening && casterJobsSubmitted && mode != 0 && graphics) graphics->requestVolumetricReset();
        shadowMapCascadesBuilt = 0;
        casterJobsBuilt = 0;
        receiverRecordsBuilt = 0;
        casterJobsSubmitted = 0;
        return;
    }
    if (mode == 2) {
        if (castsShadows) setupShadowMapCasters(false);
        setRecordsReceiving(receivesShadows != 0);
        return;
    }
    setupShadowVolumes(false);
    setRecordsReceiving(receivesShadows != 0);
    if (preRenderListening && !casterJobsSubmitted && graphics) graphics->requestVolumetricReset();
}

void Model::rebuildShadows() {
    meshesWithoutShadowData.clear();
    const int mode = shadowMode();
    if (mode == 0 || !(flags & kFlagIn3DLayer) || !(castsShadows || receivesShadows)) return;
    if (mode == 2) {
        setupShadowMapCasters(true);
    } else if (mode == 1) {
        setupShadowVolumes(true);
    }
}

void Model::setupShadowMapCasters(bool force) {
    if (force) shadowMapCascadesBuilt = -1;
    const bool wanted = (flags & kFlagIn3DLayer) && castsShadows && shadowMode() == 2;
    const int32_t sets = wanted ? std::min(IGraphics::getShadowCasterSetCount(), int32_t(shadowRecords.size())) : 0;
    const size_t meshCount = collection ? collection->meshes.size() : 0;
    for (size_t c = 0; c < shadowRecords.size(); ++c) {
        resizeRecords(shadowRecords[c], int32_t(c) < sets ? meshCount : 0);
    }
    if (!castsShadows || shadowMapCascadesBuilt == sets) return;
    for (int32_t c = 0; c < sets; ++c) {
        for (size_t i = 0; i < meshCount; ++i) {
            KeldModel* mesh = collection->meshes[i];
            if (!mesh->isShadowDataReady(kShadowMapData)) mesh->prepareShadowData(kShadowMapData);
            setupShadowRecord(shadowRecords[size_t(c)][i], mesh, kShadowMapShader);
        }
    }
    shadowMapCascadesBuilt = sets;
    // Vector 0 now holds caster records, not receivers.
    receiverRecordsBuilt = 0;
}

void Model::setupShadowVolumes(bool force) {
    if (force) {
        casterJobsBuilt = 0;
        receiverRecordsBuilt = 0;
    }
    const size_t meshCount = collection ? collection->meshes.size() : 0;
    if (!castsShadows) {
        casterJobsBuilt = 0;
        resizeCasterJobs(0);
    } else if (!casterJobsBuilt) {
        casterJobsBuilt = 1;
        resizeCasterJobs(int32_t(meshCount));
        const float frame = hasSkeletalAnimation() ? -1.0f : frameTime;
        for (size_t i = 0; i < meshCount; ++i) {
            KeldModel* mesh = collection->meshes[i];
            if (!mesh->isShadowDataReady(kVolumetricData)) {
                mesh->prepareShadowData(kVolumetricData);
                const size_t own = size_t(mesh->index);
                if (own < renderRecords.size() && mesh->geometry) {
                    renderRecords[own]->material.setCullBackFaces(mesh->geometry->cullBackFaces != 0);
                }
            }
            ShadowCasterJob*& job = casterJobs[i];
            if (!mesh->isShadowDataReady(kVolumetricData) || !mesh->shadowPositions) {
                // Nothing to build a volume from: the mesh casts no shadow.
                reportMissingShadowData(mesh);
                if (job) job->unlink();
                delete job;
                job = nullptr;
                continue;
            }
            if (!job) job = new ShadowCasterJob();
            job->triangleCount = mesh->shadowTriangleCount;
            job->vertexData = mesh->shadowPositions;
            job->owner = this;
            job->indexData = mesh->shadowIndexBuffer;
            job->faceNormals = mesh->shadowFaceNormals.empty() ? nullptr : mesh->shadowFaceNormals.data();
            job->adjacency = mesh->shadowEdges.empty() ? nullptr : mesh->shadowEdges.data();
            job->frame = frame;
            job->outsideView = 0;
        }
    }
    if (receivesShadows && !receiverRecordsBuilt) {
        receiverRecordsBuilt = 1;
        resizeRecords(shadowRecords[0], meshCount);
        for (size_t c = 1; c < shadowRecords.size(); ++c) resizeRecords(shadowRecords[c], 0);
        for (size_t i = 0; i < meshCount; ++i) {
            setupShadowRecord(shadowRecords[0][i], collection->meshes[i], kReceiverShader);
            // Receivers lay down the depth the volumes are tested against.
            if (RenderRecord* receiver = shadowRecords[0][i]) receiver->material.setDepthEnabled(true);
        }
        // Vector 0 now holds receivers, not shadow-map casters.
        shadowMapCascadesBuilt = 0;
    } else if (!receivesShadows) {
        for (auto& records : shadowRecords) resizeRecords(records, 0);
        receiverRecordsBuilt = 0;
        shadowMapCascadesBuilt = 0;
    }
}

void Model::resizeCasterJobs(int32_t count) {
    const size_t n = size_t(std::max(count, 0));
    while (casterJobs.size() > n) {
        ShadowCasterJob* job = casterJobs.back();
        // The pass would read it after the model let it go.
        if (job) job->unlink();
        delete job;
        casterJobs.pop_back();
    }
    while (casterJobs.size() < n) casterJobs.push_back(new ShadowCasterJob());
}

void Model::deleteCasterJobs() {
    resizeCasterJobs(0);
    meshesWithoutShadowData.clear();
}

void Model::reportMissingShadowData(KeldModel* mesh) {
    auto& seen = meshesWithoutShadowData;
    if (std::find(seen.begin(), seen.end(), mesh) != seen.end()) return;
    seen.push_back(mesh);
    KELD_LOG_ERROR("mesh '%s' of '%s' has no shadow data: it casts and receives no shadow", mesh->name.c_str(),
                   modelName.c_str());
}

void Model::setupShadowRecord(RenderRecord* record, KeldModel* mesh, int32_t builtInShader) {
    if (!record || !mesh) return;
    const MaterialState* source = shadowTemplateOf(mesh);
    const bool alphaTested = source && (source->queueWord & kQueueDiscreteAlpha);
    const int rings = shadowRingBufferCount();
    const size_t own = size_t(mesh->index);
    GeometryBufferRing* meshRing = own < meshRings.size() ? meshRings[own] : nullptr;
    if (!alphaTested && !hasSkeletalAnimation()) {
        if (!mesh->shadowGeometry) mesh->prepareShadowData(kShadowMapData);
        if (!mesh->shadowGeometry || !mesh->shadowDrawRange) {
            // A record without geometry never reaches a pass.
            reportMissingShadowData(mesh);
            record->reset();
            record->owner = this;
            return;
        }
        GeometryBufferRing* ring = own < shadowGeometryRings.size() ? shadowGeometryRings[own] : nullptr;
        record->setGeometry(rings, mesh->shadowGeometry, mesh->shadowDrawRange, ring, false, 0);
        record->vertexCount = mesh->shadowVertexCount;
        const bool cpuLess = lacksCpuIndices(mesh->shadowIndexBuffer) || !mesh->shadowPositions ||
                             !mesh->shadowPositions->data;
        setDrawBit(record->material, kDrawGpuOnly, cpuLess);
    } else if (!alphaTested) {
        record->setGeometry(rings, mesh->geometry, mesh->drawRange, meshRing, false, 0);
        record->vertexCount = mesh->vertexCount;
        const bool perVertex = mesh->boneBinding == -1;
        record->material.setBonesEnabled(perVertex);
        setDrawBit(record->material, kDrawSkinnedPerVertex, perVertex);
        setDrawBit(record->material, kDrawGpuOnly, mesh->uploaded && !mesh->keepCpuCopy);
    } else {
        record->setGeometry(rings, mesh->geometry, mesh->drawRange, meshRing, false, 0);
        record->vertexCount = mesh->vertexCount;
        MaterialState& m = record->material;
        m.setTextureEnabled(true);
        m.setTexture(MaterialState::kSlotDiffuse, source->texture(MaterialState::kSlotDiffuse));
        const bool cpuLess = !mesh->attributes[KeldModel::kSlotPosition].data ||
                             !mesh->drawRange || lacksCpuIndices(mesh->drawRange->indexBuffer);
        setDrawBit(m, kDrawMainGeometryCpuLess, cpuLess);
    }
    record->owner = this;
    record->instanceIndex = mesh->boneBinding;
    record->material.setManualShaderById(builtInShader, 0);
    record->material.setLayerSlot(layer ? uint32_t(layer->layerIndex()) : 0u);
}

// --- Hand-over --------------------------------------------------------------------------

void Model::submitEntryShadowCasters(DrawEntry& entry) {
    currentDrawEntry = &entry;
    if (casterJobsBuilt) {
        submitShadowVolumeCaster(entry.record);
    } else if (shadowMapCascadesBuilt != 0) {
        submitShadowMapCasters(entry.record);
    }
}

void Model::submitRecordShadows(RenderRecord* record) {
    const int mode = shadowMode();
    if (!record || mode == 0 || !(flags & kFlagIn3DLayer)) return;
    if (record->material.queueWord & kQueueBlended) return;
    if (!castsShadows && !receivesShadows) return;
    if (mode == 1) {
        submitShadowVolumeCaster(record);
    } else if (mode == 2) {
        submitShadowMapCasters(record);
    }
}

void Model::submitShadowVolumeCaster(RenderRecord* record) {
    DrawEntry* entry = currentDrawEntry;
    IGraphics* graphics = graphicsInstance();
    if (!entry || !entry->mesh || !record || !graphics) return;
    KeldModel* mesh = entry->mesh;
    const size_t own = size_t(mesh->index);
    const bool castsNoShadow = entry->settings && entry->settings->castsNoShadow;
    const bool handsOver = !preRenderListening || isVertexAnimated(*mesh);
    if (castsShadows && !castsNoShadow && handsOver && !(record->material.queueWord & kQueueDiscreteAlpha)) {
        if (entry->culled && graphics->skipCulledShadowCasters) return;
        ShadowCasterJob* job = own < casterJobs.size() ? casterJobs[own] : nullptr;
        // A second visit in the frame finds the job listed already.
        if (job && job->vertexData && !job->isListed()) {
            const bool skeletal = hasSkeletalAnimation();
            job->frame = skeletal ? -1.0f : frameTime;
            job->outsideView = 0;
            Camera* camera = layer ? layer->camera : nullptr;
            if (camera && isMeshCulled(int32_t(own))) {
                const std::array<float, 4> sphere = mesh->boundSphereAtFrame(skeletal ? -1.0f : frameTime, modelScale);
                const float x = sphere[0] * inverseUnitScale - unitOffset;
                const float y = sphere[1] * inverseUnitScale - unitOffset;
                const float z = sphere[2] * inverseUnitScale - unitOffset;
                job->outsideView = camera->isSphereOutside(worldMatrix(), x, y, z, sphere[3], kCasterViewDistance);
            }
            graphics->frameCasters.push(job);
        }
    }
    if (entry->culled || !receiverRecordsBuilt) return;
    const MaterialState& m = record->material;
    const bool deferred = lightingMode() == 1;
    bool receives;
    if (materialRow(int32_t(own)) == 1) {
        receives = receivesShadows && !(deferred && graphics->perLightShadowVolumes);
    } else if (deferred) {
        // The deferred lights read the mask at every pixel and choose no
        // lights per drawable (no light key): a receiving mesh lays its
        // depth into the mask, or the shadow behind it shows on it.
        receives = receivesShadows && m.has(kMatReceivesShadows) && !graphics->perLightShadowVolumes;
    } else {
        receives = m.hasLitKey() && (m.litKey.word0 & kKeyShadowVolumetric);
    }
    if (!receives) return;
    RenderRecord* receiver = own < shadowRecords[0].size() ? shadowRecords[0][own] : nullptr;
    RenderQueueUnorderedBatch* queue = graphics->receiverQueue();
    if (!receiver || !receiver->geometry || !queue) return;
    receiver->material.setRenderingToCascadedShadowMap(false);
    // It draws into the shadow mask, never into a G-buffer: the key is the
    // receiver queue's, not its layer queue's.
    receiver->material.setQueueKey(queue->key());
    queue->add(*receiver);
}

void Model::submitShadowMapCasters(RenderRecord*) {
    DrawEntry* entry = currentDrawEntry;
    if (!entry || !entry->mesh || !castsShadows) return;
    if (entry->settings && entry->settings->castsNoShadow) return;
    if (!Light::findMainLight()) return;
    const size_t own = size_t(entry->mesh->index);
    const int32_t sets = std::min(IGraphics::getShadowCasterSetCount(), int32_t(shadowRecords.size()));
    for (int32_t c = 0; c < sets; ++c) {
        const auto& records = shadowRecords[size_t(c)];
        if (own >= records.size()) continue;
        RenderRecord* caster = records[own];
        if (!caster->geometry) continue;
        caster->material.setRenderingToCascadedShadowMap(true);
        const bool alphaTested = (caster->material.queueWord & kQueueDiscreteAlpha) != 0;
        if (RenderQueueUnorderedBatch* queue = IGraphics::shadowCasterQueue(2 * c + (alphaTested ? 1 : 0))) {
            queue->add(*caster);
        }
    }
}

// --- Pre-render hand-over ------------------------------------------------------------------

void Model::enablePreRenderCallback() {
    IGraphics* graphics = graphicsInstance();
    if (preRenderListening || !graphics) return;
    preRenderListening = 1;
    graphics->addEventListener(IGraphics::EVENT_VOLUMETRIC_RESET, SpecificFunctor<Model, void>(this, &Model::onPreRender));
    graphics->requestVolumetricReset();
}

void Model::disablePreRenderCallback() {
    if (!preRenderListening) return;
    preRenderListening = 0;
    if (IGraphics* graphics = graphicsInstance()) {
        graphics->removeEventListener(IGraphics::EVENT_VOLUMETRIC_RESET,
                                      SpecificFunctor<Model, void>(this, &Model::onPreRender));
        graphics->requestVolumetricReset();
    }
}

void Model::requestCasterRefresh() {
    if (!preRenderListening) return;
    if (IGraphics* graphics = graphicsInstance()) graphics->requestVolumetricReset();
}

void Model::onPreRender() {
    casterJobsSubmitted = 0;
    IGraphics* graphics = graphicsInstance();
    if (!graphics || !(flags & kFlagIn3DLayer) || shadowMode() != 1 || !castsShadows || !preRenderListening) return;
    const float frame = hasSkeletalAnimation() ? -1.0f : frameTime;
    for (DrawEntry& entry : drawEntries) {
        KeldModel* mesh = entry.mesh;
        if (!mesh || isVertexAnimated(*mesh)) continue;
        if (entry.settings && entry.settings->castsNoShadow) continue;
        const MaterialState* source = shadowTemplateOf(mesh);
        if (source && (source->queueWord & kQueueDiscreteAlpha)) continue;
        const size_t own = size_t(mesh->index);
        ShadowCasterJob* job = own < casterJobs.size() ? casterJobs[own] : nullptr;
        if (!job || !job->vertexData) continue;
        job->frame = frame;
        if (graphics->staticCasters.push(job)) casterJobsSubmitted = 1;
    }
}

// --- Cascades -----------------------------------------------------------------------------

int Model::getLightingBounds() {
    const DrawEntry* entry = currentDrawEntry;
    if (!entry) return 0;
    float p[3];
    transformPoint(worldMatrix(), entry->sphereCenter, p);
    return Light::lightingCascadeOf(layer ? layer->camera : nullptr, p, entry->sphereRadius);
}

}  // namespace keld
