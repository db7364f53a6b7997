// The fighter's body and its looks: the body model with its lower-body
// split, parts and bone attachments, the ring effect under it, its sounds and
// what an equipped item changes on the body.
#include <cmath>

#include "engine/app/KeldApplication.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/display/Layer.h"
#include "engine/particles/Effect.h"
#include "engine/scene/animation/BoneController.h"
#include "engine/sound/SoundManager.h"
#include "framework/fighters/FighterEffects.h"
#include "framework/fighters/Game3DModel.h"

namespace keld {

namespace {

constexpr const char* kLegsMesh = "legs";

// Saved inventories carry the scale: anything but a positive finite value
// stands for the model's own size.
float itemScale(float scale) { return std::isfinite(scale) && scale > 0.0f ? scale : 1.0f; }

const std::string& pickLocal(const std::vector<std::string>& names) {
    return names[size_t(localRandomInt(0, int32_t(names.size()) - 1))];
}

}  // namespace

void Game3DModel::loadBody(const std::string& fileName, int32_t variant) {
    const std::string previous = currentAnimationName();
    const bool looping = stopAtEnd == 0;
    loadModel(fileName);
    if (fileName.empty()) return;
    setMaterialFrame(variant);
    // The fighter switches clips without a cross-fade.
    if (animation::BoneController* track = leafTrack()) track->defaultFade = 0.0f;
    if (!previous.empty() && hasAnimationNamed(previous)) {
        playAnimationLooping(previous, looping, 0.0f);
    } else {
        updateAnimationState(true);
    }
    syncPartsAnimation();
    if (lowerBody || !hasMesh(kLegsMesh)) return;
    setLowerBody(fileName);
    if (!lowerBody) return;
    lowerBody->setMaterialFrame(variant);
    lowerBody->setAllMeshesVisible(false);
    lowerBody->setMeshVisible(kLegsMesh, true);
    setMeshVisible(kLegsMesh, false);
    updateLowerBody();
}

Model* Game3DModel::setLowerBody(const std::string& fileName) {
    if (lowerBody) {
        // The old copy is nobody else's: released, not just unlinked.
        destroyChild(lowerBody);
        lowerBody = nullptr;
    }
    lowerBody = addPart(fileName, false);
    if (lowerBody) {
        lowerBody->setIgnoreLighting(ignoreLighting != 0);
        lowerBody->setIgnoreFogRecursive(ignoresFog != 0, false);
    }
    return lowerBody;
}

Model* Game3DModel::addPart(const std::string& fileName, bool listed) {
    Model* part = cloneAs(fileName, true);
    return addPartObject(part, listed);
}

Model* Game3DModel::addPartObject(Model* part, bool listed) {
    if (!part) return nullptr;
    addChild(part);
    if (listed) parts.push_back(part);
    return part;
}

Model* Game3DModel::attachToBone(const std::string& fileName, const std::string& boneName, bool listed) {
    return attachObjectToBone(cloneAs(fileName, true), boneName, listed);
}

Model* Game3DModel::attachObjectToBone(Model* part, const std::string& boneName, bool listed) {
    if (!part) return nullptr;
    attach(boneName, part);
    if (listed) parts.push_back(part);
    return part;
}

void Game3DModel::removePartsByName(const std::string& fileName) {
    for (size_t i = 0; i < parts.size();) {
        Model* part = parts[i];
        if (part->modelName != fileName) {
            ++i;
            continue;
        }
        parts.erase(parts.begin() + std::ptrdiff_t(i));
        destroyChild(part);
    }
}

void Game3DModel::removeAllParts() {
    for (Model* part : parts) destroyChild(part);
    parts.clear();
}

void Game3DModel::syncPartsAnimation() {
    const float frame = hasSkeletalAnimation() ? -1.0f : frameTime;
    for (Model* part : parts) part->setFrame(frame);
    for (const auto& [slot, part] : namedAttachments) {
        if (part) part->setFrame(frame);
    }
}

Effect* Game3DModel::getAuraEffect() {
    if (isReleased()) return nullptr;
    if (auto* existing = auraEffect.as<Effect>()) return existing;
    if (shadowSize < 0.0f) shadowSize = radius > 0.0f ? 1.75f * radius : 0.75f * std::max(width, depthSize);
    Effect* ring = fighterEffects().makeAuraEffect(1.0f);
    if (!ring) return nullptr;
    auraEffect = ring;
    ring->width = 0.75f * shadowSize;
    ring->depthSize = 0.75f * shadowSize;
    if (centerOffset[1] > 0.0f) ring->height = 1.5f * centerOffset[1];
    ring->onDimensionsChanged();
    ring->play(0.0f);
    ring->follow(static_cast<DisplayObject*>(this), std::string(), true, false, 0.0f, 0.0f, 0.0f);
    ring->stopWhenTargetLost = true;
    if (parent) {
        parent->addChildAt(ring, 0);
    } else if (KeldApplication* app = KeldApplication::current()) {
        if (auto* layer = dynamic_cast<Layer*>(app->sceneLayer3D())) layer->addChild(ring);
    }
    return ring;
}

bool Game3DModel::hasAuraEffectLayer(const std::string& name) {
    auto* ring = auraEffect.as<Effect>();
    return ring && fighterEffects().hasAuraLayer(ring, name);
}

void Game3DModel::playRandomSound(bool positional) {
    if (randomSounds.empty()) return;
    const std::string& name = pickLocal(randomSounds);
    if (positional) {
        SoundManager::playAt(name, x, y, z);
    } else {
        SoundManager::play(name);
    }
}

void Game3DModel::startAmbientSounds(float interval) {
    ambientSoundInterval = interval;
    delayCall(SpecificFunctor(this, &Game3DModel::playAmbientSound), nullptr,
              interval * localRandomFloat(0.9f, 1.1f));
}

void Game3DModel::playAmbientSound() {
    if (dead) return;
    if (!ambientSounds.empty()) SoundManager::playAt(pickLocal(ambientSounds), x, y, z);
    delayCall(SpecificFunctor(this, &Game3DModel::playAmbientSound), nullptr,
              ambientSoundInterval * localRandomFloat(0.9f, 1.1f));
}

void Game3DModel::stopAmbientSounds() {
    globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &Game3DModel::playAmbientSound));
}

Sound* Game3DModel::playHitSound() {
    if (hitSounds.empty() || !localRandomChance(hitSoundChance)) return nullptr;
    return SoundManager::playAt(pickLocal(hitSounds), x, y, z);
}

bool Game3DModel::equip(IEquippable* item) {
    if (!Game3DModelBase::equip(item)) return false;
    if (!item->modelName.empty()) {
        Model* part = item->extraText2.empty() ? addPart(item->modelName, false)
                                               : attachToBone(item->modelName, item->extraText2, false);
        if (part) {
            part->setMaterialFrame(item->extraInt);
            const float s = itemScale(item->extraScale);
            part->setScale(s, s, s);
        }
    }
    for (const auto& [mesh, unused] : item->extraTables[0]) setMeshVisible(mesh, true);
    for (const auto& [mesh, unused] : item->extraTables[1]) setMeshVisible(mesh, false);
    return true;
}

bool Game3DModel::unequip(IEquippable* item) {
    if (!Game3DModelBase::unequip(item)) return false;
    const auto named = namedAttachments.find(item->slotName);
    if (named != namedAttachments.end()) {
        Model* part = named->second;
        namedAttachments.erase(named);
        if (part) destroyChild(part);
    }
    for (const auto& [mesh, unused] : item->extraTables[0]) setMeshVisible(mesh, false);
    for (const auto& [mesh, unused] : item->extraTables[1]) setMeshVisible(mesh, true);
    return true;
}

}  // namespace keld
