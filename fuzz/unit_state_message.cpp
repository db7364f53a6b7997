// Unit-state records (kind 500) of peers read by the battle's action
// controller in a match of three players (this device is 2, "b"; 1 is "a",
// 3 is "c") with four fighters: units 100 and 101 owned by nobody, 102 by
// this device, 103 by player 1. Byte 0 picks the sender (1, 2, 3, an unknown
// 7, 0 or -1); with its bit 7 set, byte 1 is a signed offset from the
// executed turn written over the body's turn; the body follows. Then the
// battle runs a frame and this device writes its own unit states.
// Whatever the bytes: every fighter's position, rotation and "hp" stay
// finite, the records a fighter keeps lie within the turns it may keep, and
// the written message is the turn and whole records of the fighters this
// device sends.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/app/LockstepTurns.h"
#include "engine/core/object/Reference.h"
#include "framework/battle/Game3DActionController.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/fighters/StateSnapshot.h"
#include "fuzz/FuzzTarget.h"
#include "tests/support/FighterHarness.h"
#include "tests/support/LockstepProbe.h"

namespace keld {
namespace {

struct UnitStateFuzzBattle {
    test::RosterProbeNetwork* network = nullptr;
    test::FighterHarness* harness = nullptr;
    Game3DActionController* controller = nullptr;
    TypedReference<Game3DModel> fighters[4];
};

UnitStateFuzzBattle* theUnitStateFuzzBattle = nullptr;

void endUnitStateFuzzBattle(UnitStateFuzzBattle& b) {
    for (auto& f : b.fighters) f = nullptr;
    delete b.controller;
    b.controller = nullptr;
    delete b.harness;
    b.harness = nullptr;
    b.network = nullptr;
}

void unitStateFuzzAtExit() { endUnitStateFuzzBattle(*theUnitStateFuzzBattle); }

UnitStateFuzzBattle& unitStateFuzzBattle() {
    if (!theUnitStateFuzzBattle) {
        theUnitStateFuzzBattle = new UnitStateFuzzBattle;
    }
    UnitStateFuzzBattle& b = *theUnitStateFuzzBattle;
    bool whole = b.harness != nullptr;
    for (auto& f : b.fighters) whole = whole && f.get() && !f->isReleased();
    if (whole) return b;
    endUnitStateFuzzBattle(b);
    b.network = new test::RosterProbeNetwork(2, "b");
    b.network->addRosterPlayer(1, "a");
    b.network->addRosterPlayer(3, "c");
    b.harness = new test::FighterHarness(91, 30.0f, b.network, nullptr);
    b.harness->turns().logging = false;
    b.controller = new Game3DActionController();
    const int32_t owners[4] = {0, 0, 2, 1};
    for (int i = 0; i < 4; ++i) {
        Game3DModel* f = b.harness->spawn(1 + i % 2, 30.0f * float(i) - 45.0f, 0.0f, i == 0 ? "fighter.rkm2" : "");
        f->removeAfterDeath = 0;
        f->setPlayerOwner(owners[i]);
        b.fighters[i] = f;
    }
    b.harness->step(1);
    // At exit the battle goes before the engine statics its first build made.
    static const bool registered = std::atexit(unitStateFuzzAtExit) == 0;
    (void)registered;
    return b;
}

void unitStateFuzzCheck(const UnitStateFuzzBattle& b) {
    const ILockstep& turns = lockstep();
    const int64_t last = int64_t(turns.currentTurn()) + 2 * int64_t(turns.maxTurnsAhead());
    for (const auto& ref : b.fighters) {
        const Game3DModel* f = ref.get();
        if (!f) continue;
        for (float v : {f->x, f->y, f->z, f->rotationX, f->rotationY, f->rotationZ, f->hp}) {
            if (!std::isfinite(v)) std::abort();
        }
        for (const auto& [turn, record] : f->queuedSnapshots) {
            if (turn > last || !record.isFinite() || record.unitNumber != f->unitNumber) std::abort();
        }
    }
}

int32_t unitStateFuzzInt(const uint8_t* at) {
    return int32_t(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24);
}

}  // namespace
}  // namespace keld

KELD_FUZZ_TARGET(unit_state_message)(const uint8_t* data, size_t size) {
    using namespace keld;
    if (size < 2) return 0;
    UnitStateFuzzBattle& b = unitStateFuzzBattle();
    const int senders[8] = {1, 2, 3, 7, 0, -1, 1, 3};
    const int sender = senders[data[0] & 7];
    std::vector<uint8_t> body(data + 2, data + size);
    if ((data[0] & 0x80) && body.size() >= 4) {
        const int32_t turn = lockstep().pendingTurn() - 1 + int32_t(int8_t(data[1]));
        for (int i = 0; i < 4; ++i) body[size_t(i)] = uint8_t(uint32_t(turn) >> (8 * i));
    }
    b.controller->receiveMessage(sender, Game3DActionController::kUnitStateMessage, body.data(),
                                 int32_t(body.size()));
    unitStateFuzzCheck(b);
    b.harness->step(1);
    unitStateFuzzCheck(b);

    b.network->clearMessage();
    b.controller->writeMessage(Game3DActionController::kUnitStateMessage);
    const std::vector<uint8_t> sent = b.network->take();
    if (sent.size() < 4 || (sent.size() - 4) % StateSnapshot::kBytes != 0) std::abort();
    if (unitStateFuzzInt(sent.data()) != lockstep().pendingTurn() - 1) std::abort();
    int32_t previous = INT32_MIN;
    for (size_t o = 4; o < sent.size(); o += StateSnapshot::kBytes) {
        const int32_t unit = unitStateFuzzInt(sent.data() + o);
        const Game3DModel* f = Game3DModel::findByUnitNumber(unit);
        if (unit <= previous || !f || !Game3DActionController::sendsUnitState(*f, 2)) std::abort();
        previous = unit;
    }
    return 0;
}
