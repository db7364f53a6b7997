#pragma once
// A GameNetwork whose platform answers are set by the test and whose calls
// into the operations other parts of the network fill (handshake, roster,
// sends, invitations, match end) are recorded in order, as text lines. The
// protected state is opened for the test to arrange and read. Also a
// listener that records every event dispatched on a network.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/network/GameNetwork.h"

namespace keld::test {

class NetworkProbe : public GameNetwork {
public:
    bool supported = false;
    bool connected = false;
    bool localSession = false;
    bool inMatch = false;
    bool pendingInvite = false;
    bool expectingPlayers = false;
    bool handshakeRunning = false;
    int32_t pendingMessage = 0;
    // acceptInviteQuietly arms the start time-out again with this many frames.
    int32_t retryFrames = 0;
    std::vector<std::string> calls;

    using GameNetwork::authenticated_;
    using GameNetwork::autoStart_;
    using GameNetwork::awaitedHostInfos_;
    using GameNetwork::connectedPeers_;
    using GameNetwork::connectionRequests_;
    using GameNetwork::availablePeers_;
    using GameNetwork::departedPlayers_;
    using GameNetwork::endingMatch_;
    using GameNetwork::groupPlayerCounts_;
    using GameNetwork::guestPlayer_;
    using GameNetwork::invitedMatch_;
    using GameNetwork::invitedPlayers_;
    using GameNetwork::loadingPromptState_;
    using GameNetwork::loadingTimeout_;
    using GameNetwork::loggedOutSeen_;
    using GameNetwork::loginCancelled_;
    using GameNetwork::matchStarted_;
    using GameNetwork::messageReliable_;
    using GameNetwork::nameOverrides_;
    using GameNetwork::networkKind_;
    using GameNetwork::numberedRoster_;
    using GameNetwork::playerCustomData_;
    using GameNetwork::players_;
    using GameNetwork::retryCount_;
    using GameNetwork::startRequested_;
    using GameNetwork::startTimeoutFrames_;

    // A record in the table, numbered.
    static GameNetworkPlayer* put(PlayerTable& table, const std::string& id, int number) {
        auto player = std::make_unique<GameNetworkPlayer>();
        player->playerId = id;
        player->playerNumber = static_cast<uint8_t>(number);
        player->platformNumber = 100 + number;
        GameNetworkPlayer* raw = player.get();
        table[id] = std::move(player);
        return raw;
    }

    bool isServiceSupported() override { return supported; }
    bool isConnected() override { return connected; }
    bool isLocalSession() override { return localSession; }
    bool isInMatch() override { return inMatch; }
    bool hasPendingInvite() override { return pendingInvite; }
    bool isExpectingPlayers() override { return expectingPlayers; }
    int32_t messageLength() override { return pendingMessage; }
    bool runMatchStart() override {
        if (handshakeRunning) calls.push_back("runMatchStart");
        return handshakeRunning;
    }
    void broadcastHostInfo() override { calls.push_back("broadcastHostInfo"); }
    void broadcastRoster() override { calls.push_back("broadcastRoster"); }
    void flushMessage() override { calls.push_back("flushMessage"); }
    void removeDepartedPlayer(const std::string& id) override { calls.push_back("removeDepartedPlayer " + id); }
    void clearRoster() override {
        calls.push_back("clearRoster");
        numberedRoster_.clear();
        players_.clear();
        departedPlayers_.clear();
    }
    void endMatch(int reason) override { calls.push_back("endMatch " + std::to_string(reason)); }
    bool acceptInviteQuietly() override {
        calls.push_back("acceptInviteQuietly");
        startTimeoutFrames_ = retryFrames;
        return true;
    }
    void clearInvite() override { calls.push_back("clearInvite"); }
    void setUpLocalPlayer() override { calls.push_back("setUpLocalPlayer"); }
    void platformAuthenticatePlayer() override { calls.push_back("platformAuthenticatePlayer"); }
    void platformShowAuthentication() override { calls.push_back("platformShowAuthentication"); }
    void onLocalPeersChanged() override { calls.push_back("onLocalPeersChanged"); }
};

// Records the type of every event dispatched on the network it listens to,
// and runs an optional hook per event.
struct NetworkEventLog : ReferenceObject {
    std::vector<int> types;
    // A probe's calls, when set: events are written there in turn with them.
    std::vector<std::string>* merged = nullptr;
    void (*hook)(NetworkEventLog&, DataEvent&) = nullptr;
    void* context = nullptr;

    void listenTo(GameNetwork& network) {
        network.addEventListenerForAll(SpecificFunctor(this, &NetworkEventLog::onEvent));
    }
    void onEvent(Event* event) {
        types.push_back(event->type);
        if (merged) merged->push_back("event " + std::to_string(event->type));
        if (hook) hook(*this, *static_cast<DataEvent*>(event));
    }
};

}  // namespace keld::test
