// The relay game network without a server: the guest, the relay events as
// they arrive (held, replaced, forged, malformed), sends, the relay's match
// start, room names and the regions with their probe.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "RelayNetworkProbe.h"
#include "SessionProbe.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/network/GameNetworkMessages.h"
#include "engine/network/KeldRelayListener.h"
#include "engine/network/RelaySettings.h"
#include "relay/common/ValueObject.h"

namespace keld {
namespace {

namespace RC = RelayKit::Common;
using test::LoopbackOnlyReachability;
using test::RelayNetworkProbe;
using test::RelaySettingsScope;
using test::SessionEventLog;
using test::SessionWorld;

using Relay = GenericOSPluginRelayGameNetwork;

RC::Object relayBytes(const std::vector<uint8_t>& bytes) {
    return RC::ValueObject<const RC::nByte*>(bytes.data(), static_cast<int>(bytes.size()));
}

RC::Object relayInt(int32_t value) { return RC::ValueObject<int>(value); }

// A game message of `length` bytes whose last byte is `mark`.
std::vector<uint8_t> relayMessage(size_t length, uint8_t mark) {
    std::vector<uint8_t> bytes(length, 0);
    gamemessage::writeHeader(bytes.data(), static_cast<uint32_t>(length - gamemessage::kHeaderSize), 1, 0,
                             GameNetworkMessageHeader::MESSAGE_KIND_GAME_DATA);
    bytes.back() = mark;
    return bytes;
}

std::vector<uint8_t> relayName(const std::string& text, size_t size = 32) {
    std::vector<uint8_t> bytes(size, 0);
    std::copy(text.begin(), text.end(), bytes.begin());
    return bytes;
}

// The session ends a network announces, with their reasons.
struct StartEndLog : ReferenceObject {
    std::vector<int> reasons;
    void onEvent(Event* event) {
        if (event->type == IGameNetwork::GAME_NETWORK_SESSION_ENDED) {
            reasons.push_back(static_cast<DataEvent*>(event)->getInt("reason"));
        }
    }
};

class RelayGameNetwork : public ::testing::Test {
protected:
    RelayGameNetwork() {
        IReachability::setInstance(new LoopbackOnlyReachability);
        network.recordOnly = true;
        network.recordReceived = true;
        log.listenTo(network);
    }
    ~RelayGameNetwork() override { globalDelayObject().cancelDelayedCallsOf(&network); }
    // Two updates: a notification's events go out on the next one.
    std::vector<int> dispatched() {
        network.update();
        network.update();
        return log.types();
    }

    SessionWorld world;
    RelaySettingsScope settings;
    RelayNetworkProbe network;
    SessionEventLog log;
};

TEST_F(RelayGameNetwork, WithoutAGameServiceThePlayerBecomesAGuest) {
    world.device().deviceId = "dev-7";
    network.authenticate(0.0f);
    EXPECT_EQ(dispatched(), (std::vector<int>{283, 280, 282}));
    EXPECT_TRUE(network.isAuthenticated(true));
    EXPECT_FALSE(network.isAuthenticated(false));
    const std::string id = network.localPlayer().playerId;
    EXPECT_TRUE(std::regex_match(id, std::regex("dev-7__-?[0-9]+"))) << id;
    EXPECT_EQ(network.localPlayer().displayName, "Me");
    EXPECT_EQ(KeldRelayListener::utf8(network.relayClient().getLocalPlayer().getName()), id);
    EXPECT_EQ(network.getClassName(), "GenericOSPluginRelayGameNetwork");
    EXPECT_TRUE(isRelayApplicationId(relayApplicationId()));
}

TEST_F(RelayGameNetwork, AMessageFromAStrangerIsHeldAndOnlyTheLatestReachesTheGameOnceKnown) {
    network.setLocalNumber(1);
    const std::vector<uint8_t> first = relayMessage(20, 1), second = relayMessage(24, 2);
    network.onCustomEvent(2, Relay::kEventMessage, relayBytes(first));
    network.onCustomEvent(2, Relay::kEventMessage, relayBytes(second));
    ASSERT_EQ(network.heldRelayMessages().size(), 1u);
    EXPECT_EQ(network.heldRelayMessages().at(2), second);
    EXPECT_TRUE(network.received.empty());
    network.putPlayer("bo", 2);
    network.onRosterApplied();
    ASSERT_EQ(network.received.size(), 1u);
    EXPECT_EQ(network.received[0].first, "bo");
    EXPECT_EQ(network.received[0].second, second);
    EXPECT_TRUE(network.heldRelayMessages().empty());
    // Known now: straight through. Our own number: ignored.
    network.onCustomEvent(2, Relay::kEventMessage, relayBytes(first));
    network.onCustomEvent(1, Relay::kEventMessage, relayBytes(first));
    ASSERT_EQ(network.received.size(), 2u);
    EXPECT_EQ(network.received[1].second, first);
    EXPECT_TRUE(network.heldRelayMessages().empty());
}

TEST_F(RelayGameNetwork, MalformedEventsAreDroppedAndCounted) {
    network.setLocalNumber(1);
    network.putPlayer("bo", 2);
    const struct {
        const char* name;
        int code;
        RC::Object content;
        RelayEventDrop reason;
    } rows[] = {
        {"message as an int", 1, relayInt(7), RelayEventDrop::MalformedMessage},
        {"message of 11 bytes", 1, relayBytes(std::vector<uint8_t>(11, 0)), RelayEventDrop::MalformedMessage},
        {"message past the largest", 1, relayBytes(std::vector<uint8_t>(89089, 0)), RelayEventDrop::MalformedMessage},
        {"message as a string", 1, RC::ValueObject<RC::RelayString>(RC::RelayString("hello, world")),
         RelayEventDrop::MalformedMessage},
        {"name of 33 bytes", 4, relayBytes(relayName("Zoe", 33)), RelayEventDrop::MalformedName},
        {"name of 31 bytes", 4, relayBytes(relayName("Zoe", 31)), RelayEventDrop::MalformedName},
        {"name without a NUL", 4, relayBytes(std::vector<uint8_t>(32, 'a')), RelayEventDrop::MalformedName},
        {"name as an int", 4, relayInt(3), RelayEventDrop::MalformedName},
    };
    int64_t expected[static_cast<int>(RelayEventDrop::Count)] = {};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        network.onCustomEvent(2, static_cast<uint8_t>(row.code), row.content);
        ++expected[static_cast<int>(row.reason)];
        EXPECT_EQ(network.relayDropCount(row.reason), expected[static_cast<int>(row.reason)]);
    }
    EXPECT_TRUE(network.received.empty());
    EXPECT_TRUE(network.heldRelayMessages().empty());
    EXPECT_EQ(network.findPlayerById("bo", false)->displayName, "");
    // The largest message itself passes.
    network.onCustomEvent(2, Relay::kEventMessage, relayBytes(relayMessage(89088, 9)));
    EXPECT_EQ(network.received.size(), 1u);
}

TEST_F(RelayGameNetwork, RoundTripsAndNamesOfOtherTypesReadZeroOrAreDropped) {
    network.setLocalNumber(1);
    network.putPlayer("bo", 2);
    network.onCustomEvent(2, Relay::kEventRoundTrip, relayInt(180));
    network.onCustomEvent(3, Relay::kEventRoundTrip, relayBytes({1, 2, 3, 4}));
    EXPECT_EQ(network.roundTripTimes(), (std::map<int32_t, int32_t>{{2, 180}, {3, 0}}));
    // A name in 32 bytes: the text up to its NUL, as ASCII, and 306.
    network.onCustomEvent(2, Relay::kEventName, relayBytes(relayName("Zo\xc3\xab")));
    EXPECT_EQ(network.findPlayerById("bo", false)->displayName, toAsciiText("Zo\xc3\xab"));
    EXPECT_EQ(dispatched(), std::vector<int>{IGameNetwork::GAME_NETWORK_NAME_CHANGED});
    // Nobody under that number: nothing.
    network.onCustomEvent(5, Relay::kEventName, relayBytes(relayName("Eve")));
    EXPECT_EQ(network.findPlayerById("bo", false)->displayName, toAsciiText("Zo\xc3\xab"));
}

TEST_F(RelayGameNetwork, AKickForAnotherPlayerDoesNothingHere) {
    network.setLocalNumber(2);
    for (int sender : {1, 3}) network.onCustomEvent(sender, Relay::kEventKick, relayInt(3));
    network.onCustomEvent(1, Relay::kEventKick, RC::ValueObject<RC::RelayString>(RC::RelayString("2")));
    EXPECT_EQ(network.relayDropCount(RelayEventDrop::ForgedKick), 0);
    EXPECT_EQ(dispatched(), std::vector<int>{});
}

TEST_F(RelayGameNetwork, SendsNameOnlyRosterPlayers) {
    network.setLocalNumber(1);
    network.putPlayer("bo", 2);
    network.putPlayer("cy", 3);
    const std::vector<uint8_t> message = relayMessage(16, 4);
    network.sendToPlayers(message.data(), 16, {"zed", "quinn"}, true);
    EXPECT_TRUE(network.raised.empty());
    network.sendToPlayers(message.data(), 16, {"zed", "cy"}, false);
    network.sendToAll(message.data(), 16, true);
    ASSERT_EQ(network.raised.size(), 2u);
    EXPECT_EQ(network.raised[0].code, 1);
    EXPECT_EQ(network.raised[0].targets, std::vector<int>{3});
    EXPECT_FALSE(network.raised[0].reliable);
    EXPECT_EQ(network.raised[0].bytes, message);
    EXPECT_TRUE(network.raised[1].targets.empty());
    EXPECT_TRUE(network.raised[1].reliable);
    EXPECT_EQ(network.raised[1].channel, 0);
}

TEST_F(RelayGameNetwork, TheRelayStartWaitsAndTakesTheLinkFromTheRoundTrip) {
    const struct {
        int32_t roundTrip;
        int32_t quality;
    } rows[] = {{250, 80}, {2000, 0}, {0, 100}, {1249, 0}, {1237, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.roundTrip);
        log.events.clear();
        network.roundTripTime_ = row.roundTrip;
        network.beginMatchStart();
        EXPECT_EQ(network.getStartState(), GameNetwork::kStartSettling);
        globalDelayObject().advance(1.0f);
        EXPECT_EQ(dispatched(), std::vector<int>{});
        globalDelayObject().advance(0.15f);
        EXPECT_EQ(dispatched(), std::vector<int>{IGameNetwork::GAME_NETWORK_START_DONE});
        EXPECT_EQ(network.getLinkQuality(), row.quality);
        EXPECT_EQ(network.getStartState(), GameNetwork::kStartDone);
    }
}

TEST_F(RelayGameNetwork, AnEndAskedForDuringTheStartEndsItWithoutTheStartSignal) {
    const struct {
        int pending;
        int reason;
    } rows[] = {{53, 53}, {54, 54}, {45, 49}, {52, 49}};
    StartEndLog ends;
    network.addEventListenerForAll(SpecificFunctor(&ends, &StartEndLog::onEvent));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pending);
        log.events.clear();
        ends.reasons.clear();
        network.relayClient().setState(KeldRelayClient::kInRoom);
        network.beginMatchStart();
        network.endMatch(row.pending);
        EXPECT_EQ(network.pendingEndReason_, row.pending);
        globalDelayObject().advance(1.2f);
        network.update();
        std::vector<int> types = log.types();
        EXPECT_EQ(std::count(types.begin(), types.end(), IGameNetwork::GAME_NETWORK_START_DONE), 0);
        ASSERT_FALSE(log.events.empty());
        EXPECT_EQ(ends.reasons, std::vector<int>{row.reason});
        network.relayClient().setState(KeldRelayClient::kDisconnected);
        network.update();
    }
}

TEST_F(RelayGameNetwork, NamedGameRooms) {
    network.matchVersion_ = "140";
    const struct {
        bool crossPlatform;
        const char* room;
    } rows[] = {{false, "keep.v140.g5.pltios"}, {true, "keep.v140.g5"}};
    for (const auto& row : rows) {
        network.crossPlatform_ = row.crossPlatform;
        EXPECT_EQ(network.namedGameRoom("keep", 5), row.room);
    }
}

TEST_F(RelayGameNetwork, RegionsTheirNamesAndOrder) {
    EXPECT_EQ(network.getLastRegion(), "us");
    EXPECT_EQ(network.getBestRegion(), "us");
    DataManager::setValue(Relay::kLastRegionKey, "eu");
    EXPECT_EQ(network.getBestRegion(), "eu");
    DataManager::setValue(Relay::kBestRegionKey, "asia");
    EXPECT_EQ(network.getBestRegion(), "asia");
    const std::vector<std::pair<std::string, std::string>> next = {
        {"us", "usw"}, {"usw", "eu"}, {"eu", "asia"}, {"asia", "us"}, {"kr", "us"}, {"", "us"}};
    for (const auto& [code, after] : next) EXPECT_EQ(network.getNextRegion(code), after) << code;
    EXPECT_EQ(network.getRegionName("jp"), "Japan");
    EXPECT_EQ(network.getRegionName("cae"), "Canada, East");
    EXPECT_EQ(network.getRegionName("xx"), "???");
}

TEST_F(RelayGameNetwork, NameServerHosts) {
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"localhost", "localhost"}, {"127.0.0.1:5058", "127.0.0.1"}, {"relay.example", "relay.example"},
        {"[::1]:6000", "::1"},      {"relayhost:5058", "relayhost"}};
    for (const auto& [address, host] : rows) EXPECT_EQ(Relay::nameServerHost(address), host) << address;
}

TEST_F(RelayGameNetwork, TheMatchServiceMustBeReachable) {
    network.guestPlayer_ = true;
    const struct {
        const char* nameServer;
        bool accepted;
        std::vector<std::string> alerts;
    } rows[] = {
        {"localhost", true, {}},
        {"127.0.0.1:5058", true, {}},
        {"relay.example", false, {"alert You must be connected to the internet."}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.nameServer);
        world.layer.calls.clear();
        RelayKit::LoadBalancing::setDefaultNameServerAddress(row.nameServer);
        EXPECT_EQ(network.requestMatch(2, 2, 5, 0.0f), row.accepted);
        EXPECT_EQ(world.layer.calls, row.alerts);
    }
}

// The probe's steps run by hand with set figures.
class RelayRegionProbe : public RelayGameNetwork {
protected:
    RelayRegionProbe() { network.guestPlayer_ = true; }
    void step(int32_t figure) {
        network.linkQuality_ = figure;
        network.probeNextRegion();
    }
};

TEST_F(RelayRegionProbe, TheSmallestFigureWinsTheFirstInCodeOrderAmongEquals) {
    network.startRegionProbe(false);
    EXPECT_EQ(network.probingRegion(), "us");
    EXPECT_EQ(network.getRegion(), "us");
    EXPECT_TRUE(network.isMatchRequestActive());
    EXPECT_EQ(network.requestedMaxPlayers(), 1);
    for (const auto& [region, figure] : std::vector<std::pair<std::string, int32_t>>{
             {"us", 40}, {"usw", 60}, {"eu", 40}, {"asia", 90}}) {
        EXPECT_EQ(network.probingRegion(), region);
        step(figure);
    }
    EXPECT_FALSE(network.isProbingRegions());
    EXPECT_EQ(DataManager::getValue(Relay::kBestRegionKey), "eu");
    EXPECT_EQ(network.regionPings(),
              (std::map<std::string, int32_t>{{"us", 40}, {"usw", 60}, {"eu", 40}, {"asia", 90}}));
    // A best region is saved: only a forced probe runs.
    network.startRegionProbe(false);
    EXPECT_FALSE(network.isProbingRegions());
    network.startRegionProbe(true);
    EXPECT_EQ(network.probingRegion(), "us");
}

TEST_F(RelayRegionProbe, AnUnreachableRegionIsPassedOver) {
    network.startRegionProbe(true);
    step(70);
    // "usw" cannot be reached: its connects fail.
    network.onConnectFailed();
    globalDelayObject().advance(0.0f);
    EXPECT_EQ(network.probingRegion(), "eu");
    EXPECT_EQ(network.regionPings().at("usw"), Relay::kUnreachableRegion);
    step(50);
    step(90);
    EXPECT_FALSE(network.isProbingRegions());
    EXPECT_EQ(DataManager::getValue(Relay::kBestRegionKey), "eu");
}

TEST_F(RelayRegionProbe, AProbeThatReachesNoRegionSavesNothing) {
    network.startRegionProbe(true);
    for (int i = 0; i < 4; ++i) {
        network.onRoomRequestFailed();
        globalDelayObject().advance(0.0f);
    }
    EXPECT_FALSE(network.isProbingRegions());
    EXPECT_EQ(DataManager::getValue(Relay::kBestRegionKey), "");
    EXPECT_EQ(network.regionPings().size(), 4u);
}

}  // namespace
}  // namespace keld
