#pragma once
// A game network whose answers the test sets and whose events the test
// queues: update() delivers what was queued before it (events queued while
// delivering wait for the next update), as a platform network dispatches
// its queue on the game thread. Every request the lobby makes is recorded in
// `calls` as one line ("requestMatch 2 4 0 0.90", "endMatch 52" ...);
// endMatch in a room leaves it and dispatches 301 at once, as the shared
// network does.

#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/GameNetwork.h"
#include "engine/core/object/Event.h"

namespace keld::testing {

class ScriptedGameNetwork : public IGameNetwork {
public:
    // --- Answers ----------------------------------------------------------------------------
    bool authenticated = true;
    bool connected = false;
    bool inRoom = false;
    bool inMatch = false;
    bool startRequested = false;
    bool roomHost = false;
    bool rosterComplete = true;
    bool pendingInvite = false;
    bool invitations = true;
    bool customGames = true;
    bool moreThanTwo = true;
    bool acceptRequests = true;
    bool acceptPrepare = false;
    int32_t startState = kStartStateIdle;
    int32_t linkQuality = 100;
    std::string lastRegion = "us";
    std::string localAlias = "Me";
    // The room's other players, in order.
    std::vector<std::string> others;
    // Known players by id.
    std::map<std::string, GameNetworkPlayer> players;
    std::map<std::string, std::string> friendList;
    // Activity by group; a missing group answers -1.
    std::map<int32_t, int32_t> activity;
    std::vector<std::string> calls;

    // Adds a known player (display name and alias alike unless given).
    void addKnownPlayer(const std::string& id, const std::string& displayName, const std::string& alias = "") {
        GameNetworkPlayer& player = players[id];
        player.playerId = id;
        player.displayName = displayName;
        player.alias = alias.empty() ? displayName : alias;
    }
    // Enters a room with these other players.
    void enterRoom(std::vector<std::string> ids) {
        connected = inRoom = true;
        others = std::move(ids);
    }

    // --- Events -----------------------------------------------------------------------------
    DataEvent& queue(int id) {
        queued_.push_back(std::make_unique<DataEvent>(id));
        return *queued_.back();
    }
    DataEvent& queueReason(int reason) {
        DataEvent& event = queue(GAME_NETWORK_SESSION_ENDED);
        event.setInt("reason", reason);
        return event;
    }
    size_t queuedCount() const { return queued_.size(); }
    void update() override {
        std::deque<std::unique_ptr<DataEvent>> due;
        due.swap(queued_);
        for (auto& event : due) dispatch(*event);
    }
    // Whether the lobby's listener for the event is still there.
    bool listens(int id) const { return hasEventListener(id); }

    // --- What the lobby asks ---------------------------------------------------------------
    bool isAuthenticated(bool allowGuest) override { return authenticated; }
    std::string getServiceName() override { return "Test Network"; }
    std::string getLocalPlayerAlias() override { return localAlias; }
    bool isConnected() override { return connected; }
    bool isInRoom() override { return inRoom; }
    bool isInMatch() override { return inMatch; }
    bool isStartRequested() override { return startRequested; }
    bool isRoomHost() override { return roomHost; }
    bool isRosterComplete() override { return rosterComplete; }
    bool hasPendingInvite() override { return pendingInvite; }
    bool supportsInvitations() override { return invitations; }
    bool supportsCustomGames() override { return customGames; }
    bool supportsMoreThanTwoPlayers() override { return moreThanTwo; }
    int32_t getStartState() override { return startState; }
    int32_t getLinkQuality() override { return linkQuality; }
    int32_t otherPlayerCount() override { return int32_t(others.size()); }
    std::string getOtherPlayerId(int index) override {
        return index >= 0 && index < int(others.size()) ? others[size_t(index)] : std::string();
    }
    GameNetworkPlayer* findPlayerById(const std::string& id, bool includeAll) override {
        auto found = players.find(id);
        return found == players.end() ? nullptr : &found->second;
    }
    const std::map<std::string, std::string>& friends() override { return friendList; }
    std::string getLastRegion() override { return lastRegion; }
    std::string getRegionName(const std::string& code) override {
        static const std::map<std::string, std::string> names = {
            {"us", "USA, East"}, {"usw", "USA, West"}, {"eu", "Europe"}, {"asia", "Asia"}};
        auto found = names.find(code);
        return found == names.end() ? "???" : found->second;
    }
    std::string getNextRegion(const std::string& code) override {
        static const std::map<std::string, std::string> next = {
            {"us", "usw"}, {"usw", "eu"}, {"eu", "asia"}, {"asia", "us"}};
        auto found = next.find(code);
        return found == next.end() ? "us" : found->second;
    }
    int32_t groupActivity(int32_t group) override {
        auto found = activity.find(group);
        return found == activity.end() ? -1 : found->second;
    }

    // --- What the lobby requests -------------------------------------------------------------
    void setRegion(const std::string& region) override { calls.push_back("setRegion " + region); }
    void queryActivity(int group, float) override { calls.push_back("queryActivity " + std::to_string(group)); }
    bool requestMatch(int minPlayers, int maxPlayers, int group, float quality) override {
        char line[96];
        std::snprintf(line, sizeof line, "requestMatch %d %d %d %.2f", minPlayers, maxPlayers, group,
                      static_cast<double>(quality));
        calls.push_back(line);
        return acceptRequests;
    }
    bool findMatchWithCode(const std::string& code, int minPlayers, int maxPlayers, uint32_t group) override {
        calls.push_back("findMatchWithCode " + code + " " + std::to_string(minPlayers) + " " +
                        std::to_string(maxPlayers) + " " + std::to_string(group));
        return acceptRequests;
    }
    bool requestMatchWithFriends(const std::map<std::string, std::string>& invited, int minPlayers, int maxPlayers,
                                 int group, float) override {
        std::string line = "requestMatchWithFriends";
        for (const auto& [id, alias] : invited) line += " " + id;
        calls.push_back(line + " " + std::to_string(minPlayers) + " " + std::to_string(maxPlayers) + " " +
                        std::to_string(group));
        return acceptRequests;
    }
    bool prepareInvite() override {
        calls.push_back("prepareInvite");
        return acceptPrepare;
    }
    void startMatch(bool received) override { calls.push_back("startMatch " + std::to_string(received)); }
    void endMatch(int reason) override {
        calls.push_back("endMatch " + std::to_string(reason));
        if (!connected) return;
        connected = inRoom = false;
        others.clear();
        DataEvent left(GAME_NETWORK_SESSION_ENDED);
        left.setInt("reason", reason);
        dispatch(left);
    }
    void clearInvite() override { calls.push_back("clearInvite"); }
    void clearExpectedPlayers() override { calls.push_back("clearExpectedPlayers"); }
    void loadFriends() override { calls.push_back("loadFriends"); }
    void removePlayerFromMatch(const std::string& id) override { calls.push_back("removePlayerFromMatch " + id); }

    // The recorded calls that start with the word, in order.
    std::vector<std::string> callsOf(const std::string& word) const {
        std::vector<std::string> found;
        for (const std::string& call : calls) {
            if (call.compare(0, word.size(), word) == 0) found.push_back(call);
        }
        return found;
    }

private:
    std::deque<std::unique_ptr<DataEvent>> queued_;
};

}  // namespace keld::testing
