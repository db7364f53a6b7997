// A combatant placed in a battle (its kind published as properties, its
// navigation, scale, castle zones, overhead bar, blood and team share), and
// its two visual transitions: vanishing and reappearing at the spawn point.
// The set-up's own steps draw from neither random stream; the fighter's
// placement inside it keeps its one synchronised draw (the short stun).
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/animation/Animation.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/Layer.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshRecords.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/progress/ProgressBar.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/movement/Game3DMovement.h"
#include "framework/teams/GameTeam.h"
#include "game/combat/SVModel.h"
#include "game/combat/UnitAI.h"
#include "game/effects/explosions/EnergyExplosionEffect.h"
#include "game/effects/spawn/ImpactEffects.h"
#include "game/effects/spawn/SpawnEffects.h"
#include "game/services/IBattleHud.h"
#include "game/services/IBattleServices.h"
#include "game/services/IBattleState.h"
#include "game/services/IGameState.h"

namespace keld {

namespace {

// A unit's bar takes the bar's own colour; the others this one.
constexpr int32_t kUnitModelType = 1;
constexpr int32_t kOverheadBarColour = 0x8D7E6A;
// Combatants that may target this type pass every castle zone.
constexpr int32_t kWallTargetType = 12;
// The locomotion state reappearing starts in: the stop transition.
constexpr int32_t kReappearLocomotionState = 102;
constexpr float kTransitionSeconds = 0.25f;
constexpr int kTransitionEasing = 2;
constexpr float kVanishLead = 0.1f;
constexpr float kReappearStunSeconds = 3.0f;

// What one behaviour of the AI list adds to the speedy-attack priority.
float speedyPriorityOf(int32_t aiType) {
    switch (aiType) {
        case 0: return 0.95f;
        case 1: return 0.9f;
        case 5:
        case 6:
        case 14: return 1.0f;
        default: return 0.0f;
    }
}

// The undead and the beasts bleed green, mummies dust grey.
void setBloodColourOfRace(int32_t race, float colour[3]) {
    switch (race) {
        case 100:
        case 101:
        case 200:
        case 201:
        case 202:
        case 204:
            colour[0] = 0.0f, colour[1] = 100.0f, colour[2] = 0.0f;
            break;
        case 102:
            colour[0] = colour[1] = colour[2] = 68.0f;
            break;
        default:
            break;
    }
}

}  // namespace

// --- Spawn set-up -------------------------------------------------------------------

void SVModel::onSpawn() {
    if (!headHolder.get() && hasAttachPoint("head")) headHolder.reset(this);
    // A combatant without speed stands where it is placed.
    if (speedStat == 0.0f && movement) movement->setNavMesh(nullptr);
    IGameState& state = gameState();
    if (const int32_t player = state.spawningPlayer()) setPlayerOwner(player);
    for (const UnitAI* ai : ais) {
        if (ai) speedyAttackPriority += speedyPriorityOf(ai->type);
    }
    bindSpawnProperties();
    if (GameTeam* side = state.getTeam(team)) side->applyTechs(this);
    // The scale goes on before the fighter's placement: its spawn pop grows
    // the body back to the scale it finds.
    baseScale = unitScale;
    appliedScale = unitScale;
    setScale(mirrored ? -unitScale : unitScale, unitScale, unitScale);
    Game3DModel::onSpawn();
    spawnPosition = {x, y, z};
    setTimeScale(GameBehaviorRegistry::globalTimeScale());
    settleCastleZones();
    applyTargetType();
    makeOverheadBar();
    setBloodColourOfRace(raceTypeId, bleedColor);
    if (state.isInBattle() && !currencyIncomeRegistered) state.registerTeamContribution(this);
}

void SVModel::bindSpawnProperties() {
    bindIntProperty("type", &typeId, typeId);
    // The race is written after the combatant joined the battle's models:
    // the collections filtered by it (the race auras' members) hear of it.
    bindIntProperty("raceType", &raceTypeId, raceTypeId, PropertyFlags::Notify);
    bindIntProperty("modelType", &modelTypeId, modelTypeId);
    bindIntProperty("modelSubType", &modelSubTypeId, modelSubTypeId);
    bindIntProperty("targetType", &targetTypeId, targetTypeId);
    bindIntProperty("siegePriority", &siegePriority, siegePriority);
    bindIntProperty("heroPriority", &heroPriority, heroPriority);
    bindIntProperty("wallUnitPriority", &wallUnitPriority, wallUnitPriority);
    bindFloat("armorPriority", &armorPriority, armorPriority);
    bindFloat("rangedUnitPriority", &rangedUnitPriority, rangedUnitPriority);
    bindFloat("speedyAttackPriority", &speedyAttackPriority, speedyAttackPriority);
    bindIntProperty("buildingPriority", &buildingPriority, buildingPriority);
    bindIntProperty("hasGunPowderWeapon", &hasGunPowderWeapon, hasGunPowderWeapon);
    bindIntProperty("isArtillery", &isArtillery, isArtillery);
    bindIntProperty("magicImmune", &magicImmune, magicImmune);
    bindIntProperty("heroImmune", &heroImmune, heroImmune);
}

// Every castle of another team is closed to a combatant that may not attack
// walls: its movement keeps the zone closed and, with a boundary, the zone's
// edges as blocking segments. Teams in ascending number.
void SVModel::settleCastleZones() {
    NavMesh* mesh = movement ? movement->navMesh : nullptr;
    if (!mesh || team == NO_TEAM) return;
    IGameState& state = gameState();
    IBattleState& battle = battleState();
    std::vector<int32_t> numbers = state.teamNumbers();
    std::sort(numbers.begin(), numbers.end());
    const bool passesWalls = ignoresWalls || canTargetType(kWallTargetType);
    for (const int32_t number : numbers) {
        GameTeam* side = state.getTeam(number);
        if (!side || !battle.hasTeamCastle(number)) continue;
        const NavMeshZone* zone = mesh->findZone(side->gatePosition);
        if (!zone) continue;
        const bool open = passesWalls || number == team;
        movement->setZonePassable(zone->index, open);
        if (open || !movement->boundary) continue;
        for (const NavMeshPortal* edge : zone->getEdges()) {
            movement->addBoundarySegment(edge->a.x, edge->a.z, edge->b.x, edge->b.z);
        }
    }
}

// The HUD's bar in an overhead display of its own; without one from the HUD
// the fighter keeps the bar it makes when first shown.
void SVModel::makeOverheadBar() {
    Layer* environment = battleServices().battleLayer();
    if (!environment) return;
    const bool showAlways = healthBarNamed != 0;
    ProgressBar* bar = battleHud().makeHealthBar(this, modelTypeId == kUnitModelType ? -1 : kOverheadBarColour,
                                                 displayName, showAlways, healthBarSize, 0.1f * healthBarSize, 1.0f);
    if (!bar) return;
    // Placed again: the display made before goes, and its bar with it.
    if (auto* previous = healthBarHolder.as<Object>()) previous->destroy(true);
    auto* display = new Layout(0, 5.0f, 0.0f);
    display->alpha = 0.0f;
    display->alignCode = 9;
    display->setBillboardMode(2);
    display->setInputEnabled(false);
    environment->addChild(display);
    healthBarHolder = display;
    healthBar = bar;
    if (!showAlways && displayName.empty()) bar->hide();
    display->addChild(bar);
    display->setPivotAlign(6, 6);
}

// --- Vanishing and reappearing ------------------------------------------------------

void SVModel::vanish(float delay) {
    writeDead(1);
    cleanUp();
    const float start = delay + kVanishLead;
    animateProperty(this, animatedScale(0), 0.0f, kTransitionSeconds, kTransitionEasing, start,
                    AnimatedProperty::Scale);
    animateProperty(this, animatedScale(1), scaleY + 0.5f, kTransitionSeconds, kTransitionEasing, start,
                    AnimatedProperty::Scale);
    if (Animation* last = animateProperty(this, animatedScale(2), 0.0f, kTransitionSeconds, kTransitionEasing, start,
                                          AnimatedProperty::Scale)) {
        last->setRemoveTargetWhenDone(true);
    }
    spawnSummonEffect(this, start, 1.0f);
}

void SVModel::reappear() {
    placeAt(spawnPosition.x, spawnPosition.y, spawnPosition.z);
    grantDisplacementImmunity(kDisplacementImmunityAfterReappear);
    // The stun first: it interrupts the attack, which sets the state
    // machine going afresh and would undo a state set before.
    Game3DModel::stun(kReappearStunSeconds * std::max(0.0f, 1.0f - ailmentResistance), true);
    // The stop transition from its start (the idle pose without one).
    animationState = kReappearLocomotionState;
    stateAnimationActive = 1;
    const std::string& clip = hasAnimationNamed(idleEnterAnimationName) ? idleEnterAnimationName : idleAnimationName;
    if (hasAnimationNamed(clip)) {
        playAnimationLooping(clip, true, 0.0f);
        play();
    }
    // Grows back to its scale, a mirrored body still mirrored.
    const float s = unitScale;
    setScale(scaleX, s + 0.5f, scaleZ);
    animateProperty(this, animatedScale(0), mirrored ? -s : s, kTransitionSeconds, kTransitionEasing, 0.0f,
                    AnimatedProperty::Scale);
    animateProperty(this, animatedScale(1), s, kTransitionSeconds, kTransitionEasing, 0.0f, AnimatedProperty::Scale);
    animateProperty(this, animatedScale(2), s, kTransitionSeconds, kTransitionEasing, 0.0f, AnimatedProperty::Scale);
    const float size = 0.04f * radius;
    spawnDirtExplosionEffect(false, x, y, z, size, 0.0f);
    if (EnergyExplosionEffect* burst = spawnEnergyExplosion(0xDDDDDD, 0xFFFFFF, x, y, z, size, frameStep())) {
        burst->withSparks = true;
        burst->withRays = true;
        burst->setBlendMode(2);
    }
}

// Heroes gathered first: a skill they run may change the collection.
void SVModel::tellHeroesOfArrival() {
    constexpr int32_t kHeroSubType = 2, kWallTargetType = 3;
    if (!models) return;
    std::vector<SVModel*> heroes;
    for (Object* o : *models) {
        auto* other = dynamic_cast<SVModel*>(o);
        if (other && other->modelSubTypeId == kHeroSubType && !other->isReleased()) heroes.push_back(other);
    }
    for (SVModel* other : heroes) {
        if (other->team == team) {
            other->applySkillToWeapon(629, this, nullptr);
            if (targetTypeId != kWallTargetType) other->applySkillToWeapon(733, this, nullptr);
        } else {
            other->applySkillToWeapon(635, this, nullptr);
        }
    }
}

// Facing the team's way; in the single-player modes that bring a side round
// the player's hero, another team's fighter looks at that hero (outside a
// match only, so no device turns a fighter another does not).
void SVModel::faceOnSpawn() {
    if (team == NO_TEAM) return;
    IGameState& state = gameState();
    if (GameTeam* side = state.getTeam(team)) setDirection(side->facing.x, side->facing.y, side->facing.z);
    const int32_t mode = state.battleMode();
    if ((mode != 3 && mode != 5) || team == state.localTeam() || state.isNetworkBattle()) return;
    IBattleWorld* world = currentBattleWorld();
    if (Game3DModel* hero = world ? world->controlledCharacter() : nullptr) lookAt(hero->x, y, hero->z);
}

// Modes 3 to 5 bring a side in round its player's hero: 200 to 300 away, on
// walkable ground, one synchronised ring point.
void SVModel::placeNearPlayersHero() {
    IGameState& state = gameState();
    const int32_t mode = state.battleMode();
    if (mode < 3 || mode > 5) return;
    if (Game3DModel* hero = state.getPlayerHero(team, playerOwner)) {
        const PointXZ ring = randomPointInRing(true, 300.0f, 200.0f);
        setPosition(hero->x + ring.x, y, hero->z + ring.z);
        snapToWalkable();
    }
}

}  // namespace keld
