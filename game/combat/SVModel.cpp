// The combatant's construction, pause and resume, and destruction. The
// block's stats are registered in ascending key order, then the combatant's
// own; destruction settles what the combatant gave its team and the world
// before the fighter goes.
#include "game/combat/SVModel.h"

#include "engine/display/Layer.h"
#include "engine/core/math/Random.h"
#include "engine/particles/Effect.h"
#include "engine/scene/Light.h"
#include "engine/sound/Sound.h"
#include "framework/levels/GameLevel.h"
#include "framework/movement/Game3DMovement.h"
#include "framework/teams/GameTeam.h"
#include "game/combat/SVMovement.h"
#include "game/combat/UnitAI.h"
#include "game/data/SVData.h"
#include "game/effects/auras/AuraEffect.h"
#include "game/data/SVCharacterStatsDefinitions.h"
#include "game/services/IBattleServices.h"
#include "game/services/IGameState.h"
#include "game/skills/SkillData.h"

namespace keld {

template class SVCharacterStats<Game3DModel>;

namespace {

constexpr float kCombatantNoLimit = ISVCharacterStats::kNoLimit;

// The combatant's own float stats, registered after the block in this order.
struct CombatantOwnStat {
    const char* name;
    float SVModel::*member;
    float lower;
    float upper;
};
constexpr CombatantOwnStat kCombatantOwnStats[] = {
    {"stamina", &SVModel::staminaPoints, 0.0f, kCombatantNoLimit},
    {"maxStamina", &SVModel::maxStamina, 0.0f, kCombatantNoLimit},
    {"blockTime", &SVModel::blockTime, 0.0f, kCombatantNoLimit},
    {"maxBlockTime", &SVModel::maxBlockTime, 0.0f, kCombatantNoLimit},
    {"canRecoverStamina", &SVModel::staminaRecovery, -kCombatantNoLimit, kCombatantNoLimit},
    {"disarmedTime", &SVModel::disarmedTime, 0.0f, kCombatantNoLimit},
    {"bleedingTime", &SVModel::bleedingTime, 0.0f, kCombatantNoLimit},
    {"silencedTime", &SVModel::silencedTime, 0.0f, kCombatantNoLimit},
    {"runDisabledTime", &SVModel::runDisabledTime, 0.0f, kCombatantNoLimit},
    {"bruisedTime", &SVModel::bruisedTime, 0.0f, kCombatantNoLimit},
    {"pathFinderMarkModifier", &SVModel::pathFinderMarkModifier, 0.0f, kCombatantNoLimit},
    {"forgeMasterModifier", &SVModel::forgeMasterModifier, 0.0f, kCombatantNoLimit},
    {"goblinEngineerModifier", &SVModel::goblinEngineerModifier, 0.0f, kCombatantNoLimit},
    {"extraMagicDamageModifier", &SVModel::extraMagicDamageModifier, 0.0f, kCombatantNoLimit},
};
constexpr CombatantOwnStat kCombatantStatsAfterReduction[] = {
    {"chanceToMiss", &SVModel::chanceToMiss, 0.0f, 0.9f},
    {"moveAnimSpeedMultiplier", &SVModel::moveAnimSpeedMultiplier, 0.0f, 999.0f},
    {"runAnimSpeedMultiplier", &SVModel::runAnimSpeedMultiplier, 0.0f, 999.0f},
};

}  // namespace

SVModel::SVModel(const std::string& bodyFileName, int32_t variant, bool preview)
    : SVCharacterStats<Game3DModel>(bodyFileName, variant, preview) {
    className_ = "SVModel";
    setMovement(new SVMovement(this));
    registerCharacterStats();

    // Only the local stream: every device builds its combatants alike.
    phaseOffset = localRandomInt(0, 30);
    unitId = kUnitIdBase + unitNumber;
    bleedSize = 36.0f;
    bleedAmount = 2.0f;
    minDamageTaken = 1.0f;
    setCastsShadows(true, false);
    setReceivesShadows(true, false);
    if (movement) {
        movement->setNavMesh(GameLevel::navMesh());
        movement->setFacePath(true);
    }
    radius = 20.0f;
    behindWall = 0;
    bindIntProperty("behindWall", &behindWall, 0);
    // The kind: spawn set-up writes it; bound now so a record's values reach it.
    bindIntProperty("raceType", &raceTypeId, 0);
    bindIntProperty("modelType", &modelTypeId, 0);
    bindIntProperty("modelSubType", &modelSubTypeId, 0);
    bindIntProperty("targetType", &targetTypeId, 0);

    for (const CombatantOwnStat& s : kCombatantOwnStats) {
        registerStat(s.name, &(this->*s.member), s.lower, s.upper, this->*s.member);
    }
    registerStat("baseDamageReductionPercent", &damageReductionPercent, 0.0f, 0.9f, 0.0f);
    for (const CombatantOwnStat& s : kCombatantStatsAfterReduction) {
        registerStat(s.name, &(this->*s.member), s.lower, s.upper, this->*s.member);
    }
    // The fighter loaded the body before the combatant's own loadBody could.
    stepsPerCycle = countFeet();
}

SVModel::~SVModel() {
    cleanUp();
    releaseCombatState();
}

void SVModel::releaseCombatState() {
    IGameState& state = gameState();
    const bool inBattle = state.isInBattle();
    if (inBattle && behindWall != 0 && behindWall != team) {
        if (GameTeam* side = state.getTeam(behindWall)) --side->enemiesBehindWall;
    }

    const std::map<int32_t, SkillData*> owned = std::move(skills);
    skills.clear();
    for (const auto& [id, skill] : owned) {
        if (!skill) continue;
        if (ownsSkills) {
            skill->destroy(true);
        } else if (skill->owner.get() == static_cast<Object*>(this)) {
            skill->owner.reset();
        }
    }
    const std::vector<UnitAI*> behaviours = std::move(ais);
    ais.clear();
    for (UnitAI* ai : behaviours) {
        if (ai) ai->destroy(true);
    }

    if (!ownsSkills) {
        // Worn items stay recorded on this unit once the model is gone.
        const std::map<std::string, Object*, std::less<>> worn = equippedObjects;
        for (const auto& [slot, item] : worn) {
            if (!item || item->getIntProperty("equippedOnUnitId") != unitId) continue;
            onUnequip(item);
            item->setIntProperty("equippedOnUnitId", unitId);
        }
    }

    if (inBattle && currencyIncomeRegistered) {
        if (GameTeam* side = state.getTeam(team)) {
            for (const auto& [name, amount] : currencyIncome) side->income[name] -= amount;
        }
        currencyIncomeRegistered = 0;
    }

    if (Light* light = ownLight.get()) {
        if (Layer* environment = battleServices().battleLayer()) environment->destroyLight(light);
        ownLight.reset();
    }
}

void SVModel::pause() {
    Game3DModel::pause();
    if (Sound* sound = loopingSound.get()) sound->pause();
}

void SVModel::resume() {
    Game3DModel::resume();
    if (Sound* sound = loopingSound.get()) sound->play();
}

void SVModel::destroy(bool deferred) { Game3DModel::destroy(deferred); }

std::string SVModel::bodyModelName() const { return modelName; }

Object* SVModel::getEquippedItem(const std::string& slot) const {
    auto it = equippedObjects.find(slot);
    if (it == equippedObjects.end() || !it->second) return nullptr;
    return it->second->getIntProperty("equippedOnUnitId") == unitId ? it->second : nullptr;
}

float SVModel::animationDuration(const std::string& name) const {
    return hasAnimationNamed(name) ? getAnimationDuration(name) : 0.0f;
}

bool SVModel::playAnimation(const std::string& name, float start, float speed) {
    if (!hasAnimationNamed(name)) return false;
    Model::playAnimation(name, start);
    return true;
}

void SVModel::queueAnimation(const std::string& name, float speed) { queueOneShot(name, false, speed); }

bool SVModel::followsPath() const { return movement && movement->hasPath(); }

Effect* SVModel::glowAuraEffect() { return getGlowAura(); }

void SVModel::setNamedEffect(const std::string& name, Effect* effect) {
    if (effect) {
        namedEffects[name].reset(effect);
    } else {
        namedEffects.erase(name);
    }
}

}  // namespace keld
