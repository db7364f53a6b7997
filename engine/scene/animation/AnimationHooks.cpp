// Plugs the animation registries into the model side: model files number
// their bones through the bone-name registry and hand their named ranges to
// the animation set of their file name.
#include "engine/core/object/GlobalEvents.h"
#include "engine/resources/model/BoneControllers.h"
#include "engine/scene/animation/AnimationSet.h"

namespace keld::animation {
namespace {

uint32_t poseSlotOf(std::string_view name) {
    const int32_t id = registerBoneName(name);
    return id < 0 ? kNoPoseSlot : uint32_t(id);
}

ModelAnimationSet* animationSetOf(std::string_view modelName) { return findAnimationSet(modelName); }

void installAnimationHooks() {
    setBoneNameRegistry(&poseSlotOf);
    setAnimationSetLookup(&animationSetOf);
}
void removeAnimationHooks() {
    setBoneNameRegistry(nullptr);
    setAnimationSetLookup(nullptr);
}

}  // namespace

INITIALIZER(installAnimationHooks, removeAnimationHooks);

}  // namespace keld::animation
