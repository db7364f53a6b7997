// Guarding and aggro: the guard entry points, the patrol with its random
// waits, the chase of an attacker, its release back to the route, and the
// target choice of the update (candidates in list-then-collection order,
// rules 5 to 10, free spots). Draws: the route waits and rule 10's pick,
// all on the synchronised stream.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <typeinfo>

#include "engine/app/LockstepTurns.h"
#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"
#include "engine/data/DataCollection.h"
#include "framework/fighters/FighterTable.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/movement/Game3DMovement.h"

namespace keld {

namespace {

Game3DModel* guardingFighter(Object* object) { return dynamic_cast<Game3DModel*>(object); }

// Updates of a route wait: seconds x frame rate x a draw of 0.8 to 1.2,
// truncated; NaN gives 0 and a huge wait the largest count.
int32_t routeWaitUpdates(float seconds) {
    const double updates = double(seconds) * double(frameRate()) * double(randomFloat(0.8f, 1.2f));
    if (!(updates == updates)) return 0;
    if (updates >= 2147483647.0) return INT32_MAX;
    if (updates <= -2147483648.0) return INT32_MIN;
    return int32_t(updates);
}

}  // namespace

// --- Entry points -------------------------------------------------------------------

void Game3DMovement::setRoutePoints(const std::vector<Vector3>& routePoints) {
    route.clear();
    for (const Vector3& p : routePoints) route.insert(route.end(), {p.x, p.y, p.z});
}

void Game3DMovement::patrol(const std::vector<Vector3>& routePoints, float waitSeconds) {
    candidates.clear();
    guard(routePoints, {}, 0.0f, 0.0f, 0.0f, waitSeconds);
}

void Game3DMovement::guardAgainstModel(Game3DModel* model, float aggroRange, float chaseRange, float approach,
                                       float waitSeconds) {
    guardAgainstList({model}, aggroRange, chaseRange, approach, waitSeconds);
}

void Game3DMovement::guardAgainstCollection(DataCollection* collection, float aggroRange, float chaseRange,
                                            float approach, float waitSeconds) {
    setCandidateCollection(collection);
    route.clear();
    beginGuard(aggroRange, chaseRange, approach, waitSeconds);
}

void Game3DMovement::guardAgainstList(const std::vector<Game3DModel*>& list, float aggroRange, float chaseRange,
                                      float approach, float waitSeconds) {
    guard({}, list, aggroRange, chaseRange, approach, waitSeconds);
}

void Game3DMovement::guardPointAgainstModel(Game3DModel* model, float x, float y, float z, float aggroRange,
                                            float chaseRange, float approach, float waitSeconds) {
    guard({{x, y, z}}, {model}, aggroRange, chaseRange, approach, waitSeconds);
}

void Game3DMovement::guardPointAgainstCollection(DataCollection* collection, float x, float y, float z,
                                                 float aggroRange, float chaseRange, float approach,
                                                 float waitSeconds) {
    setCandidateCollection(collection);
    route.assign({x, y, z});
    beginGuard(aggroRange, chaseRange, approach, waitSeconds);
}

void Game3DMovement::guardPointAgainstList(const std::vector<Game3DModel*>& list, float x, float y, float z,
                                           float aggroRange, float chaseRange, float approach, float waitSeconds) {
    guard({{x, y, z}}, list, aggroRange, chaseRange, approach, waitSeconds);
}

void Game3DMovement::guardRouteAgainstModel(const std::vector<Vector3>& routePoints, Game3DModel* model,
                                            float aggroRange, float chaseRange, float approach, float waitSeconds) {
    guard(routePoints, {model}, aggroRange, chaseRange, approach, waitSeconds);
}

void Game3DMovement::guardRouteAgainstCollection(const std::vector<Vector3>& routePoints, DataCollection* collection,
                                                 float aggroRange, float chaseRange, float approach,
                                                 float waitSeconds) {
    setCandidateCollection(collection);
    setRoutePoints(routePoints);
    beginGuard(aggroRange, chaseRange, approach, waitSeconds);
}

void Game3DMovement::guard(const std::vector<Vector3>& routePoints, const std::vector<Game3DModel*>& list,
                           float aggroRange, float chaseRange, float approach, float waitSeconds) {
    candidates.clear();
    for (Game3DModel* m : list) {
        if (m) candidates.emplace_back(m);
    }
    setRoutePoints(routePoints);
    beginGuard(aggroRange, chaseRange, approach, waitSeconds);
}

void Game3DMovement::beginGuard(float newAggroRange, float newChaseRange, float approach, float waitSeconds) {
    guarding = 1;
    routeWaitTime = waitSeconds;
    aggroRange = newAggroRange;
    chaseRange = std::max(newAggroRange, newChaseRange);
    approachRadius = approach;
    routeWaitCountdown = 0;
    routeIndex = 0;
    goToRoutePoint();
    routeWaitCountdown = routeWaitUpdates(waitSeconds);
}

void Game3DMovement::goToRoutePoint() {
    const size_t at = size_t(std::max(routeIndex, 0)) * 3;
    if (at + 2 < route.size()) goToPoint(1, route[at], route[at + 1], route[at + 2], routeArrivalDistance);
}

void Game3DMovement::nextRoutePoint() {
    ++routeIndex;
    if (size_t(routeIndex) * 3 >= route.size()) routeIndex = 0;
    goToRoutePoint();
    routeWaitCountdown = routeWaitUpdates(routeWaitTime);
}

void Game3DMovement::stopGuard() {
    guarding = 0;
    setIntProperty("aggro", 0);
    setFollowedModel(nullptr);
    setAggroTarget(nullptr);
    stopMoving();
}

void Game3DMovement::setCandidateCollection(DataCollection* collection) {
    candidates.clear();
    watchPointer(&candidateCollection, collection);
}

void Game3DMovement::setTargetChoiceByScore() {
    targetChoice = CHOICE_BY_SCORE;
    choicePropertyKind = 0;
    choiceProperty.clear();
    choiceOrder = -1;
}

void Game3DMovement::setTargetChoiceByProperty(const std::string& property, int32_t kind, bool lowestFirst) {
    targetChoice = CHOICE_BY_SCORE;
    choiceProperty = property;
    choicePropertyKind = kind;
    choiceOrder = lowestFirst ? 2 : 4;
}

// --- Aggro ----------------------------------------------------------------------------

bool Game3DMovement::tryAggro(Game3DModel* attacker) {
    if (!attacker) return false;
    Game3DModel* self = guardingFighter(target);
    const int32_t own = self ? self->unitNumber : 0;
    lockstepLog(">> %d: try aggro from %d", own, attacker->unitNumber);
    if (!guarding || attacker->isReleased()) return false;
    if (attacker == aggroTarget) {
        const bool reaim = (chase && attacker != followedModel) || (needsLineOfSight != 0) != (moveState == 0) ||
                           arrivalDistance != approachRadius;
        if (!reaim) return false;
    }
    routeWaitCountdown = 0;
    lockstepLog(">> %d: do aggro from %d", own, attacker->unitNumber);
    if (chase && target) {
        approachRadius = std::max(approachRadius, attacker->radius);
        const float d = attacker->distanceSquaredToPoint(target->x, target->y, target->z);
        if (d < minRange * minRange) {
            // A fighter that cannot walk gives up instead of backing off.
            if (moveSpeed > 0.0f) keepAwayFromModel(attacker, minRange);
            else releaseAggro();
        } else if (needsLineOfSight) {
            followModelInSight(attacker, approachRadius);
        } else {
            followModel(attacker, 1, approachRadius);
        }
        if (!followedModel) return false;
    }
    setAggroTarget(attacker);
    setIntProperty("aggro", 1);
    return true;
}

void Game3DMovement::reactivateAggro() {
    const Game3DModel* self = guardingFighter(target);
    lockstepLog(">> %d: reactivate aggro", self ? self->unitNumber : 0);
    tryAggro(guardingFighter(followedModel));
}

void Game3DMovement::releaseAggro() {
    if (aggro == 0) return;
    setIntProperty("aggro", 0);
    setFollowedModel(nullptr);
    setAggroTarget(nullptr);
    if (route.size() >= 3) goToRoutePoint();
    else if (target) goToPoint(1, target->x, target->y, target->z, 0.0f);
}

void Game3DMovement::setAggroTarget(Object* model) {
    if (model == aggroTarget) return;
    const SpecificFunctor deleted(this, &Game3DMovement::onAggroTargetDeleted);
    if (aggroTarget) aggroTarget->removePropertyListener("deleted", deleted);
    watchPointer(&aggroTarget, model);
    if (model) {
        model->addPropertyListener("deleted", deleted);
        return;
    }
    if (aggro == 0) return;
    if (chase) goToRoutePoint();
    setIntProperty("aggro", 0);
}

void Game3DMovement::onAggroTargetDeleted(int32_t) {
    watchPointer(&aggroTarget, static_cast<Object*>(nullptr));
    if (aggro == 0) return;
    if (chase) goToRoutePoint();
    setIntProperty("aggro", 0);
}

// --- The update's first half -----------------------------------------------------------

void Game3DMovement::adoptPendingRoute() {
    if (pendingRoute.empty()) return;
    route.swap(pendingRoute);
    pendingRoute.clear();
    routeChanged = 1;
    routeIndex = 0;
    if ((aggro == 0 || !chase) && guarding) {
        goToRoutePoint();
        routeWaitCountdown = routeWaitUpdates(routeWaitTime);
    }
}

Game3DModel* Game3DMovement::pickWeighted(Game3DModel* self) {
    std::stable_sort(weightedEntries_.begin(), weightedEntries_.end(),
                     [](const Game3DModel* a, const Game3DModel* b) { return a->unitNumber < b->unitNumber; });
    const auto count = int32_t(weightedEntries_.size());
    weightedKeys_.clear();
    // A negative weight counts as 0; the sum is kept wide and held to the
    // int range so the draw's bounds stay valid.
    int64_t total = 0;
    for (Game3DModel* c : weightedEntries_) {
        const int32_t w = self ? self->getAttackBonusAgainst(c, count) : 0;
        if (w > 0) total = std::min<int64_t>(total + w, INT32_MAX);
        weightedKeys_.push_back(w > 0 ? int32_t(total) : 0);
    }
    if (total > 0) {
        const int32_t r = randomInt(0, int32_t(total) - 1);
        for (size_t i = 0; i < weightedEntries_.size(); ++i) {
            if (weightedKeys_[i] > r) return weightedEntries_[i];
        }
        return weightedEntries_.back();
    }
    return weightedEntries_[size_t(randomInt(0, count - 1))];
}

int32_t Game3DMovement::chooseTargetAndWait() {
    if (!guarding) return kChoiceSkipped;
    if (aggro != 0 && (!dropAggroWhenNoCandidate || (aggroTarget && targetChoice == CHOICE_RANDOM))) {
        return kChoiceSkipped;
    }
    Game3DModel* self = guardingFighter(target);
    Game3DModel* choice = nullptr;
    bool choiceHasSpot = false;
    if (aggroRange > 0.0f && target) {
        float cx = target->x, cy = target->y, cz = target->z;
        if (guardCentre[0] != 0.0f || guardCentre[1] != 0.0f || guardCentre[2] != 0.0f) {
            cx = guardCentre[0], cy = guardCentre[1], cz = guardCentre[2];
        } else if (routePointIsGuardCentre) {
            const size_t at = size_t(std::max(routeIndex, 0)) * 3;
            if (at + 2 < route.size()) cx = route[at], cy = route[at + 1], cz = route[at + 2];
        }
        const int32_t rule = targetChoice;
        weightedEntries_.clear();
        float bestDistance = 0.0f;
        double bestMetric = 0.0;
        std::string bestText;
        const auto spotFree = [&](Game3DModel* c, float distance) {
            return c == aggroTarget || (self && c->canApproach(self, target->x, target->y, target->z, distance));
        };
        const auto take = [&](Game3DModel* c, float d, double metric) {
            choice = c;
            bestDistance = d;
            bestMetric = metric;
            if (rule == CHOICE_BY_SCORE && choicePropertyKind == 5) bestText = c->getStringProperty(choiceProperty);
            if (strictSpots) choiceHasSpot = spotFree(c, std::max(approachRadius, c->radius));
        };
        const auto consider = [&](Game3DModel* c) {
            if (c->dead != 0 || !acceptsCandidate(c)) return;
            const float d = c->distanceSquaredToPoint(cx, cy, cz);
            if (strictSpots && self) self->updateMovementRanges(c);
            if (c == aggroTarget) {
                if (chaseRange > 0.0f && d > chaseRange * chaseRange) return;
            } else if (d > aggroRange * aggroRange) {
                return;
            }
            if (moveSpeed == 0.0f) {
                if (d < minRange * minRange) return;
                if ((moveState == 0 || needsLineOfSight) &&
                    !isStraightPathClear(false, target->x, target->y, target->z, c->x, c->y, c->z)) {
                    return;
                }
            }
            if (rule == CHOICE_RANDOM) {
                weightedEntries_.push_back(c);
                return;
            }
            double metric = d;
            if (rule == CHOICE_WEAKEST || rule == CHOICE_STRONGEST) {
                metric = c->hp;
            } else if (rule == CHOICE_BY_SCORE) {
                switch (choicePropertyKind) {
                    case 0: metric = self ? self->getTargetPriority(c) : 0.0f; break;
                    case 1: metric = c->getIntProperty(choiceProperty); break;
                    case 3: metric = c->getFloatProperty(choiceProperty); break;
                    case 4: metric = c->getDoubleProperty(choiceProperty); break;
                    default: break;
                }
            }
            if (strictSpots && choice) {
                if (choiceHasSpot) {
                    if (c != aggroTarget && !spotFree(c, approachRadius)) return;
                } else if (spotFree(c, std::max(approachRadius, c->radius))) {
                    take(c, d, metric);
                    choiceHasSpot = true;
                    return;
                }
            }
            if (!choice) {
                take(c, d, metric);
                return;
            }
            bool better = false;
            const bool nearer = d < bestDistance;
            switch (rule) {
                case CHOICE_NEAREST: better = nearer; break;
                case CHOICE_FARTHEST: better = d > bestDistance; break;
                case CHOICE_WEAKEST: better = metric < bestMetric || (metric == bestMetric && nearer); break;
                case CHOICE_STRONGEST: better = metric > bestMetric || (metric == bestMetric && nearer); break;
                case CHOICE_BY_SCORE: {
                    const bool highest = choicePropertyKind == 0 || choiceOrder == 4;
                    const bool lowest = choicePropertyKind != 0 && choiceOrder == 2;
                    if (choicePropertyKind == 5) {
                        if (!highest && !lowest) break;
                        const int order = c->getStringProperty(choiceProperty).compare(bestText);
                        better = (highest ? order > 0 : order < 0) || (order == 0 && nearer);
                    } else if (choicePropertyKind == 0 || choicePropertyKind == 1 || choicePropertyKind == 3 ||
                               choicePropertyKind == 4) {
                        if (highest) better = metric > bestMetric || (metric == bestMetric && nearer);
                        else if (lowest) better = metric < bestMetric || (metric == bestMetric && nearer);
                    }
                    break;
                }
                default: break;
            }
            if (better) take(c, d, metric);
        };
        // The plain movement accepts everyone, and without strict spots nothing
        // happens before the range test: a candidate out of range can be passed
        // over after one ground distance, before its other fields are read.
        const bool quickSkip = !strictSpots && typeid(*this) == typeid(Game3DMovement);
        const float aggroLimit = aggroRange * aggroRange;
        const auto scan = [&](Game3DModel* c) {
            if (quickSkip && c != aggroTarget) {
                const float d = (c->x - cx) * (c->x - cx) + (c->z - cz) * (c->z - cz);
                if (d > aggroLimit) return;
            }
            consider(c);
        };
        const auto scanAll = [&](bool listed) {
            // Held weakly: a listed fighter that was deleted reads null.
            for (size_t i = 0; i < candidates.size(); ++i) {
                if (Game3DModel* c = candidates[i].get()) scan(c);
            }
            DataCollection* const collection = candidateCollection;
            if (!collection) return true;
            // A candidate collection holds fighters only.
            if (!listed) {
                for (Object* o : *collection) scan(static_cast<Game3DModel*>(o));
                return true;
            }
            // The collection's members as a plain list, in its order: most
            // are out of range and cost one ground distance each.
            const uint32_t revision = collection->revision();
            const FighterTable::HeldMembers held(FighterTable::current(), collection);
            for (Game3DModel* c : held.members()) {
                if (c != aggroTarget) {
                    const float d = (c->x - cx) * (c->x - cx) + (c->z - cz) * (c->z - cz);
                    if (d > aggroLimit) continue;
                }
                consider(c);
                // The list holds while the collection is unchanged.
                if (candidateCollection != collection || collection->revision() != revision) return false;
            }
            return true;
        };
        // The plain movement's choice only reads: a change while it scans the
        // list (never expected) starts it again on the collection itself.
        if (!scanAll(quickSkip)) {
            choice = nullptr;
            choiceHasSpot = false;
            bestDistance = 0.0f;
            bestMetric = 0.0;
            bestText.clear();
            weightedEntries_.clear();
            scanAll(false);
        }
        if (rule == CHOICE_RANDOM && !weightedEntries_.empty()) {
            choice = pickWeighted(self);
            if (strictSpots) choiceHasSpot = spotFree(choice, std::max(approachRadius, choice->radius));
        }
    }

    int32_t outcome = kChoseOther;
    if (!choice) {
        if (dropAggroWhenNoCandidate && aggroTarget) releaseAggro();
    } else if (choice == aggroTarget) {
        outcome = kChoseCurrent;
    } else if (!strictSpots || choiceHasSpot) {
        tryAggro(choice);
    } else {
        // No free spot: go near it and wait for one.
        releaseAggro();
        const float ownRadius = self ? self->radius : 0.0f;
        goToPoint(1, choice->x, choice->y, choice->z, std::max(approachRadius, choice->radius) + 4.0f * ownRadius);
    }
    if (strictSpots && self) self->updateMovementRanges(self->getTarget());

    if (aggro == 0 && moving == 0 && route.size() >= 6) {
        if (--routeWaitCountdown <= 0) nextRoutePoint();
    }
    return outcome;
}

}  // namespace keld
