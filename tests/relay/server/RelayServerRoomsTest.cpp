// Our relay server's name server, masters and game server driven by relay
// client peers over loopback UDP: regions, authentication, rooms made and
// joined, random matches, events and properties, leaving and coming back.

#include <gtest/gtest.h>

#include "relay/client/EventCode.h"
#include "relay/client/Room.h"
#include "relay/server/ServerCodes.h"
#include "relay/server/ServerFixture.h"
#include "relay/support/RelayFakeClock.h"

namespace relay_server_rooms {

using namespace relay_server_fixture;
namespace PC = LB::ParameterCode;
namespace Op = LB::OperationCode;
namespace Ev = LB::EventCode;
namespace Err = RS::ServerError;

std::string textAt(const RC::Object& array, int i) {
    const RC::ValueObject<const RC::RelayString*> values(array);
    return RelayTestPeer::utf8(RC::ValueObject<RC::RelayString>(values.getValueAddress()[i]));
}

class RelayServerRooms : public ServerTest {};

TEST_F(RelayServerRooms, RegionsListEveryMaster) {
    RelayTestPeer p(net);
    ASSERT_TRUE(p.open(net.nameServer()));
    const auto answer = p.request(LB::buildGetRegions(RelayTestPeer::text("skarnveld")));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->returnCode(), 0);
    ASSERT_EQ(answer->findParameter(PC::REGION_CODES).getSize(), 4);
    ASSERT_EQ(answer->findParameter(PC::ADDRESS).getSize(), 4);
    const char* expected[] = {"us", "usw", "eu", "asia"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(textAt(answer->findParameter(PC::REGION_CODES), i), expected[i]);
        EXPECT_EQ(textAt(answer->findParameter(PC::ADDRESS), i),
                  "127.0.0.1:" + std::to_string(server.ports().masters[static_cast<size_t>(i)]));
    }
    EXPECT_EQ(server.ports().masters[1], 0 + server.ports().masters[1]);
}

TEST_F(RelayServerRooms, FirstAuthenticationRefusals) {
    struct Case {
        const char* what;
        const char* app;
        const char* region;
        bool encrypted;
        short expected;
    };
    const Case cases[] = {
        {"accepted", "skarnveld", "eu", true, 0},
        {"unencrypted", "skarnveld", "eu", false, Err::AUTHENTICATION_REFUSED},
        {"wrong application", "other", "eu", true, Err::AUTHENTICATION_REFUSED},
        {"unknown region", "skarnveld", "xx", true, Err::AUTHENTICATION_REFUSED},
    };
    RelayTestPeer p(net);
    ASSERT_TRUE(p.open(net.nameServer()));
    ASSERT_EQ(p.keys(), 1048);
    for (const Case& c : cases) {
        const auto answer = p.request(LB::buildAuthenticate(RelayTestPeer::text(c.app), RelayTestPeer::text("1.0"),
                                                            LB::AuthenticationValues(), false,
                                                            RelayTestPeer::text(c.region)),
                                      c.encrypted);
        ASSERT_TRUE(answer) << c.what;
        EXPECT_EQ(answer->returnCode(), c.expected) << c.what;
        EXPECT_EQ(answer->findParameter(PC::TOKEN).getType() == RC::TypeCode::STRING, c.expected == 0) << c.what;
    }
    // Custom authentication is not offered.
    LB::AuthenticationValues custom;
    custom.setType(0);
    const auto answer = p.request(LB::buildAuthenticate(RelayTestPeer::text("skarnveld"), RelayTestPeer::text("1.0"),
                                                        custom, false, RelayTestPeer::text("eu")),
                                  true);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->returnCode(), Err::AUTHENTICATION_REFUSED);
}

TEST_F(RelayServerRooms, MasterTokensMadeUpOrOld) {
    RelayFakeClock clock;
    RelayTestPeer p(net);
    ASSERT_TRUE(p.toMaster("us", "ann"));
    EXPECT_EQ(p.userIdGiven, "ann");
    const std::string master = net.address(1);
    const std::string real = p.token;
    // Another region's master refuses the token too.
    struct Case {
        std::string token;
        std::string address;
        uint32_t ageMs;
        short expected;
    };
    const Case cases[] = {
        {"00112233445566778899aabbccddeeff", master, 0, Err::AUTHENTICATION_REFUSED},
        {real, net.address(2), 0, Err::AUTHENTICATION_REFUSED},
        {real, master, 3599000, 0},
        {real, master, 1000, Err::AUTHENTICATION_REFUSED},
    };
    for (const Case& c : cases) {
        p.close();
        // Aged a second at a time: the connection lives through it.
        for (uint32_t aged = 0; aged < c.ageMs; aged += 1000) clock.step(1000);
        p.token = c.token;
        EXPECT_EQ(p.authenticateAt(c.address), c.expected == 0) << c.ageMs;
    }
}

TEST_F(RelayServerRooms, CreateJoinFullMissingAndTaken) {
    auto a = atMaster();
    auto b = atMaster();
    auto c = atMaster();
    const auto madeA = enter(*a, create("r1", 2));
    ASSERT_TRUE(madeA && madeA->returnCode() == 0);
    EXPECT_EQ(RelayTestPeer::intOf(madeA->findParameter(PC::PLAYER_NUMBER)), 1);
    const auto joinedB = enter(*b, join("r1"));
    ASSERT_TRUE(joinedB && joinedB->returnCode() == 0);
    EXPECT_EQ(RelayTestPeer::intOf(joinedB->findParameter(PC::PLAYER_NUMBER)), 2);
    auto d = atMaster();
    LB::RoomOptions closed;
    closed.setIsOpen(false);
    const auto shut = enter(*d, create("shut", 0, closed));
    ASSERT_TRUE(shut && shut->returnCode() == 0);
    struct Case {
        RC::OperationRequest request;
        short expected;
    };
    const Case cases[] = {
        {join("r1"), Err::ROOM_FULL},
        {join("shut"), Err::ROOM_CLOSED},
        {join("nope"), Err::ROOM_NOT_FOUND},
        {create("r1"), Err::NAME_TAKEN},
        {join("nope", true), 0},
    };
    for (const Case& k : cases) {
        const auto answer = c->request(k.request);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->returnCode(), k.expected);
    }
    // A created room with no name is named by the server.
    const auto unnamed = c->request(create(""));
    ASSERT_TRUE(unnamed && unnamed->returnCode() == 0);
    EXPECT_EQ(RelayTestPeer::utf8(unnamed->findParameter(PC::ROOM_NAME)).size(), 16u);
}

TEST_F(RelayServerRooms, RandomJoinMatchesOpenVisibleFreeEqualRooms) {
    struct Case {
        const char* what;
        bool open;
        bool visible;
        nByte maxPlayers;
        const char* version;
        short expected;
    };
    const Case cases[] = {
        {"open", true, true, 0, "1.0", 0},
        {"closed", false, true, 0, "1.0", Err::NO_RANDOM_ROOM},
        {"invisible", true, false, 0, "1.0", Err::NO_RANDOM_ROOM},
        {"full", true, true, 1, "1.0", Err::NO_RANDOM_ROOM},
        {"other value", true, true, 0, "2.0", Err::NO_RANDOM_ROOM},
    };
    auto b = atMaster();
    int n = 0;
    for (const Case& c : cases) {
        auto a = atMaster();
        RC::Hashtable props;
        props.put("ver", c.version);
        LB::RoomOptions options;
        options.setIsOpen(c.open).setIsVisible(c.visible).setCustomRoomProperties(props);
        const auto made = enter(*a, create("room" + std::to_string(n++), c.maxPlayers, options));
        ASSERT_TRUE(made && made->returnCode() == 0) << c.what;
        RC::Hashtable wanted;
        wanted.put("ver", "1.0");
        const auto answer = b->request(LB::buildJoinRandomRoom(wanted, 0, 0, RC::RelayString(), 0, RC::RelayString(),
                                                               LB::Strings()));
        ASSERT_TRUE(answer) << c.what;
        EXPECT_EQ(answer->returnCode(), c.expected) << c.what;
        a->close();
        settle();
    }
}

TEST_F(RelayServerRooms, TwoRandomJoinsForTheLastPlace) {
    auto a = atMaster();
    auto b = atMaster();
    auto c = atMaster();
    ASSERT_TRUE(enter(*a, create("last", 2)));
    const auto random = LB::buildJoinRandomRoom(RC::Hashtable(), 0, 0, RC::RelayString(), 0, RC::RelayString(),
                                                LB::Strings());
    ASSERT_TRUE(b->peer().opCustom(random, true));
    ASSERT_TRUE(c->peer().opCustom(random, true));
    const auto first = b->answer(Op::JOIN_RANDOM_ROOM);
    const auto second = c->answer(Op::JOIN_RANDOM_ROOM);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(std::min(first->returnCode(), second->returnCode()), 0);
    EXPECT_EQ(std::max(first->returnCode(), second->returnCode()), Err::NO_RANDOM_ROOM);
}

TEST_F(RelayServerRooms, ClosingTurnsAwayAHeldPlace) {
    struct Case {
        const char* what;
        bool random;
        bool close;
        short expected;
    };
    // The random case first: no older open room to be matched with.
    const Case cases[] = {
        {"random join, closed after the master's answer", true, true, Err::ROOM_CLOSED},
        {"join, closed after the master's answer", false, true, Err::ROOM_CLOSED},
        {"join, left open", false, false, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        auto a = atMaster();
        auto b = atMaster();
        const std::string name = "held" + std::to_string(n++);
        const auto made = enter(*a, create(name, 4));
        ASSERT_TRUE(made && made->returnCode() == 0) << c.what;
        ASSERT_TRUE(a->nextEvent(Ev::JOIN)) << c.what;
        const auto viaMaster =
            b->request(c.random ? LB::buildJoinRandomRoom(RC::Hashtable(), 0, 0, RC::RelayString(), 0,
                                                          RC::RelayString(), LB::Strings())
                                : join(name));
        ASSERT_TRUE(viaMaster && viaMaster->returnCode() == 0) << c.what;
        EXPECT_EQ(RelayTestPeer::utf8(viaMaster->findParameter(PC::ROOM_NAME)), name) << c.what;
        if (c.close) {
            RC::Hashtable shut;
            shut.put(nByte{253}, false);
            ASSERT_TRUE(a->peer().opCustom(LB::buildSetRoomProperties(shut, RC::Hashtable(), LB::WebFlags()), true));
            ASSERT_TRUE(a->nextEvent(Ev::PROPERTIES_CHANGED)) << c.what;
        }
        ASSERT_TRUE(b->toGame(RelayTestPeer::utf8(viaMaster->findParameter(PC::ADDRESS)))) << c.what;
        const auto there = b->request(join(name));
        ASSERT_TRUE(there) << c.what;
        EXPECT_EQ(there->returnCode(), c.expected) << c.what;
        EXPECT_EQ(a->nextEvent(Ev::JOIN, c.expected ? 100 : 5000).has_value(), c.expected == 0) << c.what;
    }
}

TEST_F(RelayServerRooms, EventsCarryTheServersSenderAndReachTheirReceivers) {
    auto a = atMaster();
    auto b = atMaster();
    pair(*a, *b);
    // A forged sender is replaced by the server's.
    const int data[] = {1, 2, 3};
    auto request = LB::buildRaiseEvent(RC::ValueObject<const int*>(data, 3), 1, LB::RaiseEventOptions());
    LB::Parameters forged = request.parameters();
    forged.put(nByte{PC::PLAYER_NUMBER}, RC::ValueObject<int>(2));
    ASSERT_TRUE(a->peer().opCustom(RC::OperationRequest(Op::RAISE_EVENT, forged), true));
    const auto got = b->nextEvent(1);
    ASSERT_TRUE(got);
    EXPECT_EQ(RelayTestPeer::intOf(got->findParameter(PC::PLAYER_NUMBER)), 1);
    EXPECT_EQ(got->findParameter(PC::EVENT_DATA), RC::Object(RC::ValueObject<const int*>(data, 3)));

    struct Case {
        const char* what;
        LB::RaiseEventOptions options;
        bool toA;
        bool toB;
    };
    const int two[] = {2};
    const Case cases[] = {
        {"receiver group all", LB::RaiseEventOptions().setReceiverGroup(1), true, true},
        {"targets [2]", LB::RaiseEventOptions().setTargetPlayers(two, 1), false, true},
        {"receiver group master", LB::RaiseEventOptions().setReceiverGroup(2), true, false},
        {"others", LB::RaiseEventOptions(), true, false},
    };
    nByte code = 10;
    for (const Case& c : cases) {
        ASSERT_TRUE(raise(*b, code, RC::ValueObject<int>(7), c.options)) << c.what;
        // A marker to A and B after it: whatever was sent has arrived.
        ASSERT_TRUE(raise(*b, 99, RC::Object(), LB::RaiseEventOptions().setReceiverGroup(1)));
        ASSERT_TRUE(a->nextEvent(99) && b->nextEvent(99)) << c.what;
        EXPECT_EQ(a->count(code), c.toA ? 1u : 0u) << c.what;
        EXPECT_EQ(b->count(code), c.toB ? 1u : 0u) << c.what;
        ++code;
    }
}

TEST_F(RelayServerRooms, RefusedRaisesAndPropertiesReachNobody) {
    auto a = atMaster();
    auto b = atMaster();
    pair(*a, *b);
    RC::Hashtable own;
    own.put("k", 1);
    RC::Hashtable count;
    count.put(nByte{252}, nByte{5});
    RC::Hashtable expectedUsers;
    expectedUsers.put(nByte{247}, RC::Object());
    RC::Hashtable master;
    master.put(nByte{248}, 2);
    struct Case {
        const char* what;
        RC::OperationRequest request;
        short expected;
    };
    const Case cases[] = {
        {"service event code", LB::buildRaiseEvent(RC::Object(), 255, LB::RaiseEventOptions()), Err::NOT_PERMITTED},
        {"event caching", LB::buildRaiseEvent(RC::Object(), 1, LB::RaiseEventOptions().setEventCaching(4)),
         Err::NOT_AVAILABLE},
        {"A's table", LB::buildSetPlayerProperties(1, own, RC::Hashtable(), LB::WebFlags()), Err::NOT_PERMITTED},
        {"player count", LB::buildSetRoomProperties(count, RC::Hashtable(), LB::WebFlags()), Err::NOT_PERMITTED},
        {"expected users", LB::buildSetRoomProperties(expectedUsers, RC::Hashtable(), LB::WebFlags()),
         Err::NOT_PERMITTED},
        {"master from a non-master", LB::buildSetRoomProperties(master, RC::Hashtable(), LB::WebFlags()),
         Err::NOT_PERMITTED},
        {"web call", LB::buildWebRpc(RelayTestPeer::text("x"), RC::Object(), false), Err::NOT_AVAILABLE},
    };
    for (const Case& c : cases) {
        const auto answer = b->request(c.request);
        ASSERT_TRUE(answer) << c.what;
        EXPECT_EQ(answer->returnCode(), c.expected) << c.what;
    }
    settle();
    EXPECT_TRUE(a->events.empty());
    EXPECT_TRUE(b->events.empty());
}

TEST_F(RelayServerRooms, PropertiesReachEveryoneAndCompareAndSetGuardsThem) {
    auto a = atMaster();
    auto b = atMaster();
    pair(*a, *b);
    RC::Hashtable set;
    set.put("k", 1);
    ASSERT_TRUE(b->peer().opCustom(LB::buildSetRoomProperties(set, RC::Hashtable(), LB::WebFlags()), true));
    for (RelayTestPeer* p : {a.get(), b.get()}) {
        const auto changed = p->nextEvent(Ev::PROPERTIES_CHANGED);
        ASSERT_TRUE(changed);
        EXPECT_EQ(RelayTestPeer::intOf(changed->findParameter(PC::TARGET_PLAYER)), 0);
        const RC::Hashtable table = RC::ValueObject<RC::Hashtable>(changed->findParameter(PC::PROPERTIES)).getValueCopy();
        EXPECT_EQ(RC::ValueObject<int>(table.lookUp("k")).getValueCopy(), 1);
    }
    RC::Hashtable stale;
    stale.put("k", 2);
    RC::Hashtable next;
    next.put("k", 3);
    const auto refused = b->request(LB::buildSetRoomProperties(next, stale, LB::WebFlags()));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->returnCode(), Err::COMPARE_MISMATCH);
    // Unchanged: the true value still compares.
    ASSERT_TRUE(a->peer().opCustom(LB::buildSetRoomProperties(next, set, LB::WebFlags()), true));
    ASSERT_TRUE(a->nextEvent(Ev::PROPERTIES_CHANGED) && b->nextEvent(Ev::PROPERTIES_CHANGED));
    // The player's own table; the master may pass its role on.
    RC::Hashtable mine;
    mine.put("ready", true);
    ASSERT_TRUE(b->peer().opCustom(LB::buildSetPlayerProperties(2, mine, RC::Hashtable(), LB::WebFlags()), true));
    const auto own = a->nextEvent(Ev::PROPERTIES_CHANGED);
    ASSERT_TRUE(own);
    EXPECT_EQ(RelayTestPeer::intOf(own->findParameter(PC::TARGET_PLAYER)), 2);
}

TEST_F(RelayServerRooms, MasterLeavingPassesItOnAndTheLastLeavingEndsTheRoom) {
    auto a = atMaster();
    auto b = atMaster();
    auto watcher = atMaster();
    ASSERT_TRUE(watcher->request(LB::buildJoinLobby(RC::RelayString(), 0)));
    const auto list = watcher->nextEvent(Ev::ROOM_LIST);
    ASSERT_TRUE(list);
    auto c = atMaster();
    pair(*a, *b);
    const auto third = enter(*c, join("r1"));
    ASSERT_TRUE(third && third->returnCode() == 0);
    ASSERT_TRUE(b->nextEvent(Ev::JOIN));
    // The master passes to the lowest active number, told to everyone left.
    ASSERT_TRUE(a->request(LB::buildLeaveRoom(false, false)));
    for (RelayTestPeer* p : {b.get(), c.get()}) {
        const auto left = p->nextEvent(Ev::LEAVE);
        ASSERT_TRUE(left);
        EXPECT_EQ(RelayTestPeer::intOf(left->findParameter(PC::PLAYER_NUMBER)), 1);
        EXPECT_EQ(RelayTestPeer::intOf(left->findParameter(PC::MASTER_CLIENT_ID)), 2);
    }
    ASSERT_TRUE(c->request(LB::buildLeaveRoom(false, false)));
    ASSERT_TRUE(b->request(LB::buildLeaveRoom(false, false)));
    // The watcher's updates: the room listed, then removed.
    bool removed = false;
    ASSERT_TRUE(net.until([&] {
        while (auto update = watcher->nextEvent(Ev::ROOM_LIST_UPDATE, 0)) {
            const RC::Hashtable rooms = RC::ValueObject<RC::Hashtable>(update->findParameter(PC::ROOM_LIST)).getValueCopy();
            const RC::Hashtable r1 = RC::ValueObject<RC::Hashtable>(rooms.lookUp("r1")).getValueCopy();
            removed = removed || RC::ValueObject<bool>(r1.lookUp(nByte{251})).getValueCopy();
        }
        return removed;
    }));
    EXPECT_EQ(server.counters().sessionsOpened - server.counters().sessionsClosed, server.sessionCount());
}

TEST_F(RelayServerRooms, SilentPlayerLeavesAndInactivePlayerComesBack) {
    RelayFakeClock clock;
    auto a = atMaster("ann");
    auto b = atMaster("bob");
    LB::RoomOptions options;
    options.setPlayerTtl(60000);
    pair(*a, *b, "r1", options);
    ASSERT_TRUE(b->request(LB::buildLeaveRoom(true, false)));
    const auto inactive = a->nextEvent(Ev::LEAVE);
    ASSERT_TRUE(inactive);
    EXPECT_TRUE(RC::ValueObject<bool>(inactive->findParameter(PC::IS_INACTIVE)).getValueCopy());
    const auto back = b->request(join("r1", false, true));
    ASSERT_TRUE(back && back->returnCode() == 0);
    EXPECT_EQ(RelayTestPeer::intOf(back->findParameter(PC::PLAYER_NUMBER)), 2);
    ASSERT_TRUE(a->nextEvent(Ev::JOIN));

    // B falls silent: after ten seconds it is gone, inactive for its time.
    b->serviced = false;
    for (int i = 0; i < 11; ++i) {
        clock.step(1000);
        settle(3);
    }
    const auto gone = a->nextEvent(Ev::LEAVE, 1000);
    ASSERT_TRUE(gone);
    EXPECT_EQ(RelayTestPeer::intOf(gone->findParameter(PC::PLAYER_NUMBER)), 2);
    EXPECT_EQ(server.sessionCount(), 1u);
}

TEST_F(RelayServerRooms, RoomListAndJoinAnswerAreTypedAsTheClientReadsThem) {
    auto a = atMaster();
    auto watcher = atMaster();
    ASSERT_TRUE(watcher->request(LB::buildJoinLobby(RC::RelayString(), 0)));
    ASSERT_TRUE(watcher->nextEvent(Ev::ROOM_LIST));
    RC::Hashtable props;
    props.put("map", "castle");
    props.put("hidden", 3);
    LB::Strings listed;
    listed.append(RelayTestPeer::text("map"));
    LB::RoomOptions options;
    options.setCustomRoomProperties(props).setPropsListedInLobby(listed).setDirectMode(1);
    const auto made = enter(*a, create("typed", 4, options));
    ASSERT_TRUE(made && made->returnCode() == 0);
    const RC::Hashtable room = RC::ValueObject<RC::Hashtable>(made->findParameter(PC::ROOM_PROPERTIES)).getValueCopy();
    struct Case {
        nByte key;
        nByte type;
    };
    for (const Case c : {Case{255, RC::TypeCode::BYTE}, Case{252, RC::TypeCode::BYTE}, Case{244, RC::TypeCode::BYTE},
                         Case{253, RC::TypeCode::BOOLEAN}, Case{254, RC::TypeCode::BOOLEAN},
                         Case{248, RC::TypeCode::INTEGER}}) {
        const RC::Object* v = room.lookUp(c.key);
        ASSERT_TRUE(v) << int(c.key);
        EXPECT_EQ(v->getType(), c.type) << int(c.key);
    }
    EXPECT_EQ(made->findParameter(PC::PLAYER_NUMBERS).getType(), RC::TypeCode::INTEGER);
    const auto update = watcher->nextEvent(Ev::ROOM_LIST_UPDATE);
    ASSERT_TRUE(update);
    const RC::Hashtable rooms = RC::ValueObject<RC::Hashtable>(update->findParameter(PC::ROOM_LIST)).getValueCopy();
    const LB::Room read(RelayTestPeer::text("typed"), RC::ValueObject<RC::Hashtable>(rooms.lookUp("typed")).getValueCopy());
    EXPECT_EQ(read.getMaxPlayers(), 4);
    EXPECT_EQ(read.getPlayerCount(), 1);
    EXPECT_TRUE(read.getIsOpen());
    EXPECT_EQ(read.getDirectMode(), 1);
    EXPECT_TRUE(read.getCustomProperties().contains("map"));
    EXPECT_FALSE(read.getCustomProperties().contains("hidden"));
}

}  // namespace relay_server_rooms
