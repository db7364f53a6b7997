#pragma once
// What the relay server's three roles answer: the name server (regions,
// first authentication and tokens), the masters (lobbies, room lists,
// matchmaking and the place held for a joiner) and the game server (rooms,
// players, events and properties). It sees sessions by id and speaks
// through a sink; the transport feeds it requests and ends.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "relay/server/RelayServerConfig.h"
#include "relay/server/ServerMessages.h"

namespace RelayKit::Server {

class RoomService {
public:
    enum class Role : uint8_t { NameServer, Master, GameServer };

    class Sink {
    public:
        virtual ~Sink() = default;
        // `type`: 3 response, 4 event, 7 internal response.
        virtual void sendMessage(uint32_t session, Messages::nByte type, std::vector<Messages::nByte> body,
                                 Messages::nByte channel, bool reliable, bool encrypt) = 0;
    };

    RoomService(const RelayServerConfig& config, Sink& sink);
    ~RoomService();
    RoomService(const RoomService&) = delete;
    RoomService& operator=(const RoomService&) = delete;

    // "address:port" of each region's master and of the game server, over
    // UDP and over TCP: a session is told those of its own protocol.
    void setAddresses(std::vector<std::string> masters, std::string game, std::vector<std::string> tcpMasters = {},
                      std::string tcpGame = std::string());

    void openSession(uint32_t session, Role role, int region, bool tcp = false);
    // A disconnect, a time-out or a session dropped: a player in a room
    // turns inactive where its room allows, else leaves.
    void closeSession(uint32_t session);
    void onRequest(uint32_t session, Messages::nByte code, const Messages::Parameters& parameters, bool encrypted,
                   Messages::nByte channel, bool reliable);
    // Time-outs, held places, empty rooms, lobby updates and statistics.
    void step();

    size_t roomCount() const { return rooms_.size(); }
    size_t sessionCount() const { return sessions_.size(); }
    size_t tokenCount() const { return tokens_.size(); }

private:
    struct Token;
    struct Session;
    struct Player;
    struct Room;
    struct Lobby;
    using Parameters = Messages::Parameters;
    using nByte = Messages::nByte;

    void answer(uint32_t session, nByte code, short returnCode, const Parameters& parameters = Parameters());
    void event(uint32_t session, nByte code, const Parameters& parameters, nByte channel = 0, bool reliable = true);

    void nameServerRequest(Session& s, nByte code, const Parameters& p, bool encrypted);
    void masterRequest(Session& s, nByte code, const Parameters& p);
    void gameRequest(Session& s, nByte code, const Parameters& p, nByte channel, bool reliable);
    // The token of a second authentication: true, the session authenticated.
    bool authenticateWithToken(Session& s, const Parameters& p);

    void joinLobby(Session& s, const Parameters& p);
    void leaveLobby(Session& s);
    void masterJoin(Session& s, nByte code, const Parameters& p);
    void masterRandomJoin(Session& s, const Parameters& p);
    void findFriends(Session& s, const Parameters& p);
    void lobbyStatsAnswer(Session& s, const Parameters& p);

    void gameJoin(Session& s, nByte code, const Parameters& p);
    void raiseEvent(Session& s, const Parameters& p, nByte channel, bool reliable);
    void setProperties(Session& s, const Parameters& p);
    void changeGroups(Session& s, const Parameters& p);
    // Leaves the session's room: inactive (kept for its time to live) or gone.
    void leaveRoom(Session& s, bool inactive);

    Room* findRoom(const std::string& scope, const std::string& name);
    Room& makeRoom(const std::string& scope, const std::string& name, const std::string& lobbyKey);
    std::string lobbyKeyOf(const std::string& scope, const Parameters& p) const;
    // 0, or why the user may not take a place in the room.
    short admission(const Room& room, const std::string& userId) const;
    // The LEAVE event, the master passed on, the lobbies told.
    void departed(Room& room, int number, bool inactive);
    void applyOptions(Room& room, const Parameters& p);
    // Players counted against the maximum: active, inactive and held places
    // of other users.
    int occupancy(const Room& room, const std::string& exceptUser) const;
    bool listable(const Room& room) const;
    Common::Hashtable listEntry(const Room& room) const;
    Common::Hashtable roomProperties(const Room& room) const;
    Common::Hashtable playerTable(const Player& player, const Room& room) const;
    std::vector<int> activeNumbers(const Room& room) const;
    Player* findPlayer(Room& room, int number);
    void changed(Room& room);
    void removeRoom(const std::string& key);
    std::string newId(int bytes) const;
    void sendAppStats(Session& s);
    Common::Hashtable lobbyStatsOf(const std::string& scope) const;
    // The lobby statistics as an answer's or event's parameters.
    Parameters lobbyStatsParameters(const std::string& scope) const;
    void publishLobbies();
    void publishStats(uint32_t now);

    const RelayServerConfig& config_;
    Sink& sink_;
    const std::vector<std::string>& masters(const Session& s) const;
    const std::string& game(const Session& s) const;

    std::vector<std::string> masterAddresses_;
    std::string gameAddress_;
    std::vector<std::string> tcpMasterAddresses_;
    std::string tcpGameAddress_;
    std::map<std::string, Token> tokens_;
    std::map<uint32_t, Session> sessions_;
    std::map<std::string, std::unique_ptr<Room>> rooms_;
    std::map<std::string, Lobby> lobbies_;
    uint64_t roomOrder_ = 0;
    uint32_t lastStats_ = 0;
    uint64_t statsSignature_ = 0;
    // Where the request being handled is answered.
    bool replyEncrypted_ = false;
    nByte replyChannel_ = 0;
};

}  // namespace RelayKit::Server
