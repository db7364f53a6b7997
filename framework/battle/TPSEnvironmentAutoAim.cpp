// The soft auto-aim of the third-person battle: each frame the character's
// shoot point is followed, and when the player is not looking around the
// enemy nearest the facing within the weapon's cone and reach steers the
// character through the frame's turn input (so it travels the lockstep
// like a drag). The pivot is worked out as a transform; nothing is made.

#include <algorithm>
#include <cmath>

#include "engine/core/math/TrigTables.h"
#include "engine/data/DataCollection.h"
#include "engine/display/Object3D.h"
#include "engine/core/os/FrameClock.h"
#include "framework/battle/TPSEnvironment.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/weapons/GameWeapon.h"

namespace keld {

namespace {

constexpr float kAutoAimDegreesPerRadian = 180.0f / 3.14159265f;

// The rows of the basis an object of that rotation order would have at
// the angles: the world images of its local x, y and z.
void autoAimBasis(int32_t order, float rx, float ry, float rz, float rows[9]) {
    const SinCos a = sinCosDegrees(rx), b = sinCosDegrees(ry), c = sinCosDegrees(rz);
    const float s[3] = {a.sin, b.sin, c.sin};
    const float co[3] = {a.cos, b.cos, c.cos};
    rotationBasis(order, s, co, rows);
}

}  // namespace

void TPSEnvironment::updateAutoAim(DataCollection* candidates) {
    Game3DModel* previous = autoAimTarget;
    Game3DModel* c = controlledCharacter_;
    autoAimSteering = false;
    if (!c) {
        if (autoAimTarget) watchPointer(&autoAimTarget, static_cast<Game3DModel*>(nullptr));
        onAutoAimTargetChanged(previous, autoAimTarget);
        return;
    }

    // 1. The shoot point, measured with the character's rotation zeroed.
    GameWeapon* weapon = c->currentWeapon;
    if (c->attackCount == 0) {
        const bool zero = shootPointOffset[0] == 0.0f && shootPointOffset[1] == 0.0f && shootPointOffset[2] == 0.0f;
        const bool atFirstFrame = !c->isSkinned() && int32_t(c->frameTime) == c->firstFrame;
        if ((c->isSkinned() || atFirstFrame || weapon != shootPointWeapon || zero) &&
            c->hasAttachPoint(c->muzzleDummyName)) {
            const std::array<float, 3> local = c->getAttachPointPosition(c->muzzleDummyName, false);
            shootPointOffset[0] = local[0] * c->scaleX;
            shootPointOffset[1] = local[1] * c->scaleY;
            shootPointOffset[2] = local[2] * c->scaleZ;
            shootPointWeapon = weapon;
        }
    }

    // 2. The aim point turns with the character's yaw.
    float yawRows[9];
    autoAimBasis(c->rotationOrder, 0.0f, c->rotationY, 0.0f, yawRows);
    for (int i = 0; i < 3; ++i) {
        aimPoint[i] = (i == 0 ? c->x : i == 1 ? c->y : c->z) + shootPointOffset[0] * yawRows[i] +
                      shootPointOffset[1] * yawRows[3 + i] + shootPointOffset[2] * yawRows[6 + i];
    }

    // 3. Only when nothing else turns the character.
    Game3DModel* best = nullptr;
    const bool runs = pendingTurnNumbers.empty() && tpsProfileInt("autoAim", 0) != 0 && !targeting &&
                      c->dead == 0 && weapon && pendingAbilityUses.count(c->unitNumber) == 0 &&
                      (!looking || (attackInput != 0 && lookDragDistance < kAimDragAllowance));
    if (runs) {
        // 4. The pivot: the character's pose turned further by the turns on
        // their way, brought level with the character along the facing.
        const float scale = controlledTimeScale();
        float rows[9];
        autoAimBasis(c->rotationOrder, c->rotationX, c->rotationY + pendingYaw * scale, c->rotationZ, rows);
        const Vector3 facing{-rows[6], -rows[7], -rows[8]};
        const Vector3 right{rows[0], rows[1], rows[2]};
        const Vector3 fromCharacter{aimPoint[0] - c->x, aimPoint[1] - c->y, aimPoint[2] - c->z};
        const float along = fromCharacter.dot(facing);
        const Vector3 pivot{aimPoint[0] - facing.x * along, aimPoint[1] - facing.y * along,
                            aimPoint[2] - facing.z * along};

        // 5. Cone and reach of the weapon.
        const bool melee = weapon->projectileRef == -1;
        const float cone = melee ? weapon->effectArc : autoAimAngle;
        const float reach = std::max(melee ? meleeAimRange : rangedAimRange, weapon->range);
        const float reachSquared = reach * reach;

        // 6. The smallest angle within the cone; the later one on a tie.
        if (!candidates) candidates = c->getAttackableEnemies();
        float bestAngle = 0.0f;
        Vector3 bestDirection{};
        if (candidates) {
            for (Object* o : *candidates) {
                auto* e = static_cast<Game3DModel*>(o);
                if (!e || e->isReleased()) continue;
                const float dx = e->x - pivot.x, dy = e->y - pivot.y, dz = e->z - pivot.z;
                if (dx * dx + dy * dy + dz * dz > reachSquared) continue;
                const float flat = std::sqrt(dx * dx + dz * dz);
                if (flat == 0.0f) continue;
                const Vector3 direction{dx / flat, 0.0f, dz / flat};
                const float cosine = std::clamp(facing.dot(direction), -1.0f, 1.0f);
                const float angle = std::acos(cosine) * kAutoAimDegreesPerRadian;
                if (angle > cone || (best && angle > bestAngle)) continue;
                best = e;
                bestAngle = angle;
                bestDirection = direction;
            }
        }

        // 7. Steer by a share of the error per thirtieth of a second.
        if (best) {
            const float side = right.dot(bestDirection);
            if (side != 0.0f) {
                const float amount = bestAngle * autoTurnRate * frameFactor();
                turnInput = side < 0.0f ? -amount : amount;
                lookVelocity[0] = lookVelocity[1] = lookVelocity[2] = 0.0f;
                autoAimSteering = true;
            } else {
                best = nullptr;
            }
        }
    }
    // Watched only on a change: the watch is kept per slot.
    Game3DModel* chosen = autoAimSteering ? best : nullptr;
    if (chosen != autoAimTarget) watchPointer(&autoAimTarget, chosen);

    // 8.
    onAutoAimTargetChanged(previous, autoAimTarget);
}

}  // namespace keld
