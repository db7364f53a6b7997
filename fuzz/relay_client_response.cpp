// A state byte (one of the states an answer can meet) and then any bytes as
// an operation answer (code, return code, debug message, parameter count,
// then a key byte and a typed value per parameter), read by the bounded
// reader and handed to a client in that state. The sanitizers catch any
// read outside the region, friend or statistics lists; the checks catch a
// state outside the client's table and more than one result per answer.
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzTarget.h"
#include "relay/client/Client.h"
#include "relay/common/DeSerializer.h"

namespace {

namespace RC = RelayKit::Common;
namespace LB = RelayKit::LoadBalancing;

class ResponseFuzzListener : public LB::Listener {
public:
    void onConnectResult(int, const RC::RelayString&, const RC::RelayString&, const RC::RelayString&) override {
        ++results;
    }
    void onCreateRoomResult(int, const RC::Hashtable&, const RC::Hashtable&, int, const RC::RelayString&) override {
        ++results;
    }
    void onJoinOrCreateRoomResult(int, const RC::Hashtable&, const RC::Hashtable&, int,
                                  const RC::RelayString&) override {
        ++results;
    }
    void onJoinRoomResult(int, const RC::Hashtable&, const RC::Hashtable&, int, const RC::RelayString&) override {
        ++results;
    }
    void onJoinRandomRoomResult(int, const RC::Hashtable&, const RC::Hashtable&, int,
                                const RC::RelayString&) override {
        ++results;
    }
    void onLeaveRoomResult(int, const RC::RelayString&) override { ++results; }
    void onJoinLobbyResult() override { ++results; }
    void onLeaveLobbyResult() override { ++results; }
    void onFindFriendsResult() override { ++results; }
    void onLobbyStatsResult(const LobbyStats&) override { ++results; }
    void onWebRpcResult(int, const RC::RelayString&, const RC::RelayString&, int,
                        const RC::Dictionary<RC::Object, RC::Object>&) override {
        ++results;
    }
    void onCustomOperationResult(const RC::OperationResponse&) override { ++results; }
    int results = 0;
};

class ResponseFuzzClient : public LB::Client {
public:
    ResponseFuzzClient(LB::Listener& listener, int state) : Client(listener, "app", "1") {
        // Friends asked and lobbies queried, so the answers have lists to
        // fill; a room for the game-server states.
        const RC::RelayString ids[] = {"a", "b"};
        friendIdsAsked_.append(ids[0]);
        friendIdsAsked_.append(ids[1]);
        lobbyStatsRequests_.append(LB::LobbyStatsRequest("l", 0));
        getCurrentRoom();
        pendingJoinKind_ = 253;
        state_ = state;
    }
};

bool readResponse(const uint8_t* data, size_t size, RC::OperationResponse*& out) {
    RC::DeSerializer reader(data, static_cast<unsigned int>(size));
    if (reader.bytesLeft() < 3) return false;
    const RC::nByte code = reader.popByte();
    const short returnCode = reader.popShort();
    out = new RC::OperationResponse(code, returnCode);
    RC::Object message;
    if (!reader.popObject(message)) return false;
    if (message.getType() == RC::TypeCode::STRING && message.getDimensions() == 0 && message.getData())
        out->setMessage(*static_cast<const RC::RelayString*>(message.getData()));
    if (reader.bytesLeft() < 2) return false;
    const short count = reader.popShort();
    if (count < 0) return false;
    for (short i = 0; i < count; ++i) {
        if (reader.bytesLeft() < 1) return false;
        const RC::nByte key = reader.popByte();
        RC::Object value;
        if (!reader.popObject(value)) return false;
        out->addParameter(key, value);
    }
    return true;
}

}  // namespace

KELD_FUZZ_TARGET(relay_client_response)(const uint8_t* data, size_t size) {
    static const int kStates[] = {3, 6, 8, 9, 12, 14, 15, 18, 20};
    if (size < 1 || size > 1 << 14) return 0;
    const int state = kStates[data[0] % (sizeof kStates / sizeof kStates[0])];
    RC::OperationResponse* response = nullptr;
    const bool read = readResponse(data + 1, size - 1, response);
    if (read) {
        ResponseFuzzListener listener;
        ResponseFuzzClient client(listener, state);
        client.onOperationResponse(*response);
        const int after = client.getState();
        if (after < 0 || after > 22 || after == 13 || after == 17) abort();
        if (listener.results > 1) abort();
    }
    delete response;
    return 0;
}
