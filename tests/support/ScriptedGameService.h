#pragma once
// A game service whose answers the test sets and whose calls are recorded in
// order as text lines ("authenticate", "presentView 2 cat 2", ...). What the
// service tells its listener the test either calls at once (listener()) or
// queues with later(), delivered by the next serve(). GameServiceScope makes
// a service current for its lifetime and puts the previous one back.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/network/IGameService.h"

namespace keld::test {

class ScriptedGameService : public IGameService {
public:
    struct Sent {
        GameServiceHandle handle = 0;
        bool overMatch = false;
        std::vector<uint8_t> bytes;
        std::vector<std::string> to;
        bool reliable = false;
    };

    // Answers.
    bool present = true;
    bool authenticated = false;
    GameServicePlayer player{"G:1", "Ann", "Ann Smith"};
    bool wifi = false;
    bool bluetooth = false;
    bool invitations = true;
    // Whether views (and the matchmaker) can be made.
    bool viewsMade = true;
    bool presenting = false;
    std::vector<std::string> matchIds;
    int32_t expectedPlayers = 0;
    bool sendSucceeds = true;
    GameServiceHandle nextLink = 11;
    std::string linkPeer = "local-peer";
    std::map<std::string, std::string> peerNames;

    // What happened.
    std::vector<std::string> calls;
    std::vector<Sent> sent;
    uint32_t lastLookup = 0;
    IGameServiceListener* listenerSet = nullptr;

    IGameServiceListener& listener() { return *listenerSet; }
    void later(std::function<void(IGameServiceListener&)> callback) { queued_.push_back(std::move(callback)); }
    // The calls recorded since the last take, then forgotten.
    std::vector<std::string> takeCalls() {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }

    void setListener(IGameServiceListener* listener) override { listenerSet = listener; }
    void serve() override {
        std::vector<std::function<void(IGameServiceListener&)>> due;
        due.swap(queued_);
        for (auto& callback : due) {
            if (listenerSet) callback(*listenerSet);
        }
    }

    bool isPresent() override { return present; }
    void authenticate() override { calls.push_back("authenticate"); }
    bool isAuthenticated() override { return authenticated; }
    GameServicePlayer localPlayer() override { return authenticated ? player : GameServicePlayer(); }
    void setInvitationHandler(bool installed) override {
        calls.push_back(std::string("invitationHandler ") + (installed ? "1" : "0"));
    }
    void loadFriendIds() override { calls.push_back("loadFriendIds"); }
    uint32_t loadPlayers(const std::vector<std::string>& ids) override {
        std::string line = "loadPlayers";
        for (const std::string& id : ids) line += " " + id;
        calls.push_back(line);
        return ++lastLookup;
    }
    void queryActivity(int32_t playerGroup) override { calls.push_back("queryActivity " + std::to_string(playerGroup)); }
    bool supportsInvitations() override { return invitations; }

    void addPlayersToMatch(const GameServiceMatchRequest& request) override {
        calls.push_back("addPlayersToMatch " + describe(request));
    }
    void findMatchForInvite() override { calls.push_back("findMatchForInvite"); }
    void findMatch(const GameServiceMatchRequest& request) override { calls.push_back("findMatch " + describe(request)); }
    bool presentMatchmaker(bool forInvite, const GameServiceMatchRequest& request) override {
        calls.push_back(std::string("presentMatchmaker ") + (forInvite ? "invite" : describe(request)));
        if (viewsMade) presenting = true;
        return viewsMade;
    }
    void finishMatchmaking() override { calls.push_back("finishMatchmaking"); }
    void cancelMatchmaking() override { calls.push_back("cancelMatchmaking"); }
    void releaseInvite() override { calls.push_back("releaseInvite"); }
    void cancelInvite(const std::string& playerId) override { calls.push_back("cancelInvite " + playerId); }

    std::vector<std::string> matchPlayerIds(GameServiceHandle) override { return matchIds; }
    int32_t matchExpectedPlayerCount(GameServiceHandle) override { return expectedPlayers; }
    bool sendToMatch(GameServiceHandle match, const uint8_t* bytes, int32_t length,
                     const std::vector<std::string>& playerIds, bool reliable) override {
        sent.push_back({match, true, std::vector<uint8_t>(bytes, bytes + length), playerIds, reliable});
        return sendSucceeds;
    }
    void disconnectMatch(GameServiceHandle match) override { calls.push_back("disconnectMatch " + std::to_string(match)); }

    bool isLocalWifiAvailable() override { return wifi; }
    bool isBluetoothAvailable() override { return bluetooth; }
    GameServiceHandle createLink(const std::string& sessionId, const std::string& displayName,
                                 GameServiceLinkMode mode) override {
        calls.push_back("createLink " + sessionId + " " + displayName + " " +
                        std::to_string(static_cast<int>(mode)));
        return nextLink++;
    }
    std::string linkPeerId(GameServiceHandle) override { return linkPeer; }
    std::string linkPeerName(GameServiceHandle, const std::string& peerId) override {
        const auto found = peerNames.find(peerId);
        return found == peerNames.end() ? peerId : found->second;
    }
    void setLinkAvailable(GameServiceHandle link, bool available) override {
        calls.push_back("setLinkAvailable " + std::to_string(link) + (available ? " 1" : " 0"));
    }
    void acceptPeer(GameServiceHandle link, const std::string& peerId) override {
        calls.push_back("acceptPeer " + std::to_string(link) + " " + peerId);
    }
    void denyPeer(GameServiceHandle link, const std::string& peerId) override {
        calls.push_back("denyPeer " + std::to_string(link) + " " + peerId);
    }
    void connectToPeer(GameServiceHandle link, const std::string& peerId, double) override {
        calls.push_back("connectToPeer " + std::to_string(link) + " " + peerId);
    }
    void disconnectPeer(GameServiceHandle link, const std::string& peerId) override {
        calls.push_back("disconnectPeer " + std::to_string(link) + " " + peerId);
    }
    void disconnectAllPeers(GameServiceHandle link) override {
        calls.push_back("disconnectAllPeers " + std::to_string(link));
    }
    bool sendToPeers(GameServiceHandle link, const uint8_t* bytes, int32_t length,
                     const std::vector<std::string>& peerIds, bool reliable) override {
        sent.push_back({link, false, std::vector<uint8_t>(bytes, bytes + length), peerIds, reliable});
        return sendSucceeds;
    }
    void releaseLink(GameServiceHandle link) override { calls.push_back("releaseLink " + std::to_string(link)); }

    void reportScore(const std::string& category, int64_t value) override {
        calls.push_back("reportScore " + category + " " + std::to_string(value));
    }
    void reportAchievement(const std::string& identifier, float percent) override {
        calls.push_back("reportAchievement " + identifier + " " + std::to_string(percent));
    }
    void loadAchievementDescriptions() override { calls.push_back("loadAchievementDescriptions"); }
    void loadAchievementProgress() override { calls.push_back("loadAchievementProgress"); }

    bool presentView(GameServiceView view, const std::string& category, int32_t timeScope) override {
        calls.push_back("presentView " + std::to_string(static_cast<int>(view)) + " '" + category + "' " +
                        std::to_string(timeScope));
        if (viewsMade) presenting = true;
        return viewsMade;
    }
    bool isPresenting() override { return presenting; }
    void dismissView() override {
        calls.push_back("dismissView");
        presenting = false;
    }

private:
    static std::string describe(const GameServiceMatchRequest& request) {
        std::string line = std::to_string(request.minPlayers) + "-" + std::to_string(request.maxPlayers) + " g" +
                           std::to_string(request.playerGroup) + " a" + std::to_string(request.playerAttributes);
        for (const std::string& id : request.invitees) line += " " + id;
        return line;
    }

    std::vector<std::function<void(IGameServiceListener&)>> queued_;
};

// The service current while the scope lives; the previous one after.
class GameServiceScope {
public:
    explicit GameServiceScope(IGameService* service) : previous_(currentGameService()) {
        setCurrentGameService(service);
    }
    ~GameServiceScope() { setCurrentGameService(previous_); }
    GameServiceScope(const GameServiceScope&) = delete;
    GameServiceScope& operator=(const GameServiceScope&) = delete;

private:
    IGameService* previous_;
};

}  // namespace keld::test
