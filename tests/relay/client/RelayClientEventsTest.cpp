// The events the relay service pushes, handed to the client as the peer
// delivers them, in a room of players 1 (local), 2 (master) and 3: what
// the room, its players and the lobby lists become, what the listener and
// the puncher are told, the log lines. Mistyped values read as defaults
// and nothing a server sends frees the local player.

#include <gtest/gtest.h>

#include "relay/client/ClientHarness.h"

namespace {

using namespace client_harness;
using RC::EventData;
using RC::Hashtable;
using RC::nByte;
using RC::Object;
using RC::RelayString;

// An event's parameters, put in order.
struct Event {
    explicit Event(nByte code) : code(code) {}
    template <class V>
    Event& with(nByte key, const V& value) {
        parameters.put(key, Object(RC::Helpers::toObject(value)));
        return *this;
    }
    template <class V>
    Event& withArray(nByte key, const std::vector<V>& values) {
        parameters.put(key, Object(RC::ValueObject<const V*>(values.data(), static_cast<int>(values.size()))));
        return *this;
    }
    operator EventData() const { return EventData(code, parameters); }

    nByte code;
    EventData::Parameters parameters;
};

class RelayClientEvents : public ::testing::Test {
protected:
    void SetUp() override {
        client.enterRoom();
        client.getLogger().setDebugLevel(4);
        listener.calls.clear();
        listener.lines.clear();
    }
    LB::MutableRoom& room() { return client.getCurrentRoom(); }

    RecordingListener listener;
    TestClient client{listener};
};

TEST_F(RelayClientEvents, JoinStoresOthersAndReportsTheLocalPlayerForItsOwnNumber) {
    client.onEvent(Event(255).with(254, 1).withArray<int>(252, {1, 2, 3}));
    EXPECT_EQ(client.playerNumbers(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"joined 1 [1,2,3] 1"}));
    EXPECT_EQ(listener.lastJoined, &client.getLocalPlayer());
    EXPECT_TRUE(client.puncher->punches.empty());

    Hashtable di;
    di.put(nByte{255}, "Di");
    di.put("lvl", 2);
    listener.calls.clear();
    client.onEvent(Event(255).with(254, 4).with(249, di).withArray<int>(252, {1, 2, 3, 4}));
    const LB::Player* four = room().findPlayer(4);
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(narrow(four->getName()), "Di");
    EXPECT_EQ(tableOf(four->getCustomProperties()), "{\"lvl\"=i2}");
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"joined 4 [1,2,3,4] 4"}));
    EXPECT_EQ(listener.lastJoined, four);
    EXPECT_TRUE(client.puncher->punches.empty());  // direct mode 0
    EXPECT_TRUE(listener.hasLine(3, "EventData - code: 255"));
}

TEST(RelayClientJoinPunch, ByDirectModeAndMaster) {
    struct Row {
        nByte directMode;
        int master;
        int joining;
        std::vector<int> punches;
    };
    const std::vector<Row> rows = {
        {0, 2, 4, {}}, {1, 2, 4, {4}}, {1, 2, 1, {}}, {2, 2, 4, {}}, {2, 1, 4, {4}}, {2, 1, 1, {}},
    };
    for (const auto& row : rows) {
        RecordingListener listener;
        TestClient client(listener);
        client.enterRoom(row.directMode);
        client.getCurrentRoom().setMasterClient(row.master);
        client.puncher->punches.clear();
        client.onEvent(Event(255).with(254, row.joining));
        EXPECT_EQ(client.puncher->punches, row.punches)
            << int(row.directMode) << " master " << row.master << " joining " << row.joining;
    }
}

TEST_F(RelayClientEvents, LeaveMarksRemovesAndSwitchesMaster) {
    client.onEvent(Event(254).with(254, 3).with(233, true));
    ASSERT_NE(room().findPlayer(3), nullptr);
    EXPECT_TRUE(room().findPlayer(3)->getIsInactive());
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"left 3 inactive"}));

    listener.calls.clear();
    client.onEvent(Event(254).with(254, 9));
    EXPECT_TRUE(listener.hasLine(2, "EventCode::LEAVE - player 9 who is leaving the room, has not been found in list "
                                    "of players, who are currently in the room"));
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"left 9"}));

    listener.calls.clear();
    client.onEvent(Event(254).with(254, 3).with(203, 2));  // 2 already master
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"left 3"}));
    EXPECT_EQ(client.playerNumbers(), (std::vector<int>{1, 2}));

    listener.calls.clear();
    client.onEvent(Event(254).with(254, 2).with(203, 1));
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"master 1 2", "left 2"}));
    EXPECT_EQ(client.playerNumbers(), (std::vector<int>{1}));
    EXPECT_TRUE(client.getLocalPlayer().isMasterClient());
}

TEST_F(RelayClientEvents, NothingTheServerSendsFreesOrReplacesTheLocalPlayer) {
    LB::MutablePlayer* local = &client.getLocalPlayer();
    client.getLocalPlayer().setName("Al");
    Hashtable rename;
    rename.put(nByte{255}, "Mallory");
    // A leave, a join with a table and a leave again, all naming us.
    client.onEvent(Event(254).with(254, 1));
    client.onEvent(Event(255).with(254, 1).with(249, rename));
    client.onEvent(Event(254).with(254, 1).with(233, true));
    EXPECT_EQ(client.playerNumbers(), (std::vector<int>{2, 3}));
    EXPECT_EQ(&client.getLocalPlayer(), local);
    EXPECT_EQ(local->getNumber(), 1);
    EXPECT_EQ(narrow(local->getName()), "Al");
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"left 1", "joined 1 [] 1", "left 1 inactive"}));
}

TEST_F(RelayClientEvents, PropertiesChangedForTheRoomOrAPlayer) {
    Hashtable roomChange;
    roomChange.put("k", 1);
    roomChange.put(nByte{253}, false);
    roomChange.put(RC::Helpers::toObject("n"), Object());
    client.onEvent(Event(253).with(253, 0).with(251, roomChange));
    EXPECT_FALSE(room().getIsOpen());
    EXPECT_EQ(tableOf(room().getCustomProperties()), "{\"k\"=i1}");

    Hashtable cy;
    cy.put(nByte{255}, "Cy");
    cy.put("lvl", 4);
    client.onEvent(Event(253).with(253, 3).with(251, cy));
    EXPECT_EQ(narrow(room().findPlayer(3)->getName()), "Cy");

    Hashtable master;
    master.put(nByte{248}, 3);
    client.onEvent(Event(253).with(251, master));
    // A property set that is no table changes nothing.
    client.onEvent(Event(253).with(253, 3).with(251, 5));
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"roomProps {\"k\"=i1}", "playerProps 3 {\"lvl\"=i4}",
                                                        "master 3 2", "roomProps {}", "playerProps 3 {}"}));
}

TEST_F(RelayClientEvents, RoomListAndItsUpdates) {
    Hashtable full;
    full.put("a", Hashtable());
    full.put("b", Hashtable());
    client.onEvent(Event(230).with(222, full));
    Hashtable four, removed;
    four.put(nByte{255}, nByte{4});
    removed.put(nByte{251}, true);
    Hashtable update;
    update.put("c", Hashtable());
    update.put("a", four);
    update.put("b", removed);
    update.put("z", removed);
    client.onEvent(Event(229).with(222, update));

    const auto& names = client.getRoomNameList();
    const auto& rooms = client.getRoomList();
    ASSERT_EQ(names.getSize(), 2u);
    ASSERT_EQ(rooms.getSize(), 2u);
    EXPECT_EQ(narrow(names[0]), "a");
    EXPECT_EQ(narrow(names[1]), "c");
    EXPECT_EQ(narrow(rooms[0]->getName()), "a");
    EXPECT_EQ(rooms[0]->getMaxPlayers(), 4);
    EXPECT_EQ(narrow(rooms[1]->getName()), "c");
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"roomList", "roomList"}));

    // A full list replaces everything; a mistyped one empties the lists.
    client.onEvent(Event(230).with(222, 7));
    EXPECT_EQ(client.getRoomList().getSize(), 0u);
    EXPECT_EQ(client.getRoomNameList().getSize(), 0u);
}

TEST_F(RelayClientEvents, StatisticsTokenSliceAndPunchData) {
    client.onEvent(Event(226).with(229, 5).with(228, 2).with(227, 3));
    EXPECT_EQ(client.getCountPlayersOnline(), 5);
    EXPECT_EQ(client.getCountGamesRunning(), 2);
    EXPECT_EQ(client.getCountPlayersOnMaster(), 3);

    client.onEvent(Event(224)
                       .withArray<RelayString>(213, {"a", "b"})
                       .withArray<nByte>(212, {0})
                       .withArray<int>(229, {4})
                       .withArray<int>(228, {}));
    client.onEvent(Event(250).with(205, 4));
    client.onEvent(Event(223).with(221, "t2"));
    EXPECT_EQ(narrow(client.getAuthenticationValues().getToken()), "t2");
    EXPECT_TRUE(listener.hasLine(3, "Server returned secret"));
    EXPECT_FALSE(listener.anyLineHas("t2"));

    client.onEvent(Event(220).with(254, 3).withArray<nByte>(245, {9, 8, 7}));
    ASSERT_EQ(client.puncher->packages.size(), 1u);
    EXPECT_EQ(client.puncher->packages[0].first, (std::vector<nByte>{9, 8, 7}));
    EXPECT_EQ(client.puncher->packages[0].second, 3);
    EXPECT_TRUE(listener.hasLine(4, "Punch event from player 3"));
    EXPECT_TRUE(listener.hasLine(4, "EventData - code: 220"));

    EXPECT_EQ(listener.calls,
              (std::vector<std::string>{"appStats",
                                        "lobbyStats {name=a, type=0, peerCount=4, roomCount=0} "
                                        "{name=b, type=0, peerCount=0, roomCount=0}",
                                        "slice 4", "token t2"}));
}

TEST_F(RelayClientEvents, CustomEventsCarryTheirContentAsItArrived) {
    client.onEvent(Event(1).with(254, 2));
    const std::vector<int> values = {5, 6, 7};
    const EventData withArray = Event(1).with(254, 2).withArray<int>(245, values);
    client.onEvent(withArray);
    EXPECT_EQ(listener.lastContent, withArray.parameters().lookUp(nByte{245}));
    // A sender that is no int reads 0.
    client.onEvent(Event(7).with(254, "x").with(245, "hi"));
    EXPECT_EQ(listener.calls,
              (std::vector<std::string>{"custom 2 1 null", "custom 2 1 i[5, 6, 7]", "custom 0 7 \"hi\""}));
    for (const auto& [level, line] : listener.lines) EXPECT_NE(level, 3) << line;
}

TEST(RelayClientPuncher, RefusesUntilSetUp) {
    RecordingListener listener;
    LB::Client client(listener, "a-b-c", "");
    EXPECT_EQ(narrow(client.getAppIdForConnect()), "abc");
    EXPECT_EQ(narrow(client.getAppID()), "a-b-c");
    EXPECT_EQ(client.getState(), 0);
    EXPECT_FALSE(client.getPuncherClient().startPunch(3));
    EXPECT_TRUE(listener.hasLine(1, "startPunch: puncher is not initialized"));
    EXPECT_FALSE(client.getPuncherClient().processRelayPackage({1, 2}, 3));
    // A punch event reaches the puncher and no listener callback.
    client.onEvent(Event(220).with(254, 3));
    EXPECT_TRUE(listener.calls.empty());
}

TEST(RelayClientOwnership, TheClientFreesItsRoomPlayerAndLobbyList) {
    RecordingListener listener;
    auto client = std::make_unique<TestClient>(listener);
    client->enterRoom();
    Hashtable full;
    full.put("a", Hashtable());
    client->onEvent(Event(230).with(222, full));
    // The lines of the peer's logger reach the listener too.
    client->getPeer().getLogger().setDebugLevel(4);
    listener.lines.clear();
    client->getPeer().disconnect();
    EXPECT_FALSE(listener.lines.empty());
    client.reset();  // LeakSanitizer reports anything left
}

}  // namespace
