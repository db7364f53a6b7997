#include "framework/fighters/Game3DModel.h"

#include <set>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/data/DataCollection.h"
#include "engine/scene/animation/BoneController.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "framework/fighters/Game3DAura.h"
#include "framework/fighters/FighterTable.h"
#include "framework/movement/Game3DMovement.h"
#include "framework/weapons/GameWeapon.h"

namespace keld {

DataCollection* Game3DModel::models = nullptr;
DataCollection* Game3DModel::spaceOccupiers = nullptr;
DataCollection* Game3DModel::wallOccupiers = nullptr;

namespace {
int32_t gUnitCounter = Game3DModel::kFirstUnitNumber;

constexpr float kStatMax = 999999.0f;
}  // namespace

void Game3DModel::resetUnitNumbers() { gUnitCounter = kFirstUnitNumber; }

int32_t Game3DModel::nextUnitNumber() { return gUnitCounter; }

Game3DModel* Game3DModel::findByUnitNumber(int32_t number) {
    if (!models) return nullptr;
    for (Object* o : *models) {
        auto* m = static_cast<Game3DModel*>(o);
        // A fighter awaiting deletion may share its number with a newer one.
        if (m->unitNumber == number && !m->isReleased()) return m;
    }
    return nullptr;
}

Game3DModel::Game3DModel(const std::string& bodyFileName, int32_t variant, bool preview) {
    className_ = "Game3DModel";
    shadowOffsets.push_back({});
    walkShadowOffsets.push_back({});
    bindIntProperty("unitNumber", &unitNumber, preview ? 0 : gUnitCounter);
    if (!preview) ++gUnitCounter;
    bindIntProperty("playerNumber", &playerNumber, 0);
    bindIntProperty("playerOwner", &playerOwner, 0);
    bindFloat("mp", &mp, 0.0f);
    bindFloat("maxMp", &maxMp, 0.0f);
    bindIntProperty("team", &team, NO_TEAM);
    bindIntProperty("targetable", &targetable, 1);
    bindIntProperty("occupySpace", &occupySpace, 0);

    if (!models) {
        models = new DataCollection();
        spaceOccupiers = models->filterByInt("occupySpace", 0, DataCollection::NotEqual);
        wallOccupiers = models->filterByInt("occupySpace", 4, DataCollection::Equal);
    }
    if (!preview) {
        models->add(this);
        FighterTable::current().add(this);
    }

    registerStat("health", &health, 0.0f, kStatMax, health);
    registerStat("healthRegen", &healthRegen, 0.0f, kStatMax, healthRegen);
    registerStat("mana", &mana, 0.0f, kStatMax, mana);
    registerStat("weight", &weight, -kStatMax, kStatMax, weight);
    registerStat("weaponRange", &weaponRange, -kStatMax, kStatMax, weaponRange);
    registerStat("weaponForce", &weaponForce, -kStatMax, kStatMax, weaponForce);
    registerStat("weaponDamage", &weaponDamage, -kStatMax, kStatMax, weaponDamage);
    registerStat("weaponArmorPiercing", &weaponArmorPiercing, -kStatMax, kStatMax, weaponArmorPiercing);
    registerStat("chargeChance", &chargeChance, 0.0f, 1.0f, chargeChance);
    registerStat("chargeSpeedMultiplier", &chargeSpeedMultiplier, 0.0f, 999.0f, chargeSpeedMultiplier);
    registerStat("speed", &speed, 0.0f, kStatMax, speed);

    setMovement(new Game3DMovement(this));
    followGlobalTimeScale();
    enableGlobalPause();
    setUpdateGroup(3000);
    loadBody(bodyFileName, variant);
}

Game3DModel::~Game3DModel() {
    clearAttachedEffects();
    // Released by now, so the pass lets every affected model go.
    updateAuras();
    for (auto& [name, aura] : auras) delete aura;
    auras.clear();
    interruptAttack(false);
    if (movement) {
        movement->removePropertyListenersOf(this);
        delete movement;
        movement = nullptr;
    }
    setTarget(nullptr);
    setLastAttacker(nullptr);
    selectWeapon(nullptr, false);
    watchPointer(&pushedModel, static_cast<Game3DModel*>(nullptr));
    for (auto* list : {&weapons, &extraWeapons}) {
        // Out of the list first: a weapon freed at once tells this fighter.
        std::vector<GameWeapon*> held;
        held.swap(*list);
        for (GameWeapon* w : held) w->destroy(true);
    }
    globalDelayObject().cancelDelayedCallsOf(this, -1, true);
    stopAnimationsOf(this, true);
    if (hasProtectOffset()) {
        if (Game3DModel* guarded = getProtected()) guarded->releaseApproachPointsOf(this);
    }
    if (shadowSystem) hideShadowBlobs();
    if (auto* holder = healthBarHolder.as<Object>()) holder->destroy(true);
    healthBarHolder.reset();
    floatingLabel.reset();
    auraEffect.reset();
    if (models) models->remove(this);
    if (fighterTable_) fighterTable_->remove(this);
}

void Game3DModel::syncFighterRow() {
    if (fighterTable_) fighterTable_->refreshRow(size_t(fighterRow_));
}

bool Game3DModel::hasProtectOffset() const {
    return protectOffset[0] != 0.0f || protectOffset[1] != 0.0f || protectOffset[2] != 0.0f;
}

void Game3DModel::destroy(bool deferred) {
    if (isReleased()) return;
    interruptAttack(false);
    removeFromParent();
    Game3DModelBase::destroy(deferred);
}

void Game3DModel::setMoving(int32_t value) {
    const bool was = moving != 0;
    moving = value;
    syncFighterRow();
    if (!was && value != 0) onStartMoving();
    if (was && value == 0) onStopMoving();
}

void Game3DModel::setMovementAggro(int32_t value) { movementAggro = value; }

void Game3DModel::onSpawn() {
    setTimeScale(GameBehaviorRegistry::globalTimeScale());
    if (!spawnEntrance) return;
    stun(0.35f + randomFloat(0.1f, 0.6f), false);
    animateScaleFrom(0.25f, 2, 0.1f, this, 0, 0.0f);
    animateScaleFrom(0.25f, 2, 0.1f, this, 1, scaleY + 0.5f);
    animateScaleFrom(0.25f, 2, 0.1f, this, 2, 0.0f);
}

void Game3DModel::setTeam(int32_t newTeam) {
    if (newTeam == team) return;
    setIntProperty("team", newTeam);
    syncFighterRow();
    if (movement && movement->isAggroEnabled()) {
        movement->setCandidateCollection(getTargetCandidates());
        movement->releaseAggro();
    }
}

void Game3DModel::setTeamDelayed(int32_t newTeam, float seconds) {
    pendingTeam = newTeam;
    globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &Game3DModel::applyPendingTeam));
    delayCall(SpecificFunctor(this, &Game3DModel::applyPendingTeam), nullptr, seconds);
}

void Game3DModel::applyPendingTeam() { setTeam(pendingTeam); }

void Game3DModel::setPlayerNumber(int32_t number) {
    setIntProperty("playerNumber", number);
    setPlayerOwner(number);
}

void Game3DModel::setPlayerOwner(int32_t owner) { setIntProperty("playerOwner", owner); }

void Game3DModel::setTargetable(int32_t value) {
    setIntProperty("targetable", value);
    syncFighterRow();
}

void Game3DModel::setOccupySpace(int32_t value) { setIntProperty("occupySpace", value); }

void Game3DModel::setInvulnerable(bool on, bool hideFromTargeting, float seconds) {
    if (on) {
        invulnerableCount = 1;
        ownInvulnerableCount = 1;
        hittable = 0;
        if (hideFromTargeting) setTargetable(0);
    } else {
        invulnerableCount = 0;
        ownInvulnerableCount = 0;
        hittable = 1;
        setTargetable(isInvisible() ? 2 : 1);
    }
    syncFighterRow();
    globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &Game3DModel::toggleInvulnerable));
    if (seconds > 0.0f) delayCall(SpecificFunctor(this, &Game3DModel::toggleInvulnerable), nullptr, seconds);
}

void Game3DModel::toggleInvulnerable() { setInvulnerable(invulnerableCount < 1, true, 0.0f); }

Vector3 Game3DModel::getCenterPosition() const { return {x + centerOffset[0], y + centerOffset[1], z + centerOffset[2]}; }

void Game3DModel::setMovement(Game3DMovement* newMovement) {
    if (movement) removeMovement();
    movement = newMovement;
    if (!movement) return;
    movement->setFacePath(true);
    movement->addPropertyListener("moving", SpecificFunctor(this, &Game3DModel::setMoving));
    movement->addPropertyListener("aggro", SpecificFunctor(this, &Game3DModel::setMovementAggro));
    registerStat("moveSpeed", &movement->moveSpeed, 0.0f, kStatMax, movement->moveSpeed);
    registerStat("rotationSpeed", &movement->rotationSpeed, 0.0f, kStatMax, movement->rotationSpeed);
    updateAnimationState(true);
}

void Game3DModel::removeMovement() {
    if (!movement) return;
    movement->removePropertyListenersOf(this);
    // The stats pointed into the movement; they must not outlive it.
    unregisterStat("moveSpeed");
    unregisterStat("rotationSpeed");
    movement->destroy(true);
    movement = nullptr;
}

void Game3DModel::setLastAttacker(Game3DModel* model) {
    // The same attacker again (every hit of a fight) keeps its watch.
    if (model == this) return;
    lastAttacker = model;
}

Model* Game3DModel::getNamedAttachment(const std::string& slotName) const {
    const auto it = namedAttachments.find(slotName);
    return it == namedAttachments.end() ? nullptr : it->second;
}

int32_t Game3DModel::getAuraCount(const std::string& name) const {
    const auto it = auraCounts.find(name);
    return it == auraCounts.end() ? 0 : it->second;
}

void Game3DModel::holdFor(float seconds) {
    ++holdCount;
    delayCall(SpecificFunctor(this, &Game3DModel::releaseHold), nullptr, seconds);
}

void Game3DModel::releaseHold() {
    // A release without its hold must not drive the count negative.
    if (holdCount > 0) --holdCount;
}

std::string Game3DModel::writePreloadCode(const std::string& extra) {
    std::string line = "\t\tcase " + std::to_string(typeId) + ":";
    auto cacheModel = [&line](const std::string& name) { line += " ModelManager::cache(\"" + name + "\");"; };
    cacheModel(modelName);
    for (Model* part : parts) cacheModel(part->modelName);
    std::set<std::string> written;
    auto loadSounds = [&](const std::vector<std::string>& names) {
        for (const std::string& n : names) {
            if (written.insert(n).second) line += " SoundManager::load(\"" + n + "\");";
        }
    };
    for (auto* list : {&randomSounds, &ambientSounds, &attackSounds, &hitSounds, &deathSounds, &dashSounds}) {
        loadSounds(*list);
    }
    for (GameWeapon* w : weapons) {
        loadSounds(w->hitSounds);
        loadSounds(w->missSounds);
        loadSounds(w->startSounds);
        for (GameWeapon* v : w->variants) {
            // A weapon counts itself among its variants; its lists went above.
            if (v == w) continue;
            loadSounds(v->hitSounds);
            loadSounds(v->startSounds);
        }
    }
    line += extra;
    line += " break;\n";
    return line;
}

std::string Game3DModel::currentAnimationName() const {
    if (auto* track = leafTrack()) return track->getCurrentAnimationName();
    return getAnimationNameAtFrame(frameTime);
}

}  // namespace keld
