// The fighter's spatial answers: ground distances and gaps, counts of the
// fighters near it, the weapon that fits its target, and the models a strike
// in front of it takes. Every choice is deterministic; the cone's hit chance
// is the only draw (synchronised stream).
#include <algorithm>
#include <cmath>

#include "engine/core/math/Random.h"
#include "engine/core/math/TrigTables.h"
#include "engine/core/math/Vector.h"
#include "engine/data/DataCollection.h"
#include "framework/fighters/FighterTable.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/movement/Game3DMovement.h"
#include "framework/weapons/GameWeapon.h"

namespace keld {

namespace {

// A weapon stat below this is a real limit; at or above it the stat is unset.
constexpr float kUnsetStat = 999999.0f;

// Modes that leave a cooling-down weapon out.
bool skipsCoolingWeapons(int32_t mode) { return mode == 1 || mode == 3 || mode == 5; }

}  // namespace

// --- Distances ------------------------------------------------------------

float Game3DModel::gapTo(Game3DModel* other) const {
    if (!other) return 0.0f;
    return std::max(0.0f, distanceToPoint(other->x, other->y, other->z) - other->radius - radius);
}

float Game3DModel::gapSquaredTo(Game3DModel* other) const {
    const float gap = gapTo(other);
    return gap * gap;
}

Vector3 Game3DModel::getMoveDirection() const {
    const float dx = x - previousPosition[0], dy = y - previousPosition[1], dz = z - previousPosition[2];
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (!(length > 0.0f)) return {};
    return {dx / length, dy / length, dz / length};
}

// --- Counts ---------------------------------------------------------------

namespace {

template <class Accept>
int32_t countNear(const Game3DModel& self, DataCollection* collection, float range, Accept accept) {
    if (!collection) return 0;
    const float limit = range * range;
    int32_t count = 0;
    for (Game3DModel* m : *FighterTable::current().membersOf(collection)) {
        if (self.distanceSquaredToPoint(m->x, m->y, m->z) < limit && accept(*m)) ++count;
    }
    return count;
}

bool any(const Game3DModel&) { return true; }

}  // namespace

int32_t Game3DModel::countEnemiesInRange(float range) { return countNear(*this, getEnemies(), range, any); }

int32_t Game3DModel::countConeStrikeEnemiesInRange(float range) {
    return countNear(*this, getEnemies(), range,
                     [](const Game3DModel& m) { return m.currentWeapon && m.currentWeapon->coneStrike; });
}

int32_t Game3DModel::countProjectileEnemiesInRange(float range) {
    return countNear(*this, getEnemies(), range,
                     [](const Game3DModel& m) { return m.currentWeapon && m.currentWeapon->projectileRef != -1; });
}

int32_t Game3DModel::countAlliesInRange(float range) { return countNear(*this, getAllies(), range, any); }

int32_t Game3DModel::countModelsInRange(DataCollection* collection, float range) {
    return countNear(*this, collection, range, any);
}

std::vector<Game3DModel*> Game3DModel::getTargetCandidateList() {
    std::vector<Game3DModel*> list;
    if (!orderCandidates) return list;
    list.reserve(size_t(orderCandidates->size()));
    for (Object* o : *orderCandidates) list.push_back(static_cast<Game3DModel*>(o));
    return list;
}

// --- Target and weapon ----------------------------------------------------

void Game3DModel::updateTargetFromMovement() {
    if (movementAggro != 0) {
        auto* chosen = movement ? dynamic_cast<Game3DModel*>(movement->getAggroTarget()) : nullptr;
        if (chosen != target) setTarget(chosen);
    } else if (target) {
        setTarget(nullptr);
    }
}

bool Game3DModel::selectWeaponForTarget() {
    if (!target || weapons.empty()) return false;
    GameWeapon* const entry = currentWeapon;
    const int32_t mode = weaponChoiceMode;
    const bool scoring = mode == 2 || mode == 3;
    const float d2 = gapSquaredTo(target);
    GameWeapon* fallback = mode == 6 ? currentWeapon : weapons.front();
    float best = -1.0f;
    bool found = false;

    for (size_t i = 0; i < weapons.size(); ++i) {
        GameWeapon* w = weapons[i];
        // A passive skill works by itself: it is never wielded.
        if (w->effectFlag != 0) continue;
        if (mode == 6 && w != fallback) continue;
        if (attackingWeapon && w != attackingWeapon) continue;
        const bool cooling = w->isCoolingDown();
        if (!w->canUse() && !cooling) {
            // Out of uses or reloading: the fallback moves on to the next one.
            if (w == fallback && i + 1 < weapons.size()) fallback = weapons[i + 1];
            continue;
        }
        if (cooling && skipsCoolingWeapons(mode)) continue;
        bool clear = true;
        if (w->requiresLineOfSight && movement) {
            clear = movement->isStraightPathClear(false, x, y, z, target->x, target->y, target->z);
        }
        const float r2 = w->range * w->range;
        const float m2 = w->minRange * w->minRange;
        if (w == chargeWeapon && d2 < 0.75f * r2) continue;
        const bool groupOk = w->groupSize == 0.0f || w->getGroupUsesLeft() >= 1;
        bool fits = clear && m2 <= d2 && d2 <= r2 && (scoring || groupOk);
        if (fits && movement) {
            const GameWeapon* look = w->currentVariant ? w->currentVariant : w;
            fits = movement->turnToFacePoint(false, target->x, target->y, target->z, look->effectArc * 0.5f);
        }
        if (scoring) {
            const float score = fits ? 0.0f : std::min(std::fabs(d2 - r2), std::fabs(d2 - m2));
            if (best < 0.0f || score < best) {
                best = score;
                currentWeapon = w;
                fallback = w;
                found = score == 0.0f;
            }
        } else if (mode == 4 || mode == 5) {
            if (fits) {
                currentWeapon = w;
                found = true;
            }
        } else if (fits) {
            currentWeapon = w;
            found = true;
            break;
        }
    }

    if (!found) currentWeapon = fallback;
    if (currentWeapon != entry) {
        refreshOrder();
        dispatchEvent(WEAPON_CHANGED);
    }
    if (!found) return false;
    return !attackingWeapon || currentWeapon == attackingWeapon;
}

// --- Cone strikes -----------------------------------------------------------

void Game3DModel::findTargetsInCone(GameWeapon* weapon, DataCollection* candidates) {
    hitModels.clear();
    if (!weapon) return;
    if (!candidates) candidates = orderCandidates ? orderCandidates : getAttackableEnemies();
    if (!candidates) return;
    const float reach = weapon->maxRange < kUnsetStat ? weapon->maxRange : weapon->range;
    if (reach == 0.0f) return;

    Vector3 forward = getForwardVector();
    forward.y = 0.0f;
    Vector3 right = getRightVector();
    right.y = 0.0f;
    const float arc = weapon->effectArc;
    const float half = std::min(180.0f, arc * 0.5f);
    Vector3 edge1 = forward, edge2 = forward;
    rotateAboutY(edge1, half);
    rotateAboutY(edge2, -half);
    float baseX = x, baseZ = z;
    if (arc > 180.0f) {
        Vector3 back = {forward.x * reach, 0.0f, forward.z * reach};
        rotateAboutY(back, arc * 0.5f);
        baseX += back.x;
        baseZ += back.z;
    }
    const bool wedge = arc < 360.0f;
    const bool through = weapon->shootThrough != 0.0f;
    Game3DModel* single = nullptr;
    float bestAngle = 361.0f;

    const float minRange = weapon->minRange;
    // Ground distance of a centre beyond which the gap surely exceeds the reach:
    // a little past the exact bound, so rounding never drops a model the exact
    // test below would keep. NaN and infinite bounds leave every model to it.
    const float near = reach + radius;
    const float slack = (std::fabs(reach) + std::fabs(radius)) * 1e-4f + 0.01f;
    // Nothing below changes the collection: its members' plain list holds.
    for (Game3DModel* m : *FighterTable::current().membersOf(candidates)) {
        // Distance first: most of a crowd is out of reach, and the flags sit
        // on other cache lines of the model.
        const float dx = m->x - x, dz = m->z - z;
        const float d2 = dx * dx + dz * dz;
        const float bound = near + m->radius + slack + std::fabs(m->radius) * 1e-4f;
        if (bound > 0.0f && d2 > bound * bound) continue;
        if (m == this || m->dead != 0 || m->targetable == 0) continue;  // never strikes itself
        if (skipsConeCandidate(*m)) continue;
        // The gap as gapTo measures it, without its calls.
        const float gap = std::max(0.0f, std::sqrt(d2) - m->radius - radius);
        if (gap > reach || gap < minRange) continue;
        if (wedge) {
            const float e = reach + m->radius;
            const float p1x = x + edge1.x * e, p1z = z + edge1.z * e;
            const float p2x = x + edge2.x * e, p2z = z + edge2.z * e;
            if ((m->x - baseX) * forward.x + (m->z - baseZ) * forward.z < 0.0f) continue;
            if ((m->x - p1x) * right.x + (m->z - p1z) * right.z < 0.0f) continue;
            if ((m->x - p2x) * -right.x + (m->z - p2z) * -right.z < 0.0f) continue;
        }
        if (!randomChance(weapon->coneHitChance)) continue;
        const float tx = m->x - x, tz = m->z - z;
        const float fLength = std::sqrt(forward.x * forward.x + forward.z * forward.z);
        const float tLength = std::sqrt(tx * tx + tz * tz);
        // A model standing on the fighter lies straight ahead.
        float cosine = 1.0f;
        if (fLength > 0.0f && tLength > 0.0f) cosine = (forward.x * tx + forward.z * tz) / (fLength * tLength);
        const float angle = float(portableAcos(std::clamp(double(cosine), -1.0, 1.0)) * 180.0 / kPi);
        if (through) {
            hitModels.push_back(m);
        } else if (angle < bestAngle && (!strikeTargetOnly || m == target)) {
            bestAngle = angle;
            single = m;
        }
    }
    if (single) hitModels.push_back(single);
}

bool Game3DModel::hitTargetsInCone(GameWeapon* weapon, DataCollection* candidates, bool search) {
    if (search) findTargetsInCone(weapon, candidates);
    lastAttackHit = hitModels.empty() ? 0 : 1;
    // A hit's reaction may strike again and refill hitModels: walk a kept copy.
    const std::vector<Game3DModel*>& struck = beginStrikeList();
    for (Game3DModel* m : struck) {
        m->pickHitEffectPoint();
        m->onHitByWeapon(weapon, this, 999.0f, 999.0f, 999.0f);
    }
    const bool any = !struck.empty();
    endStrikeList();
    return any;
}

// --- Candidate collections -----------------------------------------------------

void Game3DModel::refreshTeamViews() {
    if (alliesView_ && viewsTeam_ == team) return;
    viewsTeam_ = team;
    DataCollection* teamed = models->filterByInt("team", NO_TEAM, DataCollection::NotEqual);
    alliesView_ = teamed->filterByInt("team", team);
    // A fighter without a team fights nobody: its enemies are the teamed
    // fighters of no team, always empty (the plain "another team" test would
    // make every teamed fighter its enemy).
    const int other = team == NO_TEAM ? DataCollection::Equal : DataCollection::NotEqual;
    enemiesView_ = teamed->filterByInt("team", team, other);
    attackableView_ = models->filterByInt("targetable", 1)
                          ->filterByInt("team", NO_TEAM, DataCollection::NotEqual)
                          ->filterByInt("team", team, other)
                          ->filterByInt("dead", 0);
}

DataCollection* Game3DModel::getAllies() {
    if (!models) return nullptr;
    refreshTeamViews();
    return alliesView_;
}

DataCollection* Game3DModel::getEnemies() {
    if (!models) return nullptr;
    refreshTeamViews();
    return enemiesView_;
}

DataCollection* Game3DModel::getAttackableEnemies() {
    if (!models) return nullptr;
    refreshTeamViews();
    return attackableView_;
}

DataCollection* Game3DModel::getTargetCandidates() { return getAttackableEnemies(); }

}  // namespace keld
