#include "engine/scene/animation/BoneGroup.h"

#include "engine/resources/model/KeldModelCollection.h"
#include "engine/scene/animation/AnimationSet.h"

namespace keld::animation {

int32_t fillBoneGroup(BoneGroup& group, const KeldModelCollection& model, std::string_view name) {
    group.name = std::string(name);
    group.rootBone = -1;
    group.members.assign(size_t(boneNameCount()), false);
    group.bones.clear();
    int32_t leftOut = 0;
    for (size_t i = 0; i < model.bones.size(); ++i) {
        const ModelBone& bone = model.bones[i];
        if (bone.name == name && group.rootBone < 0) group.rootBone = int32_t(i);
        if (!KeldModelCollection::boneIsInBranch(bone, name, model.bones)) continue;
        const int32_t id = findBoneName(bone.name);
        if (id < 0 || size_t(id) >= group.members.size()) continue;
        if (i > size_t(BoneGroup::kMaxLocalIndex)) {
            ++leftOut;
            continue;
        }
        group.members[size_t(id)] = true;
        group.bones.push_back(uint32_t(id) | (uint32_t(i) << 16));
    }
    return leftOut;
}

}  // namespace keld::animation
