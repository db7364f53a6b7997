// The game network's data model behind the seam: lookups over the player
// tables, names, custom data, sizes, settings, the seam's default instance
// and its replacement, and the local player's life across destroyService.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "NetworkProbe.h"
#include "engine/app/Device.h"
#include "engine/app/NetworkStatus.h"
#include "engine/core/object/Reference.h"
#include "engine/core/string/Utf8.h"
#include "engine/localisation/BuiltInLabels.h"
#include "engine/network/DefaultGameNetwork.h"
#include "engine/network/GameNetwork.h"

namespace keld {
namespace {

using test::NetworkEventLog;
using test::NetworkProbe;

// Installs a device for a scope and puts the previous one back.
struct ModelDeviceScope {
    Device device;
    Device* previous = Device::instance();
    ModelDeviceScope(const std::string& name, const std::string& version) {
        device.deviceName = name;
        device.appVersion = version;
        Device::setInstance(&device);
    }
    ~ModelDeviceScope() { Device::setInstance(previous); }
};

// Puts the engine's default network back as the seam's default and current.
struct ModelSeamScope {
    ~ModelSeamScope() {
        IGameNetwork::setDefaultInstance(&defaultGameNetwork());
        IGameNetwork::resetInstance();
    }
};

TEST(GameNetworkModel, PlayerGroupKeepsTheLastThreeDigitsOfAGroupAndKeepsNegatives) {
    const struct {
        int32_t value;
        int32_t group;
    } rows[] = {{150003, 3}, {-1, -1}, {999, 999}, {1000, 0}, {-150003, -150003}};
    NetworkProbe network;
    EXPECT_EQ(network.getPlayerGroup(), -1);
    for (const auto& row : rows) {
        network.setPlayerGroup(row.value);
        EXPECT_EQ(network.getPlayerGroup(), row.group) << row.value;
    }
}

TEST(GameNetworkModel, EncodedMatchGroupsAreTheSameOnEveryDevice) {
    const struct {
        int group;
        float variant;
        int32_t encoded;
    } rows[] = {{3, 0.5f, 150003}, {3, 0.9f, 190003}, {5, 0.01f, 101005}, {7, 0.0f, 100007}, {0, 1.0f, 200000}};
    NetworkProbe network;
    IGameNetwork seam;
    for (const auto& row : rows) {
        EXPECT_EQ(network.encodeMatchGroup(row.group, row.variant), row.encoded) << row.group << " " << row.variant;
        EXPECT_EQ(seam.encodeMatchGroup(row.group, row.variant), row.encoded) << row.group << " " << row.variant;
    }
}

TEST(GameNetworkModel, KeyPrefixFollowsTheNetworkKind) {
    const struct {
        int32_t kind;
        const char* prefix;
    } rows[] = {{0, "gn_gc_"}, {1, "gn_gp_"}, {2, "gn_st_"}, {-1, "gn_x_"}, {7, "gn_x_"}};
    NetworkProbe network;
    EXPECT_EQ(network.getKeyPrefix(), "gn_x_");
    for (const auto& row : rows) {
        network.networkKind_ = row.kind;
        EXPECT_EQ(network.getKeyPrefix(), row.prefix) << row.kind;
    }
}

TEST(GameNetworkModel, LookupsFindTheLocalPlayerFirstAndDepartedOrInvitedOnlyWhenAsked) {
    NetworkProbe network;
    network.localPlayer().playerId = "me";
    network.localPlayer().playerNumber = 1;
    network.localPlayer().platformNumber = 101;
    EXPECT_EQ(network.findPlayerById("me", false), &network.localPlayer());  // tables empty
    EXPECT_EQ(network.findPlayerByNumber(1, false), &network.localPlayer());

    GameNetworkPlayer* present = NetworkProbe::put(network.players_, "p3", 3);
    GameNetworkPlayer* departed = NetworkProbe::put(network.departedPlayers_, "x", 2);
    NetworkProbe::put(network.invitedPlayers_, "x", 5);
    GameNetworkPlayer* invited = NetworkProbe::put(network.invitedPlayers_, "i", 6);

    EXPECT_EQ(network.findPlayerById("p3", false), present);
    EXPECT_EQ(network.findPlayerById("x", true), departed);  // departed before invited
    EXPECT_EQ(network.findPlayerById("x", false), nullptr);
    EXPECT_EQ(network.findPlayerById("i", true), invited);
    EXPECT_EQ(network.findPlayerById("nobody", true), nullptr);

    EXPECT_EQ(network.findPlayerByNumber(2, false), nullptr);
    EXPECT_EQ(network.findPlayerByNumber(2, true), departed);
    EXPECT_EQ(network.findPlayerByNumber(3, false), present);
    EXPECT_EQ(network.findPlayerByNumber(9, true), nullptr);
    EXPECT_EQ(network.findPlayerByPlatformNumber(102, false), nullptr);
    EXPECT_EQ(network.findPlayerByPlatformNumber(102, true), departed);
    EXPECT_EQ(network.findPlayerByPlatformNumber(101, false), &network.localPlayer());

    EXPECT_TRUE(network.hasDepartedPlayer("x"));
    EXPECT_FALSE(network.hasDepartedPlayer("p3"));
    EXPECT_TRUE(network.hasDepartedPlayerNumber(2));
    EXPECT_FALSE(network.hasDepartedPlayerNumber(3));
}

TEST(GameNetworkModel, SetPlayerNameTakesAsciiTextOrTheOverrideAndAnnouncesIt) {
    const struct {
        const char* id;
        const char* override;
        std::string expected;
        bool announced;
    } rows[] = {
        {"b", nullptr, toAsciiText("Bö “x”"), true},
        {"b", "Bo", "Bo", true},
        {"unknown", nullptr, "", false},
    };
    for (const auto& row : rows) {
        NetworkProbe network;
        NetworkEventLog log;
        log.listenTo(network);
        GameNetworkPlayer* player = NetworkProbe::put(network.players_, "b", 2);
        if (row.override) network.nameOverrides_["b"] = row.override;
        network.setPlayerName(row.id, "Bö “x”");
        network.update();
        EXPECT_EQ(player->displayName, row.expected) << row.id;
        EXPECT_EQ(player->alias, row.expected) << row.id;
        EXPECT_EQ(log.types, row.announced ? std::vector<int>{IGameNetwork::GAME_NETWORK_NAME_CHANGED} : std::vector<int>{});
    }
    EXPECT_EQ(toAsciiText("Bö “x”"), "B? \"x\"");
}

TEST(GameNetworkModel, NamesFromOutsideBecomeAsciiWithoutReadingPastThem) {
    NetworkProbe network;
    GameNetworkPlayer* player = NetworkProbe::put(network.players_, "b", 2);
    const std::string cut("A\xC3", 2);                                  // a cut two-byte character
    const std::string invalid("\xFF\xFE\x80Z", 4);                      // bytes that start nothing
    const std::string withNul("x\0y", 3);
    const std::string huge(64 * 1024, '\xE2');                          // lead bytes only
    for (const std::string& name : {cut, invalid, withNul, huge}) {
        network.setPlayerName("b", name);
        for (char c : player->displayName) EXPECT_LT(static_cast<unsigned char>(c), 0x80u);
        EXPECT_LE(player->displayName.size(), name.size());
        EXPECT_EQ(player->alias, player->displayName);
    }
}

TEST(GameNetworkModel, CustomDataOfADepartedPlayerIsFoundByNumberAndId) {
    NetworkProbe network;
    NetworkProbe::put(network.departedPlayers_, "gone", 2);
    NetworkProbe::put(network.players_, "empty", 3);
    network.playerCustomData_["gone"] = {1, 2, 3};
    network.playerCustomData_["empty"] = {};
    network.playerCustomData_["stranger"] = {9};

    ASSERT_NE(network.getCustomDataByNumber(2), nullptr);
    EXPECT_EQ(*network.getCustomDataByNumber(2), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(network.getCustomDataSizeByNumber(2), 3);
    EXPECT_EQ(network.getCustomDataSizeById("gone"), 3);
    // Empty data reads as none; data of an unknown player is not handed out.
    EXPECT_EQ(network.getCustomDataByNumber(3), nullptr);
    EXPECT_EQ(network.getCustomDataSizeByNumber(3), 0);
    EXPECT_EQ(network.getCustomDataById("stranger"), nullptr);
    EXPECT_EQ(network.getCustomDataSizeById("stranger"), 0);
    EXPECT_EQ(network.getCustomDataByNumber(7), nullptr);
}

TEST(GameNetworkModel, MessageSizesFollowTheReliableMark) {
    NetworkProbe network;
    EXPECT_EQ(network.maxLargeMessageSize(), 89088);
    EXPECT_EQ(network.maxMessageSize(), 960);
    network.messageReliable_ = true;
    EXPECT_EQ(network.currentMessageSizeLimit(), 89088);
    network.messageReliable_ = false;
    EXPECT_EQ(network.currentMessageSizeLimit(), 960);
}

TEST(GameNetworkModel, LocalAliasIsTheSignedInNameElseTheDeviceName) {
    ModelDeviceScope device("Ann's laptop", "2.0");
    NetworkProbe network;
    network.localPlayer().alias = "Ann";
    EXPECT_EQ(network.getLocalPlayerAlias(), "Ann's laptop");  // neither
    network.guestPlayer_ = true;
    EXPECT_EQ(network.getLocalPlayerAlias(), "Ann's laptop");  // guests do not count
    EXPECT_FALSE(network.isAuthenticated(false));
    EXPECT_TRUE(network.isAuthenticated(true));
    network.authenticated_ = true;
    EXPECT_EQ(network.getLocalPlayerAlias(), "Ann");
    EXPECT_TRUE(network.isAuthenticated(false));
}

TEST(GameNetworkModel, CanAuthenticateOnlyASupportedServiceNotSignedInNorCancelled) {
    const struct {
        bool supported;
        bool authenticated;
        bool cancelled;
        bool can;
    } rows[] = {{true, false, false, true}, {true, false, true, false}, {true, true, false, false}, {false, false, false, false}};
    for (const auto& row : rows) {
        NetworkProbe network;
        EXPECT_TRUE(network.loginCancelled_);  // until the platform starts a log-in
        network.supported = row.supported;
        network.authenticated_ = row.authenticated;
        network.loginCancelled_ = row.cancelled;
        EXPECT_EQ(network.canAuthenticate(), row.can);
    }
}

TEST(GameNetworkModel, FixedTextsAndTheSettingsAtConstruction) {
    registerBuiltInLabels();
    NetworkProbe network;
    EXPECT_EQ(network.getServiceName(), "The Game Network");
    EXPECT_EQ(network.getLocalUnavailableText(), "Local multiplayer not available.");
    EXPECT_EQ(network.getLocalInviteText(), "Play with friends over Local WiFi or Bluetooth!");
    EXPECT_EQ(network.getPlatformLabel(), "iOS");
    EXPECT_EQ(network.getPlatformCode(), "ios");
    EXPECT_TRUE(network.isCrossPlatform());
    EXPECT_TRUE(network.getPlatformFlag());
    EXPECT_EQ(network.getMaxLocalPeers(), 4);
    EXPECT_EQ(network.getLocalSessionMode(), 2);
    EXPECT_FALSE(network.isLocalSessionHost());
    EXPECT_EQ(network.getStartState(), 4);
    EXPECT_TRUE(network.isRosterComplete());
    EXPECT_FALSE(network.isIdle());  // authenticating from construction
    EXPECT_EQ(network.getBestRegion(), network.getLastRegion());
    network.setPlatformFlag(false);
    EXPECT_FALSE(network.getPlatformFlag());
    network.awaitedHostInfos_ = 1;
    EXPECT_FALSE(network.isRosterComplete());
    // Only in a nearby session with room for another peer.
    network.setMaxLocalPeers(1);
    EXPECT_FALSE(network.canAcceptLocalPeer());
    network.localSession = true;
    EXPECT_TRUE(network.canAcceptLocalPeer());
    network.connectedPeers_["peer"] = "Peer";
    EXPECT_FALSE(network.canAcceptLocalPeer());
}

TEST(GameNetworkModel, GroupActivityReadsWithoutInsertingWhileThePlayerCountInserts) {
    NetworkProbe network;
    network.groupPlayerCounts_[150003] = 12;
    EXPECT_EQ(network.groupActivity(150003), 12);
    EXPECT_EQ(network.groupActivity(190003), -1);
    EXPECT_EQ(network.groupPlayerCounts_.count(190003), 0u);
    EXPECT_EQ(network.getGroupPlayerCount(3, 0.5f), 12);
    EXPECT_EQ(network.getGroupPlayerCount(3, 0.9f), 0);
    EXPECT_EQ(network.groupActivity(190003), 0);  // the count made an entry
}

TEST(GameNetworkModel, TheLockstepSeesTheNumberedRosterWithoutTheLocalPlayer) {
    NetworkProbe network;
    network.localPlayer().playerId = "m";
    network.localPlayer().playerNumber = 2;
    GameNetworkPlayer* c = NetworkProbe::put(network.players_, "a", 3);
    GameNetworkPlayer* a = NetworkProbe::put(network.players_, "z", 1);
    network.numberedRoster_["a"] = c;
    network.numberedRoster_["m"] = &network.localPlayer();
    network.numberedRoster_["z"] = a;
    EXPECT_EQ(network.localPlayerNumber(), 2);
    const std::vector<GameNetworkPlayer>& remotes = network.remotePlayers();
    ASSERT_EQ(remotes.size(), 2u);
    EXPECT_EQ(remotes[0].playerId, "z");
    EXPECT_EQ(remotes[1].playerId, "a");
}

TEST(GameNetworkModel, DestroyServiceClearsTheTablesAndKeepsTheLocalPlayerRecord) {
    NetworkProbe network;
    GameNetworkPlayer* local = network.findPlayerById(network.localPlayer().playerId, false);
    network.localPlayer().playerId = "me";
    network.localPlayer().alias = "Me";
    network.localPlayer().playerNumber = 3;
    NetworkProbe::put(network.invitedPlayers_, "inv", 4);
    const uint8_t id[] = {'a', 'l'};
    GameNetworkPlayer* allocated = network.allocatePlayer(id, 2);
    EXPECT_EQ(allocated->playerId, "al");
    EXPECT_EQ(allocated->playerNumber, 0);
    EXPECT_EQ(allocated->hostScore, 0);

    network.destroyService();
    EXPECT_EQ(network.calls, std::vector<std::string>{"clearRoster"});
    EXPECT_TRUE(network.invitedPlayers_.empty());
    EXPECT_EQ(network.findPlayerById("inv", true), nullptr);
    EXPECT_EQ(network.findPlayerById("me", true), nullptr);
    // The same record, as constructed, and still usable.
    EXPECT_EQ(&network.localPlayer(), local);
    EXPECT_EQ(network.localPlayer().playerId, "");
    EXPECT_EQ(network.localPlayer().alias, "");
    EXPECT_EQ(network.localPlayer().playerNumber, 1);
    EXPECT_EQ(network.localPlayer().hostScore, -1);
    network.setPlayerName(network.localPlayer().playerId, "Again");
    EXPECT_EQ(network.localPlayer().alias, "Again");
    network.destroyService();  // twice is harmless
}

TEST(GameNetworkModel, TheNotificationQueueTakesOnlyTheThreeKinds) {
    NetworkProbe network;
    for (int kind : {-1, 3, 7}) EXPECT_FALSE(network.postNotification(std::make_unique<GameNetworkNotification>(kind)));
    EXPECT_FALSE(network.postNotification(nullptr));
    for (int kind : {0, 1, 2}) EXPECT_TRUE(network.postNotification(std::make_unique<GameNetworkNotification>(kind)));
}

TEST(GameNetworkModel, ErrorsAndRoomJoinsAreQueuedForTheNextUpdate) {
    NetworkProbe network;
    NetworkEventLog log;
    log.listenTo(network);
    std::string error;
    log.context = &error;
    log.hook = [](NetworkEventLog& self, DataEvent& event) {
        if (event.type == IGameNetwork::GAME_NETWORK_ERROR) *static_cast<std::string*>(self.context) = event.getString("error");
    };
    network.reportError("no room");
    network.onRoomJoined();
    EXPECT_TRUE(log.types.empty());
    network.update();
    EXPECT_EQ(log.types, (std::vector<int>{IGameNetwork::GAME_NETWORK_ERROR, IGameNetwork::GAME_NETWORK_ROOM_JOINED}));
    EXPECT_EQ(error, "no room");
}

// ---- The seam and its default instance ----

struct ModelCountedNetwork : GameNetwork {
    explicit ModelCountedNetwork(int* deleted) : deleted(deleted) {}
    ~ModelCountedNetwork() override { ++*deleted; }
    int* deleted;
};

TEST(GameNetworkSeam, TheDefaultIsTheEngineNetworkAnsweringAsAGameWithoutAPlatform) {
    ModelSeamScope restore;
    IGameNetwork::resetInstance();
    IGameNetwork* network = IGameNetwork::instance();
    EXPECT_EQ(network, &defaultGameNetwork());
    EXPECT_NE(dynamic_cast<GameNetwork*>(network), nullptr);
    EXPECT_EQ(network->getClassName(), "IGameNetwork");
    EXPECT_EQ(network->getMatchVersion(), "1.0");  // the first network of the process
    EXPECT_EQ(network->getKeyPrefix(), "gn_x_");
    const bool capabilities[] = {network->isServiceSupported(), network->hasPlatformLobby(),
                                 network->isLocalWifiAvailable(), network->isBluetoothAvailable(),
                                 network->isConnected(), network->isInRoom(), network->isLocalSession(),
                                 network->isInMatch(), network->isStartRequested(),
                                 network->supportsOnlineMatches(), network->supportsCustomGames(),
                                 network->supportsMoreThanTwoPlayers(), network->isRoomHost()};
    for (bool answer : capabilities) EXPECT_FALSE(answer);
    EXPECT_TRUE(network->supportsInvitations());
    EXPECT_EQ(network->getOtherPlayerId(0), "");
}

TEST(GameNetworkSeam, ReplacingDestroysTheInstalledNetworkAndResettingTheDefaultDoesNothing) {
    ModelSeamScope restore;
    IGameNetwork::resetInstance();
    const Reference defaultAlive(IGameNetwork::instance());
    IGameNetwork::resetInstance();
    EXPECT_TRUE(defaultAlive);
    EXPECT_EQ(IGameNetwork::instance(), defaultAlive.get());

    int deleted = 0;
    auto* first = new ModelCountedNetwork(&deleted);
    IGameNetwork::setInstance(first);
    EXPECT_EQ(IGameNetwork::instance(), first);
    IGameNetwork::setInstance(new ModelCountedNetwork(&deleted));
    EXPECT_EQ(deleted, 1);
    IGameNetwork::resetInstance();
    EXPECT_EQ(deleted, 2);
    EXPECT_TRUE(defaultAlive);
}

TEST(GameNetworkSeam, AChosenDefaultIsWhatResetReturnsToAndIsNeverDestroyed) {
    ModelSeamScope restore;
    int deleted = 0;
    ModelCountedNetwork chosen(&deleted);
    IGameNetwork::setDefaultInstance(&chosen);
    IGameNetwork::resetInstance();
    EXPECT_EQ(IGameNetwork::instance(), &chosen);
    IGameNetwork::setInstance(&chosen);
    IGameNetwork::resetInstance();
    EXPECT_EQ(deleted, 0);

    // An installed network made the default is no longer owned by the seam.
    auto* installed = new ModelCountedNetwork(&deleted);
    IGameNetwork::setInstance(installed);
    IGameNetwork::setDefaultInstance(installed);
    IGameNetwork::resetInstance();
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(IGameNetwork::instance(), installed);
    IGameNetwork::setDefaultInstance(&defaultGameNetwork());
    delete installed;
    EXPECT_EQ(deleted, 1);
}

TEST(GameNetworkSeam, LaterNetworksSpeakTheApplicationsVersion) {
    ModelDeviceScope device("box", "3.1.4");
    NetworkProbe later;
    EXPECT_EQ(later.getMatchVersion(), "3.1.4");
    later.setMatchVersion("140");
    EXPECT_EQ(later.getMatchVersion(), "140");
}

struct ModelRoomNetwork : GameNetwork {
    bool isInRoom() override { return true; }
    int32_t getRoundTripTime() override { return 120; }
    std::string getServiceName() override { return "Relay"; }
    bool supportsOnlineMatches() override { return true; }
    std::string getOtherPlayerName(int index) override { return "id" + std::to_string(index); }
};

TEST(GameNetworkSeam, TheNetworkStatusAndTheLobbyQueriesFollowTheCurrentNetwork) {
    ModelSeamScope restore;
    IGameNetwork::resetInstance();
    EXPECT_EQ(networkStatus().getServiceName(), "The Game Network");
    EXPECT_EQ(networkStatus().getRoundTripTime(), 0);
    EXPECT_FALSE(networkStatus().isInRoom());
    IGameNetwork::setInstance(new ModelRoomNetwork);
    EXPECT_EQ(networkStatus().getServiceName(), "Relay");
    EXPECT_EQ(networkStatus().getRoundTripTime(), 120);
    EXPECT_TRUE(networkStatus().isInRoom());
    EXPECT_TRUE(IGameNetwork::instance()->supportsMoreThanTwoPlayers());
    EXPECT_EQ(IGameNetwork::instance()->getOtherPlayerId(2), "id2");
    IGameNetwork::resetInstance();
    EXPECT_EQ(networkStatus().getRoundTripTime(), 0);
}

}  // namespace
}  // namespace keld
