// Character actions of peers run by the battle's action controller on a
// battle world with four player characters (units 100 and 101 of player 1,
// 102 and 103 of player 2; each with the weapons 801 and 802 and skill
// points). Each 8 bytes are one action: its id (95 to 120), its player (1 to
// 3), its unit (the four, unknown ones, or the player's own number for the
// pause actions) and five values from a table of awkward floats (NaN, ±inf,
// ±1e30, -0, 0.0001, ...); bit 6 of the first byte runs a frame after it.
// Whatever the actions: every character's position, rotation and "hp" stay
// finite, no id outside 100 to 115 is handled, and the world keeps its table.
// An input of an odd number of actions runs on a third-person world, whose
// own actions (the look, the quick turn, the point) take the same checks.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "engine/core/object/Reference.h"
#include "framework/battle/Game3DActionController.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/battle/TPSEnvironment.h"
#include "framework/currency/GameCurrencyAmount.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/weapons/GameWeapon.h"
#include "fuzz/FuzzTarget.h"
#include "tests/support/FighterHarness.h"

namespace keld {
namespace {

struct ActionFuzzBattle {
    test::FighterHarness* harness = nullptr;
    Game3DEnvironment* world = nullptr;
    Game3DActionController* controller = nullptr;
    TypedReference<Game3DModel> characters[4];
    bool thirdPerson = false;
};

ActionFuzzBattle* theActionFuzzBattle = nullptr;

void endActionFuzzBattle(ActionFuzzBattle& b) {
    if (b.world) b.world->destroy();
    b.world = nullptr;
    for (auto& c : b.characters) c = nullptr;
    delete b.controller;
    b.controller = nullptr;
    delete b.harness;
    b.harness = nullptr;
}

void actionFuzzAtExit() { endActionFuzzBattle(*theActionFuzzBattle); }

// Made again when a character is gone or the other kind of world is asked for.
ActionFuzzBattle& actionFuzzBattle(bool thirdPerson) {
    if (!theActionFuzzBattle) {
        theActionFuzzBattle = new ActionFuzzBattle;
    }
    ActionFuzzBattle& b = *theActionFuzzBattle;
    bool whole = b.world != nullptr && b.thirdPerson == thirdPerson;
    for (auto& c : b.characters) whole = whole && c.get() && !c->isReleased();
    if (whole) return b;
    endActionFuzzBattle(b);
    b.harness = new test::FighterHarness(77);
    b.harness->turns().logging = false;
    b.controller = new Game3DActionController();
    b.world = thirdPerson ? new TPSEnvironment() : new Game3DEnvironment();
    b.thirdPerson = thirdPerson;
    for (int i = 0; i < 4; ++i) {
        Game3DModel* f = b.harness->spawn(1 + i / 2, 40.0f * float(i) - 60.0f, 0.0f, i % 2 ? "" : "fighter.rkm2");
        f->removeAfterDeath = 0;
        f->skillPoints = 5;
        for (int32_t id : {801, 802}) {
            auto* w = new GameWeapon();
            w->typeId = id;
            w->range = 60.0f;
            if (!w->upgradeCost) w->upgradeCost = new GameCurrencyAmount();
            w->upgradeCost->setAmount("skillPoints", 1);
            f->addWeapon(w, false);
        }
        if (i == 0) {
            b.world->setControlledCharacter(f);
        } else {
            b.world->addPlayerCharacter(f, 1 + i / 2);
        }
        f->endStun();
        b.characters[i] = f;
    }
    b.harness->step(1);
    // At exit the battle goes before the engine statics its first build made.
    static const bool registered = std::atexit(actionFuzzAtExit) == 0;
    (void)registered;
    return b;
}

const float kActionFuzzValues[16] = {std::numeric_limits<float>::quiet_NaN(),
                                     std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(),
                                     1e30f,
                                     -1e30f,
                                     -0.0f,
                                     0.0f,
                                     0.0001f,
                                     1.0f,
                                     -1.0f,
                                     0.5f,
                                     801.0f,
                                     802.0f,
                                     1e6f,
                                     -2e6f,
                                     30.0f};

void actionFuzzCheck(const ActionFuzzBattle& b) {
    for (const auto& ref : b.characters) {
        const Game3DModel* f = ref.get();
        if (!f) continue;
        for (float v : {f->x, f->y, f->z, f->rotationX, f->rotationY, f->rotationZ, f->hp}) {
            if (!std::isfinite(v)) std::abort();
        }
    }
}

}  // namespace
}  // namespace keld

KELD_FUZZ_TARGET(battle_actions)(const uint8_t* data, size_t size) {
    using namespace keld;
    ActionFuzzBattle& b = actionFuzzBattle((size / 8) % 2 == 1);
    int run = 0;
    for (size_t o = 0; o + 8 <= size && run < 64; o += 8, ++run) {
        const uint8_t* in = data + o;
        LockstepAction a;
        a.actionId = uint16_t(95 + in[0] % 26);
        a.playerNumber = uint16_t(1 + in[1] % 3);
        const int32_t units[8] = {100, 101, 102, 103, 99, 104, int32_t(a.playerNumber), INT32_MIN};
        a.intParam = units[in[2] % 8];
        for (int i = 0; i < 5; ++i) a.params[i] = kActionFuzzValues[(in[3 + i] >> (i % 2 ? 4 : 0)) & 15];
        const bool handled = b.controller->doAction(a);
        if (handled != (a.actionId >= 100 && a.actionId <= 115)) std::abort();
        if (!b.world) std::abort();
        actionFuzzCheck(b);
        if (in[0] & 0x40) {
            b.harness->step(1);
            actionFuzzCheck(b);
        }
    }
    // No pause outlives its input.
    for (int player = 1; player <= 3; ++player) {
        LockstepAction resume;
        resume.actionId = Game3DActionController::kResume;
        resume.playerNumber = uint16_t(player);
        resume.intParam = player;
        b.controller->doAction(resume);
    }
    b.harness->step(1);
    actionFuzzCheck(b);
    return 0;
}
