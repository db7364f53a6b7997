// A Model in the layers' render walk: the per-entry cull test, the visit with
// its three cull modes and stored results, the preparation and submission of
// each visible entry's record, the blended parts of a model in a 2D layer,
// and the silhouette (obscured) and stencil-mask records.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "WorldMarksCheck.h"
#include "engine/app/ApplicationBootUpInterface.h"
#include "engine/core/math/Matrix.h"
#include "engine/core/os/Log.h"
#include "engine/display/Layer.h"
#include "engine/display/Layer2D.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/geometry/Geometry.h"
#include "engine/graphics/geometry/GeometryBufferRing.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/queues/RenderQueue.h"
#include "engine/graphics/queues/RenderQueueUnorderedBatch.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/resources/model/KeldModel.h"
#include "engine/resources/model/KeldModelCollection.h"
#include "engine/scene/BoundingBox3D.h"
#include "engine/scene/Camera.h"
#include "engine/scene/CameraFrustum.h"
#include "engine/scene/model/Model.h"

namespace keld {

namespace {

// Silhouettes are drawn where the depth test fails: "greater" replaces the
// depth function.
constexpr uint64_t kSilhouetteDepthFunction = uint64_t(kCompareGreater) << kStateDepthFunctionShift;

Vector3 transformPoint(const float* m, const float p[3]) {
    return {m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12], m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
            m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]};
}

bool skipsCulledCasters() {
    const IGraphics* graphics = graphicsInstance();
    return !graphics || graphics->skipCulledShadowCasters != 0;
}

// The clip-rectangle test: the sphere's pixel square against the rectangle,
// then the entry's box against the volume the rectangle cuts from the view.
bool outsideClipRect(const Camera& camera, const float* world, const DrawEntry& entry, float radius,
                     const ClipRect& clip) {
    if (clip.width == kInvisibleWidth) return true;
    const ViewportRect viewport = renderViewport();
    if (viewport.width <= 0 || viewport.height <= 0) return false;
    const Vector3 centre = transformPoint(world, entry.sphereCenter);
    const float* b = camera.rotationBasis();
    const Vector3 forward{-b[2], -b[5], -b[8]};
    const Vector3 eye = camera.getPosition();
    const bool ortho = camera.isOrthographic();
    const float depth = ortho ? 1.0f : (centre - eye).dot(forward);
    // A centre at or behind the eye has no pixel square; the box test decides.
    if (ortho || depth > 1e-6f) {
        const float scaleX = ortho ? 2.0f * camera.orthoHalfWidth() : 2.0f * camera.tangentX();
        const float scaleY = ortho ? 2.0f * camera.orthoHalfHeight() : 2.0f * camera.tangentY();
        if (scaleX > 0.0f && scaleY > 0.0f) {
            const Camera::Pixel p = camera.worldToScreenPixels(centre.x, centre.y, centre.z);
            const float x = float(p.x + viewport.x), y = float(p.y + viewport.y);
            const float rx = float(viewport.width) * radius / (scaleX * depth);
            const float ry = float(viewport.height) * radius / (scaleY * depth);
            const float left = float(clip.x), bottom = float(clip.y);
            const float right = left + float(clip.width), top = bottom + float(clip.height);
            if (x + rx < left || x - rx > right || y + ry < bottom || y - ry > top) return true;
        }
    }

    BoundingBox3D box;
    box.setAxisAligned(entry.boundsMin[0], entry.boundsMin[1], entry.boundsMin[2], entry.boundsMax[0],
                       entry.boundsMax[1], entry.boundsMax[2]);
    box.transform(world);
    // The rays through the rectangle's corners, from pixels to view units.
    const float toViewX = camera.viewWidth() / float(viewport.width);
    const float toViewY = camera.viewHeight() / float(viewport.height);
    const float xs[2] = {float(clip.x - viewport.x) * toViewX, float(clip.x + clip.width - viewport.x) * toViewX};
    const float ys[2] = {float(clip.y - viewport.y) * toViewY, float(clip.y + clip.height - viewport.y) * toViewY};
    const float nearDistance = camera.nearDistance(), farDistance = camera.farDistance();
    Camera& rays = const_cast<Camera&>(camera);
    BoundingBox3D volume;
    for (int i = 0; i < 8; ++i) {
        // Corners 0-3 on the far plane, 4-7 on the near one; bit 1 right, bit 0 top.
        const Camera::Ray ray = rays.screenToWorldRay(false, false, xs[(i >> 1) & 1], ys[i & 1]);
        const bool nearCorner = (i & 4) != 0;
        float t;
        if (ortho) {
            t = nearCorner ? 0.0f : farDistance - nearDistance;
        } else {
            // A perspective ray reaches the near plane at 1.
            t = nearCorner ? 1.0f : (nearDistance > 0.0f ? farDistance / nearDistance : 1.0f);
        }
        volume.corners[i] = ray.start + ray.direction * t;
    }
    volume.updateNormals();
    return !box.overlaps(volume);
}

}  // namespace

// --- Culling -------------------------------------------------------------------------------

const float* Model::entryWorldCentre(const DrawEntry& entry) const {
    // Stamp 0 is a matrix never made by the pass: taken through each time.
    const uint64_t stamp = worldStamp;
    if (stamp == 0 || entry.centreStamp != stamp ||
        std::memcmp(entry.centreMadeFrom, entry.sphereCenter, sizeof entry.sphereCenter) != 0) {
        // The arithmetic of the camera's sphere test and of transformPoint.
        const float local[4] = {entry.sphereCenter[0], entry.sphereCenter[1], entry.sphereCenter[2], 1.0f};
        float world[4];
        transformVector4(world, local, worldMatrix());
        std::memcpy(entry.worldCentre, world, sizeof entry.worldCentre);
        std::memcpy(entry.centreMadeFrom, entry.sphereCenter, sizeof entry.centreMadeFrom);
        entry.centreStamp = stamp;
    }
#if KELD_VERIFY_WORLD_MARKS
    // A matrix written without a new stamp would leave the centre behind.
    const Vector3 fresh = transformPoint(worldMatrix(), entry.sphereCenter);
    const float now[3] = {fresh.x, fresh.y, fresh.z};
    if (std::memcmp(now, entry.worldCentre, sizeof now) != 0) {
        KELD_LOG_ERROR("a %s's world matrix changed without a new stamp: its cull centre is stale",
                       getClassName().c_str());
        std::abort();
    }
#endif
    return entry.worldCentre;
}

uint8_t Model::entrySphereSide(const DrawEntry& entry, const Camera& camera, float radius) const {
    const float* centre = entryWorldCentre(entry);
    LayerFrameStore& store = layer->frameStore();
    if (entry.cullSlotGeneration == store.cullSlotGeneration()) {
        const float now[5] = {centre[0], centre[1], centre[2], radius, farDistance};
        if (std::memcmp(store.cullSphere(entry.cullSlot), now, sizeof now) == 0) {
            const uint8_t side = store.takeCullSide(entry.cullSlot);
            if (side != LayerFrameStore::kSideUnknown) {
#if KELD_VERIFY_WORLD_MARKS
                if (side != uint8_t(camera.worldSphereSide(centre, radius, farDistance))) {
                    KELD_LOG_ERROR("a %s's cull side from its layer's test is not the camera's answer now",
                                   getClassName().c_str());
                    std::abort();
                }
#endif
                return side;
            }
            return uint8_t(camera.worldSphereSide(centre, radius, farDistance));
        }
    } else {
        entry.cullSlot = store.claimCullSlot();
        entry.cullSlotGeneration = store.cullSlotGeneration();
    }
    store.writeCullSphere(entry.cullSlot, centre, radius, farDistance);
    return uint8_t(camera.worldSphereSide(centre, radius, farDistance));
}

bool Model::cullTestEntry(const DrawEntry& entry) const {
    const Camera* camera = layer ? layer->camera : nullptr;
    if (!camera) return false;
    const float* world = worldMatrix();
    const float radius = entry.sphereRadius * cumulativeScale;
    if (flags & kFlagClip) return outsideClipRect(*camera, world, entry, radius, effectiveClipRect);
    const auto side = Camera::SphereSide(entrySphereSide(entry, *camera, radius));
    if (side == Camera::SphereSide::Outside) return true;
    // A sphere wholly inside holds mesh points inside, so the box overlaps
    // too: the box test only decides near the volume's faces.
    if (entry.boxTest && side == Camera::SphereSide::Crossing) {
        return !camera->worldSpaceVolume().intersectsBox(world, entry.boundsMin[0], entry.boundsMin[1],
                                                          entry.boundsMin[2], entry.boundsMax[0],
                                                          entry.boundsMax[1], entry.boundsMax[2]);
    }
    return false;
}

void Model::noteCulledVisit() { noteKeptVisit(false); }

void Model::noteKeptVisit(bool drawn) {
    // Only a plain model's visit is known here (a subclass may do more), and
    // only one that read its layer's slots, in a row.
    if (!layer || !(flags & kFlagIn3DLayer) || (flags & kFlagClip) || maskId != 0 || drawOwner ||
        drawEntries.empty() || typeid(*this) != typeid(Model))
        return;
    // Drawn: every entry's record prepared and submitted, as requeueDrawn
    // does again, with no state hook that may read what changed.
    if (drawn && ((flags & kFlagObscured) || subclassStateValue != 0)) return;
    LayerFrameStore& store = layer->frameStore();
    const uint64_t generation = store.cullSlotGeneration();
    const int32_t first = drawEntries.front().cullSlot;
    for (size_t k = 0; k < drawEntries.size(); ++k) {
        const DrawEntry& entry = drawEntries[k];
        if (entry.cullSlotGeneration != generation || entry.cullSlot != first + int32_t(k)) return;
        if (drawn && (entry.culled || !entry.record)) return;
    }
    if (drawn) {
        const bool noLights = layer->selectableLights().empty();
        for (const DrawEntry& entry : drawEntries) packRecord(entry, store, noLights);
        store.noteDrawnVisit(this, first, int32_t(drawEntries.size()), &Model::keepVisit);
    } else {
        store.noteCulledVisit(this, first, int32_t(drawEntries.size()), &Model::keepVisit);
    }
}

bool Model::keepVisit(DisplayObject* object, bool drawn) {
    // The class is Model itself (noteKeptVisit). What the layer's store does
    // not see: an owner that took the drawing since, a state hook, entries
    // made again.
    auto* model = static_cast<Model*>(object);
    if (model->heldForOwner() || model->subclassStateValue != 0 || model->drawEntries.empty()) return false;
    LayerFrameStore& store = model->layer->frameStore();
    const bool noLights = model->layer->selectableLights().empty();
    if (!drawn) {
#if KELD_VERIFY_WORLD_MARKS
        // Asked only to check, before a visit made all the same: the records
        // that would be queued from their packed data are noted, and their
        // visit's steps must leave them as packed (packRecord).
        for (const DrawEntry& entry : model->drawEntries) {
            if (model->packedRecordHolds(entry, store, noLights)) {
                store.packedRecord(entry.cullSlot)->heldFrame = renderFrameNumber();
            }
        }
#endif
        return true;
    }
    for (const DrawEntry& entry : model->drawEntries) {
        if (!entry.record) return false;
    }
    // renderVisit's steps for a model whose every entry is inside the view,
    // after the cull tests: a record whose material is as packed only joins
    // its queue again.
    for (DrawEntry& entry : model->drawEntries) {
        entry.culled = 0;
        model->currentDrawEntry = &entry;
        if (model->packedRecordHolds(entry, store, noLights)) {
            static_cast<RenderQueueUnorderedBatch*>(entry.record->material.queue())->addPrepared(*entry.record);
            store.countPackedRequeue();
            continue;
        }
        model->Model::prepareRenderRecord(entry.record);
        model->Model::submitRenderRecord(entry.record);
        model->packRecord(entry, store, noLights);
    }
    model->cullFrame = renderFrameNumber();
    model->culledThisFrame = 0;
    return true;
}

namespace {

// What makes a record's preparation and submission more than its queue's add
// (whatever the material's revision): lights to choose, a sort depth, a
// nested queue, shadows or a silhouette to hand over.
bool requeuedByItsAddAlone(const Model& model, const DrawEntry& entry, const MaterialState& m, bool noLights) {
    const IGraphics* graphics = graphicsInstance();
    const int32_t meshIndex = entry.mesh ? entry.mesh->index : -1;
    if (m.has(kMatLighting) && !noLights && model.materialRow(meshIndex) == 0) return false;
    if ((m.queueWord & kQueueBlended) || m.drawableFlags != 0) return false;
    if ((model.flags & kFlagObscured) || model.subclassStateValue != 0) return false;
    if (graphics && graphics->shadowsMode != 0 && (model.flags & kFlagIn3DLayer) &&
        (model.castsShadows || model.receivesShadows))
        return false;
    const RenderQueue* queue = m.queue();
    return queue && queue->takesPrepared && !(model.drawOrder >= 0 && queue->orderedContainer);
}

}  // namespace

bool Model::packedRecordHolds(const DrawEntry& entry, LayerFrameStore& store, bool noLights) {
    const LayerFrameStore::PackedRecord* packed = store.packedRecord(entry.cullSlot);
    RenderRecord* record = entry.record;
    if (!packed || !record || packed->record != record) return false;
    const MaterialState& m = record->material;
    // The revision follows the material's methods; the words, what is
    // written into it directly; the colour, the tint the preparation sets.
    if (m.revision != packed->revision || m.flags != packed->flags || m.queueWord != packed->queueWord ||
        m.color != packed->color || m.color != tintWord(entry.settings))
        return false;
    if (m.queue() != packed->queue || m.queue()->holds(*record)) return false;
    return requeuedByItsAddAlone(*this, entry, m, noLights) && m.programStillPrepared();
}

void Model::packRecord(const DrawEntry& entry, LayerFrameStore& store, bool noLights) {
    RenderRecord* record = entry.record;
    LayerFrameStore::PackedRecord packed;
    if (record) {
        const MaterialState& m = record->material;
        const GeometryBufferRing* ring = record->drawState.get();
        RenderQueue* queue = m.queue();
        if (queue && queue->holds(*record) && requeuedByItsAddAlone(*this, entry, m, noLights) &&
            (!ring || ring->frameSource == &frameTime) && m.color == tintWord(entry.settings) &&
            m.programStillPrepared()) {
            packed.record = record;
            packed.queue = queue;
            packed.revision = m.revision;
            packed.flags = m.flags;
            packed.queueWord = m.queueWord;
            packed.color = m.color;
            packed.lines[0] = &entry;
            packed.lines[1] = entry.settings;
        }
#if KELD_VERIFY_WORLD_MARKS
        // A record the check before this visit found as packed must come out
        // of the visit's own steps as it was: else it was queued with stale data.
        const LayerFrameStore::PackedRecord* before = store.packedRecord(entry.cullSlot);
        if (before && before->heldFrame == renderFrameNumber() &&
            (before->record != packed.record || before->revision != packed.revision ||
             before->flags != packed.flags || before->queueWord != packed.queueWord ||
             before->color != packed.color || before->queue != packed.queue)) {
            KELD_LOG_ERROR("a %s's record would have been queued again from stale packed data",
                           getClassName().c_str());
            std::abort();
        }
#endif
    }
    store.notePackedRecord(entry.cullSlot, packed);
}

bool Model::isMeshCulled(int32_t meshIndex) const {
    if (uint32_t(cullFrame) >= uint32_t(renderFrameNumber()) && culledThisFrame) return true;
    if (cullMode == 0 && meshIndex >= 0 && size_t(meshIndex) < drawEntryByMesh.size()) {
        if (const DrawEntry* entry = drawEntryByMesh[size_t(meshIndex)]) return entry->culled != 0;
    }
    return false;
}

// --- The render walk ------------------------------------------------------------------------

bool Model::renderVisit() {
    // The owner draws the model through renderThroughOwner; from here on the
    // model is drawn by whoever is walking.
    if (heldForOwner()) return false;
    if (!worldPassMadeMatrices || (worldMarks & kWorldMoved)) updateWorldMatrix();

    if (maskId != 0 && maskStencilOnly) {
        // A stencil-only mask draws nothing here; its shadows still fall.
        if (maskContentsFlag && (flags & kFlagDrawable)) {
            for (DrawEntry& entry : drawEntries) {
                currentDrawEntry = &entry;
                submitEntryShadowCasters(entry);
            }
        }
        if (!maskSkipsSubtree) return true;
        for (DisplayObject* n = this; n != visibleLast;) {
            n = n->visibleNext;
            if (!n) break;
            n->updateWorldMatrix();
        }
        return false;
    }
    if (!(flags & kFlagDrawable)) return true;
    const bool in3D = (flags & kFlagIn3DLayer) != 0;
    if (!in3D && notifiesLayerQueue && layer) layer->markOrderedQueueChanged();

    const int32_t frame = renderFrameNumber();
    bool stored;
    if (cullMode != 0) {
        stored = uint32_t(cullFrame) >= uint32_t(frame);
    } else {
        stored = cullFrame == -1 && culledThisFrame;
    }
    if (!stored && cullMode == 0) {
        bool allCulled = true;
        const bool casters = !skipsCulledCasters();
        for (DrawEntry& entry : drawEntries) {
            entry.culled = cullTestEntry(entry) ? 1 : 0;
            currentDrawEntry = &entry;
            if (!entry.culled) {
                allCulled = false;
                if (entry.record) {
                    prepareRenderRecord(entry.record);
                    submitRenderRecord(entry.record);
                }
            } else if (casters) {
                submitEntryShadowCasters(entry);
            }
        }
        cullFrame = frame;
        if (allCulled) {
            culledThisFrame = 1;
            if (!casters) noteCulledVisit();
            return !(cullSubtree & 1);
        }
        culledThisFrame = 0;
        // Queued for drawing, entry by entry.
        lastRenderFrame = frame;
        if (!in3D) flushTemporaryAlpha();
        noteKeptVisit(true);
        return true;
    }
    if (stored && culledThisFrame) {
        if (!skipsCulledCasters()) {
            for (DrawEntry& entry : drawEntries) {
                currentDrawEntry = &entry;
                submitEntryShadowCasters(entry);
            }
        }
        return !(cullSubtree & 1);
    }
    cullFrame = frame;
    culledThisFrame = 0;
    for (DrawEntry& entry : drawEntries) entry.culled = 0;
    render();
    return true;
}

void Model::render() {
    lastRenderFrame = renderFrameNumber();
    const bool in3D = (flags & kFlagIn3DLayer) != 0;
    if (!in3D && notifiesLayerQueue && layer) layer->markOrderedQueueChanged();
    const IGraphics* graphics = graphicsInstance();
    // With shadows on, a culled entry still goes through: its submission
    // only hands over its shadows.
    const bool culledToo = in3D && graphics && graphics->shadowsMode != 0;
    for (DrawEntry& entry : drawEntries) {
        if (entry.culled && !culledToo) continue;
        if (!entry.record) continue;
        currentDrawEntry = &entry;
        prepareRenderRecord(entry.record);
        submitRenderRecord(entry.record);
    }
    if (!in3D) flushTemporaryAlpha();
}

void Model::flushTemporaryAlpha() {
    auto* layer2D = dynamic_cast<Layer2D*>(layer);
    if (!layer2D) return;
    RenderQueue* gathered = layer2D->queue(Layer2D::kTempAlpha);
    RenderQueue* main = layer2D->queue(Layer2D::kMain);
    if (!gathered || !main || gathered->isEmpty()) return;
    // The walk reads each record's link before the main queue relinks it.
    RenderQueueIterator& it = gathered->createIterator();
    while (gathered->advanceIterator(it)) main->add(*it.current);
    gathered->clear();
}

// --- Preparation and submission ------------------------------------------------------------

bool Model::prepareRenderRecord(RenderRecord* record) {
    if (!record) return true;
    const DrawEntry* entry = currentDrawEntry;
    MaterialState& m = record->material;
    m.setColor(tintWord(entry ? entry->settings : nullptr));
    if (subclassStateValue != 0 && subclassStateHook) {
        ShaderStateKey key = m.stateKey;
        subclassStateHook(key, *this);
        // A changed key drops the program and binds again (unless held).
        m.updateStateKey(key);
    }
    const int32_t meshIndex = entry && entry->mesh ? entry->mesh->index : -1;
    // Rows other than 0 are drawn by passes that choose their own lights.
    if (materialRow(meshIndex) != 0) return true;
    if (entry && layer && m.has(kMatLighting)) {
        const float* centre = entryWorldCentre(*entry);
        selectLights(layer->selectableLights(), centre, m.has(kMatPixelInputs), true, record,
                     entry->sphereRadius * cumulativeScale);
    }
    return true;
}

void Model::submitRenderRecord(RenderRecord* record) {
    if (!record) return;
    if (GeometryBufferRing* ring = record->drawState.get()) ring->frameSource = &frameTime;
    const DrawEntry* entry = currentDrawEntry;
    if (entry && !entry->culled) {
        if (record->material.queueWord & kQueueBlended) {
            setDepthSortPoint(entry->sphereCenter[0], entry->sphereCenter[1], entry->sphereCenter[2], 1.0f);
            record->sortDepth = sortDepth;
        }
        record->submit(drawOrder, layer);
        if ((flags & kFlagObscured) && entry->mesh) {
            const size_t index = size_t(entry->mesh->index);
            if (index < obscuredRecords.size()) {
                RenderRecord* silhouette = obscuredRecords[index];
                if (GeometryBufferRing* ring = silhouette->drawState.get()) ring->frameSource = &frameTime;
                silhouette->sortDepth = record->sortDepth;
                silhouette->submit(drawOrder, layer);
            }
        }
    }
    submitRecordShadows(record);
}

// --- Silhouette and mask records ------------------------------------------------------------

void Model::setupSilhouetteRecord(RenderRecord* record, KeldModel* mesh) {
    mesh->buildShadowGeometry();
    setupShadowRecord(record, mesh, 0);
    record->material.setLayerSlot(layer ? uint32_t(layer->layerIndex()) : 0u);
    // A closed mesh shows only its front faces.
    if (mesh->geometry && mesh->geometry->cullBackFaces) record->material.setCullBackFaces(true);
}

void Model::onObscuredChanged() {
    if (!collection || !(flags & kFlagObscured)) {
        resizeRecords(obscuredRecords, 0);
        return;
    }
    // The silhouettes draw the shadow geometry: switching shadows off must
    // not free it under them.
    collection->setKeepShadowData(true);
    const size_t n = collection->meshes.size();
    if (obscuredRecords.size() == n) return;
    resizeRecords(obscuredRecords, n);
    for (size_t i = 0; i < n; ++i) {
        RenderRecord* record = obscuredRecords[i];
        setupSilhouetteRecord(record, collection->meshes[i]);
        MaterialState& m = record->material;
        m.setRenderState((m.renderState & ~kStateDepthFunction) | kSilhouetteDepthFunction);
        if (graphicsApi() == kGraphicsApiMetal) m.clearManualShader();
        m.addQueueFlags(kQueueObscured);
    }
}

void Model::onMaskIdAssigned(bool force) {
    if (!collection || (maskId == 0 && !force)) {
        resizeRecords(maskRecords, 0);
        return;
    }
    collection->setKeepShadowData(true);
    const size_t n = collection->meshes.size();
    if (maskRecords.size() == n) return;
    resizeRecords(maskRecords, n);
    for (size_t i = 0; i < n; ++i) setupSilhouetteRecord(maskRecords[i], collection->meshes[i]);
}

void Model::drawDirect(const ShaderStateKey& target) {
    const int32_t frame = renderFrameNumber();
    if (uint32_t(cullFrame) >= uint32_t(frame) && culledThisFrame) return;
    if (!(flags & kFlagVisibleThread)) return;
    const bool everyEntry = maskStencilOnly && maskId != 0 && maskSkipsSubtree;
    for (DrawEntry& entry : drawEntries) {
        if (entry.culled && !everyEntry) continue;
        if (maskId == 0) onMaskIdAssigned(true);
        const size_t index = entry.mesh ? size_t(entry.mesh->index) : maskRecords.size();
        if (index >= maskRecords.size()) continue;
        RenderRecord* record = maskRecords[index];
        MaterialState& m = record->material;
        m.setQueueKey(target);
        m.setRenderState(m.renderState | kStateDepthTest);
        if (GeometryBufferRing* ring = record->drawState.get()) ring->frameSource = &frameTime;
        m.prepareProgram();
        record->draw();
    }
}

}  // namespace keld
