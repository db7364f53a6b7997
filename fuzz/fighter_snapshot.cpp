// A peer's fighter state record applied to a fighter of a headless battle.
// Bytes 0 to 3 (int32, little-endian) name a turn relative to the open one;
// the rest is read as the record. A record that reads is applied for the
// turn executing now, for that turn and for the turn before, then the battle
// runs three frames, the fighter dropping stale records each turn as its
// update does. Whatever the bytes: the fighter's position, rotation and hp
// stay finite, and the records it keeps lie within the turns it may keep
// (from the last turn executed to twice the lead past the open one).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/app/LockstepTurns.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/fighters/StateSnapshot.h"
#include "fuzz/FuzzTarget.h"
#include "tests/support/FighterHarness.h"

namespace keld {
namespace {

struct SnapshotBattle {
    test::FighterHarness* harness = nullptr;
    TypedReference<Game3DModel> fighter;
};



// Two fighters (units 100 and 101) a few turns into the battle; made again
// when a record's death released the first.
Game3DModel* battleFighter(SnapshotBattle& battle) {
    if (battle.fighter.get() && !battle.fighter->isReleased()) return battle.fighter.get();
    delete battle.harness;
    battle.harness = new test::FighterHarness(1234);
    Game3DModel* f = battle.harness->spawn(1, 0.0f, 0.0f);
    battle.harness->spawn(2, 40.0f, 0.0f);
    f->removeAfterDeath = 0;
    // What the fighter's update does every turn, whatever path it takes.
    battle.harness->world().afterBehaviours = [&battle] {
        if (Game3DModel* kept = battle.fighter.get()) kept->dropStaleSnapshots();
    };
    battle.harness->step(4);
    battle.fighter = f;
    return f;
}

bool finiteFighter(const Game3DModel* f) {
    for (float v : {f->x, f->y, f->z, f->rotationX, f->rotationY, f->rotationZ, f->hp}) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

void checkKept(const Game3DModel* f, int32_t firstTurn) {
    const ILockstep& turns = lockstep();
    const int64_t last = int64_t(turns.currentTurn()) + 2 * int64_t(turns.maxTurnsAhead());
    for (const auto& [turn, record] : f->queuedSnapshots) {
        if (turn < firstTurn || turn > last || !record.isFinite()) std::abort();
    }
}

SnapshotBattle* theSnapshotBattle = nullptr;

// At exit the harness puts back the globals and removes its folder: after
// the first battle, whose engine statics it needs, so before they go.
void endSnapshotBattle() {
    theSnapshotBattle->fighter = nullptr;
    delete theSnapshotBattle->harness;
    theSnapshotBattle->harness = nullptr;
}

SnapshotBattle* snapshotBattle() {
    if (!theSnapshotBattle) {
        theSnapshotBattle = new SnapshotBattle;
        battleFighter(*theSnapshotBattle);
        std::atexit(endSnapshotBattle);
    }
    return theSnapshotBattle;
}

}  // namespace
}  // namespace keld

KELD_FUZZ_TARGET(fighter_snapshot)(const uint8_t* data, size_t size) {
    using namespace keld;
    SnapshotBattle* battle = snapshotBattle();
    if (size < 4) return 0;
    const int32_t offset = int32_t(uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                                   uint32_t(data[3]) << 24);
    StateSnapshot record;
    if (!record.read(data + 4, int32_t(size - 4))) return 0;

    Game3DModel* f = battleFighter(*battle);
    const ILockstep& turns = lockstep();
    const int32_t now = turns.pendingTurn();
    f->applyStateSnapshot(record, now);
    if (!battle->fighter.get()) return 0;
    const int64_t later = int64_t(turns.currentTurn()) + offset;
    if (later >= INT32_MIN && later <= INT32_MAX) f->applyStateSnapshot(record, int32_t(later));
    f->applyStateSnapshot(record, now - 1);
    if (!battle->fighter.get()) return 0;
    if (!finiteFighter(f)) std::abort();
    // The turn before: records of other fighters leave the last drop's.
    checkKept(f, now - 1);

    battle->harness->step(3);
    if (battle->fighter.get()) {
        if (!finiteFighter(f)) std::abort();
        checkKept(f, lockstep().pendingTurn() - 1);
    }
    return 0;
}
