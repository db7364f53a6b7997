#pragma once
// The bone controllers of one model, with the bone group each one poses. A
// collection may follow another (something worn moving with its wearer):
// it then plays nothing itself, and its bones take the poses of the followed
// collection's controllers, matched by bone name.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/object/EventDispatcher.h"
#include "engine/resources/model/BoneControllers.h"
#include "engine/scene/animation/BoneController.h"
#include "engine/scene/animation/BoneGroup.h"

namespace keld {
class KeldModelCollection;
}

namespace keld::animation {

class BoneControllerCollection : public EventDispatcher, public BoneControllerTree {
public:
    // A controller's group, with the bone list the skinning walks.
    struct ControllerGroup {
        BoneController* controller = nullptr;
        BoneGroup group;
        BoneControllerEntry entry;
    };

    // Loads the animation sets; one controller named after the model's path,
    // posing the skeleton under the model's first bone.
    explicit BoneControllerCollection(const KeldModelCollection* model);
    ~BoneControllerCollection() override;
    BoneControllerCollection(const BoneControllerCollection&) = delete;
    BoneControllerCollection& operator=(const BoneControllerCollection&) = delete;

    // Follows `other` (null: none). False, and nothing changes, when that
    // would make a collection follow itself through a chain.
    bool follow(BoneControllerCollection* other);
    // Refills the groups from the followed collection's, then the followers'.
    void rebuildBoneGroups();
    // The group of a controller, added empty when missing.
    BoneGroup& boneGroupFor(BoneController* controller);
    const ControllerGroup* groupOf(const BoneController* controller) const;
    // The end of the follow chain.
    BoneControllerCollection* root();
    const BoneControllerCollection* root() const;
    BoneController* controllerForBone(int32_t globalBoneId);
    // The root's first controller: the one the model plays through.
    BoneController* controller() { return root()->controllers.front().get(); }
    // Through the root's controller with this collection's group; false and
    // (0, 0, 0) for a bone outside the group.
    bool getExtraChannelValue(std::string_view channel, int32_t globalBoneId, float out[3]) const;
    // Nothing for dt <= kMinStep or while following.
    void advance(float dt);

    // The controller tree the model's skinning walks.
    const BoneControllerTree* child() const override { return parent; }
    int controllerCount() const override { return int(controllers.size()); }
    keld::BoneController* controller(int index) const override;
    const BoneControllerEntry* findEntry(const keld::BoneController* controller) const override;

    const KeldModelCollection* modelCollection = nullptr;  // not owned
    std::vector<std::unique_ptr<BoneController>> controllers;  // exactly one
    BoneControllerCollection* parent = nullptr;
    BoneControllerCollection* prevSibling = nullptr;
    BoneControllerCollection* nextSibling = nullptr;
    BoneControllerCollection* firstFollower = nullptr;
    BoneControllerCollection* lastFollower = nullptr;
    int32_t followerCount = 0;
    // Own groups, kept while following.
    std::vector<ControllerGroup> savedGroups;
    std::vector<ControllerGroup> groups;

private:
    void fillGroup(ControllerGroup& group, std::string_view name);
    void unlinkFromParent();
    // Bones past the group's index limit are logged once per collection.
    bool loggedSkippedBones_ = false;
};

}  // namespace keld::animation
