#include "game/projectiles/SVWorldObject.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "engine/core/animation/Animation.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Functor.h"
#include "engine/core/os/FrameClock.h"
#include "engine/data/DataCollection.h"
#include "engine/display/Layer.h"
#include "engine/display/text/TextField.h"
#include "engine/particles/Effect.h"
#include "engine/particles/SingleParticleEffects.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "framework/fighters/FighterEffects.h"
#include "framework/teams/GameTeam.h"
#include "framework/weapons/GameWeapon.h"
#include "game/combat/SVModel.h"
#include "game/effects/combatants/GroundProps.h"
#include "game/effects/explosions/VoidExplosionEffect.h"
#include "game/effects/fire/FlameEffect.h"
#include "game/effects/spawn/ImpactEffects.h"
#include "game/effects/spawn/SpawnEffects.h"
#include "game/services/IBattleServices.h"
#include "game/services/IBattleState.h"
#include "game/services/IGameState.h"

namespace keld {

namespace {
namespace worldobject {

constexpr int32_t kArenaMode = 5;
constexpr int32_t kUnitSubType = 1;
constexpr int32_t kUnitOrHero = 1;

// The kinds' fixed set-up, in kind order.
struct KindLook {
    const char* body;
    float scale;
    float labelHeight;
};
constexpr KindLook kLooks[] = {
    {"", 1.0f, 0.0f},           // fire field
    {"", 1.0f, 30.0f},          // poison cloud
    {"TNT.rkm2", 1.3f, 30.0f},  // TNT
    {"mine.rkm2", 1.3f, 0.0f},  // mine
    {"bramble.rkm2", 1.0f, 0.0f},
    {"", 1.0f, 0.0f},   // black hole
    {"", 1.0f, 40.0f},  // circle of protection
};
const KindLook* lookOf(int32_t kind) {
    const int32_t i = kind - SVWorldObject::kFireField;
    return i >= 0 && i < int32_t(std::size(kLooks)) ? &kLooks[i] : nullptr;
}

constexpr float kFireRadiusFactor = 0.75f;
constexpr float kFireInterval = 0.5f;
constexpr float kPoisonInterval = 0.5f;
constexpr float kTrapInterval = 0.25f;
constexpr float kSnareRadiusFactor = 0.5f;
constexpr float kBlackHoleRadiusFactor = 0.5f;
constexpr float kPulseInterval = 1.0f;

constexpr float kFlameStrength = 0.4f;
constexpr int32_t kFlameTint[3] = {170, 170, 255};
constexpr float kTintVariation = 0.9f;

constexpr float kShadowPerAoe = 4.0f;
constexpr float kShadowLimit = 340.0f;
constexpr float kVoidPerAoe = 0.007f;
constexpr float kVoidLimit = 0.6f;
constexpr float kVoidAlpha = 0.75f;
constexpr float kVoidHeight = 80.0f;
// The void collapses and the shadow shrinks this long before the end.
constexpr float kVoidCollapse = 0.5f;
constexpr float kShadowEnd = 0.01f;
constexpr float kPullSeconds = 0.4f;
constexpr int kPullEasing = 4;
constexpr float kSendBackStun = 0.4f;
constexpr float kSendBackKnockdown = 1.0f;

constexpr float kAuraAlpha = 0.5f;
constexpr float kAuraExtentPerRange = 1.5f;
constexpr float kAuraStopLead = 0.75f;
struct AuraLayer {
    const char* name;
    int32_t type;
    float value;
    float lifetime;
};
constexpr AuraLayer kCircleLayers[] = {
    {"light", 6, 0.5f, 999999.0f}, {"rise", 7, 4.0f, 0.0f},       {"rise2", 7, 4.0f, 0.0f},
    {"base1", 14, 0.5f, 999999.0f}, {"base2", 12, 0.5f, 999999.0f},
};

constexpr float kSnareGrowSeconds = 0.5f;
constexpr int kSnareGrowEasing = 2;

constexpr int32_t kCountdownColour = 0xD19494;
constexpr float kExplosionPerAoe = 0.005f;

constexpr uint32_t kPoisonParticle = 2;
constexpr int32_t kPoisonColour[3] = {53, 161, 26};
constexpr float kPoisonSize = 24.0f;
constexpr float kPoisonDrop = 12.0f;
constexpr int32_t kObjectFullEffectsPeriod = 3;

// The same on every device: a team with players is one the game did not
// make for the computer.
bool playersControl(int32_t team) {
    GameTeam* side = gameState().getTeam(team);
    return side && !side->computerControlled;
}

}  // namespace worldobject
}  // namespace

// --- Making one -----------------------------------------------------------------------

SVWorldObject* SVWorldObject::create(int32_t kind, GameWeapon* weapon, float x, float y, float z) {
    Layer* environment = battleServices().battleLayer();
    if (!environment || !weapon) return nullptr;
    auto* owner = dynamic_cast<Game3DModel*>(weapon->getWielder());
    if (!owner) return nullptr;
    auto* object = new SVWorldObject(kind, weapon, owner, x, y, z);
    environment->addChild(object);
    object->setUpInWorld();
    return object;
}

SVWorldObject::SVWorldObject(int32_t kindIn, GameWeapon* weapon, Game3DModel* owner, float px, float py, float pz)
    : Game3DInteractiveModel(worldobject::lookOf(kindIn) ? worldobject::lookOf(kindIn)->body : "", 0), kind(kindIn) {
    className_ = "SVWorldObject";
    typeId = kindIn;
    lastCountdown = -1;
    // The copy is a snapshot: later changes to the creator's weapon stay there.
    GameWeapon* copy = weapon->newWeapon(weapon);
    copy->linkedWeapon.reset();
    sourceWeapon.reset(copy);
    setInvulnerable(true, true, 0.0f);
    setPosition(px, py, pz);
    setTeam(owner->team);
    setUpKind(owner);
    if (GameBehaviorRegistry::isGlobalPaused()) pause();
    bindIntProperty("type", &typeId, kindIn);
    creationRound = gameState().arenaRound();
}

SVWorldObject::~SVWorldObject() {
    // Nothing of ours may run with the copy once it goes.
    globalDelayObject().cancelDelayedCallsOf(this);
    if (GameWeapon* copy = sourceWeapon.get()) {
        sourceWeapon.reset();
        copy->destroy(true);
    }
    effect.reset();
}

void SVWorldObject::watchTargets(DataCollection* targets, float radius, float interval) {
    if (!targets || !(radius > 0.0f) || !std::isfinite(radius)) return;
    setCollectionTrigger(targets, true, radius, interval);
}

void SVWorldObject::setUpKind(Game3DModel* owner) {
    using namespace worldobject;
    GameWeapon* w = sourceWeapon.get();
    const KindLook* look = lookOf(kind);
    if (!w || !look) return;
    if (look->scale != 1.0f) setScale(look->scale, look->scale, look->scale);
    damageNumberOffset[1] = look->labelHeight;
    DataCollection* enemies = owner->getAttackableEnemies();
    switch (kind) {
        case kFireField: {
            // The copy keeps the reduced area.
            w->setStat("aoe", w->aoe * kFireRadiusFactor);
            const float size = w->aoe;
            continuous = true;
            watchTargets(enemies, size, kFireInterval);
            expireAfter(w->duration);
            if (FlameEffect* flame = spawnFlameEffect(x, y, z, size, kFlameStrength, w->duration, 0.0f)) {
                flame->setColor1(kFlameTint[0], kFlameTint[1], kFlameTint[2], kTintVariation);
            }
            break;
        }
        case kPoisonCloud:
            continuous = true;
            watchTargets(enemies, w->param1, kPoisonInterval);
            expireAfter(w->duration);
            break;
        case kTnt:
            watchPointer(&enemyList, enemies);
            expireAfter(w->duration);
            break;
        case kMine:
            destroyOnActivate = true;
            watchPointer(&enemyList, enemies);
            watchTargets(enemies, w->param1, kTrapInterval);
            break;
        case kSnareTrap:
            w->typeId = kSnareTrap;
            destroyOnActivate = true;
            watchPointer(&enemyList, enemies);
            watchTargets(enemies, kSnareRadiusFactor * w->aoe, kTrapInterval);
            setScale(0.0f, 0.0f, 0.0f);
            for (int axis = 0; axis < 3; ++axis) {
                animateProperty(this, animatedScale(axis), 1.0f, kSnareGrowSeconds, kSnareGrowEasing, 0.0f,
                                AnimatedProperty::Scale);
            }
            break;
        case kBlackHole: {
            continuous = true;
            watchTargets(enemies ? enemies->filterByInt("modelSubType", kUnitSubType) : nullptr,
                         kBlackHoleRadiusFactor * w->aoe, kPulseInterval);
            const float lifetime = w->param1;
            expireAfter(lifetime);
            shadowSize = std::min(kShadowPerAoe * w->aoe, kShadowLimit);
            const float collapse = std::max(0.0f, lifetime - kVoidCollapse);
            auto* hole = new VoidExplosionEffect(std::min(kVoidPerAoe * w->aoe, kVoidLimit));
            hole->alpha = kVoidAlpha;
            hole->setIgnoreLighting(true);
            hole->duration = collapse;
            hole->setColor1(0, 0, 0, kTintVariation);
            hole->setPosition(0.0f, kVoidHeight, 0.0f);
            hole->play(0.0f);
            addChild(hole);
            effect.reset(hole);
            animateProperty(this, &shadowSize, kShadowEnd, kVoidCollapse, 0, collapse);
            break;
        }
        case kCircleOfProtection: {
            continuous = true;
            DataCollection* all = Game3DModel::models;
            watchTargets(all ? all->filterByInt("modelType", kUnitOrHero) : nullptr, w->range, kPulseInterval);
            expireAfter(w->param4);
            delayCall(SpecificFunctor(this, &SVWorldObject::stopAura), nullptr,
                      std::max(0.0f, w->param4 - kAuraStopLead));
            break;
        }
        default:
            break;
    }
}

void SVWorldObject::setUpInWorld() {
    using namespace worldobject;
    if (kind != kCircleOfProtection) return;
    GameWeapon* w = sourceWeapon.get();
    Effect* ring = w ? getAuraEffect() : nullptr;
    if (!ring) return;
    ring->alpha = kAuraAlpha;
    ring->width = kAuraExtentPerRange * w->range;
    ring->depthSize = kAuraExtentPerRange * w->range;
    ring->onDimensionsChanged();
    for (const AuraLayer& layer : kCircleLayers) {
        fighterEffects().addAura(ring, layer.name, layer.type, 255, 255, 255, layer.value, layer.lifetime, -1.0f);
    }
}

Game3DModel* SVWorldObject::copyOwner() const {
    GameWeapon* w = sourceWeapon.get();
    return w ? dynamic_cast<Game3DModel*>(w->getWielder()) : nullptr;
}

// --- The frame ------------------------------------------------------------------------

void SVWorldObject::update() {
    using namespace worldobject;
    IGameState& state = gameState();
    if (state.battleMode() == kArenaMode) {
        // Alike on every device: which teams players control, not which is local.
        const bool orphaned = !playersControl(team) && !copyOwner();
        if (orphaned || state.arenaRound() != creationRound) {
            expire();
            return;
        }
    }
    const Reference alive(this);
    Game3DInteractiveModel::update();
    if (!alive.get() || isReleased() || expired_) return;
    switch (kind) {
        case kPoisonCloud: emitPoisonParticle(); break;
        case kTnt: showCountdown(); break;
        case kMine: checkWalledArea(); break;
        default: break;
    }
}

void SVWorldObject::emitPoisonParticle() {
    using namespace worldobject;
    SingleParticleEffects* particles = Game3DModel::sharedSparkEffects;
    if (!particles) return;
    const int32_t period = gameState().profileInt("effectsSetting") >= 1
                               ? kObjectFullEffectsPeriod
                               : std::max(1, int32_t(frameRate() * 0.5f));
    if (uint32_t(GameBehaviorRegistry::updateCount()) % uint32_t(period) != 0) return;
    const float r = triggerRadius;
    const float px = x + localRandomFloat(-r, r);
    const float py = y - localRandomFloat(0.0f, kPoisonDrop);
    const float pz = z + localRandomFloat(-r, r);
    const float vx = localRandomFloat(-0.1f, 0.1f);
    const float vy = localRandomFloat(0.9f, 1.1f);
    const float vz = localRandomFloat(-0.1f, 0.1f);
    particles->spawnParticle(kPoisonParticle, kPoisonColour[0], kPoisonColour[1], kPoisonColour[2], kPoisonSize, px,
                             py, pz, vx, vy, vz);
}

void SVWorldObject::showCountdown() {
    using namespace worldobject;
    const float left =
        globalDelayObject().delayTimeLeft(SpecificFunctor(this, &Game3DInteractiveModel::expire));
    const int32_t whole = left >= 1.0e9f ? 1000000000 : int32_t(std::trunc(std::max(left, 0.0f)));
    if (whole == lastCountdown) return;
    lastCountdown = whole;
    // Nothing shows for 0.
    if (TextField* label = showDamageNumber(std::string(), float(whole), 0.0f)) {
        label->setColorHex(kCountdownColour, -1.0f);
    }
}

void SVWorldObject::checkWalledArea() {
    const int32_t castle = battleState().getBehindWallTeamAt(x, y, z, 0.0f);
    if (castle == 0) return;
    GameTeam* side = gameState().getTeam(castle);
    if (side && side->hasReachedLimit()) expire();
}

// --- Targets in range --------------------------------------------------------------------

void SVWorldObject::onModelInside(Game3DModel* target, bool) {
    if (!target || !sourceWeapon.get()) return;
    switch (kind) {
        case kFireField: burnTarget(target); break;
        case kPoisonCloud: poisonTarget(target); break;
        case kBlackHole: pullTarget(target); break;
        case kCircleOfProtection: protectTarget(target); break;
        default: break;
    }
}

void SVWorldObject::burnTarget(Game3DModel* target) {
    using namespace worldobject;
    GameWeapon* w = sourceWeapon.get();
    // The weapon's damage range is per second.
    const float amount = randomFloat(w->minDamage, w->maxDamage) * scanInterval;
    // A kill is the living creator's; once it is gone nobody's.
    target->setLastAttacker(copyOwner());
    target->takeDamage(w->getDamageType(), amount, w->armorPiercing);
}

void SVWorldObject::poisonTarget(Game3DModel* target) {
    using namespace worldobject;
    GameWeapon* w = sourceWeapon.get();
    const Reference alive(target);
    target->applyWeaponPoisonAndSlow(w, 1.0f);
    if (!alive.get() || !(w->effectPercent > 0.0f)) return;
    target->replaceStatModification(getIdString(), "damageStat", true, -1, 1.0f - w->effectPercent, w->poisonTime);
}

void SVWorldObject::pullTarget(Game3DModel* target) {
    using namespace worldobject;
    auto* unit = dynamic_cast<SVModel*>(target);
    if (!unit || unit->isDisplacementImmune()) return;
    GameWeapon* w = sourceWeapon.get();
    const Reference alive(unit);
    if (unit->maxHp <= w->power && w->effectAmount > 0.0f) {
        // No roll for a term that is no number: the second roll decides.
        const double term = std::trunc(double(unit->hp) / double(w->effectAmount)) * double(w->effectPercent);
        if (std::isfinite(term) && randomChance(float(double(w->chance) - term))) {
            unit->animateDeath = 0;
            unit->removeAfterDeath = 0;
            unit->die();
            if (alive.get()) drawIntoVoid(unit, true);
            return;
        }
    }
    if (!randomChance(w->chance)) return;
    unit->stun(kSendBackStun, true);
    if (!alive.get()) return;
    unit->knockdown(unit->x, unit->y, unit->z, kSendBackKnockdown, 0.0f, -1.0f);
    if (alive.get()) drawIntoVoid(unit, false);
}

void SVWorldObject::drawIntoVoid(Game3DModel* target, bool killed) {
    using namespace worldobject;
    float cx = x, cy = y + kVoidHeight, cz = z;
    if (VoidExplosionEffect* hole = effect.get()) {
        cx = x + hole->x;
        cy = y + hole->y;
        cz = z + hole->z;
    }
    animateProperty(target, &target->x, cx, kPullSeconds, kPullEasing, 0.0f, AnimatedProperty::Position);
    animateProperty(target, &target->y, cy, kPullSeconds, kPullEasing, 0.0f, AnimatedProperty::Position);
    animateProperty(target, &target->z, cz, kPullSeconds, kPullEasing, 0.0f, AnimatedProperty::Position);
    animateProperty(target, target->animatedScale(0), 0.0f, kPullSeconds, kPullEasing, 0.0f, AnimatedProperty::Scale);
    animateProperty(target, target->animatedScale(1), 0.0f, kPullSeconds, kPullEasing, 0.0f, AnimatedProperty::Scale);
    Animation* last = animateProperty(target, target->animatedScale(2), 0.0f, kPullSeconds, kPullEasing, 0.0f,
                                      AnimatedProperty::Scale);
    if (!last) return;
    if (killed) {
        last->setRemoveTargetWhenDone(true);
    } else if (auto* unit = dynamic_cast<SVModel*>(target)) {
        last->addEventListener(Animation::EVENT_FINISHED, SpecificFunctor(unit, &SVModel::reappear));
    }
}

void SVWorldObject::protectTarget(Game3DModel* target) {
    using namespace worldobject;
    GameWeapon* w = sourceWeapon.get();
    if (target->team != team) {
        target->slow(kPulseInterval, 1.0f - w->param3);
        return;
    }
    const Reference alive(target);
    target->heal(w->param1);
    if (!alive.get()) return;
    target->replaceStatModification(getIdString(), "defenseStat", false, -1, w->param2, kPulseInterval);
}

// --- The end ------------------------------------------------------------------------------

void SVWorldObject::onActivated() {
    if (kind == kMine || kind == kSnareTrap) expire();
}

void SVWorldObject::expireAfter(float seconds) {
    const SpecificFunctor call(this, &Game3DInteractiveModel::expire);
    globalDelayObject().cancelDelayedCall(call);
    delayCall(call, nullptr, seconds > 0.0f ? seconds : 0.0f);
}

void SVWorldObject::expire() {
    using namespace worldobject;
    if (expired_) return;
    expired_ = true;
    const Reference alive(this);
    GameWeapon* w = sourceWeapon.get();
    if (w && (kind == kTnt || kind == kMine || kind == kSnareTrap)) {
        const Reference weaponAlive(w);
        w->hitArea(enemyList, x, y, z);
        if (!alive.get()) return;
        if (kind == kSnareTrap) {
            if (Game3DModel* caught = interactor.get()) spawnBrambleRing(caught);
        } else if (weaponAlive.get()) {
            spawnExplosionEffect(true, -1, x, y, z, kExplosionPerAoe * w->aoe, 0.0f);
        }
    }
    if (alive.get()) removeNow();
}

void SVWorldObject::stopAura() {
    if (kind != kCircleOfProtection) return;
    if (auto* ring = auraEffect.as<Effect>()) ring->stop();
}

}  // namespace keld
