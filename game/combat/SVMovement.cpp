#include "game/combat/SVMovement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"
#include "engine/data/DataCollection.h"
#include "framework/fighters/FighterTable.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/teams/GameTeam.h"
#include "framework/weapons/GameWeapon.h"
#include "game/combat/SVModel.h"
#include "game/services/IGameState.h"

namespace keld {

namespace svmovement {

constexpr int32_t kWallTargetType = 3;
constexpr int32_t kBuildingModelType = 2;
constexpr int32_t kGateSubType = 4;
constexpr int32_t kGateBreakerType = 1022;
constexpr int32_t kArmyKnightType = 1054;
constexpr int32_t kBannermanType = 1109;
constexpr int32_t kMagicDamage = 11;
constexpr float kFullDefense = 100.0f;
// A step this short (or a NaN one) does not move.
constexpr float kNoStep = 0.001f;

// Seconds times the frame rate as whole updates; NaN gives 0 and a huge
// product the largest count rather than an undefined conversion.
int32_t updatesFor(double seconds) {
    const double n = seconds * double(frameRate());
    if (!(n == n)) return 0;
    if (n >= 2147483647.0) return INT32_MAX;
    if (n <= -2147483648.0) return INT32_MIN;
    return int32_t(n);
}

bool teamAtLimit(int32_t team) {
    GameTeam* side = gameState().getTeam(team);
    return side && side->hasReachedLimit();
}

// A combatant's immunity as others read it; anything else has none.
int32_t magicImmunityOf(const SVModel* sv) { return sv ? sv->magicImmune : 0; }

float defenseOf(const SVModel* sv) { return sv ? sv->defenseStat : 0.0f; }

}  // namespace svmovement

bool SVMovement::replanOnCellChangeOnly = false;

SVMovement::SVMovement(SVModel* model) : Game3DMovement(model) { className_ = "SVMovement"; }

SVMovement::~SVMovement() = default;

bool SVMovement::acceptsCandidate(Game3DModel* candidate) {
    if (targetsAnything) return true;
    return Game3DMovement::acceptsCandidate(candidate);
}

SVModel* SVMovement::ownCombatant() {
    if (target != combatantCastFor_) {
        combatantCastFor_ = target;
        ownCombatant_ = dynamic_cast<SVModel*>(target);
    }
    return ownCombatant_;
}

void SVMovement::resetTurnMarks() {
    turnedThisUpdate = 0;
    lastTurnDelta = 0.0f;
}

void SVMovement::rememberPosition() {
    lastTargetPosition[0] = target->x;
    lastTargetPosition[1] = target->y;
    lastTargetPosition[2] = target->z;
}

// --- The combatant's rules for one candidate -----------------------------------------

bool SVMovement::passesCombatantRules(SVModel* self, Game3DModel* candidate) const {
    if (!self) return true;
    const SVModel* sv = candidateCast_.cast(candidate);
    // A wall's defender shoots at what climbs it, never at buildings or the
    // two kinds that stand their ground below it.
    if (self->targetTypeId == svmovement::kWallTargetType) {
        if (sv && sv->modelTypeId == svmovement::kBuildingModelType) return false;
        if (candidate->typeId == svmovement::kArmyKnightType || candidate->typeId == svmovement::kBannermanType)
            return false;
    }
    if (self->typeId == svmovement::kGateBreakerType && sv && sv->modelTypeId == svmovement::kBuildingModelType &&
        sv->modelSubTypeId == svmovement::kGateSubType && svmovement::teamAtLimit(candidate->team)) {
        return false;
    }
    return true;
}

// --- The targeting pass ----------------------------------------------------------------

SVMovement::Pass SVMovement::runTargetingPass(SVModel* self) {
    if (!guarding) return Pass::Skipped;
    if (aggro != 0 && (!dropAggroWhenNoCandidate || (aggroTarget && targetChoice == CHOICE_RANDOM)))
        return Pass::Skipped;
    // No range: nothing is looked at, and nothing is dropped.
    if (!(aggroRange > 0.0f)) return Pass::Changed;

    float cx = target->x, cy = target->y, cz = target->z;
    if (guardCentre[0] != 0.0f || guardCentre[1] != 0.0f || guardCentre[2] != 0.0f) {
        cx = guardCentre[0], cy = guardCentre[1], cz = guardCentre[2];
    } else if (routePointIsGuardCentre) {
        const size_t at = size_t(std::max(routeIndex, 0)) * 3;
        if (at + 2 < route.size()) cx = route[at], cy = route[at + 1], cz = route[at + 2];
    }
    const int32_t rule = targetChoice;
    const float aggroLimit = aggroRange * aggroRange;
    const float keepLimit = chaseRange * chaseRange;
    const float minLimit = minRange * minRange;
    // What the owner's weapon cannot hurt: magic against the immune, the
    // rest against full defence.
    GameWeapon* weapon = self ? self->currentWeapon : nullptr;
    const bool magic = weapon && weapon->getDamageType() == svmovement::kMagicDamage;
    weightedEntries_.clear();
    Game3DModel* best = nullptr;
    bool bestReachable = false;
    float bestDistance = 0.0f;
    double bestMetric = 0.0;
    std::string bestText;
    const auto reachable = [&](Game3DModel* c, float distance) {
        return c == aggroTarget || (self && c->canApproach(self, target->x, target->y, target->z, distance));
    };
    const auto metricOf = [&](Game3DModel* c, float d) -> double {
        if (rule == CHOICE_WEAKEST || rule == CHOICE_STRONGEST) return c->hp;
        if (rule != CHOICE_BY_SCORE) return d;
        switch (choicePropertyKind) {
            case 0: return self ? self->getTargetPriority(c) : 0.0f;
            case 1: return c->getIntProperty(choiceProperty);
            case 3: return c->getFloatProperty(choiceProperty);
            case 4: return c->getDoubleProperty(choiceProperty);
            default: return 0.0;
        }
    };
    const auto take = [&](Game3DModel* c, float d) {
        best = c;
        bestDistance = d;
        bestMetric = metricOf(c, d);
        if (rule == CHOICE_BY_SCORE && choicePropertyKind == 5) bestText = c->getStringProperty(choiceProperty);
        if (strictSpots) bestReachable = reachable(c, std::max(approachRadius, c->radius));
    };
    const auto better = [&](Game3DModel* c, float d) {
        const bool nearer = d < bestDistance;
        switch (rule) {
            case CHOICE_NEAREST: return nearer;
            case CHOICE_FARTHEST: return d > bestDistance;
            case CHOICE_WEAKEST: {
                const double m = c->hp;
                return m < bestMetric || (m == bestMetric && nearer);
            }
            case CHOICE_STRONGEST: {
                const double m = c->hp;
                return m > bestMetric || (m == bestMetric && nearer);
            }
            case CHOICE_BY_SCORE: {
                const bool highest = choicePropertyKind == 0 || choiceOrder == 4;
                const bool lowest = choicePropertyKind != 0 && choiceOrder == 2;
                if (choicePropertyKind == 5) {
                    if (!highest && !lowest) return false;
                    const int order = c->getStringProperty(choiceProperty).compare(bestText);
                    return (highest ? order > 0 : order < 0) || (order == 0 && nearer);
                }
                if (choicePropertyKind != 0 && choicePropertyKind != 1 && choicePropertyKind != 3 &&
                    choicePropertyKind != 4)
                    return false;
                const double m = metricOf(c, d);
                if (highest) return m > bestMetric || (m == bestMetric && nearer);
                if (lowest) return m < bestMetric || (m == bestMetric && nearer);
                return false;
            }
            default: return false;
        }
    };
    // One ground distance passes over most candidates before any of their
    // other fields are read (the walks below take it first).
    Object* const aggroOne = aggroTarget;
    const auto beyondReach = [&](const Game3DModel* c) {
        if (c == aggroOne) return false;
        return (c->x - cx) * (c->x - cx) + (c->z - cz) * (c->z - cz) > aggroLimit;
    };
    const auto consider = [&](Game3DModel* c) {
        if (c->dead != 0) return;
        if (!acceptsCandidate(c)) return;
        const float d = c->distanceSquaredToPoint(cx, cy, cz);
        if (c == aggroTarget) {
            if (chaseRange > 0.0f && d > keepLimit) return;
        } else if (d > aggroLimit) {
            return;
        }
        if (moveSpeed == 0.0f) {
            if (d < minLimit) return;
            if ((moveState == 0 || needsLineOfSight) &&
                !isStraightPathClear(false, target->x, target->y, target->z, c->x, c->y, c->z))
                return;
        }
        if (strictSpots && best && bestReachable && c != aggroTarget && !reachable(c, approachRadius)) return;
        if (!passesCombatantRules(self, c)) return;
        if (!best) {
            take(c, d);
            if (rule == CHOICE_RANDOM) weightedEntries_.push_back(c);
            return;
        }
        if (SVModel* candidate = self && weapon ? candidateCast_.cast(c) : nullptr) {
            bool replaces = false;
            const SVModel* kept = candidateCast_.cast(best);
            if (magic) {
                if (svmovement::magicImmunityOf(candidate) > 0) return;
                replaces = svmovement::magicImmunityOf(kept) >= 1;
            } else {
                if (svmovement::defenseOf(candidate) >= svmovement::kFullDefense) return;
                replaces = svmovement::defenseOf(kept) >= svmovement::kFullDefense;
            }
            if (replaces) {
                // The list starts again from what the weapon can hurt.
                weightedEntries_.clear();
                take(c, d);
                if (rule == CHOICE_RANDOM) weightedEntries_.push_back(c);
                return;
            }
        }
        if (strictSpots && !bestReachable && reachable(c, std::max(approachRadius, c->radius))) {
            weightedEntries_.clear();
            take(c, d);
            bestReachable = true;
            if (rule == CHOICE_RANDOM) weightedEntries_.push_back(c);
            return;
        }
        if (rule == CHOICE_RANDOM) {
            weightedEntries_.push_back(c);
            return;
        }
        if (better(c, d)) take(c, d);
    };
    const auto scanAll = [&](bool listed) {
        // Held weakly: a listed fighter that was deleted reads null.
        for (size_t i = 0; i < candidates.size(); ++i) {
            Game3DModel* c = candidates[i].get();
            if (c && !beyondReach(c)) consider(c);
        }
        DataCollection* const collection = candidateCollection;
        if (!collection) return true;
        // A candidate collection holds fighters only.
        if (!listed) {
            for (Object* o : *collection) {
                auto* c = static_cast<Game3DModel*>(o);
                if (!beyondReach(c)) consider(c);
            }
            return true;
        }
        // The members as a plain list, in the collection's order; it holds
        // while the collection is unchanged.
        const uint32_t revision = collection->revision();
        const FighterTable::HeldMembers held(FighterTable::current(), collection);
        for (Game3DModel* c : held.members()) {
            if (beyondReach(c)) continue;
            consider(c);
            if (candidateCollection != collection || collection->revision() != revision) return false;
        }
        return true;
    };
    // A hook that changed the collection while its list was read: the pass
    // starts again on the collection itself.
    if (!scanAll(true)) {
        best = nullptr;
        bestReachable = false;
        bestDistance = 0.0f;
        bestMetric = 0.0;
        bestText.clear();
        weightedEntries_.clear();
        scanAll(false);
    }
    if (rule == CHOICE_RANDOM && !weightedEntries_.empty()) {
        best = pickWeighted(self);
        if (strictSpots) bestReachable = reachable(best, std::max(approachRadius, best->radius));
    }

    Pass outcome = Pass::Changed;
    if (!best) {
        if (dropAggroWhenNoCandidate && aggroTarget) releaseAggro();
    } else if (best == aggroTarget) {
        outcome = Pass::Kept;
    } else if (!strictSpots || bestReachable) {
        tryAggro(best);
    } else {
        // No free side faces the owner: go near it and wait for one.
        releaseAggro();
        const float ownRadius = self ? self->radius : 0.0f;
        goToPoint(1, best->x, best->y, best->z, std::max(approachRadius, best->radius) + 4.0f * ownRadius);
    }
    if (strictSpots && self) self->updateMovementRanges(self->getTarget());
    return outcome;
}

// --- Re-planning toward the target model ----------------------------------------------

void SVMovement::replanTowardTarget(Game3DModel* followed) {
    if (replanOnCellChangeOnly && navGrid) {
        const NavCell own = navGrid->cellAt(target->x, target->z);
        const NavCell other = navGrid->cellAt(followed->x, followed->z);
        if (own == ownCellAtPlan_ && other == followedCellAtPlan_) {
            routeChanged = 0;
            return;
        }
    }
    const bool useRoutePoint = routePointIsGuardCentre && route.size() >= 3;
    const size_t at = size_t(std::max(routeIndex, 0)) * 3;
    const float d = useRoutePoint && at + 2 < route.size()
                        ? followed->distanceSquaredToPoint(route[at], route[at + 1], route[at + 2])
                        : followed->distanceSquaredToPoint(target->x, target->y, target->z);
    if (aggro && d > chaseRange * chaseRange) {
        releaseAggro();
    } else if (aggro && [&] {
                   const float gx = followed->x - target->x, gz = followed->z - target->z;
                   return gx * gx + gz * gz < minRange * minRange;
               }()) {
        if (needsLineOfSight &&
            !isStraightPathClear(false, target->x, target->y, target->z, followed->x, followed->y, followed->z)) {
            refreshDestination();
        } else if (moveSpeed != 0.0f) {
            keepAwayFromModel(followed, minRange);
        } else {
            releaseAggro();
        }
    } else {
        refreshDestination();
    }
    replanCountdown = svmovement::updatesFor(replanInterval);
    rememberPosition();
    if (navGrid) {
        ownCellAtPlan_ = navGrid->cellAt(target->x, target->z);
        followedCellAtPlan_ = navGrid->cellAt(followed->x, followed->z);
    }
    routeChanged = 0;
}

// --- Following the path ------------------------------------------------------------------

bool SVMovement::followPath(Game3DModel* self) {
    if (hasMovedSinceRecord()) refreshDestination();
    const bool arrives = isOrderSatisfied();
    float step = getSpeed() * timeScale;
    if (moveState == 2) {
        if (arrives && chase) {
            endPath(false);
            return false;
        }
    } else if (moveState == 0 || moveState == 1) {
        if (arrives) {
            const float dx = target->x - destination[0], dy = target->y - destination[1],
                        dz = target->z - destination[2];
            if (chase && (!strictSpots || isOnFinalLeg()) &&
                dx * dx + dy * dy + dz * dz <= arrivalDistance * arrivalDistance) {
                endPath(true);
                return false;
            }
            step = std::min(step, path.getTotalLength() - path.getTravelled());
        }
    }
    if (path.isFinished()) {
        endPath(false);
        return false;
    }
    // Also stops a NaN step.
    if (!(step > svmovement::kNoStep)) {
        if (path.getTravelled() >= path.getTotalLength() - svmovement::kNoStep) {
            endPath(false);
        } else {
            resetTurnMarks();
            clearMovingFlag();
        }
        return false;
    }
    if (moving <= 1 && moving != 1) setIntProperty("moving", 1);
    bool faced = true;
    if (faceAggroTarget && aggroTarget) {
        if (const auto* a = dynamic_cast<const Object3D*>(aggroTarget))
            faced = turnToFacePoint(false, a->x, a->y, a->z, 1.0f);
    } else if (facePath) {
        faced = turnToAngle(false, path.getCurrentAngle(), 1.0f);
    }
    resetTurnMarks();
    if (waitForFacing && !faced) return false;
    path.advance(step);
    const Vector3 p = path.getPosition();
    // The step as the fighter resolves it: contacts kept, and the point it
    // reached is where it stands.
    float point[3] = {p.x, target->y, p.y};
    if (self) self->resolveMoveTarget(point, false, true);
    target->setPosition(point[0], target->y, point[2]);
    return true;
}

// --- The update ----------------------------------------------------------------------------

void SVMovement::update() {
    if (!target) return;
    if (replanCountdown > INT32_MIN) --replanCountdown;
    if (!pendingRoute.empty()) {
        route.swap(pendingRoute);
        pendingRoute.clear();
        routeChanged = 1;
        if ((aggro != 0 && chase) || !guarding) {
            routeIndex = 0;
        } else {
            routeIndex = -1;
            nextRoutePoint();
        }
    }
    if (aggro == 0 && maxPitch > 0.0f) {
        const float pitch = target->rotationX + (0.0f - target->rotationX) * 0.25f;
        target->setRotation(pitch, target->rotationY, target->rotationZ);
    }
    if (chaseRange > 0.0f && chaseRange < aggroRange) chaseRange = aggroRange;

    SVModel* self = ownCombatant();
    const Pass pass = runTargetingPass(self);
    if (pass != Pass::Skipped && aggro == 0 && moving == 0 && route.size() >= 6) {
        if (--routeWaitCountdown <= 0) nextRoutePoint();
    }
    if (!canMove()) {
        clearMovingFlag();
        resetTurnMarks();
        return;
    }
    auto* followed = dynamic_cast<Game3DModel*>(followedModel);
    if (followed && chase && pass != Pass::Changed &&
        (routeChanged ||
         (replanCountdown <= 0 && (followedModelMoved() || hasMovedSinceRecord() || path.isIncomplete())))) {
        replanTowardTarget(followed);
    }
    if (hasPath()) {
        if (!followPath(self)) return;
    } else {
        if (moving != 0 &&
            !globalDelayObject().hasDelayedCall(SpecificFunctor(this, &Game3DMovement::clearMovingFlag)))
            clearMovingFlag();
        resetTurnMarks();
    }
    rememberPosition();
}

}  // namespace keld
