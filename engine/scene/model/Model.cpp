#include "engine/scene/model/Model.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Device.h"
#include "engine/display/DisplayKinds.h"
#include "engine/display/Layer.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/geometry/GeometryBufferRing.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/resources/model/KeldModel.h"
#include "engine/resources/model/KeldModelCollection.h"
#include "engine/resources/model/ModelData.h"
#include "engine/scene/animation/BoneController.h"
#include "engine/scene/animation/BoneControllerCollection.h"
#include "engine/scene/animation/SceneSkeletalController.h"

namespace keld {

Model::ModelList Model::allModels;

namespace {

// Cull-subtree bit a model sets at construction.
constexpr uint8_t kCullSubtreeModel = 0x2;

// Vertex buffers per ring: two where there is memory to let a frame fill one
// while the other is drawn.
int ringBufferCount() {
    Device* device = Device::instance();
    return device && device->ramMB > 800 ? 2 : 1;
}

}  // namespace

// --- Life --------------------------------------------------------------------------

Model::Model() { commonInit(); }

Model::Model(const std::string& name) {
    commonInit();
    if (!name.empty()) loadModel(name);
}

void Model::commonInit() {
    allModels.append(this);
    className_ = "Model";
    kindCode = DisplayKind::kModel;
    collection = nullptr;
    modelData = ModelData::emptyModel();
    materialFrame = 0;
    modelScale = 1.0f;
    playbackSpeed = 1.0f;
    width = height = depthSize = 0.0f;
    dimensionsInvalidatedList.append(this);
    setDepthEnabled(true, false);
    inputEnabled = 0;
    cullSubtree |= kCullSubtreeModel;
    flags |= kFlagModel;
}

Model::~Model() {
    allModels.remove(this);
    disablePreRenderCallback();
    unloadModel();
    drawOwner = Reference();
    dimensionsInvalidatedList.remove(this);
}

Model* cloneModelAs(const std::string& name, Model* model) { return model ? model->cloneAs(name, true) : nullptr; }

Model* Model::cloneAs(const std::string& name, bool copyFrame) {
    auto* clone = new Model(name);
    clone->notifiesLayerQueue = notifiesLayerQueue;
    if (reflectionDisabled && !clone->reflectionDisabled) clone->setReflectionDisabled(true);
    clone->excludedLightCategories = excludedLightCategories;
    clone->setCastsShadows(castsShadows != 0, false);
    clone->setReceivesShadows(receivesShadows != 0, false);
    if (!shaderName.empty()) clone->setShaderName(shaderName);
    clone->setOutlineVisible(getOutline() != nullptr);
    clone->setOutlineColor(outlineColor, outlineAlpha);
    clone->setOutlineWidth(outlineWidth);
    if (copyFrame) {
        clone->setFrame(hasSkeletalAnimation() ? -1.0f : frameTime);
        clone->followAncestorLevel = 1;
    }
    clone->play();
    return clone;
}

// --- Resource ------------------------------------------------------------------------

void Model::loadModel(const std::string& name) {
    if (name == modelName) return;
    const bool wasPlaying = playing != 0;
    unloadModel();
    if (name.empty()) return;
    ModelData* data = ModelData::acquire(name);
    if (!data) {
        modelData = ModelData::emptyModel();
        return;
    }
    modelData = data;
    modelName = name;
    materialFrame = 0;
    DisplayObject::setFrame(0.0f);
    meshSettings.clear();
    animationLabel.clear();
    firstFrame = 0;
    lastFrame = int16_t(followFrameLimit);
    modelData->addUser(this);
    finishLoad();
    if (wasPlaying) play();
}

void Model::unloadModel() {
    DisplayObject::stop();
    modelName.clear();
    setCollection(nullptr);
    // Pointers into the settings of the old resource's meshes.
    settingsByMesh.clear();
    pickSettingsByMesh.clear();
    if (modelData && modelData != ModelData::emptyModel()) {
        ModelData* data = modelData;
        data->removeUser(this);
        data->releaseUse();
    }
    modelData = ModelData::emptyModel();
}

void Model::onModelDataLoaded() { finishLoad(); }

void Model::onModelDataUnloaded() { setCollection(nullptr); }

KeldModelCollection* Model::getCollection() const {
    if (!modelData || levelOfDetail < 0 || levelOfDetail >= int32_t(modelData->collections.size())) return nullptr;
    return modelData->collections[size_t(levelOfDetail)];
}

void Model::finishLoad() {
    KeldModelCollection* reference = modelData ? modelData->collection.get() : nullptr;
    if (!reference) return;
    KeldModelCollection* current = getCollection();
    if (current && !current->bones.empty() && !boneControllers) {
        boneControllers = std::make_unique<animation::BoneControllerCollection>(current);
        skeletalView = std::make_unique<animation::SceneSkeletalController>(boneControllers.get());
        boneController = skeletalView.get();
    }
    buildSettingsPointers();

    const int32_t wanted = requestedLevelOfDetail;
    requestedLevelOfDetail = wanted == -1 ? -2 : -1;
    finishingLoad = 1;
    setLevelOfDetail(wanted);
    finishingLoad = 0;

    sizeToBounds();

    animationFrameCount = reference->frameCount();
    followFrameLimit = reference->frameCount() - 1;
    const bool skeletal = hasSkeletalAnimation();
    if (!skeletal && frameTime > float(lastFrame)) setFrame(float(lastFrame));

    animation::BoneController* track = leafTrack();
    const std::string label =
        skeletal ? (track ? track->getCurrentAnimationName() : std::string()) : animationLabel;
    const float frame = skeletal ? -1.0f : frameTime;
    if (label.empty()) {
        playAnimation(std::string(), 0.0f);
        setFrame(frame);
    } else if (hasAnimationNamed(label)) {
        playAnimation(label, 0.0f);
        const float first = skeletal ? -1.0f : float(firstFrame);
        const float last = skeletal ? -1.0f : float(lastFrame);
        setFrame(std::max(std::min(frame, last), first));
    } else {
        playAnimation(std::string(), 0.0f);
    }
    if (skeletal && track) {
        track->loop = stopAtEnd == 0;
        track->loopFade = 0.0f;
    }
    if (attachmentsPending) {
        for (auto& [object, point] : attachPointByObject) placeAttachment(point, object);
        updateAttachments();
        attachmentsPending = 0;
    }
}

void Model::dropBoneControllers() {
    boneController = nullptr;
    followedBoneController = nullptr;
    skeletalView.reset();
    if (!boneControllers) return;
    // Cut loose now, freed in the frame's deferred-delete pass: a caller up
    // the stack may still be inside it. Its skeleton may go before then, so
    // it forgets that too.
    animation::BoneControllerCollection* old = boneControllers.release();
    while (old->firstFollower) old->firstFollower->follow(nullptr);
    old->follow(nullptr);
    old->modelCollection = nullptr;
    old->destroyLater();
}

MeshSettings& Model::settingsFor(const std::string& meshName) { return meshSettings[meshName]; }

void Model::buildSettingsPointers() {
    if (KeldModelCollection* pick = modelData->hitCollection.get()) {
        pickSettingsByMesh.assign(pick->meshes.size(), nullptr);
        for (size_t i = 0; i < pick->meshes.size(); ++i) pickSettingsByMesh[i] = &settingsFor(pick->meshes[i]->name);
    }
    if (KeldModelCollection* reference = modelData->collection.get()) {
        settingsByMesh.assign(reference->meshes.size(), nullptr);
        for (size_t i = 0; i < reference->meshes.size(); ++i) {
            settingsByMesh[i] = &settingsFor(reference->meshes[i]->name);
        }
    }
}

void Model::setLevelOfDetail(int32_t level) {
    if (level == requestedLevelOfDetail) return;
    if (level < 0 || level > 2) return;
    requestedLevelOfDetail = level;
    levelOfDetail = level;
    KeldModelCollection* chosen = nullptr;
    if (modelData && modelData->collection) {
        if (level == 2 && modelData->lowCollection) {
            chosen = modelData->lowCollection.get();
            levelOfDetail = 2;
        } else if (level >= 1 && modelData->mediumCollection) {
            chosen = modelData->mediumCollection.get();
            levelOfDetail = 1;
        } else {
            chosen = modelData->collection.get();
            levelOfDetail = 0;
        }
    }
    setCollection(chosen);
}

void Model::setCollection(KeldModelCollection* newCollection) {
    usesEnvironmentReflection = 0;
    collection = newCollection;
    if (!newCollection) {
        resetUnitScale();
        // Records before the rings they draw from.
        for (RenderRecord* record : renderRecords) delete record;
        renderRecords.clear();
        resizeRings(shadowGeometryRings, 0);
        resizeRings(meshRings, 0);
        materialRows.clear();
        primaryRecord = nullptr;
        dropBoneControllers();
        deleteCasterJobs();
        casterJobsBuilt = 0;
        for (auto& records : shadowRecords) resizeRecords(records, 0);
        resizeRecords(obscuredRecords, 0);
        resizeRecords(maskRecords, 0);
        drawEntryByMesh.clear();
        drawEntries.clear();
        ++cullVolumeStamp;
        currentDrawEntry = nullptr;
        flags &= ~uint32_t(kFlagDrawable);
        return;
    }
    applyUnitScale();
    // The silhouettes of the old meshes go; buildRenderRecords makes them
    // again from the new ones, whatever the mesh count.
    resizeRecords(obscuredRecords, 0);
    resizeRecords(maskRecords, 0);
    buildRenderRecords();
    rebuildDrawList();
    for (size_t i = 0; i < newCollection->meshes.size(); ++i) copyMeshMaterial(i);
}

// --- Records -------------------------------------------------------------------------

void Model::resizeRecords(std::vector<RenderRecord*>& records, size_t count) {
    while (records.size() > count) {
        delete records.back();
        records.pop_back();
    }
    while (records.size() < count) {
        auto* record = new RenderRecord();
        record->owner = this;
        records.push_back(record);
    }
}

void Model::resizeRings(std::vector<GeometryBufferRing*>& rings, size_t count) {
    while (rings.size() > count) {
        delete rings.back();
        rings.pop_back();
    }
    while (rings.size() < count) rings.push_back(new GeometryBufferRing(ringBufferCount()));
}

void Model::buildRenderRecords() {
    if (!collection) return;
    ++recordBuilds;
    const size_t n = collection->meshes.size();
    if (flags & kFlagObscured) onObscuredChanged();
    onMaskIdAssigned();
    drawEntryByMesh.resize(n, nullptr);
    resizeRecords(renderRecords, n);
    primaryRecord = n ? renderRecords[0] : nullptr;
    materialRows.resize(n, 0);
    resizeRings(shadowGeometryRings, n);
    resizeRings(meshRings, n);
    const int ringCount = ringBufferCount();
    for (size_t i = 0; i < n; ++i) {
        KeldModel* mesh = collection->meshes[i];
        RenderRecord* record = renderRecords[i];
        record->setGeometry(ringCount, mesh->geometry, mesh->drawRange, meshRings[i], false, 0);
        record->owner = this;
        record->instanceIndex = mesh->boneBinding;
        record->vertexCount = mesh->vertexCount;
        record->frameStamp = 0;
    }
    rebuildShadows();
}

void Model::rebuildDrawList() {
    if (!collection) return;
    ++drawListBuilds;
    const size_t n = collection->meshes.size();
    ++cullVolumeStamp;
    drawEntries.assign(n, DrawEntry{});
    drawEntryByMesh.assign(n, nullptr);
    size_t filled = 0;
    for (size_t i = 0; i < n; ++i) {
        KeldModel* mesh = collection->meshes[i];
        MeshSettings& settings = settingsFor(mesh->name);
        if (!settings.visible || !drawsMesh(*mesh)) continue;
        DrawEntry& entry = drawEntries[filled++];
        entry.mesh = mesh;
        entry.meshMaterial = mesh->material;
        entry.record = i < renderRecords.size() ? renderRecords[i] : nullptr;
        entry.settings = &settings;
        entry.culled = 0;
    }
    drawEntries.resize(filled);
    // Pointers only once the vector no longer moves.
    for (DrawEntry& entry : drawEntries) drawEntryByMesh[size_t(entry.mesh->index)] = &entry;
    currentDrawEntry = nullptr;
    if (filled) {
        flags |= kFlagDrawable;
    } else {
        flags &= ~uint32_t(kFlagDrawable);
    }
    onFrameChanged();
    requestCasterRefresh();
}

// --- Mesh settings ---------------------------------------------------------------------

MeshSettings* Model::findMeshSettings(const std::string& meshName) {
    auto it = meshSettings.find(meshName);
    return it == meshSettings.end() ? nullptr : &it->second;
}

std::string Model::getMeshSettingsName(int32_t index) const {
    const size_t at = index < 1 ? 0 : size_t(index);
    if (at >= meshSettings.size()) return {};
    return std::next(meshSettings.begin(), std::ptrdiff_t(at))->first;
}

bool Model::setMeshSettingsFlag(const std::string& meshName, MeshFlag field, uint8_t value) {
    MeshSettings& settings = settingsFor(meshName);
    uint8_t* target = field == MeshFlag::Visible          ? &settings.visible
                      : field == MeshFlag::CastsNoShadow ? &settings.castsNoShadow
                                                         : &settings.receivesNoShadow;
    if (*target == value) return false;
    *target = value;
    return true;
}

void Model::setMeshVisible(const std::string& meshName, bool visible) {
    if (setMeshSettingsFlag(meshName, MeshFlag::Visible, visible)) rebuildDrawList();
}

void Model::setAllMeshesVisible(bool visible) {
    if (!collection || collection->meshes.empty()) return;
    bool changed = false;
    for (KeldModel* mesh : collection->meshes) {
        changed = setMeshSettingsFlag(mesh->name, MeshFlag::Visible, visible) || changed;
    }
    if (changed) rebuildDrawList();
}

void Model::setMeshesVisibleByPrefix(const std::string& prefix, bool visible) {
    bool changed = false;
    for (auto& [name, settings] : meshSettings) {
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        if (settings.visible != uint8_t(visible)) {
            settings.visible = uint8_t(visible);
            changed = true;
        }
    }
    if (changed) rebuildDrawList();
}

void Model::setMeshCastsNoShadow(const std::string& meshName, bool value) {
    if (setMeshSettingsFlag(meshName, MeshFlag::CastsNoShadow, value)) requestCasterRefresh();
}

void Model::setMeshReceivesNoShadow(const std::string& meshName, bool value) {
    if (setMeshSettingsFlag(meshName, MeshFlag::ReceivesNoShadow, value)) updateShadowSettings();
}

void Model::setMeshColor(const std::string& meshName, uint32_t rgb) {
    if (MeshSettings* settings = findMeshSettings(meshName)) {
        settings->hasColor = 1;
        settings->color = rgb & 0xFFFFFF;
    }
}

void Model::setMeshesColorByPrefix(const std::string& prefix, uint32_t rgb) {
    for (auto& [name, settings] : meshSettings) {
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        settings.hasColor = 1;
        settings.color = rgb & 0xFFFFFF;
    }
}

bool Model::hasMesh(const std::string& meshName) const {
    KeldModelCollection* reference = modelData ? modelData->collection.get() : nullptr;
    if (!reference) return false;
    for (KeldModel* mesh : reference->meshes) {
        if (mesh->name == meshName) return true;
    }
    return false;
}

void Model::setRecordFlagRecursive(bool value) {
    if (recordFlag == uint8_t(value)) return;
    auto apply = [value](Model* model) {
        model->recordFlag = uint8_t(value);
        for (RenderRecord* record : model->renderRecords) {
            uint8_t& bits = record->material.drawableFlags;
            bits = uint8_t((bits & ~1u) | (value ? 1u : 0u));
        }
    };
    apply(this);
    for (DisplayObject* node = preorderNext; node && node != subtreeLast->preorderNext; node = node->preorderNext) {
        if (node->isModel()) apply(static_cast<Model*>(node));
    }
}

// --- Unit scale and scale shape ---------------------------------------------------------

void Model::applyUnitScale() {
    float u = modelScale;
    if (collection) {
        u = collection->positionScaleInverse * modelScale;
        // Stored positions carry the collection's offset; the world matrix takes it off.
        unitOffset = -collection->positionOffset;
        flags |= kFlagUnitScale;
    } else {
        unitOffset = 0.0f;
        if (u != 1.0f) {
            flags |= kFlagUnitScale;
        } else {
            flags &= ~uint32_t(kFlagUnitScale);
        }
    }
    unitScale = u;
    inverseUnitScale = 1.0f / u;
    cumulativeScaleCopy = cumulativeScale * u;
    markWorldMoved();
}

void Model::resetUnitScale() {
    unitScale = inverseUnitScale = 1.0f;
    unitOffset = 0.0f;
    cumulativeScaleCopy = cumulativeScale;
    flags &= ~uint32_t(kFlagUnitScale);
    markWorldMoved();
}

bool Model::isNonUniformScale(float sx, float sy, float sz) {
    auto clearlyApart = [](float a, float b) {
        const float ratio = std::fabs(a / b);
        return ratio >= 1.33333f || ratio <= 0.75f;
    };
    return clearlyApart(sx, sy) || clearlyApart(sx, sz) || clearlyApart(sy, sz);
}

void Model::updateCumulative() {
    DisplayObject::updateCumulative();
    const uint8_t shape = isNonUniformScale(scaleX, scaleY, scaleZ) ? 1 : 0;
    // Records carry no scale-shape byte yet; the model keeps it.
    nonUniformScale = shape;
    applyUnitScale();
}

void Model::updateCumulativeRoot() {
    DisplayObject::updateCumulativeRoot();
    const uint8_t shape = isNonUniformScale(scaleX, scaleY, scaleZ) ? 1 : 0;
    // Records carry no scale-shape byte yet; the model keeps it.
    nonUniformScale = shape;
    applyUnitScale();
}

// --- Other display-object steps ------------------------------------------------------------

void Model::onLayerChanged() {
    DisplayObject::onLayerChanged();
    const uint32_t slot = layer ? uint32_t(layer->layerIndex()) : 0u;
    for (auto& records : shadowRecords) {
        for (RenderRecord* record : records) record->material.setLayerSlot(slot);
    }
    for (RenderRecord* record : obscuredRecords) record->material.setLayerSlot(slot);
    for (RenderRecord* record : maskRecords) record->material.setLayerSlot(slot);
}

void Model::destroyRenderRecords() {
    DisplayObject::destroyRenderRecords();
    for (auto& records : shadowRecords) {
        for (RenderRecord* record : records) record->releaseGpuObjects();
    }
    for (GeometryBufferRing* ring : shadowGeometryRings) ring->releaseSlots();
    for (GeometryBufferRing* ring : meshRings) ring->releaseSlots();
}

void Model::updateLighting() {
    DisplayObject::updateLighting();
    updateShadowSettings();
}

void Model::refreshGraphicsState() {
    // Per-drawable entries cached from the meshes' material states.
    for (size_t i = 0; i < renderRecords.size(); ++i) {
        if (RenderRecord* record = renderRecords[i]) record->frameStamp = 0;
    }
    for (DrawEntry& entry : drawEntries) entry.culled = 0;
    cullFrame = 0;
    culledThisFrame = 0;
}

void Model::renderThroughOwner() {
    renderingThroughOwner = 1;
    renderVisit();
    renderingThroughOwner = 0;
}

int32_t Model::materialRow(int32_t meshIndex) const {
    return meshIndex >= 0 && size_t(meshIndex) < materialRows.size() ? materialRows[size_t(meshIndex)] : 0;
}

}  // namespace keld
