#pragma once
// A load-balancing client for tests: its listener records every callback as
// one short line, its puncher records the punches asked for, and the
// property requests it would send are counted. `enterRoom` gives it a room
// of players 1 (local), 2 (master) and 3.

#include <memory>
#include <string>
#include <vector>

#include "relay/client/Client.h"
#include "relay/client/RequestText.h"

namespace client_harness {

namespace RC = RelayKit::Common;
namespace LB = RelayKit::LoadBalancing;
using relay_request_text::narrow;
using relay_request_text::tableOf;

class RecordingListener : public LB::Listener {
public:
    void debugOutput(int level, const RC::RelayString& line) override { lines.emplace_back(level, narrow(line)); }
    void onPlayerJoined(int number, const RC::RelayVector<int>& numbers, const LB::Player& player) override {
        std::string list;
        for (unsigned int i = 0; i < numbers.getSize(); ++i) list += (i ? "," : "") + std::to_string(numbers[i]);
        calls.push_back("joined " + std::to_string(number) + " [" + list + "] " + std::to_string(player.getNumber()));
        lastJoined = &player;
    }
    void onPlayerLeft(int number, bool inactive) override {
        calls.push_back("left " + std::to_string(number) + (inactive ? " inactive" : ""));
    }
    void onCustomEvent(int sender, RC::nByte code, const RC::Object& content) override {
        calls.push_back("custom " + std::to_string(sender) + " " + std::to_string(code) + " " +
                        relay_request_text::of(content));
        lastContent = &content;
    }
    void onRoomListChanged() override { calls.push_back("roomList"); }
    void onRoomPropertiesChanged(const RC::Hashtable& changed) override {
        calls.push_back("roomProps " + tableOf(changed));
    }
    void onPlayerPropertiesChanged(int number, const RC::Hashtable& changed) override {
        calls.push_back("playerProps " + std::to_string(number) + " " + tableOf(changed));
    }
    void onAppStatsChanged() override { calls.push_back("appStats"); }
    void onLobbyStatsChanged(const LobbyStats& stats) override {
        std::string text = "lobbyStats";
        for (unsigned int i = 0; i < stats.getSize(); ++i) text += " " + narrow(stats[i].toString());
        calls.push_back(text);
    }
    void onCacheSliceIndexChanged(int index) override { calls.push_back("slice " + std::to_string(index)); }
    void onMasterClientSwitched(int to, int from) override {
        calls.push_back("master " + std::to_string(to) + " " + std::to_string(from));
    }
    void onTokenReceived(const RC::RelayString& token) override { calls.push_back("token " + narrow(token)); }
    void onConnectionError(int code) override { calls.push_back("connectionError " + std::to_string(code)); }
    void onClientError(int code) override { calls.push_back("clientError " + std::to_string(code)); }
    void onWarning(int code) override { calls.push_back("warning " + std::to_string(code)); }
    void onServerError(int code) override { calls.push_back("serverError " + std::to_string(code)); }
    void onDisconnected() override { calls.push_back("disconnected"); }
    void onConnectResult(int code, const RC::RelayString& text, const RC::RelayString& region,
                         const RC::RelayString& cluster) override {
        calls.push_back("connect " + std::to_string(code) + " " + narrow(text) + "|" + narrow(region) + "|" +
                        narrow(cluster));
    }
    void onRegionsReceived(const Strings& codes, const Strings& servers) override {
        std::string text = "regions";
        for (unsigned int i = 0; i < codes.getSize(); ++i) text += " " + narrow(codes[i]);
        calls.push_back(text + " /" + std::to_string(servers.getSize()));
    }
    void onAuthenticationStep(const RC::Dictionary<RC::RelayString, RC::Object>&) override {
        calls.push_back("authStep");
    }
    void onJoinLobbyResult() override { calls.push_back("joinLobby"); }
    void onLeaveLobbyResult() override { calls.push_back("leaveLobby"); }
    void onFindFriendsResult() override { calls.push_back("friends"); }
    void onCreateRoomResult(int number, const RC::Hashtable& room, const RC::Hashtable& players, int code,
                            const RC::RelayString& text) override {
        result("create", number, room, players, code, text);
    }
    void onJoinOrCreateRoomResult(int number, const RC::Hashtable& room, const RC::Hashtable& players, int code,
                                  const RC::RelayString& text) override {
        result("joinOrCreate", number, room, players, code, text);
    }
    void onJoinRoomResult(int number, const RC::Hashtable& room, const RC::Hashtable& players, int code,
                          const RC::RelayString& text) override {
        result("join", number, room, players, code, text);
    }
    void onJoinRandomRoomResult(int number, const RC::Hashtable& room, const RC::Hashtable& players, int code,
                                const RC::RelayString& text) override {
        result("random", number, room, players, code, text);
    }
    // "kind number code": the tables and text are kept apart.
    void result(const std::string& kind, int number, const RC::Hashtable& room, const RC::Hashtable& players,
                int code, const RC::RelayString& text) {
        calls.push_back(kind + " " + std::to_string(number) + " " + std::to_string(code));
        lastRoomTable = tableOf(room);
        lastPlayerTable = tableOf(players);
        lastText = narrow(text);
    }
    void onLobbyStatsResult(const LobbyStats& stats) override {
        std::string text = "lobbyStatsResult";
        for (unsigned int i = 0; i < stats.getSize(); ++i) text += " " + narrow(stats[i].toString());
        calls.push_back(text);
    }
    void onLeaveRoomResult(int code, const RC::RelayString& text) override {
        calls.push_back("leaveRoom " + std::to_string(code) + " " + narrow(text));
    }
    void onWebRpcResult(int code, const RC::RelayString&, const RC::RelayString& path, int result,
                        const RC::Dictionary<RC::Object, RC::Object>&) override {
        calls.push_back("webRpc " + std::to_string(code) + " " + narrow(path) + " " + std::to_string(result));
    }
    void onCustomOperationResult(const RC::OperationResponse& response) override {
        calls.push_back("operation " + std::to_string(response.operationCode()));
    }

    bool hasLine(int level, const std::string& text) const {
        for (const auto& [l, line] : lines)
            if (l == level && line.find(text) != std::string::npos) return true;
        return false;
    }
    bool anyLineHas(const std::string& text) const {
        for (const auto& entry : lines)
            if (entry.second.find(text) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> calls;
    std::vector<std::pair<int, std::string>> lines;
    std::string lastRoomTable, lastPlayerTable, lastText;
    const LB::Player* lastJoined = nullptr;
    const RC::Object* lastContent = nullptr;
};

class RecordingPuncher : public LB::Internal::PuncherClient {
public:
    using PuncherClient::PuncherClient;
    bool startPunch(int number) override {
        punches.push_back(number);
        return false;
    }
    bool processRelayPackage(const std::vector<RC::nByte>& package, int sender) override {
        packages.emplace_back(package, sender);
        return false;
    }
    std::vector<int> punches;
    std::vector<std::pair<std::vector<RC::nByte>, int>> packages;
};

class TestClient : public LB::Client {
public:
    explicit TestClient(LB::Listener& listener, RC::nByte regionSelectionMode = 0, RC::nByte protocol = 0)
        : Client(listener, "app-id-1", "1.0", protocol, false, regionSelectionMode) {
        auto recording = std::make_unique<RecordingPuncher>(this, &listener, logger_);
        puncher = recording.get();
        puncherClient_ = std::move(recording);
    }
    using Client::applyTables;
    using Client::remakeLocalPlayer;

    bool opSetPlayerProperties(int number, const RC::Hashtable& properties, const RC::Hashtable& expected,
                               const LB::WebFlags& webFlags) override {
        playerRequests.push_back(std::to_string(number) + " " + tableOf(properties));
        return Client::opSetPlayerProperties(number, properties, expected, webFlags);
    }
    bool opSetRoomProperties(const RC::Hashtable& properties, const RC::Hashtable& expected,
                             const LB::WebFlags& webFlags) override {
        roomRequests.push_back(tableOf(properties));
        return Client::opSetRoomProperties(properties, expected, webFlags);
    }

    void setState(int state) { state_ = state; }
    void setMasterAddress(const RC::RelayString& address) { masterServerAddress_ = address; }
    int pendingJoinErrorCode() const { return pendingJoinErrorCode_; }
    const RC::RelayString& pendingJoinErrorText() const { return pendingJoinErrorText_; }
    bool rejoining() const { return rejoin_; }
    void setGameServerAddress(const RC::RelayString& address) { gameServerAddress_ = address; }
    // Players 1 (local), 2 (master) and 3, in room state.
    void enterRoom(RC::nByte directMode = 0) {
        LB::MutableRoom& room = getCurrentRoom();
        remakeLocalPlayer(1);
        room.addLocalPlayer(&getLocalPlayer());
        room.storePlayer(2, RC::Hashtable());
        room.storePlayer(3, RC::Hashtable());
        RC::Hashtable table;
        table.put(RC::nByte{244}, directMode);
        table.put(RC::nByte{248}, 2);
        room.applyProperties(table);
        setState(LB::ClientState::InRoom);
    }
    std::vector<int> playerNumbers() {
        std::vector<int> out;
        const auto& players = getCurrentRoom().getPlayers();
        for (unsigned int i = 0; i < players.getSize(); ++i) out.push_back(players[i]->getNumber());
        return out;
    }

    RecordingPuncher* puncher = nullptr;
    std::vector<std::string> playerRequests;
    std::vector<std::string> roomRequests;
};

}  // namespace client_harness
