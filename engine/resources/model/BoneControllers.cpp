#include "engine/resources/model/BoneControllers.h"

#include <atomic>

namespace keld {

namespace {
std::atomic<BoneNameRegistry> nameRegistry{nullptr};
std::atomic<AnimationSetLookup> setLookup{nullptr};
}  // namespace

BoneNameRegistry setBoneNameRegistry(BoneNameRegistry registry) { return nameRegistry.exchange(registry); }
AnimationSetLookup setAnimationSetLookup(AnimationSetLookup lookup) { return setLookup.exchange(lookup); }

uint32_t registerBoneName(std::string_view name) {
    BoneNameRegistry registry = nameRegistry.load();
    return registry ? registry(name) : kNoPoseSlot;
}

ModelAnimationSet* findAnimationSet(std::string_view modelName) {
    AnimationSetLookup lookup = setLookup.load();
    return lookup ? lookup(modelName) : nullptr;
}

PoseScratch& poseScratch() {
    thread_local PoseScratch scratch;
    return scratch;
}

}  // namespace keld
