// A relay number byte, a code byte (events 1 to 4) and then any bytes read
// as a typed value by the bounded reader, handed to the relay game network
// as an arriving event, in a room with a roster of three: this device (1),
// the room's master (2) and a third player (3). The sanitizers catch any read
// past the content; the checks catch a message that reaches the game from
// this device or from a player outside the roster, and more held messages
// than relay players that sent one.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "engine/network/GenericOSPluginRelayGameNetwork.h"
#include "engine/network/KeldRelayClient.h"
#include "fuzz/FuzzTarget.h"
#include "relay/common/DeSerializer.h"

namespace {

namespace RC = RelayKit::Common;

class GameEventFuzzNetwork : public keld::GenericOSPluginRelayGameNetwork {
public:
    GameEventFuzzNetwork() {
        localPlayer_.playerId = "me";
        localPlayer_.playerNumber = 1;
        localPlayer_.platformNumber = 1;
        client_->getCurrentRoom().setMasterClient(2);
    }
    // The roster of three, nothing held.
    void reset() {
        heldRelayMessages_.clear();
        roundTripTimes_.clear();
        clearRoster();
        for (int number : {2, 3}) {
            keld::GameNetworkPlayer* player = addPlayer("p" + std::to_string(number), "", -1, false);
            player->playerNumber = static_cast<uint8_t>(number);
            player->platformNumber = number;
        }
        senders.clear();
    }
    // Everything this input made is let go, so no input seems to leak.
    void finish() {
        heldRelayMessages_.clear();
        roundTripTimes_.clear();
        nameOverrides_.clear();
        leftPlayers_.clear();
        clearRoster();
        GameNetwork::update();
        senders.clear();
    }
    void receiveMessage(const std::string& sender, const uint8_t*, int32_t length) override {
        const keld::GameNetworkPlayer* player = findPlayerById(sender, false);
        if (!player || player == &localPlayer_ || length < 12) std::abort();
    }
    // Nothing leaves: there is no connection.
    void raiseInt(uint8_t, int32_t, bool) override {}
    void raiseBytes(uint8_t, const uint8_t*, int32_t, bool, const int*, int, uint8_t) override {}
    std::set<int> senders;
};

}  // namespace

KELD_FUZZ_TARGET(relay_game_event)(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1u << 17)) return 0;
    static GameEventFuzzNetwork* network = new GameEventFuzzNetwork();  // never destroyed
    network->reset();
    // Numbers 0 to 5: the roster's, this device's and strangers'.
    const int number = data[0] % 6;
    const auto code = static_cast<uint8_t>(1 + data[1] % 4);
    RC::DeSerializer reader(data + 2, static_cast<unsigned int>(size - 2));
    RC::Object content;
    if (size > 2 && !reader.popObject(content)) return 0;
    network->senders.insert(number);
    network->onCustomEvent(number, code, content);
    network->onCustomEvent(number, code, content);
    if (network->heldRelayMessages().size() > network->senders.size()) std::abort();
    network->onRosterApplied();
    network->finish();
    return 0;
}
