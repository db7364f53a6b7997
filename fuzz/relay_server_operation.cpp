// Any bytes as request bodies to our relay server's rooms: two players are
// authenticated and in a room of two on the game server, then records of a
// 2-byte length (top bit: which player sends) and that many bytes are read
// as request bodies and handled. The rooms' step runs after each.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/FuzzTarget.h"
#include "relay/client/Requests.h"
#include "relay/common/DeSerializer.h"
#include "relay/common/ValueObject.h"
#include "relay/server/RoomService.h"

namespace {

namespace RS = RelayKit::Server;

class RelayRoomsFuzzSink : public RS::RoomService::Sink {
public:
    void sendMessage(uint32_t, uint8_t type, std::vector<uint8_t> body, uint8_t, bool, bool) override {
        if (type != 3 || body.size() < 3) return;
        // The first parameter string of a response: the token of the
        // authentication.
        uint8_t code = 0;
        RS::Messages::Parameters p;
        RelayKit::Common::DeSerializer reader(body.data(), static_cast<unsigned int>(body.size()));
        reader.popByte();
        reader.popShort();
        RelayKit::Common::Object message;
        reader.popObject(message);
        const short count = reader.popShort();
        for (short i = 0; i < count && reader.bytesLeft() > 0; ++i) {
            const uint8_t key = reader.popByte();
            RelayKit::Common::Object value;
            if (!reader.popObject(value)) break;
            if (key == 221) token = RS::Messages::textOf(&value);
        }
        (void)code;
        ++answers;
    }
    std::string token;
    size_t answers = 0;
};

void relayRoomsFuzzRequest(RS::RoomService& rooms, uint32_t session, const RelayKit::Common::OperationRequest& r,
                           bool encrypted) {
    rooms.onRequest(session, r.operationCode(), r.parameters(), encrypted, 0, true);
}

}  // namespace

KELD_FUZZ_TARGET(relay_server_operation)(const uint8_t* data, size_t size) {
    namespace LB = RelayKit::LoadBalancing;
    namespace RC = RelayKit::Common;
    if (size > 1 << 16) return 0;
    RS::RelayServerConfig config;
    RelayRoomsFuzzSink sink;
    RS::RoomService rooms(config, sink);
    rooms.setAddresses({"127.0.0.1:1", "127.0.0.1:2", "127.0.0.1:3", "127.0.0.1:4"}, "127.0.0.1:5");
    for (uint32_t player = 1; player <= 2; ++player) {
        rooms.openSession(10 + player, RS::RoomService::Role::NameServer, 0);
        relayRoomsFuzzRequest(rooms, 10 + player,
                              LB::buildAuthenticate(RC::RelayString("app"), RC::RelayString("1.0"),
                                                    LB::AuthenticationValues(), false, RC::RelayString("us")),
                              true);
        rooms.closeSession(10 + player);
        rooms.openSession(player, RS::RoomService::Role::GameServer, 0);
        LB::AuthenticationValues withToken;
        withToken.setToken(RC::RelayString(sink.token.c_str()));
        relayRoomsFuzzRequest(rooms, player,
                              LB::buildAuthenticate(RC::RelayString("app"), RC::RelayString("1.0"), withToken, false,
                                                    RC::RelayString()),
                              false);
        const LB::RoomOptions options = LB::RoomOptions().setMaxPlayers(2).setPlayerTtl(1000);
        relayRoomsFuzzRequest(rooms, player,
                              player == 1 ? LB::buildCreateRoom(RC::RelayString("r"), options, RC::Hashtable(), LB::Strings())
                                          : LB::buildJoinRoom(RC::RelayString("r"), options, RC::Hashtable(), false,
                                                              false, 0, LB::Strings()),
                              false);
    }
    size_t at = 0;
    while (at + 2 <= size) {
        const uint32_t player = (data[at] & 0x80) ? 2 : 1;
        const size_t length = static_cast<size_t>(((data[at] & 0x7F) << 8) | data[at + 1]);
        at += 2;
        const size_t take = length < size - at ? length : size - at;
        uint8_t code = 0;
        RS::Messages::Parameters parameters;
        if (RS::Messages::readRequest(data + at, static_cast<int>(take), code, parameters))
            rooms.onRequest(player, code, parameters, false, 0, true);
        at += take;
        rooms.step();
    }
    if (rooms.roomCount() > 64 || rooms.sessionCount() > 2) std::abort();
    rooms.closeSession(1);
    rooms.closeSession(2);
    return 0;
}
