#pragma once
// The bones of a model that one controller poses: the bone that names the
// group and every bone below it whose name the animation sets registered.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace keld {
class KeldModelCollection;
}

namespace keld::animation {

struct BoneGroup {
    // Model-local bone indices are stored in 8 bits.
    static constexpr int32_t kMaxLocalIndex = 255;

    // The model-local index of the bone named `name`; -1 when none.
    int32_t rootBone = -1;
    std::string name;
    // By global bone id, sized to the registered names when filled.
    std::vector<bool> members;
    // One per member bone in the model's bone order: global id in bits 0-15,
    // model-local index in bits 16-23.
    std::vector<uint32_t> bones;

    // False for ids registered after the group was filled.
    bool isMember(int32_t globalBoneId) const {
        return globalBoneId >= 0 && size_t(globalBoneId) < members.size() && members[size_t(globalBoneId)];
    }
    static int32_t globalIdOf(uint32_t bone) { return int32_t(bone & 0xFFFFu); }
    static int32_t localIndexOf(uint32_t bone) { return int32_t((bone >> 16) & 0xFFu); }
};

// Refills the group from the model's skeleton. Returns how many bones that
// belong were left out for a local index past kMaxLocalIndex.
int32_t fillBoneGroup(BoneGroup& group, const KeldModelCollection& model, std::string_view name);

}  // namespace keld::animation
