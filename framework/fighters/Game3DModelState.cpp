// The fighter's lockstep state: the record peers exchange to pull a drifted
// fighter back into place, and the per-update state line with its checksum
// values that shows where two devices' battles parted.
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/app/LockstepTurns.h"
#include "engine/core/math/Angles.h"
#include "engine/core/math/Random.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/movement/Game3DMovement.h"
#include "framework/weapons/Usable.h"

namespace keld {

namespace {

// The turns before it build the match up and are neither logged nor summed.
constexpr int32_t kFirstStateTurn = 31;

}  // namespace

StateSnapshot Game3DModel::getStateSnapshot() {
    StateSnapshot record;
    record.unitNumber = unitNumber;
    record.targetUnit = target ? target->unitNumber : -1;
    record.position[0] = x;
    record.position[1] = y;
    record.position[2] = z;
    record.rotation[0] = rotationX;
    record.rotation[1] = rotationY;
    record.rotation[2] = rotationZ;
    record.hp = hp;
    record.frame = hasSkeletalAnimation() ? -1.0f : frameTime;
    record.speed = playbackSpeed;
    record.setName(currentAnimationName());
    return record;
}

void Game3DModel::dropStaleSnapshots() {
    queuedSnapshots.erase(queuedSnapshots.begin(), queuedSnapshots.lower_bound(lockstep().pendingTurn()));
}

void Game3DModel::applyStateSnapshot(const StateSnapshot& record, int32_t turn) {
    if (record.unitNumber != unitNumber || !record.isFinite()) return;
    const ILockstep& turns = lockstep();
    // A peer's turn far ahead would stay queued for ever.
    if (int64_t(turn) > int64_t(turns.currentTurn()) + 2 * int64_t(turns.maxTurnsAhead())) return;
    dropStaleSnapshots();
    if (turns.pendingTurn() < turn) {
        queuedSnapshots[turn] = record;
        return;
    }

    if (target && record.targetUnit == -1) {
        aggro(nullptr, false, true);
    } else if (!target || target->unitNumber != record.targetUnit) {
        if (Game3DModel* other = findByUnitNumber(record.targetUnit)) aggro(other, false, true);
    }

    setPosition(record.position[0], record.position[1], record.position[2]);
    setRotation(record.rotation[0], record.rotation[1], record.rotation[2]);

    if (hp != record.hp) {
        changeFloat("hp", record.hp, true);
        if (dead && hp > minHp) {
            setIntProperty("dead", 0);
        } else if (!dead && hp <= minHp) {
            // A death may release the fighter at once.
            Reference alive(this);
            die();
            if (!alive) return;
        }
    }

    const std::string name = record.nameText();
    const bool speedDiffers = playbackSpeed != record.speed;
    if (currentAnimationName() == name) {
        if (speedDiffers) {
            playbackSpeed = record.speed;
            setFrame(record.frame);
        }
        return;
    }
    playAnimationLooping(name, true, 0.0f);
    play();
    if (speedDiffers) playbackSpeed = record.speed;
    setFrame(record.frame);
}

void Game3DModel::logState() {
    const int32_t turn = lockstep().pendingTurn();
    if (turn < kFirstStateTurn) return;
    float baseSpeed = 0.0f;
    Vector3 destination{0.0f, 0.0f, 0.0f};
    if (movement) {
        baseSpeed = movement->moveSpeed;
        destination = movement->getDestination();
    }
    const float r = wrapAngleRange(rotationY, 0.0f, 359.999f);
    const int32_t check =
        countToInt(std::fabs(hp + x + z + r + baseSpeed + destination.x + destination.z + weight + radius));
    lockstepLog(">> %d: %d (%d) ----> %d, %d (%s): hp = %f, speed = %f, weight = %f, boundingRadius = %f, "
                "rotation = %f, target = %d, at %f, %f --> %f, %f",
                turn, syncRandomDrawCount(), check, unitNumber, playerNumber, getName().c_str(), double(hp),
                double(baseSpeed), double(weight), double(radius), double(r), target ? target->unitNumber : -1,
                double(x), double(z), double(destination.x), double(destination.z));
    addSyncChecksum(check);
    addSyncChecksum(countToInt(hp * 10000.0f));
    addSyncChecksum(countToInt(x * 10000.0f));
    addSyncChecksum(countToInt(z * 10000.0f));
}

}  // namespace keld
