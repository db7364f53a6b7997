#include "relay/server/RoomService.h"

#include <openssl/rand.h>

#include <algorithm>

#include "relay/client/EventCode.h"
#include "relay/client/OperationCode.h"
#include "relay/client/ParameterCode.h"
#include "relay/client/PropertyKey.h"
#include "relay/common/HashtableFilters.h"
#include "relay/common/RelayTime.h"
#include "relay/common/ValueObject.h"
#include "relay/server/ServerCodes.h"

namespace RelayKit::Server {

namespace PC = LoadBalancing::ParameterCode;
namespace Op = LoadBalancing::OperationCode;
namespace Ev = LoadBalancing::EventCode;
namespace RoomKey = LoadBalancing::PropertyKey::Room;
using namespace Messages;
using Common::Hashtable;

namespace {

constexpr nByte kResponse = 3;
constexpr nByte kEvent = 4;
// Event codes from here up are the service's own; the punch data relayed
// between players is the one a player may raise.
constexpr int kFirstServiceEvent = 200;

bool expired(uint32_t now, uint32_t since, uint32_t limit) { return now - since >= limit; }

Object byteKey(nByte key) { return Object(&key, Common::TypeCode::BYTE, 0, true); }

bool isByteKey(const Object& key, nByte value) {
    return key.getType() == Common::TypeCode::BYTE && key.getDimensions() == 0 &&
           Common::ValueObject<nByte>(key).getValueCopy() == value;
}

Hashtable without(const Hashtable& table, const Object& key) {
    Hashtable out;
    for (unsigned int i = 0; i < table.getSize(); ++i)
        if (table.keys()[i] != key) out.put(table.keys()[i], table[i]);
    return out;
}

}  // namespace

struct RoomService::Token {
    std::string userId;
    std::string appId;
    std::string version;
    int region = 0;
    uint32_t issued = 0;
};

struct RoomService::Session {
    uint32_t id = 0;
    bool tcp = false;
    Role role = Role::NameServer;
    int region = 0;
    bool authenticated = false;
    std::string userId;
    std::string version;
    std::string scope;  // region and version: where its rooms live
    std::string lobbyKey;
    bool lobbyStats = false;
    std::string roomKey;
    int number = 0;
};

struct RoomService::Player {
    int number = 0;
    std::string userId;
    uint32_t session = 0;
    bool active = true;
    uint32_t inactiveSince = 0;
    Hashtable properties;
    std::set<nByte> groups;
};

struct RoomService::Room {
    std::string key;
    std::string scope;
    std::string name;
    std::string lobbyKey;
    uint64_t order = 0;
    bool live = false;
    Hashtable custom;
    int maxPlayers = 0;
    bool open = true;
    bool visible = true;
    nByte directMode = 0;
    std::vector<std::string> listedKeys;
    int playerTtl = 0;
    int emptyRoomTtl = 0;
    bool publishUserId = false;
    int master = 0;
    int nextNumber = 1;
    std::vector<Player> players;
    std::map<std::string, uint32_t> holds;  // user -> held until
    uint32_t emptySince = 0;

    int activeCount() const {
        int n = 0;
        for (const Player& p : players) n += p.active ? 1 : 0;
        return n;
    }
};

struct RoomService::Lobby {
    std::string scope;
    std::set<uint32_t> members;
    std::set<std::string> listed;
    std::set<std::string> dirty;
};

RoomService::RoomService(const RelayServerConfig& config, Sink& sink) : config_(config), sink_(sink) {}
RoomService::~RoomService() = default;

void RoomService::setAddresses(std::vector<std::string> masters, std::string game, std::vector<std::string> tcpMasters,
                               std::string tcpGame) {
    masterAddresses_ = std::move(masters);
    gameAddress_ = std::move(game);
    tcpMasterAddresses_ = std::move(tcpMasters);
    tcpGameAddress_ = std::move(tcpGame);
}

const std::vector<std::string>& RoomService::masters(const Session& s) const {
    return s.tcp ? tcpMasterAddresses_ : masterAddresses_;
}

const std::string& RoomService::game(const Session& s) const { return s.tcp ? tcpGameAddress_ : gameAddress_; }

void RoomService::openSession(uint32_t session, Role role, int region, bool tcp) {
    Session& s = sessions_[session];
    s = Session();
    s.id = session;
    s.tcp = tcp;
    s.role = role;
    s.region = region;
}

void RoomService::closeSession(uint32_t session) {
    auto it = sessions_.find(session);
    if (it == sessions_.end()) return;
    Session& s = it->second;
    if (!s.roomKey.empty()) {
        auto room = rooms_.find(s.roomKey);
        leaveRoom(s, room != rooms_.end() && room->second->playerTtl != 0);
    }
    leaveLobby(s);
    sessions_.erase(it);
}

void RoomService::answer(uint32_t session, nByte code, short returnCode, const Parameters& parameters) {
    sink_.sendMessage(session, kResponse, responseBody(code, returnCode, ServerError::message(returnCode), parameters),
                      replyChannel_, true, replyEncrypted_);
}

void RoomService::event(uint32_t session, nByte code, const Parameters& parameters, nByte channel, bool reliable) {
    sink_.sendMessage(session, kEvent, eventBody(code, parameters), channel, reliable, false);
}

void RoomService::onRequest(uint32_t session, nByte code, const Parameters& parameters, bool encrypted, nByte channel,
                            bool reliable) {
    auto it = sessions_.find(session);
    if (it == sessions_.end()) return;
    replyEncrypted_ = encrypted;
    replyChannel_ = channel;
    Session& s = it->second;
    if (code == Op::AUTHENTICATE_ONCE || code == Op::WEB_RPC) {
        answer(session, code, ServerError::NOT_AVAILABLE);
        return;
    }
    switch (s.role) {
    case Role::NameServer: nameServerRequest(s, code, parameters, encrypted); break;
    case Role::Master: masterRequest(s, code, parameters); break;
    case Role::GameServer: gameRequest(s, code, parameters, channel, reliable); break;
    }
}

// ---- name server

void RoomService::nameServerRequest(Session& s, nByte code, const Parameters& p, bool encrypted) {
    const uint32_t id = s.id;
    if (code == Op::GET_REGIONS) {
        if (!config_.appId.empty() && textOf(find(p, PC::APPLICATION_ID)) != config_.appId) {
            answer(id, code, ServerError::AUTHENTICATION_REFUSED);
            return;
        }
        Parameters out;
        put(out, PC::REGION_CODES, texts(config_.regions));
        put(out, PC::ADDRESS, texts(masters(s)));
        answer(id, code, ServerError::OK, out);
        return;
    }
    if (code != Op::AUTHENTICATE) {
        answer(id, code, ServerError::NOT_ALLOWED_HERE);
        return;
    }
    const std::string region = textOf(find(p, PC::REGION));
    const auto at = std::find(config_.regions.begin(), config_.regions.end(), region);
    const bool appOk = config_.appId.empty() ? isText(find(p, PC::APPLICATION_ID))
                                             : textOf(find(p, PC::APPLICATION_ID)) == config_.appId;
    // The token is a secret: it travels only under the session's key.
    if (!encrypted || !appOk || at == config_.regions.end() || find(p, PC::CLIENT_AUTHENTICATION_TYPE) ||
        find(p, PC::TOKEN)) {
        answer(id, code, ServerError::AUTHENTICATION_REFUSED);
        return;
    }
    Token token;
    token.userId = textOf(find(p, PC::USER_ID));
    if (token.userId.empty()) token.userId = newId(8);
    token.appId = textOf(find(p, PC::APPLICATION_ID));
    token.version = textOf(find(p, PC::APPLICATION_VERSION));
    token.region = static_cast<int>(at - config_.regions.begin());
    token.issued = Common::getTimeMs();
    const std::string text = newId(16);
    if (text.empty() || token.userId.empty()) {
        answer(s.id, code, ServerError::AUTHENTICATION_REFUSED);
        return;
    }
    tokens_[text] = token;
    Parameters out;
    putText(out, PC::TOKEN, text);
    putText(out, PC::ADDRESS, static_cast<size_t>(token.region) < masters(s).size()
                                  ? masters(s)[static_cast<size_t>(token.region)]
                                  : std::string());
    putText(out, PC::USER_ID, token.userId);
    answer(id, code, ServerError::OK, out);
}

bool RoomService::authenticateWithToken(Session& s, const Parameters& p) {
    const std::string given = textOf(find(p, PC::TOKEN));
    const auto it = given.empty() ? tokens_.end() : tokens_.find(given);
    if (it == tokens_.end()) return false;
    const Token& token = it->second;
    if (expired(Common::getTimeMs(), token.issued, config_.tokenLifetimeMs)) {
        tokens_.erase(it);
        return false;
    }
    if (s.role == Role::Master && token.region != s.region) return false;
    s.authenticated = true;
    s.userId = token.userId;
    s.version = token.version;
    s.region = token.region;
    s.scope = std::to_string(token.region) + "/" + token.version;
    s.lobbyStats = boolOf(find(p, PC::LOBBY_STATS));
    return true;
}

// ---- master

void RoomService::masterRequest(Session& s, nByte code, const Parameters& p) {
    const uint32_t id = s.id;
    if (!s.authenticated) {
        if (code != Op::AUTHENTICATE) {
            answer(id, code, ServerError::NOT_ALLOWED_HERE);
            return;
        }
        if (!authenticateWithToken(s, p)) {
            answer(id, code, ServerError::AUTHENTICATION_REFUSED);
            return;
        }
        Parameters out;
        putText(out, PC::USER_ID, s.userId);
        answer(id, code, ServerError::OK, out);
        sendAppStats(s);
        if (s.lobbyStats) {
            event(id, Ev::LOBBY_STATS, lobbyStatsParameters(s.scope));
        }
        return;
    }
    switch (code) {
    case Op::JOIN_LOBBY: joinLobby(s, p); break;
    case Op::LEAVE_LOBBY:
        leaveLobby(s);
        answer(id, code, ServerError::OK);
        break;
    case Op::CREATE_ROOM:
    case Op::JOIN_ROOM: masterJoin(s, code, p); break;
    case Op::JOIN_RANDOM_ROOM: masterRandomJoin(s, p); break;
    case Op::FIND_FRIENDS: findFriends(s, p); break;
    case Op::LOBBY_STATS: lobbyStatsAnswer(s, p); break;
    default: answer(id, code, ServerError::NOT_ALLOWED_HERE); break;
    }
}

std::string RoomService::lobbyKeyOf(const std::string& scope, const Parameters& p) const {
    return scope + "\n" + textOf(find(p, PC::LOBBY_NAME)) + "\n" + std::to_string(intOf(find(p, PC::LOBBY_TYPE)));
}

void RoomService::joinLobby(Session& s, const Parameters& p) {
    const uint32_t id = s.id;
    leaveLobby(s);
    s.lobbyKey = lobbyKeyOf(s.scope, p);
    Lobby& lobby = lobbies_[s.lobbyKey];
    lobby.scope = s.scope;
    lobby.members.insert(id);
    answer(id, Op::JOIN_LOBBY, ServerError::OK);
    Hashtable list;
    for (const auto& [key, room] : rooms_) {
        if (room->lobbyKey != s.lobbyKey || !listable(*room)) continue;
        list.put(text(room->name), table(listEntry(*room)));
        lobby.listed.insert(room->name);
    }
    Parameters out;
    put(out, PC::ROOM_LIST, table(list));
    event(id, Ev::ROOM_LIST, out);
}

void RoomService::leaveLobby(Session& s) {
    if (s.lobbyKey.empty()) return;
    auto it = lobbies_.find(s.lobbyKey);
    if (it != lobbies_.end()) it->second.members.erase(s.id);
    s.lobbyKey.clear();
}

void RoomService::masterJoin(Session& s, nByte code, const Parameters& p) {
    const uint32_t id = s.id;
    std::string name = textOf(find(p, PC::ROOM_NAME));
    const int mode = intOf(find(p, PC::JOIN_MODE));
    Room* room = name.empty() ? nullptr : findRoom(s.scope, name);
    const bool create = code == Op::CREATE_ROOM || (!room && mode == 1);
    if (code == Op::JOIN_ROOM && name.empty()) {
        answer(id, code, ServerError::MALFORMED);
        return;
    }
    if (create) {
        if (room) {
            answer(id, code, ServerError::NAME_TAKEN);
            return;
        }
        if (name.empty()) name = newId(8);
        room = &makeRoom(s.scope, name, lobbyKeyOf(s.scope, p));
        applyOptions(*room, p);
    } else if (!room) {
        answer(id, code, ServerError::ROOM_NOT_FOUND);
        return;
    } else if (mode == 3) {
        const bool inactive = std::any_of(room->players.begin(), room->players.end(),
                                          [&](const Player& pl) { return !pl.active && pl.userId == s.userId; });
        if (!inactive) {
            answer(id, code, ServerError::NOT_ALLOWED_HERE);
            return;
        }
    } else {
        const short refusal = admission(*room, s.userId);
        if (refusal) {
            answer(id, code, refusal);
            return;
        }
    }
    if (mode != 3) room->holds[s.userId] = Common::getTimeMs() + config_.placeHoldMs;
    Parameters out;
    putText(out, PC::ROOM_NAME, name);
    putText(out, PC::ADDRESS, game(s));
    answer(id, code, ServerError::OK, out);
}

short RoomService::admission(const Room& room, const std::string& userId) const {
    for (const Player& pl : room.players)
        if (pl.userId == userId && pl.active) return ServerError::NOT_ALLOWED_HERE;
    // A closed room turns away even a place the master held: closing is how
    // the room stops newcomers, and the holder has not arrived yet.
    if (!room.open) return ServerError::ROOM_CLOSED;
    const auto hold = room.holds.find(userId);
    if (hold != room.holds.end() && static_cast<int32_t>(hold->second - Common::getTimeMs()) > 0) return 0;
    if (room.maxPlayers > 0 && occupancy(room, userId) >= room.maxPlayers) return ServerError::ROOM_FULL;
    return 0;
}

void RoomService::masterRandomJoin(Session& s, const Parameters& p) {
    const uint32_t id = s.id;
    if (intOf(find(p, PC::MATCHMAKING_MODE)) != 0 || find(p, PC::LOBBY_SQL_FILTER)) {
        answer(id, Op::JOIN_RANDOM_ROOM, ServerError::NOT_AVAILABLE);
        return;
    }
    const Hashtable expected = tableOf(find(p, PC::ROOM_PROPERTIES));
    const std::string lobbyKey = lobbyKeyOf(s.scope, p);
    Room* best = nullptr;
    for (auto& [key, room] : rooms_) {
        if (room->lobbyKey != lobbyKey || !room->live || !room->open || !room->visible) continue;
        if (room->maxPlayers > 0 && occupancy(*room, s.userId) >= room->maxPlayers) continue;
        if (std::any_of(room->players.begin(), room->players.end(),
                        [&](const Player& pl) { return pl.userId == s.userId; }))
            continue;
        bool match = true;
        for (unsigned int i = 0; match && i < expected.getSize(); ++i) {
            const Object& k = expected.keys()[i];
            if (isByteKey(k, RoomKey::MAX_PLAYERS)) {
                match = room->maxPlayers == intOf(&expected[i]);
            } else {
                const Object* have = room->custom.lookUp(k);
                match = have && *have == expected[i];
            }
        }
        if (match && (!best || room->order < best->order)) best = room.get();
    }
    if (!best) {
        answer(id, Op::JOIN_RANDOM_ROOM, ServerError::NO_RANDOM_ROOM);
        return;
    }
    best->holds[s.userId] = Common::getTimeMs() + config_.placeHoldMs;
    Parameters out;
    putText(out, PC::ROOM_NAME, best->name);
    putText(out, PC::ADDRESS, game(s));
    answer(id, Op::JOIN_RANDOM_ROOM, ServerError::OK, out);
}

void RoomService::findFriends(Session& s, const Parameters& p) {
    const Object* value = find(p, PC::FRIEND_USER_IDS);
    if (!value || value->getType() != Common::TypeCode::STRING || value->getDimensions() != 1) {
        answer(s.id, Op::FIND_FRIENDS, ServerError::MALFORMED);
        return;
    }
    const auto* ids = static_cast<const Common::RelayString*>(value->getData());
    const int n = value->getSize();
    std::vector<bool> online(static_cast<size_t>(n), false);
    std::vector<std::string> roomNames(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const std::string wanted = textOf(&static_cast<const Object&>(Common::ValueObject<Common::RelayString>(ids[i])));
        for (const auto& [sid, other] : sessions_) {
            if (!other.authenticated || other.userId != wanted) continue;
            online[static_cast<size_t>(i)] = true;
            const auto room = rooms_.find(other.roomKey);
            if (room != rooms_.end() && room->second->visible) roomNames[static_cast<size_t>(i)] = room->second->name;
        }
    }
    std::unique_ptr<bool[]> flags(new bool[static_cast<size_t>(n > 0 ? n : 1)]);
    for (int i = 0; i < n; ++i) flags[static_cast<size_t>(i)] = online[static_cast<size_t>(i)];
    Parameters out;
    put(out, PC::FRIENDS_ONLINE, Object(flags.get(), Common::TypeCode::BOOLEAN, 0, n, true));
    put(out, PC::FRIEND_ROOMS, texts(roomNames));
    answer(s.id, Op::FIND_FRIENDS, ServerError::OK, out);
}

Hashtable RoomService::lobbyStatsOf(const std::string& scope) const {
    std::vector<std::string> names;
    std::vector<nByte> types;
    std::vector<int> players;
    std::vector<int> rooms;
    for (const auto& [key, lobby] : lobbies_) {
        if (lobby.scope != scope) continue;
        const size_t a = key.find('\n');
        const size_t b = key.rfind('\n');
        names.push_back(key.substr(a + 1, b - a - 1));
        types.push_back(static_cast<nByte>(std::atoi(key.c_str() + b + 1)));
        int roomCount = 0;
        int playerCount = static_cast<int>(lobby.members.size());
        for (const auto& [rk, room] : rooms_) {
            if (room->lobbyKey != key || !room->live) continue;
            ++roomCount;
            playerCount += room->activeCount();
        }
        players.push_back(playerCount);
        rooms.push_back(roomCount);
    }
    Hashtable out;
    out.put(byteKey(PC::LOBBY_NAMES), texts(names));
    out.put(byteKey(PC::LOBBY_TYPES), Object(Common::ValueObject<const nByte*>(types.data(), static_cast<int>(types.size()))));
    out.put(byteKey(PC::PLAYER_COUNT), ints(players));
    out.put(byteKey(PC::ROOM_COUNT), ints(rooms));
    return out;
}

void RoomService::lobbyStatsAnswer(Session& s, const Parameters& p) {
    (void)p;
    answer(s.id, Op::LOBBY_STATS, ServerError::OK, lobbyStatsParameters(s.scope));
}

Parameters RoomService::lobbyStatsParameters(const std::string& scope) const {
    Parameters out;
    const Hashtable table = lobbyStatsOf(scope);
    for (unsigned int i = 0; i < table.getSize(); ++i)
        put(out, Common::ValueObject<nByte>(table.keys()[i]).getValueCopy(), table[i]);
    return out;
}

void RoomService::sendAppStats(Session& s) {
    int masters = 0;
    int players = 0;
    int rooms = 0;
    for (const auto& [id, other] : sessions_) masters += other.role == Role::Master && other.authenticated ? 1 : 0;
    for (const auto& [key, room] : rooms_) {
        if (!room->live) continue;
        ++rooms;
        players += room->activeCount();
    }
    Parameters out;
    putInt(out, PC::MASTER_PEER_COUNT, masters);
    putInt(out, PC::PLAYER_COUNT, players + masters);
    putInt(out, PC::ROOM_COUNT, rooms);
    event(s.id, Ev::APP_STATS, out);
}

// ---- game server

void RoomService::gameRequest(Session& s, nByte code, const Parameters& p, nByte channel, bool reliable) {
    const uint32_t id = s.id;
    if (!s.authenticated) {
        if (code != Op::AUTHENTICATE) {
            answer(id, code, ServerError::NOT_ALLOWED_HERE);
        } else if (!authenticateWithToken(s, p)) {
            answer(id, code, ServerError::AUTHENTICATION_REFUSED);
        } else {
            answer(id, code, ServerError::OK);
        }
        return;
    }
    switch (code) {
    case Op::CREATE_ROOM:
    case Op::JOIN_ROOM: gameJoin(s, code, p); break;
    case Op::RAISE_EVENT: raiseEvent(s, p, channel, reliable); break;
    case Op::SET_PROPERTIES: setProperties(s, p); break;
    case Op::CHANGE_GROUPS: changeGroups(s, p); break;
    case Op::LEAVE_ROOM:
        if (s.roomKey.empty()) {
            answer(id, code, ServerError::NOT_ALLOWED_HERE);
            break;
        }
        {
            const Room* room = rooms_.at(s.roomKey).get();
            leaveRoom(s, boolOf(find(p, PC::IS_COMING_BACK)) && room->playerTtl != 0);
        }
        answer(id, code, ServerError::OK);
        break;
    default: answer(id, code, ServerError::NOT_ALLOWED_HERE); break;
    }
}

void RoomService::gameJoin(Session& s, nByte code, const Parameters& p) {
    const uint32_t id = s.id;
    if (!s.roomKey.empty()) {
        answer(id, code, ServerError::NOT_ALLOWED_HERE);
        return;
    }
    std::string name = textOf(find(p, PC::ROOM_NAME));
    const int mode = intOf(find(p, PC::JOIN_MODE));
    if (code == Op::JOIN_ROOM && name.empty()) {
        answer(id, code, ServerError::MALFORMED);
        return;
    }
    if (name.empty()) name = newId(8);
    Room* room = findRoom(s.scope, name);
    const bool create = !room || !room->live;
    if (create) {
        if (code == Op::JOIN_ROOM && mode != 1) {
            answer(id, code, ServerError::ROOM_NOT_FOUND);
            return;
        }
        // A place held for someone else keeps the name.
        if (room && !room->holds.empty() && !room->holds.count(s.userId)) {
            answer(id, code, ServerError::NAME_TAKEN);
            return;
        }
        if (!room) room = &makeRoom(s.scope, name, lobbyKeyOf(s.scope, p));
        applyOptions(*room, p);
    } else if (code == Op::CREATE_ROOM) {
        answer(id, code, ServerError::NAME_TAKEN);
        return;
    }
    Player* player = nullptr;
    for (Player& pl : room->players)
        if (pl.userId == s.userId && !pl.active) player = &pl;
    if (!player) {
        if (mode == 3) {
            answer(id, code, ServerError::NOT_ALLOWED_HERE);
            return;
        }
        if (!create) {
            const short refusal = admission(*room, s.userId);
            if (refusal) {
                answer(id, code, refusal);
                return;
            }
        }
        room->players.emplace_back();
        player = &room->players.back();
        player->number = room->nextNumber++;
        player->userId = s.userId;
        player->properties = Common::keepStringKeys(tableOf(find(p, PC::PLAYER_PROPERTIES)));
        const Hashtable given = tableOf(find(p, PC::PLAYER_PROPERTIES));
        if (const Object* nick = given.lookUp(byteKey(LoadBalancing::PropertyKey::Player::NAME)))
            player->properties.put(byteKey(LoadBalancing::PropertyKey::Player::NAME), *nick);
    }
    player->active = true;
    player->session = id;
    room->holds.erase(s.userId);
    room->live = true;
    if (!room->master || !findPlayer(*room, room->master) || !findPlayer(*room, room->master)->active)
        room->master = player->number;
    s.roomKey = room->key;
    s.number = player->number;
    changed(*room);

    Hashtable players;
    for (const Player& pl : room->players)
        if (pl.active) players.put(Object(Common::ValueObject<int>(pl.number)), table(playerTable(pl, *room)));
    Parameters out;
    putInt(out, PC::PLAYER_NUMBER, player->number);
    put(out, PC::ROOM_PROPERTIES, table(roomProperties(*room)));
    put(out, PC::PLAYER_PROPERTIES, table(players));
    put(out, PC::PLAYER_NUMBERS, ints(activeNumbers(*room)));
    putText(out, PC::ROOM_NAME, room->name);
    answer(id, code, ServerError::OK, out);

    Parameters joined;
    putInt(joined, PC::PLAYER_NUMBER, player->number);
    put(joined, PC::PLAYER_PROPERTIES, table(playerTable(*player, *room)));
    put(joined, PC::PLAYER_NUMBERS, ints(activeNumbers(*room)));
    for (const Player& pl : room->players)
        if (pl.active) event(pl.session, Ev::JOIN, joined);
}

void RoomService::raiseEvent(Session& s, const Parameters& p, nByte channel, bool reliable) {
    const uint32_t id = s.id;
    auto it = rooms_.find(s.roomKey);
    if (it == rooms_.end()) {
        answer(id, Op::RAISE_EVENT, ServerError::NOT_ALLOWED_HERE);
        return;
    }
    Room& room = *it->second;
    const Object* codeValue = find(p, PC::EVENT_CODE);
    if (!codeValue || codeValue->getType() != Common::TypeCode::BYTE || codeValue->getDimensions() != 0) {
        answer(id, Op::RAISE_EVENT, ServerError::MALFORMED);
        return;
    }
    const nByte code = Common::ValueObject<nByte>(codeValue).getValueCopy();
    if (intOf(find(p, PC::EVENT_CACHING)) != 0) {
        answer(id, Op::RAISE_EVENT, ServerError::NOT_AVAILABLE);
        return;
    }
    if (code >= kFirstServiceEvent && code != Ev::PUNCH_DATA) {
        answer(id, Op::RAISE_EVENT, ServerError::NOT_PERMITTED);
        return;
    }
    std::vector<uint32_t> receivers;
    std::vector<int> targets;
    if (find(p, PC::TARGET_PLAYERS)) {
        if (!intsOf(find(p, PC::TARGET_PLAYERS), targets)) {
            answer(id, Op::RAISE_EVENT, ServerError::MALFORMED);
            return;
        }
        for (const Player& pl : room.players)
            if (pl.active && std::find(targets.begin(), targets.end(), pl.number) != targets.end())
                receivers.push_back(pl.session);
    } else if (const int group = intOf(find(p, PC::INTEREST_GROUP))) {
        for (const Player& pl : room.players)
            if (pl.active && pl.groups.count(static_cast<nByte>(group))) receivers.push_back(pl.session);
    } else {
        const int receiverGroup = intOf(find(p, PC::RECEIVER_GROUP));
        for (const Player& pl : room.players) {
            if (!pl.active) continue;
            if ((receiverGroup == 0 && pl.number != s.number) || receiverGroup == 1 ||
                (receiverGroup == 2 && pl.number == room.master))
                receivers.push_back(pl.session);
        }
    }
    Parameters out;
    if (const Object* data = find(p, PC::EVENT_DATA)) put(out, PC::EVENT_DATA, *data);
    putInt(out, PC::PLAYER_NUMBER, s.number);
    std::vector<nByte> body = eventBody(code, out);
    for (uint32_t receiver : receivers) sink_.sendMessage(receiver, kEvent, body, channel, reliable, false);
}

void RoomService::setProperties(Session& s, const Parameters& p) {
    const uint32_t id = s.id;
    auto it = rooms_.find(s.roomKey);
    if (it == rooms_.end()) {
        answer(id, Op::SET_PROPERTIES, ServerError::NOT_ALLOWED_HERE);
        return;
    }
    Room& room = *it->second;
    if (!isTable(find(p, PC::PROPERTIES))) {
        answer(id, Op::SET_PROPERTIES, ServerError::MALFORMED);
        return;
    }
    const Hashtable changes = tableOf(find(p, PC::PROPERTIES));
    const Hashtable expected = tableOf(find(p, PC::EXPECTED_VALUES));
    const int target = intOf(find(p, PC::PLAYER_NUMBER));
    Player* player = nullptr;
    if (target != 0) {
        if (target != s.number) {
            answer(id, Op::SET_PROPERTIES, ServerError::NOT_PERMITTED);
            return;
        }
        player = findPlayer(room, target);
    }
    const Hashtable current = player ? player->properties : roomProperties(room);
    for (unsigned int i = 0; i < expected.getSize(); ++i) {
        const Object* have = current.lookUp(expected.keys()[i]);
        const bool same = have ? *have == expected[i] : isNull(&expected[i]);
        if (!same) {
            answer(id, Op::SET_PROPERTIES, ServerError::COMPARE_MISMATCH);
            return;
        }
    }
    if (!player) {
        for (unsigned int i = 0; i < changes.getSize(); ++i) {
            const Object& k = changes.keys()[i];
            const Object& v = changes[i];
            if (isByteKey(k, RoomKey::PLAYER_COUNT) || isByteKey(k, RoomKey::EXPECTED_USERS) ||
                (isByteKey(k, RoomKey::MASTER_CLIENT_ID) && s.number != room.master)) {
                answer(id, Op::SET_PROPERTIES, ServerError::NOT_PERMITTED);
                return;
            }
            if (isByteKey(k, RoomKey::MASTER_CLIENT_ID)) {
                const Player* next = findPlayer(room, intOf(&v));
                if (!next || !next->active) {
                    answer(id, Op::SET_PROPERTIES, ServerError::MALFORMED);
                    return;
                }
            }
            if (isByteKey(k, RoomKey::MAX_PLAYERS)) {
                const int max = intOf(&v, -1);
                if (max < 0 || max > 255 || (max > 0 && max < static_cast<int>(room.players.size()))) {
                    answer(id, Op::SET_PROPERTIES, ServerError::MALFORMED);
                    return;
                }
            }
        }
    }
    for (unsigned int i = 0; i < changes.getSize(); ++i) {
        const Object& k = changes.keys()[i];
        const Object& v = changes[i];
        if (player) {
            player->properties = isNull(&v) ? without(player->properties, k) : player->properties;
            if (!isNull(&v)) player->properties.put(k, v);
        } else if (isByteKey(k, RoomKey::IS_OPEN)) {
            room.open = boolOf(&v, room.open);
        } else if (isByteKey(k, RoomKey::IS_VISIBLE)) {
            room.visible = boolOf(&v, room.visible);
        } else if (isByteKey(k, RoomKey::MAX_PLAYERS)) {
            room.maxPlayers = intOf(&v);
        } else if (isByteKey(k, RoomKey::MASTER_CLIENT_ID)) {
            room.master = intOf(&v);
        } else if (isByteKey(k, RoomKey::DIRECT_MODE)) {
            room.directMode = static_cast<nByte>(intOf(&v));
        } else if (isByteKey(k, RoomKey::PROPS_LISTED_IN_LOBBY)) {
            room.listedKeys.clear();
            if (v.getType() == Common::TypeCode::STRING && v.getDimensions() == 1) {
                const auto* names = static_cast<const Common::RelayString*>(v.getData());
                for (int j = 0; j < v.getSize(); ++j)
                    room.listedKeys.push_back(textOf(&static_cast<const Object&>(Common::ValueObject<Common::RelayString>(names[j]))));
            }
        } else {
            room.custom = without(room.custom, k);
            if (!isNull(&v)) room.custom.put(k, v);
        }
    }
    changed(room);
    Parameters out;
    putInt(out, PC::TARGET_PLAYER, target);
    put(out, PC::PROPERTIES, table(changes));
    putInt(out, PC::PLAYER_NUMBER, s.number);
    for (const Player& pl : room.players)
        if (pl.active) event(pl.session, Ev::PROPERTIES_CHANGED, out);
}

void RoomService::changeGroups(Session& s, const Parameters& p) {
    const uint32_t id = s.id;
    auto it = rooms_.find(s.roomKey);
    Player* player = it == rooms_.end() ? nullptr : findPlayer(*it->second, s.number);
    if (!player) {
        answer(id, Op::CHANGE_GROUPS, ServerError::NOT_ALLOWED_HERE);
        return;
    }
    std::vector<nByte> groups;
    if (bytesOf(find(p, PC::REMOVE_GROUPS), groups)) {
        if (groups.empty()) player->groups.clear();
        for (nByte g : groups) player->groups.erase(g);
    }
    if (bytesOf(find(p, PC::ADD_GROUPS), groups))
        for (nByte g : groups) player->groups.insert(g);
    answer(id, Op::CHANGE_GROUPS, ServerError::OK);
}

void RoomService::leaveRoom(Session& s, bool inactive) {
    auto it = rooms_.find(s.roomKey);
    s.roomKey.clear();
    const int number = s.number;
    s.number = 0;
    if (it == rooms_.end()) return;
    Room& room = *it->second;
    auto pl = std::find_if(room.players.begin(), room.players.end(),
                           [&](const Player& p) { return p.number == number; });
    if (pl == room.players.end()) return;
    if (inactive) {
        pl->active = false;
        pl->session = 0;
        pl->inactiveSince = Common::getTimeMs();
    } else {
        room.players.erase(pl);
    }
    departed(room, number, inactive);
}

void RoomService::departed(Room& room, int number, bool inactive) {
    int newMaster = 0;
    if (room.master == number) {
        room.master = 0;
        for (const Player& p : room.players)
            if (p.active && (!room.master || p.number < room.master)) room.master = p.number;
        newMaster = room.master;
    }
    Parameters out;
    putInt(out, PC::PLAYER_NUMBER, number);
    if (inactive) putBool(out, PC::IS_INACTIVE, true);
    if (newMaster) putInt(out, PC::MASTER_CLIENT_ID, newMaster);
    for (const Player& p : room.players)
        if (p.active) event(p.session, Ev::LEAVE, out);
    if (room.activeCount() == 0) room.emptySince = Common::getTimeMs();
    changed(room);
}

// ---- rooms

RoomService::Room* RoomService::findRoom(const std::string& scope, const std::string& name) {
    auto it = rooms_.find(scope + "\n" + name);
    return it == rooms_.end() ? nullptr : it->second.get();
}

RoomService::Room& RoomService::makeRoom(const std::string& scope, const std::string& name,
                                         const std::string& lobbyKey) {
    auto room = std::make_unique<Room>();
    room->key = scope + "\n" + name;
    room->scope = scope;
    room->name = name;
    room->lobbyKey = lobbyKey;
    room->order = ++roomOrder_;
    room->emptySince = Common::getTimeMs();
    Room& out = *room;
    rooms_[out.key] = std::move(room);
    return out;
}

void RoomService::applyOptions(Room& room, const Parameters& p) {
    const Hashtable props = tableOf(find(p, PC::ROOM_PROPERTIES));
    for (unsigned int i = 0; i < props.getSize(); ++i) {
        const Object& k = props.keys()[i];
        const Object& v = props[i];
        if (isByteKey(k, RoomKey::MAX_PLAYERS))
            room.maxPlayers = intOf(&v);
        else if (isByteKey(k, RoomKey::IS_OPEN))
            room.open = boolOf(&v, true);
        else if (isByteKey(k, RoomKey::IS_VISIBLE))
            room.visible = boolOf(&v, true);
        else if (isByteKey(k, RoomKey::DIRECT_MODE))
            room.directMode = static_cast<nByte>(intOf(&v));
        else if (isByteKey(k, RoomKey::PROPS_LISTED_IN_LOBBY)) {
            room.listedKeys.clear();
            if (v.getType() == Common::TypeCode::STRING && v.getDimensions() == 1) {
                const auto* names = static_cast<const Common::RelayString*>(v.getData());
                for (int j = 0; j < v.getSize(); ++j)
                    room.listedKeys.push_back(textOf(&static_cast<const Object&>(Common::ValueObject<Common::RelayString>(names[j]))));
            }
        } else if (k.getType() == Common::TypeCode::STRING && !isNull(&v))
            room.custom.put(k, v);
    }
    if (find(p, PC::PLAYER_TTL)) room.playerTtl = intOf(find(p, PC::PLAYER_TTL));
    if (find(p, PC::EMPTY_ROOM_TTL)) room.emptyRoomTtl = std::max(0, intOf(find(p, PC::EMPTY_ROOM_TTL)));
    room.publishUserId = boolOf(find(p, PC::PUBLISH_USER_ID), room.publishUserId);
}

int RoomService::occupancy(const Room& room, const std::string& exceptUser) const {
    int n = static_cast<int>(room.players.size());
    const uint32_t now = Common::getTimeMs();
    for (const auto& hold : room.holds) {
        const std::string& user = hold.first;
        if (user == exceptUser || static_cast<int32_t>(hold.second - now) <= 0) continue;
        const bool member = std::any_of(room.players.begin(), room.players.end(),
                                        [&](const Player& p) { return p.userId == user; });
        n += member ? 0 : 1;
    }
    return n;
}

bool RoomService::listable(const Room& room) const { return room.live && room.visible; }

Hashtable RoomService::listEntry(const Room& room) const {
    Hashtable out;
    out.put(byteKey(RoomKey::MAX_PLAYERS), Object(Common::ValueObject<nByte>(static_cast<nByte>(room.maxPlayers))));
    out.put(byteKey(RoomKey::IS_OPEN), Object(Common::ValueObject<bool>(room.open)));
    out.put(byteKey(RoomKey::PLAYER_COUNT), Object(Common::ValueObject<nByte>(static_cast<nByte>(room.activeCount()))));
    if (room.directMode) out.put(byteKey(RoomKey::DIRECT_MODE), Object(Common::ValueObject<nByte>(room.directMode)));
    for (const std::string& key : room.listedKeys)
        if (const Object* v = room.custom.lookUp(text(key))) out.put(text(key), *v);
    return out;
}

Hashtable RoomService::roomProperties(const Room& room) const {
    Hashtable out = room.custom;
    out.put(byteKey(RoomKey::MAX_PLAYERS), Object(Common::ValueObject<nByte>(static_cast<nByte>(room.maxPlayers))));
    out.put(byteKey(RoomKey::IS_VISIBLE), Object(Common::ValueObject<bool>(room.visible)));
    out.put(byteKey(RoomKey::IS_OPEN), Object(Common::ValueObject<bool>(room.open)));
    out.put(byteKey(RoomKey::PLAYER_COUNT), Object(Common::ValueObject<nByte>(static_cast<nByte>(room.activeCount()))));
    out.put(byteKey(RoomKey::MASTER_CLIENT_ID), Object(Common::ValueObject<int>(room.master)));
    out.put(byteKey(RoomKey::DIRECT_MODE), Object(Common::ValueObject<nByte>(room.directMode)));
    if (!room.listedKeys.empty()) out.put(byteKey(RoomKey::PROPS_LISTED_IN_LOBBY), texts(room.listedKeys));
    return out;
}

Hashtable RoomService::playerTable(const Player& player, const Room& room) const {
    Hashtable out = player.properties;
    if (room.publishUserId)
        out.put(byteKey(LoadBalancing::PropertyKey::Player::USER_ID), text(player.userId));
    return out;
}

std::vector<int> RoomService::activeNumbers(const Room& room) const {
    std::vector<int> out;
    for (const Player& p : room.players)
        if (p.active) out.push_back(p.number);
    return out;
}

RoomService::Player* RoomService::findPlayer(Room& room, int number) {
    for (Player& p : room.players)
        if (p.number == number) return &p;
    return nullptr;
}

void RoomService::changed(Room& room) {
    Lobby& lobby = lobbies_[room.lobbyKey];
    lobby.scope = room.scope;
    lobby.dirty.insert(room.name);
}

void RoomService::removeRoom(const std::string& key) {
    auto it = rooms_.find(key);
    if (it == rooms_.end()) return;
    Room& room = *it->second;
    changed(room);
    for (auto& [id, s] : sessions_)
        if (s.roomKey == key) {
            s.roomKey.clear();
            s.number = 0;
        }
    rooms_.erase(it);
}

std::string RoomService::newId(int bytes) const {
    std::vector<unsigned char> random(static_cast<size_t>(bytes));
    if (RAND_bytes(random.data(), bytes) != 1) {
        // Never a guessable token: without randomness nothing is issued.
        return std::string();
    }
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : random) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// ---- the service step

void RoomService::step() {
    const uint32_t now = Common::getTimeMs();
    for (auto it = tokens_.begin(); it != tokens_.end();)
        it = expired(now, it->second.issued, config_.tokenLifetimeMs) ? tokens_.erase(it) : std::next(it);
    std::vector<std::string> gone;
    for (auto& [key, roomPtr] : rooms_) {
        Room& room = *roomPtr;
        for (auto h = room.holds.begin(); h != room.holds.end();)
            h = static_cast<int32_t>(h->second - now) <= 0 ? room.holds.erase(h) : std::next(h);
        if (room.playerTtl > 0) {
            for (size_t i = 0; i < room.players.size();) {
                Player& p = room.players[i];
                if (!p.active && expired(now, p.inactiveSince, static_cast<uint32_t>(room.playerTtl))) {
                    const int number = p.number;
                    room.players.erase(room.players.begin() + static_cast<std::ptrdiff_t>(i));
                    departed(room, number, false);
                } else {
                    ++i;
                }
            }
        }
        if (room.activeCount() > 0) continue;
        if (!room.live ? room.holds.empty()
                       : expired(now, room.emptySince, static_cast<uint32_t>(room.emptyRoomTtl)))
            gone.push_back(key);
    }
    for (const std::string& key : gone) removeRoom(key);
    publishLobbies();
    publishStats(now);
}

void RoomService::publishLobbies() {
    for (auto& [key, lobby] : lobbies_) {
        if (lobby.dirty.empty()) continue;
        Hashtable update;
        for (const std::string& name : lobby.dirty) {
            const Room* room = findRoom(lobby.scope, name);
            if (room && room->lobbyKey == key && listable(*room)) {
                update.put(text(name), table(listEntry(*room)));
                lobby.listed.insert(name);
            } else if (lobby.listed.erase(name)) {
                Hashtable removed;
                removed.put(byteKey(RoomKey::REMOVED), Object(Common::ValueObject<bool>(true)));
                update.put(text(name), table(removed));
            }
        }
        lobby.dirty.clear();
        if (update.getSize() == 0 || lobby.members.empty()) continue;
        Parameters out;
        put(out, PC::ROOM_LIST, table(update));
        const std::vector<nByte> body = eventBody(Ev::ROOM_LIST_UPDATE, out);
        for (uint32_t member : lobby.members) sink_.sendMessage(member, kEvent, body, 0, true, false);
    }
}

void RoomService::publishStats(uint32_t now) {
    if (now - lastStats_ < config_.statsIntervalMs) return;
    uint64_t signature = rooms_.size() * 1000003u + sessions_.size();
    for (const auto& [key, room] : rooms_) signature = signature * 31 + static_cast<uint64_t>(room->players.size());
    if (signature == statsSignature_) return;
    statsSignature_ = signature;
    lastStats_ = now;
    for (auto& [id, s] : sessions_) {
        if (s.role != Role::Master || !s.authenticated) continue;
        sendAppStats(s);
        if (s.lobbyStats) {
            event(id, Ev::LOBBY_STATS, lobbyStatsParameters(s.scope));
        }
    }
}

}  // namespace RelayKit::Server
