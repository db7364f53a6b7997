// The bone palette of a skeletal model: sized for the skeleton, computed at
// most once per rendered frame, and what the renderer reads of it for
// vertex-skinned and bone-bound meshes.

#include <algorithm>
#include <mutex>
#include <set>
#include <string>

#include "engine/core/os/Log.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/objects/KdUniformBuffer.h"
#include "engine/resources/model/KeldModel.h"
#include "engine/resources/model/KeldModelCollection.h"
#include "engine/resources/model/ModelData.h"
#include "engine/scene/animation/BoneControllerCollection.h"
#include "engine/scene/model/Model.h"

namespace keld {

namespace {

// What the shader's bones block holds: the palette's first matrices.
constexpr uint32_t kBonesBytes = uint32_t(Model::kMaxBones) * 16 * sizeof(float);

std::set<std::string, std::less<>>& reportedSkeletons() {
    static auto* reported = new std::set<std::string, std::less<>>();
    return *reported;
}

// A skeleton too large for the shader's palette is reported once per
// collection name, however many models show it.
void reportOversizedSkeleton(const KeldModelCollection& c) {
    std::set<std::string, std::less<>>& reported = reportedSkeletons();
    if (reported.count(c.name)) return;
    reported.insert(c.name);
    KELD_LOG_ERROR("%s: %d bones, more than the %d the shader skins; its skinned meshes are not drawn",
                   c.name.c_str(), int(c.bones.size()), int(Model::kMaxBones));
}

}  // namespace

void Model::forgetSkeletonReports() { reportedSkeletons().clear(); }

bool Model::hasSkeletalAnimation() const { return collection && !collection->bones.empty(); }

bool Model::hasAnimation() const {
    const KeldModelCollection* c = modelData ? modelData->collection.get() : nullptr;
    if (!c) return false;
    if (!c->bones.empty()) return true;
    // Named clips play even on rigid meshes: dummies, parts and clip ends
    // follow the frame.
    if (!c->animationRanges.empty()) return true;
    for (const KeldModel* mesh : c->meshes) {
        if (!mesh) continue;
        if (mesh->attributes[0].blockCount > 1 || mesh->attributes[1].blockCount > 1) return true;
    }
    return false;
}

bool Model::skinsOnShader() const { return !collection || int32_t(collection->bones.size()) <= kMaxBones; }

bool Model::drawsMesh(const KeldModel& mesh) const { return mesh.boneBinding >= 0 || skinsOnShader(); }

animation::BoneControllerCollection* Model::ancestorSkeleton() const {
    animation::BoneControllerCollection* found = nullptr;
    int32_t counted = 0;
    for (DisplayObject* at = parent; at && counted < followAncestorLevel; at = at->parent) {
        if (!at->isModel()) continue;
        auto* model = static_cast<Model*>(at);
        if (!model->boneControllers) continue;
        found = model->boneControllers.get();
        ++counted;
    }
    return found;
}

void Model::updateSkinning() {
    if (!boneControllers || !hasSkeletalAnimation()) return;
    const int frame = renderFrameNumber();
    const int32_t bones = int32_t(collection->bones.size());
    const int32_t needed = std::max(kMaxBones, bones);
    if (bonePaletteFrame == frame && skinningMatrices && paletteBones >= needed) return;

    if (followAncestorLevel > 0) {
        animation::BoneControllerCollection* target = ancestorSkeleton();
        // Compared with what the controllers follow now, which a destroyed
        // ancestor's collection clears; a refused follow (it would close a
        // loop) is tried again next frame.
        if (target != boneControllers->parent) boneControllers->follow(target);
        followedBoneController = boneControllers->parent;
    }
    // One matrix per bone: a skeleton larger than the shader's palette must
    // not write past it.
    if (!skinningMatrices || paletteBones < needed) {
        skinningMatrices.reset(new float[size_t(needed) * 16]());
        paletteBones = needed;
        // The skinning block reads the palette in place: not the freed one.
        if (skinningBuffer) skinningBuffer->setDataReference(skinningMatrices.get(), kBonesBytes);
    }
    if (bones > kMaxBones) reportOversizedSkeleton(*collection);
    bonePaletteFrame = frame;
    ++paletteComputations;
    collection->computeSkinMatrices(*boneControllers, skinningMatrices.get());
    // New content: an upload stamped earlier this frame no longer holds.
    if (skinningBuffer) skinningBuffer->frameStamp = -1;
}

const float* Model::instanceMatrix(int32_t index) const {
    if (index < 0 || index >= paletteBones || !skinningMatrices) return nullptr;
    return skinningMatrices.get() + size_t(index) * 16;
}

}  // namespace keld
