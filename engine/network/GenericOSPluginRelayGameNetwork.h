#pragma once
// The game network of online matches: IGameNetwork over the relay service.
// Matchmaking becomes relay rooms (an automatic match joins or creates a
// room with the same properties; a named game the room named after its
// code), the roster comes from the room's players, every message travels as
// relay event 1, and three small events carry round-trip times (2), kicks
// (3) and player names (4). The network also measures the four probe
// regions one by one and keeps the best and the last in the save store.
//
// Everything runs on the game thread: the relay client's callbacks happen
// inside update's receive step.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/network/IOSPluginGameNetwork.h"
#include "relay/common/Hashtable.h"

namespace RelayKit::Common {
class Object;
}

namespace keld {

class KeldRelayClient;
class KeldRelayListener;

// Relay events dropped on arrival, by reason.
enum class RelayEventDrop : int {
    // Event 1 not a byte array, or shorter than a message header, or longer
    // than the largest message.
    MalformedMessage = 0,
    // Event 4 not 32 bytes, or without a NUL.
    MalformedName,
    // Event 3 naming this device from a player other than the room's master.
    ForgedKick,
    Count
};

class GenericOSPluginRelayGameNetwork : public IOSPluginGameNetwork {
public:
    // The relay events of the network.
    static constexpr uint8_t kEventMessage = 1;
    static constexpr uint8_t kEventRoundTrip = 2;
    static constexpr uint8_t kEventKick = 3;
    static constexpr uint8_t kEventName = 4;
    // Event 4's array: the alias, NUL-padded.
    static constexpr int32_t kNameBytes = 32;
    static constexpr int32_t kMaxRelayMessageSize = 1136;
    // Match-end reasons of the relay.
    static constexpr int kReasonRoomFailed = 52;
    static constexpr int kReasonKicked = 53;
    static constexpr int kReasonConnectionLost = 54;
    // The relay's match start waits this long instead of a link test.
    static constexpr float kStartSeconds = 1.1f;
    // A probe step that could not measure its region.
    static constexpr int32_t kUnreachableRegion = INT32_MAX;
    // The random join's answer when no open room matches.
    static constexpr int kNoMatchingRoom = 32760;

    GenericOSPluginRelayGameNetwork();
    ~GenericOSPluginRelayGameNetwork() override;

    // ---- IGameNetwork ----
    int32_t maxLargeMessageSize() override { return kMaxLargeMessageSize; }
    int32_t maxMessageSize() override { return kMaxRelayMessageSize; }
    int32_t currentMessageSizeLimit() override;
    int32_t serverTime() override;
    bool isConnected() override;
    bool isInRoom() override;
    bool supportsOnlineMatches() override { return true; }
    void queryActivity(int, float) override {}
    bool supportsInvitations() override { return false; }
    bool supportsCustomGames() override { return true; }
    int32_t otherPlayerCount() override { return roomPlayerCount_ - 1; }
    // The start waits for every other player's report, and a failed start reopens the room.
    int32_t matchPlayerCount() override { return otherPlayerCount(); }
    void setPingQuality(float) override { pingQuality_ = 0.0f; }
    std::string getOtherPlayerName(int index) override;
    std::string getBestRegion() override;
    std::string getLastRegion() override;
    std::string getRegionName(const std::string& code) override;
    std::string getNextRegion(const std::string& code) override;
    void startRegionProbe(bool force) override;
    bool isProbingRegions() override { return !probingRegion_.empty(); }
    void endMatch(int reason) override;
    void update() override;
    void tick() override;
    void onPeerEvent(int state, const std::string& playerId, bool allConnected) override;
    void startMatch(bool received) override;
    void buildNumberedRoster() override;
    void onRosterApplied() override;
    void beginMatchStart() override;
    void finishMatchStart() override;
    void sendToPlayers(const uint8_t* message, int32_t length, const std::vector<std::string>& playerIds,
                       bool reliable) override;
    void sendToAll(const uint8_t* message, int32_t length, bool reliable) override;
    void kickPlayer(const std::string& playerId) override;
    void cancelMatchmaking() override;
    void setUpLocalPlayer() override;
    void leaveRoom(bool flag) override;
    void exchangeHostInfo() override;
    void autoMatch(int minPlayers, int maxPlayers, int group) override;
    void joinNamedGame(const std::string& matchCode, int minPlayers, int maxPlayers, int group) override;
    // Whether the name server's host can be reached.
    bool canReachMatchService() override;

    // ---- Own operations ----
    virtual void resetRelayConnection(int reason);
    virtual void rebuildRoster();
    virtual void onConnectFailed();
    virtual void onPlayerJoinedRoom(const std::string& name, int number, int count);
    virtual void onPlayerLeftRoom(const std::string& name, int number);
    virtual void holdMessage(int number, const uint8_t* bytes, int32_t length);
    virtual void probeNextRegion();

    // ---- What the listener hands on ----
    void onCustomEvent(int number, uint8_t code, const RelayKit::Common::Object& content);
    void onJoinRandomRoomResult(int errorCode);
    // A room request failed (reason 52): a probe step that met it goes on
    // with the next region.
    void onRoomRequestFailed();

    // ---- Inspection ----
    KeldRelayClient& relayClient() { return *client_; }
    int32_t roomPlayerCount() const { return roomPlayerCount_; }
    bool isMatchRequestPending() const { return matchRequestPending_; }
    const std::map<int32_t, int32_t>& roundTripTimes() const { return roundTripTimes_; }
    const std::map<int32_t, std::vector<uint8_t>>& heldRelayMessages() const { return heldRelayMessages_; }
    const std::map<std::string, int32_t>& regionPings() const { return regionPings_; }
    const std::string& probingRegion() const { return probingRegion_; }
    const RelayKit::Common::Hashtable& roomFilter() const { return roomFilter_; }
    int64_t relayDropCount(RelayEventDrop reason) const;
    // The room name of a named game with this network's version and platform.
    std::string namedGameRoom(const std::string& matchCode, int group);
    // The name server's host, without its port.
    static std::string nameServerHost(const std::string& address);
    // Save keys of the regions.
    static constexpr const char* kBestRegionKey = "bestRelayServer";
    static constexpr const char* kLastRegionKey = "lastRelayServer";

protected:
    void servePlatformRequests() override;

    // The relay name of a room player, as UTF-8 (empty when none).
    std::string roomPlayerName(int number);
    bool rosterPlayerLeftRoom();
    // Every relay event leaves through these two.
    virtual void raiseInt(uint8_t code, int32_t value, bool reliable);
    virtual void raiseBytes(uint8_t code, const uint8_t* bytes, int32_t length, bool reliable, const int* targets,
                    int targetCount, uint8_t channel);
    void receiveStep();
    void connectionStep();
    void measureRoundTrip();
    void onFinishMatchStartCall() { finishMatchStart(); }
    void onProbeNextRegionCall() { probeNextRegion(); }
    void dropRelay(RelayEventDrop reason) { ++relayDrops_[static_cast<int>(reason)]; }

    // The listener first: the client refers to it until its own end.
    std::unique_ptr<KeldRelayListener> listener_;
    std::unique_ptr<KeldRelayClient> client_;
    std::map<int32_t, int32_t> roundTripTimes_;
    std::map<int32_t, std::vector<uint8_t>> heldRelayMessages_;
    int32_t roomPlayerCount_ = 0;
    bool matchRequestPending_ = false;
    RelayKit::Common::Hashtable roomFilter_;
    // Sent as "grN"; nothing sets it.
    std::string groupName_;
    std::map<std::string, int32_t> regionPings_;
    std::string probingRegion_;
    // The region being probed could not be measured.
    bool probeStepFailed_ = false;
    int64_t relayDrops_[static_cast<int>(RelayEventDrop::Count)] = {};
};

}  // namespace keld
