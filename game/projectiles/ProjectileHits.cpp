// The game's hit test: the framework's sphere, passing and swept tests in
// candidate order, with the wall-target rule; piercing shots end at
// buildings.
#include <cmath>
#include <vector>

#include "engine/core/math/Intersection.h"
#include "engine/core/math/Vector.h"
#include "engine/data/DataCollection.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/weapons/GameWeapon.h"
#include "game/combat/SVModel.h"
#include "game/projectiles/Projectile.h"

namespace keld {

namespace {

float hitSquaredLength(const Vector3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

Vector3 hitUnitOf(const Vector3& v) {
    const float length = std::sqrt(hitSquaredLength(v));
    return length > 0.0f ? Vector3{v.x / length, v.y / length, v.z / length} : v;
}

// Distance along the ray to the fighter's model, below 0 for a miss.
float hitRayMeetsModel(Game3DModel& m, const Vector3& from, const Vector3& along) {
    const float start[3] = {from.x, from.y, from.z};
    const float dir[3] = {along.x, along.y, along.z};
    float hit[3] = {0.0f, 0.0f, 0.0f};
    return m.raycast(start, dir, hit, false, nullptr, -1, true);
}

// The walks' copies of the candidates, one per nesting depth (a hit may
// fire another projectile's walk), kept so a steady step allocates nothing.
std::vector<std::vector<TypedReference<Game3DModel>>>& hitWalkCopies() {
    static auto* copies = new std::vector<std::vector<TypedReference<Game3DModel>>>();
    return *copies;
}
int32_t hitWalkDepth = 0;

}  // namespace

bool Projectile::touches(Game3DModel& m, bool passWallTargets) {
    if (!m.parent || m.dead != 0 || m.radius == 0.0f || m.hittable < 1 || m.team == kNoTeam || hasHit(&m)) {
        return false;
    }
    if (passWallTargets) {
        auto* combatant = dynamic_cast<SVModel*>(&m);
        if (combatant && combatant->targetTypeId == kWallTargetType) return false;
    }
    const Vector3 c = m.getCenterPosition();
    const float r = radius + m.radius;
    Vector3 q{x, y, z};
    Vector3 s{previousPosition[0], previousPosition[1], previousPosition[2]};
    if (flatHitTest) {
        q.y = c.y;
        s.y = m.y;
    }
    if (hitSquaredLength(q - c) <= r * r) return true;
    if (hasPreviousPosition && hitSquaredLength(s - c) > r * r) {
        const Vector3 toCentreFromStart = c - s;
        const Vector3 toCentreFromHere = c - q;
        // Passed it: the two point against each other.
        if (toCentreFromStart.x * toCentreFromHere.x + toCentreFromStart.y * toCentreFromHere.y +
                toCentreFromStart.z * toCentreFromHere.z <
            0.0f) {
            if (hitRayMeetsModel(m, s, {direction[0], direction[1], direction[2]}) >= 0.0f) return true;
            if (flatHitTest && pointNearSegment(c.x, c.z, s.x, s.z, q.x, q.z, r)) return true;
            return false;
        }
    }
    if (sweepAgainstMesh && hasPreviousPosition) {
        const Vector3 step = q - s;
        if (hitSquaredLength(step) > 0.0f) {
            const float d = hitRayMeetsModel(m, s, hitUnitOf(step));
            if (d >= 0.0f && d <= std::sqrt(hitSquaredLength(step))) return true;
        }
    }
    return false;
}

void Projectile::testHits() {
    if (!hitCandidates || !hitTestEnabled || finished || team == kNoTeam || !(radius > 0.0f)) return;
    // The shooter aims at a wall and this shot at nothing of its own: the
    // wall's own targets do not stop it.
    bool passWallTargets = false;
    if (!target && shooter) {
        auto* aimed = dynamic_cast<SVModel*>(shooter->getTarget());
        passWallTargets = aimed && aimed->targetTypeId == kOnWallTargetType;
    }
    auto& copies = hitWalkCopies();
    if (int32_t(copies.size()) <= hitWalkDepth) copies.resize(size_t(hitWalkDepth) + 1);
    std::vector<TypedReference<Game3DModel>>& members = copies[size_t(hitWalkDepth)];
    ++hitWalkDepth;
    members.clear();
    // Nothing changes before the first hit: the members it would strike now
    // are copied weakly in candidate order, the rest never enter the walk.
    const bool onlyTarget = chainTargetOnly && chainCandidates;
    if (onlyTarget) {
        if (target && touches(*target, passWallTargets)) members.emplace_back(target);
    } else {
        for (Object* o : *hitCandidates) {
            auto* m = static_cast<Game3DModel*>(o);
            if (touches(*m, passWallTargets)) members.emplace_back(m);
        }
    }
    Reference self(this);
    for (TypedReference<Game3DModel>& ref : members) {
        if (!self.get() || finished) break;
        Game3DModel* m = ref.get();
        // An earlier hit may have changed it.
        if (!m || !touches(*m, passWallTargets)) continue;
        // Each call may delete the fighter, or this projectile, at once.
        registerHit(m);
        if (!self.get()) break;
        if ((m = ref.get())) m->pickHitEffectPoint();
        if (!self.get()) break;
        if ((m = ref.get())) m->onHitByProjectile(&fighterView());
    }
    --hitWalkDepth;
    members.clear();
}

void Projectile::registerHit(Game3DModel* fighter) {
    TypedReference<Game3DModel> struck(fighter);
    Reference self(this);
    Game3DProjectile::registerHit(fighter);
    if (!self.get()) return;
    if (typeId == 14 && weapon) range = weapon->getStat("param2");
    // A piercing shot goes through units, not buildings.
    auto* building = dynamic_cast<SVModel*>(struck.get());
    if (hitsLeft < 0 && !finished && building && building->modelTypeId == kBuildingModelType) finish(building);
}

}  // namespace keld
