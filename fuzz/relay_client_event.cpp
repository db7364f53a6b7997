// Any bytes as the body of a relay event (code, parameter count, then a key
// byte and a typed value per parameter), read by the bounded reader and
// handed to a client in a room of players 1 (local), 2 (master) and 3 with
// a ten-room lobby list. The sanitizers catch any read outside a list or a
// freed player; the checks catch a local player replaced or renumbered and
// lists that fall out of step.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzTarget.h"
#include "relay/client/Client.h"
#include "relay/common/DeSerializer.h"

namespace {

namespace RC = RelayKit::Common;
namespace LB = RelayKit::LoadBalancing;

class ClientEventFuzzClient : public LB::Client {
public:
    explicit ClientEventFuzzClient(LB::Listener& listener) : Client(listener, "app", "1") {
        LB::MutableRoom& room = getCurrentRoom();
        remakeLocalPlayer(1);
        room.addLocalPlayer(&getLocalPlayer());
        room.storePlayer(2, RC::Hashtable());
        room.storePlayer(3, RC::Hashtable());
        room.setMasterClient(2);
        RC::Hashtable rooms;
        for (int i = 0; i < 10; ++i) rooms.put(RC::RelayString(("r" + std::to_string(i)).c_str()), RC::Hashtable());
        RC::EventData::Parameters p;
        p.put(222, RC::Object(RC::ValueObject<RC::Hashtable>(rooms)));
        onEvent(RC::EventData(230, p));
        state_ = LB::ClientState::InRoom;
    }
};

// The bounded reader as the peer uses it; false when the body ends early.
bool readClientEvent(const uint8_t* data, size_t size, RC::nByte& code, RC::EventData::Parameters& parameters) {
    RC::DeSerializer reader(data, static_cast<unsigned int>(size));
    if (reader.bytesLeft() < 3) return false;
    code = reader.popByte();
    const short count = reader.popShort();
    if (count < 0) return false;
    for (short i = 0; i < count; ++i) {
        if (reader.bytesLeft() < 1) return false;
        const RC::nByte key = reader.popByte();
        RC::Object value;
        if (!reader.popObject(value)) return false;
        parameters.put(key, value);
    }
    return true;
}

}  // namespace

KELD_FUZZ_TARGET(relay_client_event)(const uint8_t* data, size_t size) {
    if (size > 1 << 14) return 0;
    RC::nByte code = 0;
    RC::EventData::Parameters parameters;
    if (!readClientEvent(data, size, code, parameters)) return 0;
    LB::Listener listener;
    ClientEventFuzzClient client(listener);
    const LB::MutablePlayer* local = &client.getLocalPlayer();
    client.onEvent(RC::EventData(code, parameters));
    const LB::MutableRoom& room = client.getCurrentRoom();
    if (&client.getLocalPlayer() != local || local->getNumber() != 1) abort();
    if (room.getPlayerCount() != room.getPlayers().getSize()) abort();
    if (client.getRoomList().getSize() != client.getRoomNameList().getSize()) abort();
    for (unsigned int i = 0; i < room.getPlayers().getSize(); ++i) room.getPlayers()[i]->toString(true, true);
    room.toString(true, true, true);
    return 0;
}
