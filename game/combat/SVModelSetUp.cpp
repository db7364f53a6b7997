// The combatant's smaller operations: taking over its content record, the
// ring aura, burrowing and coming up again, how far a knockback pushes and
// launches it, and the raised bow. Knockback rolls use the synchronised
// stream; the dig sounds and the dirt are local.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/Layer.h"
#include "engine/sound/SoundManager.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/movement/Game3DMovement.h"
#include "game/combat/SVModel.h"
#include "game/data/SVData.h"
#include "game/effects/auras/AuraEffect.h"
#include "game/effects/spawn/SpawnEffects.h"
#include "game/services/IBattleServices.h"

namespace keld {

namespace {

constexpr int32_t kCombatantHeroSubType = 2;
constexpr int32_t kCombatantWallGuardTarget = 3;
constexpr int32_t kCombatantBuildingModel = 2;
constexpr float kCombatantLaunchForce = 200.0f;

// "dig1.wav" to "dig3.wav", drawn from the local stream.
void playCombatantDigSound(float x, float y, float z) {
    const std::string name = "dig" + std::to_string(localRandomInt(1, 3)) + ".wav";
    SoundManager::playAt(name, x, y, z);
}

// Copies the value of one of the record's typed properties onto the
// combatant's property of the same name and type, if it has one.
void copyRecordProperty(Object& to, const Property& from) {
    const Property* own = to.findProperty(from.name());
    if (!own || own->type() != from.type()) return;
    switch (from.type()) {
        case PropertyType::Int:
            to.setIntProperty(from.name(), from.intValue(), true);
            break;
        case PropertyType::Int64:
            to.setInt64Property(from.name(), from.int64Value(), true);
            break;
        case PropertyType::Float:
            to.setFloatProperty(from.name(), from.floatValue(), true);
            break;
        case PropertyType::Double:
            to.setDoubleProperty(from.name(), from.doubleValue(), true);
            break;
        case PropertyType::String:
            to.setStringProperty(from.name(), from.stringValue(), true);
            break;
        case PropertyType::BigNumber:
            to.setBigNumberProperty(from.name(), from.bigNumberValue(), true);
            break;
        default:
            break;
    }
}

}  // namespace

// --- Set-up from data ---------------------------------------------------------------

void SVModel::setUpFromData(SVData* record) {
    contentRecord.reset(record);
    if (!record) return;
    creatureClass = record->race;
    // Every property the record has and the combatant shares takes the
    // record's value (the packed form carries saved values only).
    std::vector<const Property*> shared;
    record->forEachProperty([&](const Property& p) {
        if (p.name() != "deleted") shared.push_back(&p);
    });
    for (const Property* p : shared) copyRecordProperty(*this, *p);
    // The record's own stats the combatant lacks. One it already has keeps
    // its own float, which the combat code reads directly.
    for (const auto& [name, storage] : record->statStorage) {
        if (!storage || statStorage.count(name)) continue;
        float& own = extraStats[name];
        const auto lo = record->statMin.find(name);
        const auto hi = record->statMax.find(name);
        registerStat(name, &own, lo == record->statMin.end() ? -kNoLimit : lo->second,
                     hi == record->statMax.end() ? kNoLimit : hi->second, *storage);
    }
}

// --- The ring aura ------------------------------------------------------------------

AuraEffect* SVModel::getGlowAura() {
    if (isReleased()) return nullptr;
    if (AuraEffect* existing = glowAura.get()) return existing;
    if (shadowSize < 0.0f) shadowSize = radius > 0.0f ? 1.75f * radius : 0.75f * std::max(width, depthSize);
    auto* aura = new AuraEffect(1.0f);
    glowAura.reset(aura);
    aura->blendMode = 2;
    aura->width = 0.75f * shadowSize;
    aura->depthSize = 0.75f * shadowSize;
    if (centerOffset[1] > 0.0f) aura->height = 1.5f * centerOffset[1];
    aura->onDimensionsChanged();
    aura->play(0.0f);
    aura->follow(static_cast<DisplayObject*>(this), std::string(), true, false, 0.0f, 0.0f, 0.0f);
    aura->stopWhenTargetLost = true;
    if (parent) {
        parent->addChildAt(aura, 0);
    } else if (Layer* environment = battleServices().battleLayer()) {
        environment->addChild(aura);
    }
    return aura;
}

// --- Burrowing ----------------------------------------------------------------------

// The fighter's dig with the combatant's own burst of earth and its sounds.
void SVModel::digBurst(float px, float py, float pz) {
    spawnDirtExplosionEffect(false, px, py, pz, radius * 0.025f, 0.0f);
}

void SVModel::onDigStart() { playCombatantDigSound(x, y, z); }

void SVModel::emergeFromDig() {
    Game3DModel::emergeFromDig();
    playCombatantDigSound(x, digStartHeight, z);
}

// --- Knockback ----------------------------------------------------------------------

float SVModel::knockbackForce(float force) {
    const float threshold = weight;
    if (threshold < 0.0f || threshold > 10000.0f || targetTypeId == kCombatantWallGuardTarget ||
        modelTypeId == kCombatantBuildingModel || !std::isfinite(force)) {
        return 0.0f;
    }
    // The chance is drawn only for a hero with armour (no draw at 0).
    const bool capped =
        !knockbackCapByChance || (modelSubTypeId == kCombatantHeroSubType && randomChance(armorStat * 0.01f));
    if (capped && heavyHitThreshold >= 0.0f && force > heavyHitThreshold) {
        return heavyHitThreshold * randomFloat(0.85f, 1.0f);
    }
    const float roll = randomFloat(0.75f, 1.25f);
    return std::max(0.0f, (force - threshold) * roll * std::max(0.0f, 1.0f - ailmentResistance));
}

float SVModel::knockbackLaunchSpeed(float force, bool heavy) const {
    if (!heavy || noKnockbackLaunch || !(force >= kCombatantLaunchForce)) return 0.0f;
    return std::min(12.0f, 8.0f + (force - kCombatantLaunchForce) * 0.025f);
}

// --- The attack state ---------------------------------------------------------------

void SVModel::setActionState(int32_t state) {
    Game3DModel::setActionState(state);
    if (idleAnimationName != "bow_idle") return;
    if (state == ACTION_HIT_REACTION || state == ACTION_KNOCKED_BACK || state == ACTION_GETTING_UP) {
        playOneShot("idle_to_bow", false, 0.0f);
    }
}

}  // namespace keld
