// Picking and ability targeting of the battle world: which fighters and
// which ground point lie under a screen point or along a ray, and the wait
// for a ground point when the controlled character readies an ability used
// at a point (the tap becomes lockstep action 114; every device then turns
// the fighter and uses the ability there).

#include <algorithm>
#include <cmath>

#include "engine/app/InputEventBuffer.h"
#include "engine/app/LockstepTurns.h"
#include "engine/core/animation/Animation.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Easing.h"
#include "engine/core/object/ApplicationEvents.h"
#include "engine/data/DataCollection.h"
#include "engine/display/DisplayInput.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/input/Mouse.h"
#include "engine/resources/model/ModelData.h"
#include "engine/scene/Camera.h"
#include "engine/scene/model/Model.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "framework/fighters/FighterTable.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/hud/GameWeaponButton.h"
#include "framework/movement/Game3DMovement.h"
#include "framework/screens/pause/GamePauseWindow.h"
#include "framework/weapons/GameWeapon.h"

namespace keld {

namespace {

constexpr float kTargetingNoWeaponRange = 9999999.0f;
constexpr float kTargetingMarkerSeconds = 0.5f;
constexpr float kTargetingMarkerScale = 0.4f;
constexpr int kTargetingMarkerFadeEasing = 4;

void targetingSetCursor(bool keepCursor, int32_t state) {
    if (keepCursor) return;
    if (Mouse* mouse = Mouse::current()) mouse->setPointerModeDefault(state != 0);
}

bool targetingFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Drawn outside the view in the frame being drawn (or always culled).
bool targetingCulledThisFrame(const Game3DModel* f) {
    return uint32_t(f->cullFrame) >= uint32_t(renderFrameNumber()) && f->culledThisFrame;
}

bool targetingDefaultCandidate(const Game3DModel* f, const Game3DModel* controlled, bool friendly) {
    if (f->isReleased() || f->targetable != 1 || f->team == Game3DEnvironment::kNoTeam) return false;
    return friendly || !controlled || f->team != controlled->team;
}

}  // namespace

bool Game3DEnvironment::findTargets(GameWeapon* weapon, const std::vector<Game3DModel*>* candidates) {
    targets.clear();
    float maxRange = kTargetingNoWeaponRange, minRange = 0.0f;
    bool all = true;
    if (weapon) {
        maxRange = weapon->range;
        minRange = weapon->minRange;
        // Any whole non-zero value: every fighter along the ray.
        all = std::fabs(weapon->shootThrough) >= 1.0f;
    }
    const bool screen = pickPoint[0] >= 0.0f && pickPoint[1] >= 0.0f;
    Camera* cam = Layer3D::camera;
    Game3DModel* controlled = controlledCharacter_;
    pickDistance = -1.0f;
    pickedPoint[0] = pickedPoint[1] = pickedPoint[2] = 0.0f;

    // One ray for the whole search: the camera's through the screen point,
    // or the one asked for. Models take it through a ray event.
    ScreenRay ray;
    if (screen) {
        if (!cam) return false;
        const Camera::Ray r = cam->screenToWorldRay(false, true, pickPoint[0], pickPoint[1]);
        ray.start = r.start;
        ray.direction = r.direction;
    } else {
        ray.start = {pickRayStart[0], pickRayStart[1], pickRayStart[2]};
        ray.direction = {pickRayDirection[0], pickRayDirection[1], pickRayDirection[2]};
    }
    // A ray without a direction (or not finite) meets nothing.
    if (!targetingFinite(ray.start) || !targetingFinite(ray.direction) || ray.direction.dot(ray.direction) <= 0.0f) {
        return false;
    }
    InputEvent rayEvent;
    rayEvent.device = kInputDeviceRay;
    for (int k = 0; k < 3; ++k) {
        rayEvent.rayStart[k] = (&ray.start.x)[k];
        rayEvent.rayDirection[k] = (&ray.direction.x)[k];
    }

    // The ground.
    if (worldModel && worldModel->modelData && worldModel->modelData->loaded) {
        ScreenRay groundRay = ray;
        float d;
        if (screen) {
            d = worldModel->rayHitDistance(groundRay, &rayEvent, false, false, pickPoint[0], pickPoint[1]);
        } else {
            d = worldModel->intersectRay(ray.start, ray.direction, &groundRay.hit, false);
        }
        if (d >= 0.0f) {
            pickDistance = d;
            pickedPoint[0] = groundRay.hit.x;
            pickedPoint[1] = groundRay.hit.y;
            pickedPoint[2] = groundRay.hit.z;
        }
    } else if (worldModel && screen && controlled) {
        // No ground data yet: the level of the controlled character.
        const float t = (controlled->y - ray.start.y) / ray.direction.y;
        if (std::isfinite(t) && t > 0.0f) {
            const Vector3 p = ray.start + ray.direction * t;
            const Vector3 v = p - ray.start;
            pickedPoint[0] = p.x;
            pickedPoint[1] = p.y;
            pickedPoint[2] = p.z;
            pickDistance = std::sqrt(v.dot(v));
        }
    }

    // A replayed aimed attack reads nothing of this device's view, so every
    // peer picks the same fighters.
    const bool visibleOnly = visibleTargetsOnly && !fighterReplaysAimedAttack();
    const Vector3 forward = screen ? cam->getForwardVector() : Vector3{};
    const Vector3 eye = screen ? cam->getPosition() : Vector3{};
    Game3DModel* best = nullptr;
    float bestDistance = 0.0f;
    Vector3 bestHit{};

    auto consider = [&](Game3DModel* f) {
        if (!f || f->dead) return;
        if (visibleOnly && targetingCulledThisFrame(f)) return;
        if (screen && forward.dot(f->getPosition() - eye) < 0.0f) return;
        if (!visibleOnly) f->hitEffectPoint[0] = f->hitEffectPoint[1] = f->hitEffectPoint[2] = 0.0f;
        ScreenRay fighterRay = ray;
        float h;
        if (screen) {
            h = f->rayHitDistance(fighterRay, &rayEvent, false, false, pickPoint[0], pickPoint[1]);
        } else {
            h = f->intersectRay(ray.start, ray.direction, &fighterRay.hit, false);
        }
        if (!(h > 0.0f) || h < minRange || h > maxRange) return;
        if (!ignoreGroundOcclusion && pickDistance != -1.0f && pickDistance <= h) return;
        if (all) {
            if (std::find(targets.begin(), targets.end(), f) == targets.end()) targets.push_back(f);
            if (!visibleOnly) {
                f->hitEffectPoint[0] = fighterRay.hit.x;
                f->hitEffectPoint[1] = fighterRay.hit.y;
                f->hitEffectPoint[2] = fighterRay.hit.z;
            }
        } else if (!best || h < bestDistance) {
            best = f;
            bestDistance = h;
            bestHit = fighterRay.hit;
        }
    };

    if (candidates) {
        for (Game3DModel* f : *candidates) consider(f);
    } else if (Game3DModel::models) {
        for (Object* o : *Game3DModel::models) {
            auto* f = static_cast<Game3DModel*>(o);
            if (targetingDefaultCandidate(f, controlled, friendlyTargetsOn)) consider(f);
        }
    }
    if (!all && best) {
        targets.push_back(best);
        if (!visibleOnly) {
            best->hitEffectPoint[0] = bestHit.x;
            best->hitEffectPoint[1] = bestHit.y;
            best->hitEffectPoint[2] = bestHit.z;
        }
    }
    return !targets.empty();
}

bool Game3DEnvironment::pickAlongRay(GameWeapon* weapon, const std::vector<Game3DModel*>& candidates,
                                     const Vector3& start, const Vector3& direction,
                                     std::vector<Game3DModel*>* out) {
    pickRayStart[0] = start.x;
    pickRayStart[1] = start.y;
    pickRayStart[2] = start.z;
    pickRayDirection[0] = direction.x;
    pickRayDirection[1] = direction.y;
    pickRayDirection[2] = direction.z;
    pickPoint[0] = pickPoint[1] = -1.0f;
    const bool found = findTargets(weapon, &candidates);
    if (out) *out = targets;
    return found;
}

bool Game3DEnvironment::pickAtScreenPoint(GameWeapon* weapon, const std::vector<Game3DModel*>* candidates, float x,
                                          float y) {
    pickPoint[0] = x;
    pickPoint[1] = y;
    std::fill(std::begin(pickRayStart), std::end(pickRayStart), 0.0f);
    std::fill(std::begin(pickRayDirection), std::end(pickRayDirection), 0.0f);
    return findTargets(weapon, candidates);
}

Vector3 Game3DEnvironment::getAimPoint(Game3DModel* fighter) {
    if (!fighter) return {};
    for (const auto* entries : {&aimPoints, &pendingAbilityUses}) {
        const auto it = entries->find(fighter->unitNumber);
        if (it != entries->end()) return {it->second[0], it->second[1], it->second[2]};
    }
    if (Game3DModel* target = fighter->getTarget()) return {target->x, target->y, target->z};
    return {fighter->x, fighter->y, fighter->z};
}

bool Game3DEnvironment::handleTargetingInput(InputEvent& event) {
    if (!targeting || event.type != kInputTap) return false;
    // A tap with no real place is not one.
    if (!std::isfinite(event.x) || !std::isfinite(event.y)) return false;
    Game3DModel* c = controlledCharacter_;
    pickAtScreenPoint(c ? c->currentWeapon : nullptr, nullptr, event.x, event.y);
    bool queued = false;
    if (pickDistance != -1.0f && c && selectedAbility) {
        targetPoint[0] = pickedPoint[0];
        targetPoint[1] = c->y;
        targetPoint[2] = pickedPoint[2];
        if (isValidTargetPoint(targetPoint[0], targetPoint[1], targetPoint[2], selectedAbility)) {
            lockstep().queueActionWithTarget(kAbilityAtPointAction, ILockstep::QUEUE_FORCE, c->unitNumber,
                                             targetPoint[0], targetPoint[1], targetPoint[2],
                                             float(selectedAbility->typeId), 0.0f);
            queued = true;
        }
    }
    if (!queued) dispatchApplicationEvent(kTargetRefused);
    if (!targetMarkerTexture.empty()) showTargetMarker(pickedPoint[0], pickedPoint[1] + 3.0f, pickedPoint[2]);
    return true;
}

void Game3DEnvironment::updateAbilityUses() {
    Game3DModel* c = controlledCharacter_;
    const bool ownUsePending = c && pendingAbilityUses.count(c->unitNumber) != 0;
    GameWeapon* weapon = c ? c->currentWeapon : nullptr;
    if (ownUsePending) {
        if (targeting) cancelTargeting();
    } else if (weapon && weapon->useKind == GameWeapon::kGroundPointAbility && weapon->canUse() && !c->dead) {
        selectedAbility = weapon;
        if (!targeting) {
            targeting = true;
            targetingPausedGame_ = targetingTimeScale == 0.0f;
            if (targetingPausedGame_) {
                GamePauseWindow::pauseGame();
            } else {
                setTimeScale(targetingTimeScale, 0.0f);
            }
            dispatchApplicationEvent(kTargetingStarted);
            targetingSetCursor(keepCursor, 1);
        }
    } else if (targeting) {
        cancelTargeting();
    }
    // The camera keeps working while the game waits for the point.
    if (GameBehaviorRegistry::isGlobalPaused() && (targeting || ownUsePending)) updateCamera();

    if (pendingAbilityUses.empty()) return;
    // Using a weapon or cancelling may change the table (a fighter dies, a
    // listener queues or drops a use): walk a copy of the unit numbers and
    // look each entry up again. The copy's storage is kept between frames.
    std::vector<int32_t> units;
    units.swap(abilityUseWalk_);
    units.clear();
    for (const auto& [unit, use] : pendingAbilityUses) units.push_back(unit);
    for (int32_t unit : units) {
        auto entry = pendingAbilityUses.find(unit);
        if (entry == pendingAbilityUses.end()) continue;
        const auto pc = playerCharacters.find(unit);
        Game3DModel* f = pc != playerCharacters.end() ? pc->second : nullptr;
        GameWeapon* w = f ? f->currentWeapon : nullptr;
        if (!w || float(w->typeId) != entry->second[3]) {
            pendingAbilityUses.erase(entry);
            if (f && f == controlledCharacter_) dropOwnAbilityUse();
            continue;
        }
        const std::array<float, 4> use = entry->second;
        if (Game3DMovement* m = f->movement) {
            m->turnedThisUpdate = 0;
            if (!m->turnToFacePoint(false, use[0], use[1], use[2], w->effectArc * 0.5f)) continue;
        }
        const bool used = f->useWeapon();
        pendingAbilityUses.erase(unit);
        if (!used && f == controlledCharacter_) dropOwnAbilityUse();
    }
    units.clear();
    if (units.capacity() > abilityUseWalk_.capacity()) units.swap(abilityUseWalk_);
}

void Game3DEnvironment::finishTargeting(Event*) {
    if (!targeting) return;
    restoreTargetingTime();
    targeting = false;
    targetingSetCursor(keepCursor, 0);
}

void Game3DEnvironment::cancelTargeting() {
    if (!targeting) return;
    // Left as it was, a game paused (or slowed) for the point would stay so
    // with nothing waiting for a point any more.
    restoreTargetingTime();
    targeting = false;
    announceCancelledAbility();
}

DisplayObject* Game3DEnvironment::showTargetMarker(float x, float y, float z) {
    if (targetMarkerTexture.empty()) return nullptr;
    auto* marker = new Sprite(targetMarkerTexture, 0.0f, 0.0f);
    // Flat on the ground, about its middle.
    marker->setRotation(90.0f, 0.0f, 0.0f);
    marker->setPivotAlign(6, 6);
    marker->setPosition(x, y, z);
    addChild(marker);
    animateProperty(marker, &marker->scaleX, kTargetingMarkerScale, kTargetingMarkerSeconds, kEaseLinear, 0.0f,
                    AnimatedProperty::Scale);
    animateProperty(marker, &marker->scaleY, kTargetingMarkerScale, kTargetingMarkerSeconds, kEaseLinear, 0.0f,
                    AnimatedProperty::Scale);
    if (Animation* fade = animateAlpha(marker, kTargetingMarkerFadeEasing, 1, kTargetingMarkerSeconds, 0.0f, 0.0f)) {
        fade->setRemoveTargetWhenDone(true);
    } else {
        marker->destroy(true);
    }
    return marker;
}

void Game3DEnvironment::onWeaponAttackEnded(GameWeapon* weapon) {
    if (!weapon || weapon != selectedAbility) return;
    selectedAbility = nullptr;
    dispatchApplicationEvent(kAbilityAttackEnded);
}

// --- Private ------------------------------------------------------------------

void Game3DEnvironment::restoreTargetingTime() {
    if (targetingPausedGame_) {
        targetingPausedGame_ = false;
        GamePauseWindow::resumeGame();
    } else {
        resetTimeScale();
    }
}

void Game3DEnvironment::announceCancelledAbility() {
    selectedAbility = nullptr;
    dispatchApplicationEvent(kTargetingCancelled);
    GameWeaponButton::restoreSelection();
    targetingSetCursor(keepCursor, 0);
}

void Game3DEnvironment::dropOwnAbilityUse() {
    // Targeting ended when the use was queued; the HUD, which locked the
    // buttons then, still hears that the use is off.
    if (targeting) {
        cancelTargeting();
    } else {
        announceCancelledAbility();
    }
}

bool Game3DEnvironment::fighterReplaysAimedAttack() const {
    if (!Game3DModel::models) return false;
    for (const Game3DModel* f : *FighterTable::current().membersOf(Game3DModel::models)) {
        if (f->replayingAimedAttack) return true;
    }
    return false;
}

}  // namespace keld
