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

std::string normaliseBoneName(std::string_view name) {
    if (name.size() < 4 || name.substr(0, 3) != "Bip") return std::string(name);
    size_t at = 3;
    while (at < name.size() && name[at] >= '0' && name[at] <= '9') ++at;
    if (at < name.size() && name[at] == ' ') ++at;
    return at == name.size() ? std::string("Root") : std::string(name.substr(at));
}

}  // namespace keld
