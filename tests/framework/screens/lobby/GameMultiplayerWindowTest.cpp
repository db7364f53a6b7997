// The lobby window over a scripted network: opening, the widgets by state,
// the status line, the rows of the roster with their actions, the counts and
// the layout on the 480 x 320 stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LobbyWindowSupport.h"
#include "engine/app/Device.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/graphics/providers/UIBounds.h"

namespace keld::testing {
namespace {

using Texts = std::vector<std::string>;
using Lobby = GameMultiplayerWindow;

TEST_F(LobbyWindowTest, OpeningEntersTheLobbyWithItsRowsButtonsAndListeners) {
    makeWindow();
    EXPECT_EQ(window->getClassName(), "GameMultiplayerWindow");
    EXPECT_EQ(window->openMode, 1);
    EXPECT_TRUE(network->listens(IGameNetwork::GAME_NETWORK_INVITE_ACCEPTED));
    EXPECT_EQ(listenedLobbyEvents(), 0);
    openWindow();
    EXPECT_EQ(window->getState(), Lobby::kStateLobby);
    EXPECT_EQ(window->mode, 1);
    EXPECT_EQ(window->playerCount, 4);
    EXPECT_EQ(window->serverCode, "us");
    EXPECT_EQ(status(), "Invite players or automatch:");
    EXPECT_EQ(rows(), (Texts{"Me (Server: USA, East)", "Player 2", "Player 3", "Player 4"}));
    EXPECT_EQ(listenedLobbyEvents(), 14);
    EXPECT_EQ(network->callsOf("queryActivity"), (Texts{"queryActivity 0", "queryActivity -1"}));
    EXPECT_TRUE(shown(window->startButton.get()));
    EXPECT_TRUE(shown(window->addPlayerButton.get()));
    EXPECT_TRUE(shown(window->removePlayerButton.get()));
    EXPECT_TRUE(shown(window->customButton.get()));
    EXPECT_FALSE(shown(window->cancelButton.get()));
    EXPECT_FALSE(shown(window->getCloseButton()));
    // The local row changes server; each empty place invites.
    ASSERT_NE(actionOf(0), nullptr);
    EXPECT_EQ(actionOf(0)->rowKind, Lobby::kRowNextServer);
    EXPECT_EQ(actionOf(1)->rowKind, Lobby::kRowInvite);
    // A network of two players at most, equal counts: no "+" or "-"; no custom games.
    window->close(false);
    network->moreThanTwo = false;
    network->customGames = false;
    network->invitations = false;
    openWindow();
    EXPECT_EQ(window->playerCount, 2);
    EXPECT_EQ(status(), "Start automatching or create/join a custom game:");
    EXPECT_FALSE(shown(window->addPlayerButton.get()));
    EXPECT_FALSE(shown(window->removePlayerButton.get()));
    EXPECT_FALSE(shown(window->customButton.get()));
    EXPECT_EQ(actionOf(1), nullptr);
}

TEST_F(LobbyWindowTest, TheLobbyRefusesAPlayerWhoIsNotSignedIn) {
    network->authenticated = false;
    openWindow();
    EXPECT_FALSE(window->isOpen());
    EXPECT_EQ(recorded("alert "), Texts{"You must be logged into Test Network."});
    EXPECT_EQ(window->getState(), Lobby::kStateReset);
    EXPECT_EQ(listenedLobbyEvents(), 0);
    EXPECT_TRUE(network->callsOf("requestMatch").empty());
}

TEST_F(LobbyWindowTest, TheSystemCheckAppliesOnlyToThePhoneSystemItNames) {
    Device* saved = Device::instance();
    struct Case {
        const char* os;
        const char* version;
        bool refused;
    };
    for (const Case& c : {Case{"Linux", "4.1", false}, Case{"iOS", "5.1", true}, Case{"iOS", "6.0", false}}) {
        Device device;
        device.osName = c.os;
        device.osVersion = c.version;
        Device::setInstance(&device);
        recorder.calls.clear();
        openWindow();
        EXPECT_EQ(window->isOpen(), !c.refused) << c.os << " " << c.version;
        EXPECT_EQ(recorded("alert ").size(), c.refused ? 1u : 0u) << c.os << " " << c.version;
        if (c.refused) EXPECT_EQ(recorded("alert ")[0], "You must update to at least iOS 6.0 to play globally.");
        if (window->isOpen()) window->close(false);
        Device::setInstance(saved);
    }
}

TEST_F(LobbyWindowTest, TheButtonsShownByState) {
    openWindow();
    struct Case {
        int16_t state;
        bool start, cancel, custom, counts;
    };
    for (const Case& c : {Case{Lobby::kStateLobby, true, false, true, true},
                          Case{Lobby::kStateAutomatching, false, true, false, false},
                          Case{Lobby::kStateChoosingFriend, false, true, false, false},
                          Case{Lobby::kStateWaitingForInvited, false, true, false, false},
                          Case{Lobby::kStateFindingInvitedMatch, false, false, false, false},
                          Case{Lobby::kStateNamingGame, true, false, false, false}}) {
        window->setState(c.state);
        EXPECT_EQ(shown(window->startButton.get()), c.start) << c.state;
        EXPECT_EQ(shown(window->cancelButton.get()), c.cancel) << c.state;
        EXPECT_EQ(shown(window->customButton.get()), c.custom) << c.state;
        EXPECT_EQ(shown(window->addPlayerButton.get()), c.counts) << c.state;
        EXPECT_EQ(shown(window->removePlayerButton.get()), c.counts) << c.state;
    }
}

// Start and Cancel share a place: a tap there reaches only the one shown.
TEST_F(LobbyWindowTest, ATapReachesOnlyTheShownButtonWhereStartAndCancelOverlap) {
    openWindow();
    auto tapMiddleOf = [&](DisplayObject* object) {
        const Vector3 at = object->localToGlobal(nullptr, true, object->width * 0.5f, object->height * 0.5f, 0.0f);
        route(makePress(at.x, at.y, 0, kInputDeviceTouch));
        route(makeTap(at.x, at.y, 1, 0, kInputDeviceTouch));
    };
    ASSERT_EQ(window->getState(), Lobby::kStateLobby);
    tapMiddleOf(window->startButton.get());
    EXPECT_EQ(window->getState(), Lobby::kStateAutomatching) << "Start, not the hidden Cancel";
    EXPECT_EQ(std::count(network->calls.begin(), network->calls.end(), "requestMatch 2 4 0 0.90"), 1);
    frames().run(0.5);
    network->calls.clear();
    tapMiddleOf(window->cancelButton.get());
    ASSERT_FALSE(network->calls.empty());
    EXPECT_EQ(network->calls[0], "endMatch 52") << "Cancel, not the hidden Start";
    EXPECT_EQ(std::count_if(network->calls.begin(), network->calls.end(),
                            [](const std::string& call) { return call.rfind("requestMatch", 0) == 0; }),
              0);
}

TEST_F(LobbyWindowTest, FocusItemsByState) {
    openWindow();
    struct Case {
        int16_t state;
        int32_t items;
    };
    // The lobby: the list, "+", "-" and Start; choosing: the list and Cancel; waiting: Cancel.
    for (const Case& c : {Case{Lobby::kStateLobby, 4}, Case{Lobby::kStateChoosingFriend, 2},
                          Case{Lobby::kStateWaitingForInvited, 1}, Case{Lobby::kStateAutomatching, 0},
                          Case{Lobby::kStateLobby, 4}}) {
        window->setState(c.state);
        EXPECT_EQ(window->windowFocusManager()->itemCount(), c.items) << c.state;
    }
}

TEST_F(LobbyWindowTest, TheStatusLineNamesTheServerPulsesWhileBusyAndEscapesNothingItShouldNot) {
    openWindow();
    window->serverCode = "eu";
    window->setStatusText("Automatching...");
    EXPECT_EQ(status(), "Automatching on 'Europe' server...");
    window->setStatusText("x Automatching...");
    EXPECT_EQ(status(), "x Automatching...");
    window->serverCode.clear();
    window->setStatusText("Automatching...");
    EXPECT_EQ(status(), "Automatching...");

    struct Case {
        const char* text;
        bool pulses;
    };
    for (const Case& c : {Case{"Finding...", true}, Case{"a...b", false}, Case{"a...b...", false},
                          Case{"Ready", false}}) {
        TextField* field = window->statusText.get();
        field->alpha = 0.5f;
        window->setStatusText(c.text);
        float lowest = 1.0f;
        for (int i = 0; i < 12; ++i) {
            globalAnimator().advanceBy(0.1f);
            lowest = std::min(lowest, field->alpha);
        }
        if (c.pulses) {
            EXPECT_NEAR(lowest, 0.7f, 0.05f) << c.text;
            EXPECT_TRUE(hasRunningAnimation(field)) << c.text;
        } else {
            EXPECT_FLOAT_EQ(field->alpha, 1.0f) << c.text;
            EXPECT_FALSE(hasRunningAnimation(field)) << c.text;
        }
    }
    // Typed at 60 characters a second: not whole at once.
    EXPECT_TRUE(window->statusText->typewriter);
}

TEST_F(LobbyWindowTest, PlusAndMinusStepByPairsWithinTheLimits) {
    openWindow();
    struct Step {
        bool add;
        int32_t count;
        const char* alert;
    };
    for (const Step& s : {Step{true, 4, "You can't add any more players to this game."}, Step{false, 2, nullptr},
                          Step{false, 2, "You can't remove any more players from this game."}, Step{true, 4, nullptr}}) {
        recorder.calls.clear();
        if (s.add) window->onAddPlayer();
        else window->onRemovePlayer();
        EXPECT_EQ(window->playerCount, s.count);
        EXPECT_EQ(recorded("alert "), s.alert ? Texts{s.alert} : Texts{});
        EXPECT_EQ(rows().size(), size_t(s.count));
    }
    // Not in the lobby: nothing.
    window->setState(Lobby::kStateAutomatching);
    window->onRemovePlayer();
    EXPECT_EQ(window->playerCount, 4);
}

TEST_F(LobbyWindowTest, LoweringTheCountDropsOneInvitationTheLastInStringOrder) {
    openWindow();
    network->addKnownPlayer("c", "Cid");
    window->invitedPlayerIds = {"c", "a", "b"};
    window->refreshRoster();
    EXPECT_EQ(rows(), (Texts{"Me (Server: USA, East)", "Inviting: a", "Inviting: b", "Inviting: Cid"}));
    window->onRemovePlayer();
    EXPECT_EQ(window->invitedPlayerIds, (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(rows(), (Texts{"Me (Server: USA, East)", "Inviting: a", "Inviting: b"}));
    // An invitation's Remove drops it by its place in string order.
    ASSERT_NE(actionOf(2), nullptr);
    EXPECT_EQ(actionOf(2)->getText(), "Remove");
    window->onRowAction(actionOf(2));
    EXPECT_EQ(window->invitedPlayerIds, (std::set<std::string>{"a"}));
}

TEST_F(LobbyWindowTest, RosterRowsForRoomPlayersAndEmptyPlaces) {
    openWindow();
    network->addKnownPlayer("p1", "Ann");
    network->enterRoom({"p1", "p9"});
    // Hosting counts only in a custom game's room: nobody to remove here.
    network->roomHost = true;
    window->refreshRoster();
    EXPECT_EQ(rows(), (Texts{"Me (Server: USA, East)", "Ann", "Player found...", "Player 4"}));
    EXPECT_EQ(actionOf(1), nullptr);
    // Known players' rows carry the name outside state 14, ids in it.
    EXPECT_EQ(rowAt(1)->rowId, "Ann");
    EXPECT_EQ(rowAt(2)->rowId, "p9");
    window->setState(Lobby::kStateAutomatching);
    window->refreshRoster();
    EXPECT_EQ(rows(), (Texts{"Me", "Ann", "Player found...", "Searching for player..."}));
    // Names from peers cannot bring markup.
    network->addKnownPlayer("p9", "[[red:Bo]]");
    window->refreshRoster();
    EXPECT_EQ(rows()[2], "((red:Bo))");
}

TEST_F(LobbyWindowTest, InARoomTheHostStartsAndAGuestOnlyCancels) {
    openWindow();
    window->customGameName = "den";
    window->setState(Lobby::kStateInRoom);
    struct Case {
        bool host;
        std::vector<std::string> others;
        bool handshake;
        bool startShown, startEnabled;
    };
    for (const Case& c : {Case{true, {"p1"}, false, true, true}, Case{false, {"p1"}, false, false, false},
                          Case{true, {"p1"}, false, true, true},
                          Case{true, {}, false, true, false}, Case{true, {"p1"}, true, true, false}}) {
        network->roomHost = c.host;
        network->enterRoom(c.others);
        network->startState = c.handshake ? 1 : IGameNetwork::kStartStateIdle;
        window->refreshRoster();
        EXPECT_EQ(shown(window->startButton.get()), c.startShown) << c.host << c.others.size();
        EXPECT_EQ(shown(window->cancelButton.get()), !c.startShown);
        if (c.startShown) EXPECT_EQ(window->startButton->isEnabled(), c.startEnabled) << c.others.size();
        // Only the host may remove a player; no empty places in a room.
        EXPECT_EQ(rows().size(), c.others.size() + 1);
        if (!c.others.empty()) EXPECT_EQ(actionOf(1) != nullptr, c.host);
        if (!c.handshake) EXPECT_EQ(status(), std::string(c.host ? "Hosting: " : "Joined: ") + "den (USA, East)");
    }
    // The host's Remove kicks by id.
    window->onRowAction(actionOf(1));
    EXPECT_EQ(network->callsOf("removePlayerFromMatch"), Texts{"removePlayerFromMatch p1"});
}

TEST_F(LobbyWindowTest, RowActionLabelsByKind) {
    openWindow();
    struct Case {
        int32_t kind;
        const char* label;
        int32_t rgb;
    };
    for (const Case& c : {Case{0, "Remove", 0xFF0000}, Case{3, "Invite", 0x00FF00}, Case{4, "Invite", 0x00FF00},
                          Case{5, "Rename", 0x00FF00}, Case{6, "Next", 0x00FF00}, Case{7, "", 0x00FF00}}) {
        LobbyRowButton* row = window->makeRow("row");
        row->rowId = "id";
        row->position = 3;
        window->rowList->addItem(row, true);
        LobbyRowButton* button = window->decorateRow(row, c.kind);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getText(), c.label) << c.kind;
        EXPECT_EQ(button->rowKind, c.kind);
        EXPECT_EQ(button->rowId, "id");
        EXPECT_EQ(button->position, 3);
        EXPECT_EQ(button->parent, row);
        // 30 x 30, 5 in from the row's right and top edges (y up).
        EXPECT_FLOAT_EQ(button->x, row->width - 35.0f);
        EXPECT_FLOAT_EQ(button->y, row->height - 35.0f);
    }
}

TEST_F(LobbyWindowTest, TheNextServerActionCyclesTheServer) {
    openWindow();
    window->onRowAction(actionOf(0));
    EXPECT_EQ(window->serverCode, "usw");
    EXPECT_EQ(rows()[0], "Me (Server: USA, West)");
    window->onRowAction(actionOf(0));
    window->onRowAction(actionOf(0));
    window->onRowAction(actionOf(0));
    EXPECT_EQ(window->serverCode, "us");
    // Start carries the chosen server to the network.
    window->onRowAction(actionOf(0));
    window->onStart();
    EXPECT_EQ(network->callsOf("setRegion"), Texts{"setRegion usw"});
}

TEST_F(LobbyWindowTest, TheWindowFillsTheStageWithEveryWidgetInside) {
    openWindow();
    window->setState(Lobby::kStateAutomatching);
    window->refreshRoster();
    const IUIBounds* bounds = uiBounds();
    ASSERT_NE(bounds, nullptr);
    EXPECT_FLOAT_EQ(window->width, bounds->width());
    EXPECT_FLOAT_EQ(window->height, bounds->height());
    const Vector3 corner = window->localToGlobal(nullptr, true, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(corner.x, 0.0f, 0.5f);
    EXPECT_NEAR(corner.y, 0.0f, 0.5f);
    auto inside = [&](DisplayObject* object, const char* what) {
        const Vector3 low = object->localToGlobal(nullptr, true, 0.0f, 0.0f, 0.0f);
        const Vector3 high = object->localToGlobal(nullptr, true, object->width, object->height, 0.0f);
        EXPECT_GE(low.x, corner.x) << what;
        EXPECT_GE(low.y, corner.y) << what;
        EXPECT_LE(high.x, corner.x + window->width + 0.01f) << what;
        EXPECT_LE(high.y, corner.y + window->height + 0.01f) << what;
    };
    for (DisplayObject* button : {static_cast<DisplayObject*>(window->startButton.get()),
                                        static_cast<DisplayObject*>(window->customButton.get()),
                                        static_cast<DisplayObject*>(window->addPlayerButton.get()),
                                        static_cast<DisplayObject*>(window->removePlayerButton.get()),
                                        static_cast<DisplayObject*>(window->rowList.get())}) {
        inside(button, button->getName().c_str());
    }
    // The list's page shows whole rows of its inner width; the status below it.
    List* list = window->rowList.get();
    EXPECT_FLOAT_EQ(list->width, 300.0f);
    EXPECT_FLOAT_EQ(list->height, 160.0f);
    for (DisplayObject* row : list->items) EXPECT_FLOAT_EQ(row->width, 290.0f);
    TextField* status = window->statusText.get();
    EXPECT_NEAR(status->y + status->getTextHeight(false), list->y - 10.0f, 0.01f);
    EXPECT_GT(status->y, 0.0f);
    EXPECT_FLOAT_EQ(window->startButton->y + 40.0f, window->height - 10.0f);
    EXPECT_FLOAT_EQ(window->customButton->x + 120.0f, window->width - 10.0f);
}

}  // namespace
}  // namespace keld::testing
