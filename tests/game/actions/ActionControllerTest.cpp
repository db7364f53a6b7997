// The game's actions 200 to 209 on a kit battle of two players (player 1 on
// team 1 with the controlled hero, player 2 on team 2), their trace lines,
// refusals and what they ask of the sides, the HUD and the heroes; and the
// chat as the game shows it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/LayerSlot.h"
#include "engine/core/os/FrameClock.h"
#include "engine/network/Lockstep.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/battle/PauseWindowHost.h"
#include "framework/teams/GameTeam.h"
#include "game/actions/ActionController.h"
#include "game/app/Application.h"
#include "tests/support/CombatHarness.h"
#include "tests/support/LockstepProbe.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ServiceDoubles.h"

namespace keld {
namespace {

constexpr float kGameActionNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kGameActionInf = std::numeric_limits<float>::infinity();

// A hero whose run, block, roll and weapon calls are kept as lines.
class ActingHero : public test::StandInCombatant {
public:
    std::vector<std::string> calls;
    // Set: the run starts as the combatant's own would.
    bool realRun = false;
    void startRun(bool fromInput) override {
        calls.push_back(fromInput ? "startRun input" : "startRun");
        if (realRun) SVModel::startRun(fromInput);
    }
    void stopRun(bool fromInput) override { calls.push_back(fromInput ? "stopRun input" : "stopRun"); }
    void raiseShield(bool fromInput) override { calls.push_back(fromInput ? "raise input" : "raise"); }
    void lowerShield(bool fromInput) override { calls.push_back(fromInput ? "lower input" : "lower"); }
    void attackWithSecondary() override { calls.push_back("secondary"); }
    void toggleWeapon() override { calls.push_back("toggle"); }
    float dash(float dx, float dy, float dz, float distance, float recovery) override {
        char line[128];
        std::snprintf(line, sizeof line, "dash %.3f %.3f %.3f %.1f %.2f", double(dx) + 0.0, double(dy) + 0.0,
                      double(dz) + 0.0, double(distance), double(recovery));
        calls.push_back(line);
        return recovery;
    }
};

// A side whose research answers are set and whose calls are kept.
class ActionSide : public GameTeam {
public:
    explicit ActionSide(int32_t number) : GameTeam(number, false) { players[number].playerNumber = number; }
    bool answer = true;
    std::vector<std::string> calls;
    bool startResearch(int32_t tech, int32_t player) override {
        calls.push_back("start " + std::to_string(tech) + " " + std::to_string(player));
        return answer;
    }
    bool cancelResearch(int32_t tech, int32_t player) override {
        calls.push_back("cancel " + std::to_string(tech) + " " + std::to_string(player));
        return answer;
    }
};

// The battle's HUD as the 2D scene layer.
struct ActionHudLayer : LayerSlot, PauseWindowHost {
    void openPauseWindow(int32_t) override {}
    void closePauseWindow(int32_t) override {}
};

LockstepAction gameAction(int id, int player, float p0 = 0.0f, float p1 = 0.0f) {
    LockstepAction a;
    a.actionId = uint16_t(id);
    a.playerNumber = uint16_t(player);
    a.intParam = player;
    a.params[0] = p0;
    a.params[1] = p1;
    return a;
}

struct ActionKit {
    ActionKit() : h(31), side1(1), side2(2), layer(&top) {
        world = new Game3DEnvironment();
        h.app().set2DLayer(&hud);
        for (int player = 1; player <= 2; ++player) {
            ActingHero* hero = h.place(new ActingHero(), player, 60.0f * float(player), 0.0f);
            hero->playerNumber = player;
            hero->staminaPoints = 50.0f;
            hero->blockTime = 2.0f;
            heroes.push_back(hero);
            h.battle.heroes[player].reset(hero);
        }
        world->setControlledCharacter(heroes[0]);
        h.state.teams[1] = &side1;
        h.state.teams[2] = &side2;
        h.state.local = 1;
        ActionController::autoBuyChangedUnitId = -1;
    }
    ~ActionKit() {
        ActionController::autoBuyChangedUnitId = -1;
        h.state.teams.clear();
        if (world) world->destroy();
    }
    // The trace lines of the game's actions since the last take.
    std::vector<std::string> takeLines() {
        std::vector<std::string> out;
        const std::vector<std::string>& all = h.lines();
        for (size_t i = seen_; i < all.size(); ++i) {
            if (all[i].rfind("player ", 0) == 0) out.push_back(all[i]);
        }
        seen_ = all.size();
        return out;
    }
    std::vector<std::string> messages() const { return top.calls; }

    test::CombatHarness h;
    ActionSide side1, side2;
    test::RecordingTopLayer top;
    test::TopLayerScope layer;
    ActionHudLayer hud;
    Game3DEnvironment* world = nullptr;
    std::vector<ActingHero*> heroes;
    ActionController controller;

private:
    size_t seen_ = 0;
};

TEST(ActionController, EachActionWritesItsLineAndCallsItsOperation) {
    ActionKit k;
    k.h.teamGame.buildAnswers[1003] = true;
    struct Case {
        LockstepAction action;
        std::string line;
        std::string heroCall;
    };
    const Case cases[] = {
        {gameAction(201, 1, 1.0f), "player 1 action: start run", "startRun input"},
        {gameAction(201, 1, 0.0f), "player 1 action: end run", "stopRun input"},
        {gameAction(201, 1, kGameActionNaN), "player 1 action: end run", "stopRun input"},
        {gameAction(202, 1, 0.5f), "player 1 action: start block", "raise input"},
        {gameAction(202, 1, -1.0f), "player 1 action: end block", "lower input"},
        {gameAction(203, 1, 1.0f, 0.0f), "player 1 action: roll", "dash 1.000 0.000 0.000 120.0 0.05"},
        {gameAction(204, 1), "player 1 action: heavy attack", "secondary"},
        {gameAction(205, 1), "player 1 action: toggle weapon", "toggle"},
        {gameAction(206, 1, 1.0f, 3002.0f), "player 1 action: research tech 3002 for team 1", ""},
        {gameAction(207, 1, 1.0f, 1003.0f), "player 1 action: auto buy unit 1003 for team 1", ""},
        {gameAction(208, 1, 1.0f, 3002.0f), "player 1 action: cancel tech 3002 for team 1", ""},
        {gameAction(209, 1, 1.0f, 1003.0f), "player 1 action: build unit 1003 for team 1", ""},
        // The flagged build writes the same line.
        {gameAction(200, 1, 1.0f, 1003.0f), "player 1 action: build unit 1003 for team 1", ""},
    };
    for (const Case& c : cases) {
        k.heroes[0]->calls.clear();
        EXPECT_TRUE(k.controller.doAction(c.action)) << c.line;
        EXPECT_EQ(k.takeLines(), std::vector<std::string>{c.line});
        EXPECT_EQ(k.heroes[0]->calls, c.heroCall.empty() ? std::vector<std::string>{}
                                                          : std::vector<std::string>{c.heroCall})
            << c.line;
    }
    EXPECT_EQ(k.side1.calls, (std::vector<std::string>{"start 3002 1", "cancel 3002 1"}));
    EXPECT_EQ(k.h.state.calls, (std::vector<std::string>{"toggleAutoBuy 1 1003 1"}));
    EXPECT_EQ(k.h.teamGame.calls, (std::vector<std::string>{"buildUnit 1 1003 1", "buildUnit 1 1003 1"}));
    EXPECT_TRUE(k.heroes[1]->calls.empty());
    EXPECT_TRUE(k.side2.calls.empty());
    EXPECT_TRUE(k.messages().empty());
}

TEST(ActionController, SuccessesRefreshTheirPanesAndRefusalsDoNot) {
    struct Case {
        LockstepAction action;
        bool succeeds;
        std::vector<std::string> hud;
        int32_t autoBuyUnit;
    };
    const Case cases[] = {
        {gameAction(206, 1, 1.0f, 3002.0f), true, {"refresh 5 -1"}, -1},
        {gameAction(206, 1, 1.0f, 3002.0f), false, {}, -1},
        {gameAction(208, 1, 1.0f, 3002.0f), true, {"refresh 5 -1"}, -1},
        {gameAction(208, 1, 1.0f, 3002.0f), false, {}, -1},
        {gameAction(209, 1, 1.0f, 1003.0f), true, {"refresh 1 -1"}, -1},
        {gameAction(209, 1, 1.0f, 1003.0f), false, {}, -1},
        {gameAction(200, 1, 1.0f, 1003.0f), true, {"quickBuildToFront 1", "quickBuildToFront 0", "refresh 1 -1"}, -1},
        {gameAction(200, 1, 1.0f, 1003.0f), false, {"quickBuildToFront 1", "quickBuildToFront 0"}, -1},
        // The local team's HUD hears which unit's buying was switched.
        {gameAction(207, 1, 1.0f, 1003.0f), true, {"refresh 1 1003"}, 1003},
        {gameAction(207, 2, 2.0f, 1005.0f), true, {"refresh 1 -1"}, 1005},
        {gameAction(207, 1, 1.0f, 1003.0f), false, {}, -1},
    };
    ActionKit k;
    for (const Case& c : cases) {
        k.h.hud.paneCalls.clear();
        ActionController::autoBuyChangedUnitId = -1;
        k.side1.answer = k.side2.answer = c.succeeds;
        k.h.teamGame.buildAnswers[1003] = c.succeeds;
        k.h.state.autoBuyAnswer = c.succeeds;
        EXPECT_TRUE(k.controller.doAction(c.action)) << c.action.actionId;
        EXPECT_EQ(k.h.hud.paneCalls, c.hud) << c.action.actionId << " " << c.succeeds;
        EXPECT_EQ(ActionController::autoBuyChangedUnitId, c.autoBuyUnit) << c.action.actionId;
    }
}

TEST(ActionController, MissingPreconditionsAreNotHandledAndWriteNoLine) {
    ActionKit k;
    k.heroes[1]->dead = 1;
    // No hero of player 3; player 2's is dead.
    for (int id = 201; id <= 205; ++id) {
        for (int player : {2, 3}) EXPECT_FALSE(k.controller.doAction(gameAction(id, player, 1.0f))) << id;
    }
    for (int id : {0, 150, 199, 210, 6798}) EXPECT_FALSE(k.controller.doAction(gameAction(id, 1, 1.0f))) << id;

    // Without the HUD the builds are not handled; research still is.
    k.h.app().set2DLayer(nullptr);
    for (int id : {200, 209}) EXPECT_FALSE(k.controller.doAction(gameAction(id, 1, 1.0f, 1003.0f))) << id;
    EXPECT_TRUE(k.controller.doAction(gameAction(206, 1, 1.0f, 3002.0f)));
    k.takeLines();

    // Without the battle world no team action is.
    k.world->destroy();
    k.world = nullptr;
    for (int id : {200, 206, 207, 208, 209}) {
        EXPECT_FALSE(k.controller.doAction(gameAction(id, 1, 1.0f, 3002.0f))) << id;
    }
    EXPECT_TRUE(k.takeLines().empty());
    EXPECT_TRUE(k.h.teamGame.calls.empty());
    EXPECT_EQ(k.side1.calls, std::vector<std::string>{"start 3002 1"});
    EXPECT_EQ(k.h.hud.paneCalls, std::vector<std::string>{"refresh 5 -1"});
}

TEST(ActionController, TheWaitNoticesAreTheControlledHerosAloneAndOnlyForAFailedStart) {
    struct Case {
        int player;
        int id;
        float stamina;
        float blockTime;
        std::vector<std::string> shown;
    };
    const std::string stamina = "message Wait for your stamina to recharge! 101 2.0";
    const std::string block = "message Wait for your block meter to recharge! 101 2.0";
    const Case cases[] = {
        {1, 201, 0.0f, 2.0f, {stamina}},
        {1, 201, -0.5f, 2.0f, {stamina}},
        {1, 201, 0.01f, 2.0f, {}},
        {2, 201, 0.0f, 2.0f, {}},
        // blockUseTimeStat is 0.25.
        {1, 202, 50.0f, 0.25f, {block}},
        {1, 202, 50.0f, 0.0f, {block}},
        {1, 202, 50.0f, 0.26f, {}},
        {2, 202, 50.0f, 0.0f, {}},
    };
    ActionKit k;
    for (const Case& c : cases) {
        k.top.calls.clear();
        ActingHero* hero = k.heroes[size_t(c.player - 1)];
        hero->staminaPoints = c.stamina;
        hero->blockTime = c.blockTime;
        EXPECT_TRUE(k.controller.doAction(gameAction(c.id, c.player, 1.0f)));
        EXPECT_EQ(k.messages(), c.shown) << c.player << " " << c.id << " " << c.stamina << " " << c.blockTime;
        // Ending never tells.
        EXPECT_TRUE(k.controller.doAction(gameAction(c.id, c.player, 0.0f)));
        EXPECT_EQ(k.messages(), c.shown);
    }
}

TEST(ActionController, ATirelessHeroRunsAtNoStaminaWithoutTheNotice) {
    ActionKit k;
    ActingHero* hero = k.heroes[0];
    hero->realRun = true;
    // Past the spawn's stun.
    hero->endStun();
    hero->unlimitedStamina = 1;
    hero->staminaPoints = 0.0f;
    EXPECT_TRUE(k.controller.doAction(gameAction(201, 1, 1.0f)));
    EXPECT_EQ(hero->running, 1);
    EXPECT_TRUE(k.messages().empty());
    // Not tireless, the same start fails and tells.
    EXPECT_TRUE(k.controller.doAction(gameAction(201, 1, 0.0f)));
    hero->running = 0;
    hero->unlimitedStamina = 0;
    EXPECT_TRUE(k.controller.doAction(gameAction(201, 1, 1.0f)));
    EXPECT_EQ(hero->running, 0);
    EXPECT_EQ(k.messages(), std::vector<std::string>{"message Wait for your stamina to recharge! 101 2.0"});
}

TEST(ActionController, ARollGoesAlongTheInputTurnedByTheHerosHeading) {
    ActionKit k;
    ActingHero* hero = k.heroes[0];
    hero->rollDistanceStat = 150.0f;
    struct Case {
        float heading;
        float p0, p1;
    };
    const Case cases[] = {{0, 0, 0}, {90, 0, 0}, {30, 0, 0}, {-135, 0, 0}, {0, 1, 0}, {0, 0, 1}, {90, 0, 1}, {0, -0.0f, -0.0f}};
    for (const Case& c : cases) {
        hero->setRotation(0.0f, c.heading, 0.0f);
        hero->calls.clear();
        EXPECT_TRUE(k.controller.doAction(gameAction(203, 1, c.p0, c.p1)));
        ASSERT_EQ(hero->calls.size(), 1u);
        float dx = 0, dy = 0, dz = 0, distance = 0, recovery = 0;
        ASSERT_EQ(std::sscanf(hero->calls[0].c_str(), "dash %f %f %f %f %f", &dx, &dy, &dz, &distance, &recovery), 5);
        EXPECT_FLOAT_EQ(distance, 150.0f);
        EXPECT_FLOAT_EQ(recovery, 0.05f);
        EXPECT_EQ(dy, 0.0f);
        // The input in the hero's frame: (0, 0) is straight ahead, where a
        // player's character dashes without a direction; x is to the side.
        const Vector3 forward = hero->getForwardVector();
        const Vector3 ahead{-forward.x, 0.0f, -forward.z};
        const Vector3 side{ahead.z, 0.0f, -ahead.x};
        const bool still = c.p0 == 0.0f && c.p1 == 0.0f;
        const float along = still ? 1.0f : -c.p1;
        EXPECT_NEAR(dx, ahead.x * along + side.x * c.p0, 1e-3f) << c.heading << " " << c.p0 << " " << c.p1;
        EXPECT_NEAR(dz, ahead.z * along + side.z * c.p0, 1e-3f) << c.heading << " " << c.p0 << " " << c.p1;
    }
}

TEST(ActionController, ActingForAnotherSideChangesNothingAndIsLoggedOncePerIdAndBattle) {
    ActionKit k;
    k.h.teamGame.buildAnswers[1003] = true;
    test::LogCapture log;
    for (int round = 0; round < 2; ++round) {
        // Player 2 for team 1, of which it is not a member.
        for (int id : {200, 206, 207, 208, 209}) {
            EXPECT_TRUE(k.controller.doAction(gameAction(id, 2, 1.0f, 1003.0f))) << id;
        }
        // Team 7 does not exist.
        EXPECT_TRUE(k.controller.doAction(gameAction(209, 1, 7.0f, 1003.0f)));
        // A record of player 2 naming player 1 as the actor.
        for (int id : {201, 203, 206, 209}) {
            LockstepAction a = gameAction(id, 2, 1.0f, 1003.0f);
            a.intParam = 1;
            EXPECT_TRUE(k.controller.doAction(a)) << id;
        }
    }
    EXPECT_TRUE(k.takeLines().empty());
    EXPECT_TRUE(k.h.teamGame.calls.empty());
    EXPECT_TRUE(k.side1.calls.empty());
    EXPECT_TRUE(k.h.state.calls.empty());
    EXPECT_TRUE(k.h.hud.paneCalls.empty());
    EXPECT_TRUE(k.heroes[0]->calls.empty());
    EXPECT_EQ(ActionController::autoBuyChangedUnitId, -1);
    // One line per id: 200, 206 to 209, then 201 and 203.
    EXPECT_EQ(log.matching("refused").size(), 7u);

    // Its own team acts.
    EXPECT_TRUE(k.controller.doAction(gameAction(209, 2, 2.0f, 1003.0f)));
    EXPECT_EQ(k.h.teamGame.calls, std::vector<std::string>{"buildUnit 2 1003 2"});
}

TEST(ActionController, UnusableValuesChangeNothingAndAreLoggedOncePerIdAndBattle) {
    ActionKit k;
    k.h.teamGame.buildAnswers[1003] = true;
    test::LogCapture log;
    for (float bad : {kGameActionNaN, kGameActionInf, -kGameActionInf, 1e30f, -1.5e6f}) {
        for (int slot = 0; slot < 2; ++slot) {
            for (int id : {200, 203, 206, 207, 208, 209}) {
                LockstepAction a = gameAction(id, 1, 1.0f, id == 203 ? 0.5f : 1003.0f);
                a.params[slot] = bad;
                EXPECT_TRUE(k.controller.doAction(a)) << id << " " << slot << " " << bad;
            }
        }
    }
    EXPECT_TRUE(k.takeLines().empty());
    EXPECT_TRUE(k.heroes[0]->calls.empty());
    EXPECT_TRUE(k.h.teamGame.calls.empty());
    EXPECT_TRUE(k.side1.calls.empty());
    EXPECT_TRUE(k.h.state.calls.empty());
    EXPECT_EQ(log.matching("refused").size(), 6u);

    // At the limit they act; a new battle logs again.
    EXPECT_TRUE(k.controller.doAction(gameAction(203, 1, 1e6f, -1e6f)));
    EXPECT_EQ(k.heroes[0]->calls.size(), 1u);
    k.world->destroy();
    k.world = new Game3DEnvironment();
    EXPECT_TRUE(k.controller.doAction(gameAction(209, 1, kGameActionNaN, 1003.0f)));
    EXPECT_EQ(log.matching("refused").size(), 7u);
}

// A match of players 1 and 2, player 2 named.
class NamedChatNetwork : public test::LockstepProbeNetwork {
public:
    NamedChatNetwork() : LockstepProbeNetwork(1, {2}) { ann.displayName = "Ann"; }
    GameNetworkPlayer* findPlayerByNumber(int number, bool) override { return number == 2 ? &ann : nullptr; }
    GameNetworkPlayer ann;
};

// The chat of the game: the base's line, shown as kind 108 with the
// achievement sound, which the controller sets on the lockstep while it lives.
TEST(ActionController, ChatIsShownAsKind108WithTheAchievementSound) {
    resetFrameClock();
    NamedChatNetwork net;
    Lockstep lock(&net);
    setLockstep(&lock);
    test::RecordingTopLayer top;
    test::TopLayerScope layer(&top);
    {
        ActionController controller;
        EXPECT_EQ(lock.chatSoundName, "achievement_complete.wav");
        EXPECT_EQ(controller.getClassName(), "ActionController");
        lock.setLockstepApplication(&controller);
        controller.sendChatMessage("hi", true);
        const uint8_t body[GameActionController::kChatBodyBytes] = {'h', 'i'};
        controller.receiveMessage(2, GameActionController::kChatMessage, body, int32_t(sizeof body));
        EXPECT_EQ(top.calls, (std::vector<std::string>{"message You: hi 108 5.0", "message Ann: hi 108 5.0"}));
        lock.setLockstepApplication(nullptr);
    }
    EXPECT_EQ(lock.chatSoundName, "");
    setLockstep(nullptr);
    resetFrameClock();
}

TEST(ActionController, AChatLinePlaysTheAchievementSound) {
    ActionKit k;
    {
        std::ofstream out(std::filesystem::path(File::resourceRoot()) / ActionController::kChatSound, std::ios::binary);
        const std::string tone = test::wavFile(1, 22050, 16, std::string(4410, '\x10'));
        out.write(tone.data(), std::streamsize(tone.size()));
    }
    File::scanResourceRoot();
    NamedChatNetwork net;
    net.inMatch = false;
    Lockstep lock(&net);
    setLockstep(&lock);
    {
        ActionController chat;
        chat.sendChatMessage("hi", false);
        EXPECT_EQ(k.h.playingSounds(), std::vector<std::string>{"achievement_complete.wav"});
        EXPECT_EQ(k.messages(), std::vector<std::string>{"message You: hi 108 5.0"});
    }
    setLockstep(&k.h.turns());
}

TEST(ActionController, TheGamesApplicationMakesOne) {
    const std::unique_ptr<ILockstepController> made = Application::createActionController();
    EXPECT_NE(dynamic_cast<ActionController*>(made.get()), nullptr);
}

}  // namespace
}  // namespace keld
