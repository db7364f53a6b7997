#pragma once
// A GameNetwork whose room, session and match answers are set by the test and
// whose platform operations (invitations, nearby sessions, sends, the end of
// a match) are recorded in order as text lines, with a recorder of the events
// dispatched on it (with the keys the matchmaking and session events carry),
// and the process-wide state these tests touch put back afterwards: the top
// layer, the device, the reachability and the frame clock.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MatchProbe.h"
#include "engine/app/Device.h"
#include "engine/app/Reachability.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/core/os/FrameClock.h"
#include "engine/localisation/BuiltInLabels.h"
#include "engine/network/GameNetwork.h"
#include "tests/support/ServiceDoubles.h"

namespace keld::test {

class SessionProbe : public GameNetwork {
public:
    bool room = false;
    bool session = false;
    bool inMatch = false;
    // Players seeking each encoded group, handed over by queryActivity.
    std::map<int32_t, int32_t> seekers;
    std::vector<std::string> calls;
    // Messages sent: their bytes.
    std::vector<std::vector<uint8_t>> sent;

    using GameNetwork::authenticated_;
    using GameNetwork::autoStart_;
    using GameNetwork::awaitedHostInfos_;
    using GameNetwork::connectedPeers_;
    using GameNetwork::connectionRequests_;
    using GameNetwork::availablePeers_;
    using GameNetwork::expectedPlayers_;
    using GameNetwork::friendsRequest_;
    using GameNetwork::guestPlayer_;
    using GameNetwork::invitePending_;
    using GameNetwork::loadingPromptState_;
    using GameNetwork::localSessionMode_;
    using GameNetwork::matchmakerPending_;
    using GameNetwork::matchmakerShown_;
    using GameNetwork::matchRequestActive_;
    using GameNetwork::numberedRoster_;
    using GameNetwork::platformViewFree_;
    using GameNetwork::players_;
    using GameNetwork::playerGroup_;
    using GameNetwork::retryCount_;
    using GameNetwork::rosterLocked_;
    using GameNetwork::startRequested_;
    using GameNetwork::startState_;

    void setMatchCodeForTest(const std::string& code) { matchCode_ = code; }
    bool isInRoom() override { return room; }
    bool isLocalSession() override { return session; }
    bool isConnected() override { return room || session; }
    bool isInMatch() override { return inMatch; }

    void queryActivity(int group, float variant) override {
        calls.push_back("queryActivity " + std::to_string(group));
        for (const auto& [encoded, count] : seekers) groupPlayerCounts_[encoded] = count;
    }
    void endMatch(int reason) override {
        calls.push_back("endMatch " + std::to_string(reason));
        GameNetwork::endMatch(reason);
    }
    void startMatch(bool received) override {
        calls.push_back("startMatch");
        GameNetwork::startMatch(received);
    }
    void kickPlayer(const std::string& id) override { calls.push_back("kickPlayer " + id); }
    void platformClearInvite() override { calls.push_back("platformClearInvite"); }
    void platformCancelInvite(const std::string& id) override { calls.push_back("platformCancelInvite " + id); }
    std::string platformStartHostSession(const std::string& id, const std::string& alias) override {
        calls.push_back("host " + id + " " + alias);
        return "h";
    }
    std::string platformStartClientSession(const std::string& id, const std::string& alias) override {
        calls.push_back("client " + id + " " + alias);
        return "c";
    }
    std::string platformStartPeerSession(const std::string& id, const std::string& alias) override {
        calls.push_back("peer " + id + " " + alias);
        return "p";
    }
    void platformAcceptPeer(const std::string& peer) override { calls.push_back("platformAcceptPeer " + peer); }
    void platformDeclinePeer(const std::string& peer) override { calls.push_back("platformDeclinePeer " + peer); }
    void platformConnectToPeer(const std::string& peer) override { calls.push_back("platformConnectToPeer " + peer); }
    void platformDisconnectPeer(const std::string& peer) override {
        calls.push_back("platformDisconnectPeer " + peer);
    }
    void platformStopSession() override { calls.push_back("platformStopSession"); }
    void platformCloseSession() override { calls.push_back("platformCloseSession"); }
    void onLocalPeerEvent(const std::string& peer, const std::string& name, int state) override {
        calls.push_back("peerEvent " + peer + " " + std::to_string(state));
        GameNetwork::onLocalPeerEvent(peer, name, state);
    }
    void sendToAll(const uint8_t* message, int32_t length, bool) override {
        sent.emplace_back(message, message + length);
    }
};

// One dispatched event with the keys of the matchmaking and session events.
struct SessionEvent {
    int type = 0;
    std::string key;
    std::string value;
    int playerGroup = 0;
    bool operator==(const SessionEvent& other) const {
        return type == other.type && key == other.key && value == other.value;
    }
};

struct SessionEventLog : ReferenceObject {
    std::vector<SessionEvent> events;

    void listenTo(GameNetwork& network) {
        network.addEventListenerForAll(SpecificFunctor(this, &SessionEventLog::onEvent));
    }
    void onEvent(Event* event) {
        SessionEvent seen;
        seen.type = event->type;
        if (auto* data = dynamic_cast<DataEvent*>(event)) {
            for (const char* key : {"newPeer", "dcPeer", "serverLost", "playerId"}) {
                if (data->strings.find(key) != data->strings.end()) {
                    seen.key = key;
                    seen.value = data->getString(key);
                    break;
                }
            }
            seen.playerGroup = data->getInt("playerGroup");
        }
        events.push_back(seen);
    }
    std::vector<int> types() const {
        std::vector<int> out;
        for (const SessionEvent& e : events) out.push_back(e.type);
        return out;
    }
};

// The alerts on a recording top layer, the built-in labels, a device of the
// OS version, the reachability as set and a fresh frame clock; all back as
// they were at the end.
class SessionWorld {
public:
    explicit SessionWorld(const std::string& osVersion = "6.0")
        : savedDevice_(Device::instance()), savedLayer_(topLayerInterface()) {
        registerBuiltInLabels();
        device_.osVersion = osVersion;
        device_.appId = "skarnveld";
        device_.deviceName = "Dev";
        Device::setInstance(&device_);
        setTopLayerInterface(&layer);
        reachability = new SetReachability;
        reachability->wifi = true;
        IReachability::setInstance(reachability);
        resetFrameClock();
    }
    ~SessionWorld() {
        resetFrameClock();
        IReachability::resetInstance();
        setTopLayerInterface(savedLayer_);
        Device::setInstance(savedDevice_);
    }
    SessionWorld(const SessionWorld&) = delete;
    SessionWorld& operator=(const SessionWorld&) = delete;

    Device& device() { return device_; }
    // Owned by the seam.
    SetReachability* reachability = nullptr;
    RecordingTopLayer layer;

private:
    Device device_;
    Device* savedDevice_;
    ITopLayer* savedLayer_;
};

}  // namespace keld::test
