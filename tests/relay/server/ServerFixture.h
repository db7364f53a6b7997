#pragma once
// A relay server on 127.0.0.1 with free ports, serviced on the test's
// thread, and helpers for the usual steps of its tests: players at the
// master, a room made and joined on the game server, requests built.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "relay/client/EventCode.h"
#include "relay/client/OperationCode.h"
#include "relay/client/ParameterCode.h"
#include "relay/support/RelayTestPeer.h"

namespace relay_server_fixture {

namespace RC = RelayKit::Common;
namespace LB = RelayKit::LoadBalancing;
namespace RS = RelayKit::Server;
using RC::nByte;

inline RS::RelayServerConfig freePorts() {
    RS::RelayServerConfig config;
    config.namePort = config.masterPort = config.gamePort = 0;
    config.tcp = false;
    config.appId = "skarnveld";
    config.logLevel = 0;
    return config;
}

class ServerTest : public ::testing::Test {
protected:
    explicit ServerTest(RS::RelayServerConfig config = freePorts()) : server(config), net(server) {
        std::string error;
        opened = server.open(error);
    }
    void SetUp() override { ASSERT_TRUE(opened); }

    // A player authenticated at region "us"'s master.
    std::unique_ptr<RelayTestPeer> atMaster(const std::string& userId = "", const std::string& version = "1.0") {
        auto p = std::make_unique<RelayTestPeer>(net, 0, "skarnveld", version);
        EXPECT_TRUE(p->toMaster("us", userId));
        return p;
    }
    // Asks the master (create 227 or join 226), then takes the room on the
    // game server with the same request; the game server's answer.
    std::optional<RC::OperationResponse> enter(RelayTestPeer& p, const RC::OperationRequest& request) {
        const auto viaMaster = p.request(request);
        if (!viaMaster || viaMaster->returnCode() != 0) return viaMaster;
        if (!p.toGame(RelayTestPeer::utf8(viaMaster->findParameter(LB::ParameterCode::ADDRESS)))) return std::nullopt;
        return p.request(request);
    }
    static RC::OperationRequest create(const std::string& name, nByte maxPlayers = 0,
                                       LB::RoomOptions options = LB::RoomOptions()) {
        options.setMaxPlayers(maxPlayers);
        return LB::buildCreateRoom(RelayTestPeer::text(name), options, RC::Hashtable(), LB::Strings());
    }
    static RC::OperationRequest join(const std::string& name, bool createIfMissing = false, bool rejoin = false) {
        return LB::buildJoinRoom(RelayTestPeer::text(name), LB::RoomOptions(), RC::Hashtable(), createIfMissing,
                                 rejoin, 0, LB::Strings());
    }

    // A makes `name` (player 1, the master) and B joins it (player 2).
    void pair(RelayTestPeer& a, RelayTestPeer& b, const std::string& name = "r1",
              LB::RoomOptions options = LB::RoomOptions()) {
        const auto made = enter(a, create(name, 0, options));
        ASSERT_TRUE(made && made->returnCode() == 0);
        const auto joined = enter(b, join(name));
        ASSERT_TRUE(joined && joined->returnCode() == 0);
        // Both joins seen by A, B's own by B.
        ASSERT_TRUE(a.nextEvent(LB::EventCode::JOIN) && a.nextEvent(LB::EventCode::JOIN));
        ASSERT_TRUE(b.nextEvent(LB::EventCode::JOIN));
        a.events.clear();
        b.events.clear();
    }
    static bool raise(RelayTestPeer& p, nByte code, const RC::Object& data,
                      const LB::RaiseEventOptions& options = LB::RaiseEventOptions(), bool reliable = true) {
        return p.peer().opCustom(LB::buildRaiseEvent(data, code, options), reliable, options.getChannelID());
    }
    // Pumps a while, for what must not come.
    void settle(int turns = 30) {
        for (int i = 0; i < turns; ++i) net.pump();
    }

    RS::RelayServer server;
    RelayTestNet net;
    bool opened = false;
};

}  // namespace relay_server_fixture
