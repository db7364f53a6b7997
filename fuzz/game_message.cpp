// One arriving game-network message in a chosen phase from a chosen sender.
// Byte 0 picks the phase (roster phase awaiting two host infos, a nearby
// client, before the match, a begun match, a nearby host awaiting its two
// clients' host infos, a nearby peer connected to a host), byte 1 the sender
// (known, departed, unknown) and, in the nearby phases, the state of a peer
// report about the sender that follows the message; the rest is the message,
// handed to receiveMessage and followed by an update. Whatever the bytes: no
// delivered data runs past the message, one sender holds at most one
// message, a dropped message is neither delivered nor held, outside a nearby
// client or connected peer nobody's roster changes, a roster taken numbers
// its players 1 to N, and the peer tables hold plain ASCII names.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/Functor.h"
#include "engine/network/GameNetwork.h"
#include "fuzz/FuzzTarget.h"

namespace keld {
namespace {

class FuzzMessageNetwork : public GameNetwork {
public:
    bool room = true;
    bool nearby = false;

    bool isConnected() override { return room || nearby; }
    bool isInRoom() override { return room; }
    bool isLocalSession() override { return nearby; }
    bool isInMatch() override { return isConnected() && matchStarted_; }
    int32_t otherPlayerCount() override { return static_cast<int32_t>(players_.size()); }
    int32_t matchPlayerCount() override { return otherPlayerCount(); }

    void arrange(int phase) {
        localPlayer_.playerId = "me";
        localPlayer_.alias = "Me";
        addPlayer("known", "Known", -1, false);
        addPlayer("other", "Other", -1, false);
        addPlayer("departed", "Gone", -1, false);
        buildNumberedRoster();
        departedPlayers_["departed"] = std::move(players_["departed"]);
        players_.erase("departed");
        switch (phase) {
            case 0:
                startRequested_ = true;
                awaitedHostInfos_ = 2;
                break;
            case 1:
                room = false;
                nearby = true;
                localSessionMode_ = 1;
                awaitedHostInfos_ = 1;
                break;
            case 2:
                break;
            case 3:
                startRequested_ = true;
                matchStarted_ = true;
                break;
            case 4:
                room = false;
                nearby = true;
                localSessionMode_ = 0;
                connectedPeers_ = {{"known", "Known"}, {"other", "Other"}};
                onLocalPeersChanged();
                startRequested_ = true;
                awaitedHostInfos_ = 2;
                break;
            default:
                room = false;
                nearby = true;
                localSessionMode_ = 3;
                awaitedHostInfos_ = 1;
                break;
        }
    }
    // Numbers 1 to N, each once.
    bool numberedInOrder() const {
        std::vector<int> seen;
        for (const auto& [id, player] : numberedRoster_) {
            if (!player) return false;
            seen.push_back(player->playerNumber);
        }
        std::sort(seen.begin(), seen.end());
        for (size_t i = 0; i < seen.size(); ++i) {
            if (seen[i] != static_cast<int>(i) + 1) return false;
        }
        return true;
    }
    bool plainPeerNames() const {
        for (const PeerTable* table : {&availablePeers_, &connectedPeers_, &connectionRequests_}) {
            for (const auto& [peer, name] : *table) {
                for (unsigned char c : name) {
                    if (c >= 0x80) return false;
                }
            }
        }
        return true;
    }
    std::map<std::string, int> numbers() const {
        std::map<std::string, int> out;
        for (const auto& [id, player] : numberedRoster_) out[id] = player ? player->playerNumber : -1;
        return out;
    }
    int64_t drops() const {
        int64_t n = 0;
        for (int r = 0; r < static_cast<int>(GameNetworkDrop::Count); ++r) {
            n += droppedCount(static_cast<GameNetworkDrop>(r));
        }
        return n;
    }
};

struct DeliveredCheck : ReferenceObject {
    int32_t length = 0;
    int delivered = 0;
    void onEvent(Event* event) {
        if (event->type != IGameNetwork::GAME_NETWORK_DATA_RECEIVED) return;
        const auto* data = static_cast<DataEvent*>(event);
        const int32_t size = data->getInt("dataSize");
        if (size < 0 || size > length - 12 || (size > 0 && !data->getPointer("data"))) std::abort();
        ++delivered;
    }
};

}  // namespace
}  // namespace keld

KELD_FUZZ_TARGET(game_message)(const uint8_t* data, size_t size) {
    using namespace keld;
    if (size < 2) return 0;
    const int phase = data[0] % 6;
    const bool nearbyPhase = phase >= 4;
    static const char* const kSenders[] = {"known", "departed", "unknown"};
    const std::string sender = kSenders[data[1] % 3];
    const uint8_t* message = data + 2;
    const int32_t length = static_cast<int32_t>(std::min<size_t>(size - 2, 1 << 20));

    DeliveredCheck check;
    check.length = length;
    FuzzMessageNetwork network;
    network.arrange(phase);
    network.addEventListenerForAll(SpecificFunctor(&check, &DeliveredCheck::onEvent));
    const std::map<std::string, int> roster = network.numbers();
    const int64_t dropsBefore = network.drops();

    // A copy of exactly the message's bytes, so a read past it is a sanitizer report.
    std::vector<uint8_t> bytes(message, message + length);
    network.receiveMessage(sender, bytes.empty() ? nullptr : bytes.data(), length);
    const size_t held = network.heldMessageCount();
    // Only a nearby client or connected peer takes a roster from a message;
    // a host's changes only through its own peer reports.
    const bool takesRosters = phase == 1 || phase == 5;
    const std::map<std::string, int> rosterAfterMessage = network.numbers();
    if (nearbyPhase) {
        // States -1 to 6 (unknown ones included), the name from the message.
        const int state = static_cast<int>(data[1] / 3 % 8) - 1;
        const std::string name(reinterpret_cast<const char*>(message), std::min<size_t>(length, 16));
        network.onLocalPeerEvent(sender, name, state);
        if (!network.plainPeerNames()) std::abort();
    }
    network.update();

    const int64_t dropped = network.drops() - dropsBefore;
    if (dropped > 1 || held > 1) std::abort();
    if (dropped == 1 && (check.delivered != 0 || held != 0)) std::abort();
    if (check.delivered > 1) std::abort();
    if (!takesRosters && rosterAfterMessage != roster) std::abort();
    if (!takesRosters && !nearbyPhase && network.numbers() != roster) std::abort();
    if (!network.numberedInOrder()) std::abort();
    // The beginning a last host info schedules dies with the network.
    globalDelayObject().cancelDelayedCallsOf(&network);
    return 0;
}
