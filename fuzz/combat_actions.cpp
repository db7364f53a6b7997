// The game's actions of peers run by the game's action controller on a kit
// battle of two players (player 1 on team 1, player 2 on team 2), each with a
// hero on the stand-in body, the battle's HUD present. Each 8 bytes are one
// action: its id (195 to 215), its player (1 to 3), whom it says it acts
// for (its own player, the other one, or 3), and team, type and three more
// values from a table of awkward floats (NaN, ±inf, ±1e30, -0, the teams,
// unit and tech ids, ±1e6 and past it); three frames run after the input.
// Whatever the actions: the heroes' positions and stamina stay finite, no
// id outside 100 to 115 and 200 to 209 is handled, and nothing is built,
// researched, cancelled or switched on a team the acting player is not on.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "engine/core/object/Reference.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/battle/PauseWindowHost.h"
#include "framework/teams/GameTeam.h"
#include "fuzz/FuzzTarget.h"
#include "game/actions/ActionController.h"
#include "game/combat/SVModel.h"
#include "tests/support/FighterHarness.h"
#include "tests/support/GameDoubles.h"
#include "tests/support/TeamDoubles.h"

namespace keld {
namespace {

// A hero on the stand-in fighter's body.
class CombatFuzzHero : public SVModel {
public:
    CombatFuzzHero() : SVModel("fighter.rkm2", 0) {}
};

// Aborts on a research call for a player not on the side.
class CombatFuzzSide : public GameTeam {
public:
    explicit CombatFuzzSide(int32_t number) : GameTeam(number, false) { players[number].playerNumber = number; }
    bool startResearch(int32_t tech, int32_t player) override {
        if (!getPlayer(player)) std::abort();
        return tech % 2 == 0;
    }
    bool cancelResearch(int32_t tech, int32_t player) override {
        if (!getPlayer(player)) std::abort();
        return tech % 2 == 1;
    }
};

// Aborts on a build for a team other than the player's own.
class CombatFuzzTeamGame : public test::TeamGameDouble {
public:
    bool buildUnit(int32_t team, int32_t unit, int32_t player, int32_t) override {
        if (team != player) std::abort();
        return unit % 2 == 0;
    }
};

class CombatFuzzState : public test::TestGameState {
public:
    bool toggleAutoBuy(int32_t team, int32_t unit, int32_t player) override {
        if (team != player) std::abort();
        return true;
    }
};

struct CombatFuzzHud : LayerSlot, PauseWindowHost {
    void openPauseWindow(int32_t) override {}
    void closePauseWindow(int32_t) override {}
};

struct CombatFuzzBattle {
    CombatFuzzBattle() : harness(91), teams(&teamGame), side1(1), side2(2) {
        harness.turns().logging = false;
        state.inBattle = true;
        state.teams[1] = &side1;
        state.teams[2] = &side2;
        world = new Game3DEnvironment();
        harness.app().set2DLayer(&hud);
        for (int player = 1; player <= 2; ++player) {
            CombatFuzzHero* hero = harness.place(new CombatFuzzHero(), player, 50.0f * float(player) - 75.0f, 0.0f);
            hero->playerNumber = player;
            hero->removeAfterDeath = 0;
            hero->staminaPoints = 30.0f;
            hero->endStun();
            heroes[player - 1] = hero;
            battle.heroes[player].reset(hero);
        }
        world->setControlledCharacter(heroes[0].get());
        harness.step(1);
    }
    ~CombatFuzzBattle() {
        if (world) world->destroy();
        state.teams.clear();
    }
    bool whole() const {
        for (const auto& h : heroes) {
            if (!h.get() || h->isReleased()) return false;
        }
        return Game3DEnvironment::current() == world;
    }

    test::FighterHarness harness;
    CombatFuzzState state;
    test::TestCampaign campaign;
    CombatFuzzTeamGame teamGame;
    test::TeamGameScope teams;
    test::RecordingGameEffects effects;
    test::TestBattleServices services;
    test::RecordingBattleState battle;
    test::RecordingBattleHud battleHud;
    CombatFuzzSide side1, side2;
    CombatFuzzHud hud;
    Game3DEnvironment* world = nullptr;
    TypedReference<SVModel> heroes[2];
    ActionController controller;
};

CombatFuzzBattle* theCombatFuzzBattle = nullptr;

void combatFuzzAtExit() {
    delete theCombatFuzzBattle;
    theCombatFuzzBattle = nullptr;
}

CombatFuzzBattle& combatFuzzBattle() {
    if (theCombatFuzzBattle && theCombatFuzzBattle->whole()) return *theCombatFuzzBattle;
    delete theCombatFuzzBattle;
    theCombatFuzzBattle = new CombatFuzzBattle();
    // At exit the battle goes before the engine statics its first build made.
    static const bool registered = std::atexit(combatFuzzAtExit) == 0;
    (void)registered;
    return *theCombatFuzzBattle;
}

const float kCombatFuzzValues[16] = {std::numeric_limits<float>::quiet_NaN(),
                                     std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(),
                                     1e30f,
                                     -1e30f,
                                     -0.0f,
                                     0.0f,
                                     1.0f,
                                     2.0f,
                                     -1.0f,
                                     0.5f,
                                     1003.0f,
                                     3002.0f,
                                     1e6f,
                                     -2e6f,
                                     2.5f};

void combatFuzzCheck(const CombatFuzzBattle& b) {
    for (const auto& ref : b.heroes) {
        const SVModel* h = ref.get();
        if (!h) continue;
        for (float v : {h->x, h->y, h->z, h->rotationY, h->staminaPoints, h->blockTime}) {
            if (!std::isfinite(v)) std::abort();
        }
    }
}

}  // namespace
}  // namespace keld

KELD_FUZZ_TARGET(combat_actions)(const uint8_t* data, size_t size) {
    using namespace keld;
    CombatFuzzBattle& b = combatFuzzBattle();
    for (size_t o = 0; o + 8 <= size && o < 64 * 8; o += 8) {
        const uint8_t* in = data + o;
        LockstepAction a;
        a.actionId = uint16_t(195 + in[0] % 21);
        a.playerNumber = uint16_t(1 + in[1] % 3);
        const int32_t actors[4] = {int32_t(a.playerNumber), int32_t(a.playerNumber), 3 - int32_t(a.playerNumber) % 3,
                                   3};
        a.intParam = actors[in[2] % 4];
        for (int i = 0; i < 5; ++i) a.params[i] = kCombatFuzzValues[(in[3 + i] >> (i % 2 ? 4 : 0)) & 15];
        const bool handled = b.controller.doAction(a);
        if (handled && a.actionId > ActionController::kBuildUnit) std::abort();
        if (handled && a.actionId < ActionController::kBuildUnitFlagged) std::abort();
        combatFuzzCheck(b);
    }
    b.harness.step(3);
    combatFuzzCheck(b);
    return 0;
}
