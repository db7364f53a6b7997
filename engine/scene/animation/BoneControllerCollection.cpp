#include "engine/scene/animation/BoneControllerCollection.h"

#include <utility>

#include "engine/core/os/Log.h"
#include "engine/resources/model/KeldModelCollection.h"
#include "engine/scene/animation/AnimationSet.h"

namespace keld::animation {

BoneControllerCollection::BoneControllerCollection(const KeldModelCollection* model) : modelCollection(model) {
    loadAnimationSets();
    controllers.push_back(std::make_unique<BoneController>(this, model ? model->name : std::string()));
    ControllerGroup own;
    own.controller = controllers.front().get();
    fillGroup(own, model && !model->bones.empty() ? std::string_view(model->bones.front().name) : std::string_view());
    groups.push_back(std::move(own));
}

BoneControllerCollection::~BoneControllerCollection() {
    while (firstFollower) firstFollower->follow(nullptr);
    unlinkFromParent();
    controllers.clear();
}

void BoneControllerCollection::fillGroup(ControllerGroup& target, std::string_view name) {
    target.entry.controller = target.controller;
    target.entry.furtherBones.clear();
    if (!modelCollection) {
        target.group = BoneGroup{};
        target.group.name = std::string(name);
        target.entry.firstBone = -1;
        return;
    }
    const int32_t leftOut = fillBoneGroup(target.group, *modelCollection, name);
    if (leftOut > 0 && !loggedSkippedBones_) {
        loggedSkippedBones_ = true;
        KELD_LOG_ERROR("%s: %d bones past index %d take no animation", modelCollection->name.c_str(), int(leftOut),
                       int(BoneGroup::kMaxLocalIndex));
    }
    target.entry.firstBone = target.group.rootBone;
    for (const uint32_t bone : target.group.bones) {
        const int32_t local = BoneGroup::localIndexOf(bone);
        if (local != target.group.rootBone) target.entry.furtherBones.push_back(local);
    }
}

void BoneControllerCollection::unlinkFromParent() {
    if (!parent) return;
    if (prevSibling) {
        prevSibling->nextSibling = nextSibling;
    } else {
        parent->firstFollower = nextSibling;
    }
    if (nextSibling) {
        nextSibling->prevSibling = prevSibling;
    } else {
        parent->lastFollower = prevSibling;
    }
    --parent->followerCount;
    prevSibling = nextSibling = nullptr;
    parent = nullptr;
}

bool BoneControllerCollection::follow(BoneControllerCollection* other) {
    if (other == this || other == parent) return true;
    for (const BoneControllerCollection* at = other; at; at = at->parent) {
        if (at == this) {
            KELD_LOG_ERROR("a bone controller collection may not follow one that follows it");
            return false;
        }
    }
    if (parent) {
        unlinkFromParent();
        groups = std::move(savedGroups);
        savedGroups.clear();
    }
    if (other) {
        parent = other;
        prevSibling = other->lastFollower;
        nextSibling = nullptr;
        if (other->lastFollower) {
            other->lastFollower->nextSibling = this;
        } else {
            other->firstFollower = this;
        }
        other->lastFollower = this;
        ++other->followerCount;
        savedGroups = std::move(groups);
        groups.clear();
    }
    rebuildBoneGroups();
    return true;
}

void BoneControllerCollection::rebuildBoneGroups() {
    if (parent) {
        groups.clear();
        for (const ControllerGroup& theirs : parent->groups) {
            ControllerGroup mine;
            mine.controller = theirs.controller;
            fillGroup(mine, theirs.group.name);
            groups.push_back(std::move(mine));
        }
    }
    for (BoneControllerCollection* f = firstFollower; f; f = f->nextSibling) f->rebuildBoneGroups();
}

BoneGroup& BoneControllerCollection::boneGroupFor(BoneController* controller) {
    for (ControllerGroup& g : groups)
        if (g.controller == controller) return g.group;
    ControllerGroup added;
    added.controller = controller;
    added.entry.controller = controller;
    added.entry.firstBone = -1;
    groups.push_back(std::move(added));
    return groups.back().group;
}

const BoneControllerCollection::ControllerGroup* BoneControllerCollection::groupOf(
    const BoneController* controller) const {
    for (const ControllerGroup& g : groups)
        if (g.controller == controller) return &g;
    return nullptr;
}

BoneControllerCollection* BoneControllerCollection::root() {
    BoneControllerCollection* at = this;
    while (at->parent) at = at->parent;
    return at;
}

const BoneControllerCollection* BoneControllerCollection::root() const {
    const BoneControllerCollection* at = this;
    while (at->parent) at = at->parent;
    return at;
}

BoneController* BoneControllerCollection::controllerForBone(int32_t) { return controller(); }

bool BoneControllerCollection::getExtraChannelValue(std::string_view channel, int32_t globalBoneId, float out[3]) const {
    out[0] = out[1] = out[2] = 0.0f;
    const BoneController* playing = root()->controllers.front().get();
    const ControllerGroup* g = groupOf(playing);
    if (!g || !g->group.isMember(globalBoneId)) return false;
    return playing->getExtraChannelValue(channel, globalBoneId, out, g->group);
}

void BoneControllerCollection::advance(float dt) {
    if (dt <= BoneController::kMinStep || parent) return;
    for (const auto& c : controllers) c->advance(dt);
}

keld::BoneController* BoneControllerCollection::controller(int index) const {
    return index >= 0 && size_t(index) < controllers.size() ? controllers[size_t(index)].get() : nullptr;
}

const BoneControllerEntry* BoneControllerCollection::findEntry(const keld::BoneController* controller) const {
    for (const ControllerGroup& g : groups)
        if (g.controller == controller) return &g.entry;
    return nullptr;
}

}  // namespace keld::animation
