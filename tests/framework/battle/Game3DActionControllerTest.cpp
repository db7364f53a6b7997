#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/network/Lockstep.h"
#include "engine/network/LockstepRecords.h"
#include "framework/battle/Game3DActionController.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/currency/GameCurrencyAmount.h"
#include "framework/fighters/StateSnapshot.h"
#include "framework/screens/pause/GamePauseWindow.h"
#include "framework/weapons/GameWeapon.h"
#include "tests/support/FighterHarness.h"
#include "tests/support/LockstepProbe.h"

namespace keld {
namespace {

constexpr float kActionNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kActionInf = std::numeric_limits<float>::infinity();

// Records the world's share of the actions.
class ActionWorld : public Game3DEnvironment {
public:
    void moveCharacter(Game3DModel* f, float dx, float dy) override { moves.push_back(f->unitNumber); }
    void attack(Game3DModel* f, float, float) override { attacks.push_back(f->unitNumber); }
    void quickTurnCharacter(Game3DModel* f) override { turns.push_back(f->unitNumber); }
    std::vector<int32_t> moves, attacks, turns;
};

using RosterNetwork = test::RosterProbeNetwork;
using test::characterAction;

// A battle world with four player characters: units 100 and 101 of player 1,
// 102 and 103 of player 2; player 1 controls 100.
struct ActionBattle {
    explicit ActionBattle(RosterNetwork* network = nullptr) : h(3, 30.0f, network, nullptr) {
        world = new ActionWorld();
        for (int i = 0; i < 4; ++i) {
            Game3DModel* f = h.spawn(1 + i / 2, 30.0f * float(i), 0.0f, "");
            fighters.push_back(f);
            if (i == 0) {
                world->setControlledCharacter(f);
            } else {
                world->addPlayerCharacter(f, 1 + i / 2);
            }
        }
    }
    ~ActionBattle() {
        while (GamePauseWindow::pauseCount > 0) GamePauseWindow::resumeGame();
        if (world) world->destroy();
    }
    GameWeapon* giveWeapon(Game3DModel* f, int32_t typeId) {
        auto* w = new GameWeapon();
        w->typeId = typeId;
        f->addWeapon(w, false);
        return w;
    }
    test::FighterHarness h;
    ActionWorld* world = nullptr;
    Game3DActionController controller;
    std::vector<Game3DModel*> fighters;
};

// Counts a weapon's uses through its STARTED event.
struct UseCounter : Object {
    void on(Event*) { ++uses; }
    int uses = 0;
    void watch(GameWeapon* w) { w->addEventListener(GameWeapon::STARTED, SpecificFunctor<UseCounter, Event*>(this, &UseCounter::on)); }
};

TEST(Game3DActionController, CharacterActionsNeedTheBattleStateAndItsWorld) {
    ActionBattle b;
    Game3DActionController& c = b.controller;
    for (int id = 100; id <= 115; ++id) {
        EXPECT_TRUE(c.doAction(characterAction(id, 1, 100, 0.5f))) << id;
    }
    for (int id : {0, 99, 116, 500}) EXPECT_FALSE(c.doAction(characterAction(id, 1, 100))) << id;

    b.world->moves.clear();
    b.h.app().setState(GameApplication::BATTLE_STATE + 1);
    const int paused = GamePauseWindow::pauseCount;
    for (int id = 100; id <= 115; ++id) {
        EXPECT_FALSE(c.doAction(characterAction(id, 1, 100, 0.5f))) << id;
    }
    EXPECT_TRUE(b.world->moves.empty());
    EXPECT_EQ(GamePauseWindow::pauseCount, paused);

    // In the battle state without a battle world.
    b.h.app().setState(GameApplication::BATTLE_STATE);
    EXPECT_TRUE(c.doAction(characterAction(109, 1, 100)));
    b.world->destroy();
    b.world = nullptr;
    for (int id = 100; id <= 115; ++id) EXPECT_FALSE(c.doAction(characterAction(id, 1, 100))) << id;
}

TEST(Game3DActionController, APlayerActsOnlyOnItsOwnCharacters) {
    ActionBattle b;
    GameWeapon* w = b.giveWeapon(b.fighters[2], 801);
    b.giveWeapon(b.fighters[2], 802);
    ASSERT_EQ(b.fighters[2]->currentWeapon, w);
    UseCounter used;
    used.watch(w);
    const int ids[] = {100, 105, 108, 109, 110, 111, 114, 115};
    for (int id : ids) {
        // Player 1 for player 2's unit 102.
        const float weapon = id == 108 ? 802.0f : 801.0f;
        EXPECT_TRUE(b.controller.doAction(characterAction(id, 1, 102, weapon, 1.0f, 1.0f, 1.0f, 1.0f))) << id;
    }
    EXPECT_TRUE(b.world->moves.empty());
    EXPECT_TRUE(b.world->turns.empty());
    EXPECT_TRUE(b.world->aimPoints.empty());
    EXPECT_EQ(used.uses, 0);
    EXPECT_EQ(b.fighters[2]->currentWeapon, w);

    // The owner's own actions act; an unknown unit is handled without effect.
    EXPECT_TRUE(b.controller.doAction(characterAction(100, 2, 102, 1.0f, 0.0f, 1.0f)));
    EXPECT_TRUE(b.controller.doAction(characterAction(110, 2, 102)));
    EXPECT_TRUE(b.controller.doAction(characterAction(100, 2, 150, 1.0f)));
    EXPECT_EQ(b.world->moves, (std::vector<int32_t>{102}));
    EXPECT_EQ(b.world->attacks, (std::vector<int32_t>{102}));
    EXPECT_EQ(b.world->turns, (std::vector<int32_t>{102}));
}

TEST(Game3DActionController, WeaponIdsSaturateAndOnlyNameTheFightersWeapons) {
    ActionBattle b;
    Game3DModel* f = b.fighters[1];
    GameWeapon* bow = b.giveWeapon(f, 801);
    GameWeapon* lob = b.giveWeapon(f, 802);
    UseCounter used;
    used.watch(bow);
    for (float id : {1e30f, -1e30f, kActionNaN, kActionInf, 800.9f, 2147483647.0f}) {
        EXPECT_TRUE(b.controller.doAction(characterAction(105, 1, 101, id))) << id;
    }
    EXPECT_EQ(used.uses, 0);
    EXPECT_TRUE(b.controller.doAction(characterAction(105, 1, 101, 801.0f)));
    EXPECT_EQ(used.uses, 1);

    EXPECT_TRUE(b.controller.doAction(characterAction(108, 1, 101, 802.0f)));
    EXPECT_EQ(f->currentWeapon, lob);
    EXPECT_TRUE(b.controller.doAction(characterAction(108, 1, 101, 1e30f)));
    EXPECT_EQ(f->currentWeapon, lob);
    EXPECT_TRUE(b.controller.doAction(characterAction(109, 1, 101)));
    EXPECT_EQ(f->currentWeapon, nullptr);

    // A dead fighter uses nothing.
    f->dead = 1;
    EXPECT_TRUE(b.controller.doAction(characterAction(105, 1, 101, 801.0f)));
    EXPECT_EQ(used.uses, 1);
}

TEST(Game3DActionController, ASkillUpgradeIsPaidOnlyWhenItHappensAndIsCovered) {
    struct Case {
        int32_t points;
        int64_t cost;
        int32_t maxLevel;  // -1 no cap; 0 refuses
        int32_t level;
        int32_t pointsAfter;
    };
    const Case cases[] = {
        {0, 2, -1, 0, 0},   // no points: nothing
        {3, 2, -1, 1, 1},   // paid at the price read before
        {3, 2, 0, 0, 3},    // refused: kept
        {1, 2, -1, 0, 1},   // not covered: nothing
        {2, 0, -1, 1, 2},   // free
        {2, -5, -1, 1, 2},  // a negative price pays nothing
    };
    for (const Case& c : cases) {
        ActionBattle b;
        Game3DModel* f = b.fighters[0];
        GameWeapon* w = b.giveWeapon(f, 801);
        if (!w->upgradeCost) w->upgradeCost = new GameCurrencyAmount();
        w->upgradeCost->setAmount("skillPoints", c.cost);
        w->maxLevel = c.maxLevel;
        f->skillPoints = c.points;
        EXPECT_TRUE(b.controller.doAction(characterAction(107, 1, 100, 801.0f)));
        EXPECT_EQ(w->level, c.level) << c.points << " " << c.cost;
        EXPECT_EQ(f->skillPoints, c.pointsAfter) << c.points << " " << c.cost;
        EXPECT_TRUE(b.controller.doAction(characterAction(107, 1, 100, 999.0f)));
        EXPECT_EQ(f->skillPoints, c.pointsAfter);
    }
}

TEST(Game3DActionController, UnusableValuesChangeNothingAndAreLoggedOncePerIdAndBattle) {
    ActionBattle b;
    Game3DModel* f = b.fighters[0];
    const float x = f->x, z = f->z;
    struct Case {
        int id;
        int slot;
    };
    f->endStun();
    const Case cases[] = {{100, 0}, {100, 1}, {101, 4}, {111, 0}, {111, 1}, {114, 2}, {115, 0}, {115, 4}};
    for (const Case& c : cases) {
        for (float bad : {kActionNaN, kActionInf, -kActionInf, 1e30f, -1.5e6f}) {
            LockstepAction a = characterAction(c.id, 1, 100, 0.5f, 0.5f, 0.5f, 801.0f, 0.5f);
            a.params[c.slot] = bad;
            EXPECT_TRUE(b.controller.doAction(a)) << c.id << " " << c.slot << " " << bad;
        }
    }
    EXPECT_TRUE(b.world->moves.empty());
    EXPECT_TRUE(b.world->aimPoints.empty());
    EXPECT_EQ(f->dashing, 0);
    EXPECT_EQ(f->x, x);
    EXPECT_EQ(f->z, z);
    const uint32_t logged = (1u << 0) | (1u << 1) | (1u << 11) | (1u << 14) | (1u << 15);
    EXPECT_EQ(b.controller.refusedActionsLogged(), logged);

    // At the limit the values act.
    EXPECT_TRUE(b.controller.doAction(characterAction(100, 1, 100, 1e6f, -1e6f)));
    EXPECT_TRUE(b.controller.doAction(characterAction(114, 1, 100, 1.0f, 2.0f, 3.0f, 801.0f)));
    EXPECT_EQ(b.world->moves, (std::vector<int32_t>{100}));
    EXPECT_EQ(b.world->aimPoints.count(100), 1u);
    f->endStun();
    EXPECT_TRUE(b.controller.doAction(characterAction(111, 1, 100, 1.0f, 0.0f)));
    EXPECT_NE(f->dashing, 0);
}

TEST(Game3DActionController, ANewBattleLogsRefusalsAgain) {
    ActionBattle b;
    LockstepAction bad = characterAction(100, 1, 100, kActionNaN);
    b.controller.doAction(bad);
    EXPECT_EQ(b.controller.refusedActionsLogged(), 1u);
    b.world->destroy();
    b.world = new ActionWorld();
    Game3DModel* f = b.h.spawn(1, 0, 50, "");
    b.world->setControlledCharacter(f);
    EXPECT_TRUE(b.controller.doAction(characterAction(109, 1, f->unitNumber)));
    EXPECT_EQ(b.controller.refusedActionsLogged(), 0u);
}

TEST(Game3DActionController, PauseAndResumeAreEachPlayersOwnAndBalanced) {
    ActionBattle b;
    Game3DActionController& c = b.controller;
    const int base = GamePauseWindow::pauseCount;
    EXPECT_TRUE(c.doAction(characterAction(112, 1, 2)));  // for another player: nothing
    EXPECT_EQ(GamePauseWindow::pauseCount, base);
    EXPECT_TRUE(c.doAction(characterAction(112, 1, 1)));
    EXPECT_TRUE(c.doAction(characterAction(112, 1, 1)));  // already paused by 1
    EXPECT_EQ(GamePauseWindow::pauseCount, base + 1);
    EXPECT_TRUE(c.doAction(characterAction(113, 2, 2)));  // 2 holds no pause
    EXPECT_EQ(GamePauseWindow::pauseCount, base + 1);
    EXPECT_TRUE(c.doAction(characterAction(112, 2, 2)));
    EXPECT_EQ(GamePauseWindow::pauseCount, base + 2);
    EXPECT_TRUE(c.doAction(characterAction(113, 1, 1)));
    EXPECT_TRUE(c.doAction(characterAction(113, 1, 1)));
    EXPECT_EQ(GamePauseWindow::pauseCount, base + 1);
    EXPECT_TRUE(c.doAction(characterAction(113, 2, 2)));
    EXPECT_EQ(GamePauseWindow::pauseCount, base);
}

TEST(Game3DActionController, ReplaysAnAimedAttackAndDashesWithTheSentValues) {
    ActionBattle b;
    Game3DModel* f = b.fighters[3];
    f->endStun();
    EXPECT_TRUE(b.controller.doAction(characterAction(111, 2, 103, 0.0f, 1.0f)));
    EXPECT_NE(f->dashing, 0);
    // Nothing pending: the replay finds no attack and changes nothing.
    const float x = f->x;
    EXPECT_TRUE(b.controller.doAction(characterAction(115, 2, 103, 1, 2, 3, 4, 5)));
    EXPECT_EQ(f->x, x);
}

// --- Unit states ----------------------------------------------------------------

// Local player 2 ("b"), player 1 ("a"); units 100 (no owner), 101 (no
// owner), 102 (owner 2), 103 (owner 1).
struct UnitStateBattle {
    UnitStateBattle() : net(new RosterNetwork(2, "b")), h(4, 30.0f, net, nullptr) {
        net->addRosterPlayer(1, "a");
        const int32_t owners[] = {0, 0, 2, 1};
        for (int i = 0; i < 4; ++i) {
            Game3DModel* f = h.spawn(1, 20.0f * float(i), 0.0f, "");
            f->setPlayerOwner(owners[i]);
            fighters.push_back(f);
        }
    }
    std::vector<int32_t> writtenUnits() {
        net->clearMessage();
        controller.writeMessage(Game3DActionController::kUnitStateMessage);
        const std::vector<uint8_t> m = net->take();
        std::vector<int32_t> out;
        if (m.size() < 4) return out;
        out.push_back(lockstepwire::readInt(m.data()));
        for (size_t o = 4; o + StateSnapshot::kBytes <= m.size(); o += StateSnapshot::kBytes) {
            StateSnapshot s;
            EXPECT_TRUE(s.read(m.data() + o, StateSnapshot::kBytes));
            out.push_back(s.unitNumber);
        }
        EXPECT_EQ((m.size() - 4) % StateSnapshot::kBytes, 0u);
        return out;
    }
    static std::vector<uint8_t> message(int32_t turn, const std::vector<StateSnapshot>& records) {
        std::vector<uint8_t> out;
        test::lockstepPut(out, turn);
        for (const StateSnapshot& s : records) {
            uint8_t bytes[StateSnapshot::kBytes];
            s.write(bytes);
            out.insert(out.end(), bytes, bytes + StateSnapshot::kBytes);
        }
        return out;
    }
    StateSnapshot movedRecord(int i, float x) {
        StateSnapshot s = fighters[size_t(i)]->getStateSnapshot();
        s.position[0] = x;
        return s;
    }
    void receive(int sender, const std::vector<uint8_t>& m) {
        controller.receiveMessage(sender, Game3DActionController::kUnitStateMessage, m.data(), int32_t(m.size()));
    }
    RosterNetwork* net;
    test::FighterHarness h;
    Game3DActionController controller;
    std::vector<Game3DModel*> fighters;
};

TEST(Game3DActionController, UnitStatesAreSentByTheOwnerOrTheResponsiblePlayer) {
    UnitStateBattle b;
    const int32_t executed = lockstep().pendingTurn() - 1;
    EXPECT_EQ(b.writtenUnits(), (std::vector<int32_t>{executed, 101, 102}));

    // Owner 1 gone: its fighter falls to the responsible player (103 % 2 = 1: "b").
    b.net->departed.push_back(1);
    EXPECT_EQ(b.writtenUnits(), (std::vector<int32_t>{executed, 101, 102, 103}));
    EXPECT_TRUE(Game3DActionController::sendsUnitState(*b.fighters[3], 2));
    EXPECT_FALSE(Game3DActionController::sendsUnitState(*b.fighters[0], 2));
    EXPECT_TRUE(Game3DActionController::sendsUnitState(*b.fighters[0], 1));
}

TEST(Game3DActionController, ReceivedUnitStatesApplyOnlyWhatTheSenderSends) {
    UnitStateBattle b;
    const int32_t executed = lockstep().pendingTurn() - 1;
    // Player 1 ("a") sends 100 (responsible) and 103 (owned); not 101 or 102.
    StateSnapshot unknown = b.movedRecord(0, 5.0f);
    unknown.unitNumber = 150;
    b.receive(1, UnitStateBattle::message(executed, {b.movedRecord(0, 11.0f), b.movedRecord(1, 12.0f),
                                                     b.movedRecord(2, 13.0f), b.movedRecord(3, 14.0f), unknown}));
    EXPECT_EQ(b.fighters[0]->x, 11.0f);
    EXPECT_EQ(b.fighters[1]->x, 20.0f);
    EXPECT_EQ(b.fighters[2]->x, 40.0f);
    EXPECT_EQ(b.fighters[3]->x, 14.0f);

    // Older than the executed turn: nothing.
    b.receive(1, UnitStateBattle::message(executed - 1, {b.movedRecord(0, 21.0f)}));
    EXPECT_EQ(b.fighters[0]->x, 11.0f);
    // A sender that is no player of the match sends nothing.
    b.receive(7, UnitStateBattle::message(executed, {b.movedRecord(0, 22.0f)}));
    EXPECT_EQ(b.fighters[0]->x, 11.0f);
}

TEST(Game3DActionController, UnitStateRecordsAreReadWholeAndInOrder) {
    UnitStateBattle b;
    const int32_t executed = lockstep().pendingTurn() - 1;
    // Descending: 103 first, then 100 (already passed) is skipped.
    b.receive(1, UnitStateBattle::message(executed, {b.movedRecord(3, 31.0f), b.movedRecord(0, 32.0f)}));
    EXPECT_EQ(b.fighters[3]->x, 31.0f);
    EXPECT_EQ(b.fighters[0]->x, 0.0f);

    // A ragged tail and a record that is not finite are left out.
    std::vector<uint8_t> ragged = UnitStateBattle::message(executed, {b.movedRecord(0, 33.0f)});
    ragged.resize(ragged.size() + 40, 0x7F);
    b.receive(1, ragged);
    EXPECT_EQ(b.fighters[0]->x, 33.0f);
    StateSnapshot bad = b.movedRecord(3, 34.0f);
    bad.hp = kActionNaN;
    b.receive(1, UnitStateBattle::message(executed, {b.movedRecord(0, 35.0f), bad}));
    EXPECT_EQ(b.fighters[0]->x, 35.0f);
    EXPECT_EQ(b.fighters[3]->x, 31.0f);
    // Short messages.
    const uint8_t three[3] = {1, 2, 3};
    b.controller.receiveMessage(1, 500, three, 3);
    b.controller.receiveMessage(1, 500, nullptr, 0);
    EXPECT_EQ(b.fighters[0]->x, 35.0f);
}

// --- Characters that go at once -----------------------------------------------------

// Deletes its fighter at once from inside a listener.
struct FighterKiller : Object {
    explicit FighterKiller(Game3DModel* f) : fighter(f) {}
    void kill(Event*) {
        if (Game3DModel* f = fighter.get()) f->destroy(false);
    }
    void killOn(int32_t dead) {
        if (dead != 0) kill(nullptr);
    }
    TypedReference<Game3DModel> fighter;
};

TEST(Game3DActionController, AControlledCharacterDeletedInItsOwnHitOrAttackEffectListenerIsForgotten) {
    for (int event : {Game3DModel::HIT, Game3DModel::ATTACK_EFFECT}) {
        ActionBattle b;
        Game3DModel* f = b.fighters[0];
        FighterKiller killer(f);
        f->addEventListener(event, SpecificFunctor<FighterKiller, Event*>(&killer, &FighterKiller::kill));
        if (event == Game3DModel::HIT) {
            DataEvent hit(event);
            hit.setFloat("damage", 3.0f);
            f->dispatch(hit);
        } else {
            f->dispatchEvent(event);
        }
        EXPECT_EQ(killer.fighter.get(), nullptr);
        EXPECT_EQ(b.world->controlledCharacter(), nullptr);
        EXPECT_EQ(b.world->playerCharacters.count(100), 0u);
        EXPECT_TRUE(b.controller.doAction(characterAction(100, 1, 100, 1.0f, 0.0f, 1.0f)));
        EXPECT_TRUE(b.controller.doAction(characterAction(109, 1, 100)));
        EXPECT_TRUE(b.world->moves.empty());
        b.h.step(2);
    }
}

TEST(Game3DActionController, APlayersLeaveRemovesItsCharactersAtItsTurn) {
    ActionBattle b;
    LockstepAction leave = characterAction(Lockstep::LOCKSTEP_LEAVE, 2, 0);
    EXPECT_TRUE(b.controller.doAction(leave));
    EXPECT_EQ(b.world->playerCharacters.count(102), 0u);
    EXPECT_EQ(b.world->playerCharacters.count(103), 0u);
    EXPECT_EQ(b.world->playerCharacters.count(101), 1u);
    // This device's own leave keeps the character it controls.
    leave.playerNumber = 1;
    EXPECT_TRUE(b.controller.doAction(leave));
    EXPECT_EQ(b.world->playerCharacters.count(101), 0u);
    EXPECT_EQ(b.world->controlledCharacter(), b.fighters[0]);
}

TEST(Game3DActionController, CharactersDeletedWhileTheirPlayerIsRemovedAreSkipped) {
    ActionBattle b;
    // 102's death deletes 103 and then 102 itself, at once.
    FighterKiller other(b.fighters[3]);
    FighterKiller self(b.fighters[2]);
    b.fighters[2]->addPropertyListener("dead", SpecificFunctor<FighterKiller, int32_t>(&other, &FighterKiller::killOn));
    b.fighters[2]->addPropertyListener("dead", SpecificFunctor<FighterKiller, int32_t>(&self, &FighterKiller::killOn));
    b.world->removePlayerCharacters(2);
    EXPECT_EQ(other.fighter.get(), nullptr);
    EXPECT_EQ(self.fighter.get(), nullptr);
    EXPECT_EQ(b.world->playerCharacters.count(102), 0u);
    EXPECT_EQ(b.world->playerCharacters.count(103), 0u);
    EXPECT_EQ(b.world->playerCharacters.size(), 2u);
    EXPECT_TRUE(b.controller.doAction(characterAction(110, 2, 103)));
    EXPECT_TRUE(b.world->turns.empty());
}

}  // namespace
}  // namespace keld
