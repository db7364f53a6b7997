// Rooms and players: reading their property tables (mistyped values read
// as defaults), the custom-property merge, the player list of the current
// room and who owns which player, the text forms, and the requests the
// local changes send.

#include <gtest/gtest.h>

#include "relay/client/ClientHarness.h"
#include "relay/client/MutablePlayer.h"

namespace {

using namespace client_harness;
using RC::Hashtable;
using RC::nByte;
using RC::Object;
using RC::RelayString;

Object nullObject() { return Object(); }

TEST(RelayRooms, RoomFieldsReadTheirTypeOrTheDefault) {
    struct Row {
        const char* what;
        Hashtable table;
        int maxPlayers, open, count, direct;
    };
    auto table = [](auto&&... entries) {
        Hashtable t;
        (t.put(entries.first, entries.second), ...);
        return t;
    };
    const std::vector<Row> rows = {
        {"empty: defaults", Hashtable(), 0, 1, 0, 0},
        {"typed", table(std::pair{nByte{255}, nByte{4}}, std::pair{nByte{253}, false},
                        std::pair{nByte{252}, nByte{3}}, std::pair{nByte{244}, nByte{2}}),
         4, 0, 3, 2},
        {"int values read 0 / false", table(std::pair{nByte{255}, 4}, std::pair{nByte{253}, 1},
                                            std::pair{nByte{252}, 3}, std::pair{nByte{244}, 1}),
         0, 0, 0, 0},
        {"string values", table(std::pair{nByte{253}, "yes"}, std::pair{nByte{255}, "8"}), 0, 0, 0, 0},
    };
    for (const auto& row : rows) {
        LB::Room room("r1", row.table);
        EXPECT_EQ(room.getMaxPlayers(), row.maxPlayers) << row.what;
        EXPECT_EQ(room.getIsOpen(), row.open != 0) << row.what;
        EXPECT_EQ(room.getPlayerCount(), row.count) << row.what;
        EXPECT_EQ(room.getDirectMode(), row.direct) << row.what;
    }
    // A byte array is no single byte.
    Hashtable arrayTable;
    const nByte bytes[] = {5, 6};
    arrayTable.put(nByte{255}, bytes, 2);
    EXPECT_EQ(LB::Room("r", arrayTable).getMaxPlayers(), 0);
}

TEST(RelayRooms, CustomPropertiesMergeAndNullDeletes) {
    Hashtable first;
    first.put("a", 1);
    first.put("keep", 5);
    first.put(nByte{253}, false);
    LB::Room room("r1", first);
    EXPECT_EQ(tableOf(room.getCustomProperties()), "{\"a\"=i1, \"keep\"=i5}");
    Hashtable second;
    second.put(RC::Helpers::toObject("a"), nullObject());
    second.put("b", 2);
    room.applyProperties(second);
    EXPECT_EQ(tableOf(room.getCustomProperties()), "{\"keep\"=i5, \"b\"=i2}");
    EXPECT_FALSE(room.getIsOpen());  // an absent key leaves the field

    LB::Player player(4, second);
    EXPECT_EQ(tableOf(player.getCustomProperties()), "{\"b\"=i2}");
}

TEST(RelayRooms, PlayerFieldsAndTexts) {
    Hashtable numberAsName;
    numberAsName.put(nByte{255}, 7);
    EXPECT_EQ(narrow(LB::Player(2, numberAsName).getName()), "");

    Hashtable named;
    named.put(nByte{255}, "Bo");
    named.put(nByte{254}, true);
    named.put(nByte{253}, "u9");
    named.put("lvl", 3);
    LB::Player bo(2, named);
    EXPECT_TRUE(bo.getIsInactive());
    EXPECT_EQ(narrow(bo.getUserID()), "u9");
    EXPECT_EQ(narrow(bo.toString()), "2={num: 2 name: Bo userID: u9}");
    EXPECT_EQ(narrow(bo.toString(false, true)), "2={num: 2 name: Bo userID: u9 props: {\"lvl\"=3}}");
    Hashtable justName;
    justName.put(nByte{255}, "Bo");
    EXPECT_EQ(narrow(LB::Player(2, justName).toString()), "2={num: 2 name: Bo userID: }");

    // A copy is active; a room-less player is no master client.
    const LB::Player copy(bo);
    EXPECT_FALSE(copy.getIsInactive());
    EXPECT_EQ(narrow(copy.getName()), "Bo");
    EXPECT_FALSE(bo.isMasterClient());

    EXPECT_EQ(narrow(LB::Room("r1", Hashtable()).toString()), "r1={r1 pl: 0 max: 0 open: true direct: 0}");
    Hashtable props;
    props.put("k", 1);
    EXPECT_EQ(narrow(LB::Room("r1", props).toString(false, true)),
              "r1={r1 pl: 0 max: 0 open: true direct: 0 props:{\"k\"=1}}");
}

class RelayRoomsInClient : public ::testing::Test {
protected:
    RecordingListener listener;
    TestClient client{listener};
};

TEST_F(RelayRoomsInClient, PlayerCountIsTheListAndTheLocalPlayerIsNeverFreed) {
    client.enterRoom();
    LB::MutableRoom& room = client.getCurrentRoom();
    Hashtable count;
    count.put(nByte{252}, nByte{9});
    room.applyProperties(count);
    EXPECT_EQ(room.getPlayerCount(), 3);
    EXPECT_EQ(room.getLocalPlayerNumber(), 1);
    LB::MutablePlayer& local = client.getLocalPlayer();
    client.getLocalPlayer().setName("Al");

    // Taken off the list, never disposed (a sanitizer would report it).
    EXPECT_TRUE(room.removePlayer(1));
    EXPECT_EQ(client.playerNumbers(), (std::vector<int>{2, 3}));
    EXPECT_FALSE(room.removePlayer(1));
    EXPECT_EQ(narrow(local.getName()), "Al");
    room.addLocalPlayer(&local);
    room.clearPlayers();
    EXPECT_EQ(room.getPlayerCount(), 0);
    EXPECT_EQ(&client.getLocalPlayer(), &local);
    EXPECT_EQ(narrow(local.getName()), "Al");
    EXPECT_EQ(local.getNumber(), 1);
}

TEST_F(RelayRoomsInClient, RemakingTheLocalPlayerKeepsItsDataAndLeavesNoStalePointer) {
    client.enterRoom();
    client.getLocalPlayer().setName("Al");
    Hashtable lvl;
    lvl.put("lvl", 3);
    client.getLocalPlayer().applyProperties(lvl);
    client.remakeLocalPlayer(7);  // the old object is gone; the room must not hold it
    EXPECT_EQ(client.playerNumbers(), (std::vector<int>{2, 3}));
    const LB::MutablePlayer& local = client.getLocalPlayer();
    EXPECT_EQ(local.getNumber(), 7);
    EXPECT_EQ(narrow(local.getName()), "Al");
    EXPECT_EQ(tableOf(local.getCustomProperties()), "{\"lvl\"=i3}");
    EXPECT_EQ(local.getRoom(), &client.getCurrentRoom());
    EXPECT_EQ(local.getClient(), &client);
}

TEST_F(RelayRoomsInClient, StorePlayerReactivatesAndApplies) {
    client.enterRoom();
    LB::MutableRoom& room = client.getCurrentRoom();
    EXPECT_TRUE(room.setPlayerIsInactive(2, true));
    EXPECT_FALSE(room.setPlayerIsInactive(7, true));
    Hashtable lvl;
    lvl.put("lvl", 3);
    room.storePlayer(2, lvl);
    EXPECT_EQ(client.playerNumbers(), (std::vector<int>{1, 2, 3}));
    const LB::Player* two = room.findPlayer(2);
    ASSERT_NE(two, nullptr);
    EXPECT_FALSE(two->getIsInactive());
    EXPECT_EQ(tableOf(two->getCustomProperties()), "{\"lvl\"=i3}");
    EXPECT_EQ(two->getRoom(), &room);
    EXPECT_TRUE(two->isMasterClient());
    EXPECT_FALSE(client.getLocalPlayer().isMasterClient());
}

TEST_F(RelayRoomsInClient, MasterClientSwitchesOnlyOnChangeAndPunchesInDirectMode2) {
    struct Row {
        nByte directMode;
        int newMaster;
        std::vector<std::string> calls;
        std::vector<int> punches;
    };
    const std::vector<Row> rows = {
        {0, 2, {}, {}},
        {0, 3, {"master 3 2"}, {}},
        {2, 3, {"master 3 2"}, {3}},
        {2, 1, {"master 1 2"}, {}},  // we are the new master: no punch
        {1, 3, {"master 3 2"}, {}},
    };
    for (const auto& row : rows) {
        RecordingListener rowListener;
        TestClient rowClient(rowListener);
        rowClient.enterRoom(row.directMode);
        rowListener.calls.clear();
        Hashtable table;
        table.put(nByte{248}, row.newMaster);
        rowClient.getCurrentRoom().applyProperties(table);
        EXPECT_EQ(rowListener.calls, row.calls) << int(row.directMode) << " " << row.newMaster;
        EXPECT_EQ(rowClient.puncher->punches, row.punches) << int(row.directMode) << " " << row.newMaster;
        EXPECT_EQ(rowClient.getCurrentRoom().setMasterClient(row.newMaster), false);
    }
}

TEST_F(RelayRoomsInClient, LocalChangesSendOnlyWhenChangedAndInARoom) {
    LB::MutableRoom& room = client.getCurrentRoom();
    // Outside a room the name changes and nothing goes out.
    client.getLocalPlayer().setName("Al");
    EXPECT_EQ(narrow(client.getLocalPlayer().getName()), "Al");
    EXPECT_FALSE(room.getIsOpen() == false);
    room.setIsOpen(false);
    EXPECT_EQ(client.roomRequests, (std::vector<std::string>{"{b253=false}"}));
    EXPECT_FALSE(room.getIsOpen());
    room.setIsOpen(false);  // already closed
    EXPECT_EQ(client.roomRequests.size(), 1u);
    client.getLocalPlayer().setName("Al");
    EXPECT_EQ(client.playerRequests, (std::vector<std::string>{"-1 {b255=\"Al\"}"}));

    // The wrappers refuse outside state 15.
    EXPECT_FALSE(client.opSetRoomProperties(Hashtable(), Hashtable(), LB::WebFlags()));
    EXPECT_FALSE(client.opSetPlayerProperties(1, Hashtable(), Hashtable(), LB::WebFlags()));
}

TEST_F(RelayRoomsInClient, AssignKeepsTheLocalObjectCopiesRemotesAndFreesItsOwn) {
    client.enterRoom();
    LB::MutableRoom& room = client.getCurrentRoom();
    LB::MutablePlayer& local = client.getLocalPlayer();

    LB::MutableRoom other("other", Hashtable(), &client);
    other.addLocalPlayer(&local);
    Hashtable five;
    five.put(nByte{255}, "Five");
    five.put(nByte{254}, true);
    other.storePlayer(5, five);
    Hashtable master;
    master.put(nByte{248}, 5);
    other.applyProperties(master);

    room = other;  // players 2 and 3 of `room` are disposed (sanitizer clean)
    EXPECT_EQ(narrow(room.getName()), "other");
    EXPECT_EQ(client.playerNumbers(), (std::vector<int>{1, 5}));
    EXPECT_EQ(room.getPlayers()[0], &local);
    const LB::Player* copy = room.getPlayers()[1];
    EXPECT_NE(copy, other.findPlayer(5));
    EXPECT_EQ(narrow(copy->getName()), "Five");
    EXPECT_FALSE(copy->getIsInactive());
    EXPECT_EQ(copy->getRoom(), &room);
    EXPECT_EQ(local.getRoom(), &room);
    EXPECT_EQ(room.getMasterClient(), 5);

    // Assigning a room to itself changes nothing.
    const LB::MutableRoom& same = room;
    room = same;
    EXPECT_EQ(client.playerNumbers(), (std::vector<int>{1, 5}));
    EXPECT_EQ(room.getPlayers()[1], copy);
    // `other` goes first: its remote player 5 is its own, the local one is not.
}

TEST_F(RelayRoomsInClient, MutableRoomTexts) {
    client.enterRoom();
    LB::MutableRoom& room = client.getCurrentRoom();
    EXPECT_EQ(narrow(room.toString(false, false, true)),
              "={masterClient: 2  pl: 0 max: 0 open: true direct: 0 visible: true expectedUsers: [] players: "
              "1={num: 1 name:  userID: }, 2={num: 2 name:  userID: }, 3={num: 3 name:  userID: }}");
    // The two-switch form is the Room's.
    EXPECT_EQ(narrow(room.toString(false, false)), "={ pl: 0 max: 0 open: true direct: 0}");
}

}  // namespace
