#include "relay/client/Client.h"

#include "relay/client/EventCode.h"
#include "relay/client/ParameterCode.h"
#include "relay/client/PropertyKey.h"
#include "relay/common/HashtableFilters.h"
#include "relay/common/ValueObject.h"

namespace RelayKit::LoadBalancing {

using namespace Common;

namespace {

// Typed views of received values without copying them; a missing or
// mistyped value reads as the default.
bool holds(const Object* value, nByte type, unsigned int dimensions) {
    return value && value->getType() == type && value->getDimensions() == dimensions && value->getData();
}

const Hashtable& tableOf(const Object* value) {
    static const Hashtable empty;
    return holds(value, TypeCode::HASHTABLE, 0) ? *static_cast<const Hashtable*>(value->getData()) : empty;
}

const RelayString& stringOf(const Object* value) {
    static const RelayString empty;
    return holds(value, TypeCode::STRING, 0) ? *static_cast<const RelayString*>(value->getData()) : empty;
}

int intOf(const Object* value) {
    return holds(value, TypeCode::INTEGER, 0) ? *static_cast<const int*>(value->getData()) : 0;
}

bool boolOf(const Object* value) {
    return holds(value, TypeCode::BOOLEAN, 0) && *static_cast<const bool*>(value->getData());
}

// The element count of a one-dimensional array of `type`, 0 otherwise.
int arraySize(const Object* value, nByte type) { return holds(value, type, 1) ? value->getSize() : 0; }

template <class T>
const T* arrayOf(const Object* value, nByte type) {
    return arraySize(value, type) > 0 ? static_cast<const T*>(value->getData()) : nullptr;
}

// Entry `i` of an array of `size`, or 0 past its end.
template <class T>
T at(const T* values, int size, int i) {
    return values && i < size ? values[i] : T();
}

Hashtable reduced(const Hashtable& table) { return dropNullValues(keepStringKeys(table)); }

}  // namespace

Client::Client(Listener& listener, const RelayString& applicationID, const RelayString& appVersion,
               nByte connectionProtocol, bool autoLobbyStats, nByte regionSelectionMode, bool useAlternativePorts)
    : listener_(&listener),
      logger_(DebugLevel::WARNINGS),
      appVersion_(appVersion),
      appID_(applicationID),
      appIdForConnect_(applicationID.replace(L"-", L"")),
      autoLobbyStats_(autoLobbyStats),
      regionSelectionMode_(regionSelectionMode),
      connectionProtocol_(connectionProtocol),
      useAlternativePorts_(useAlternativePorts) {
    logger_.setListener(this);
    // Made once the listener is set: the peer may log while it starts.
    peer_ = std::make_unique<Peer>(this, connectionProtocol);
    puncherClient_ = std::make_unique<Internal::PuncherClient>(this, listener_, logger_);
}

Client::~Client() {
    if (currentRoom_) roomFactory().destroy(currentRoom_);
    currentRoom_ = nullptr;
    if (localPlayer_) playerFactory().destroy(localPlayer_);
    localPlayer_ = nullptr;
    clearRoomList();
    puncherClient_.reset();
    peer_.reset();
}

void Client::debugOutput(int level, const RelayString& line) { listener_->debugOutput(level, line); }

void Client::onOperationResponse(const OperationResponse&) {}

void Client::onStatusChanged(int) {}

bool Client::opSetPlayerProperties(int playerNumber, const Hashtable& properties,
                                   const Hashtable& expectedProperties, const WebFlags& webFlags) {
    if (state_ != ClientState::InRoom) return false;
    return peer_->opSetPlayerProperties(playerNumber, properties, expectedProperties, WebFlags(webFlags));
}

bool Client::opSetRoomProperties(const Hashtable& properties, const Hashtable& expectedProperties,
                                 const WebFlags& webFlags) {
    if (state_ != ClientState::InRoom) return false;
    return peer_->opSetRoomProperties(properties, expectedProperties, WebFlags(webFlags));
}

Room* Client::makeRoom(const RelayString& name, const Hashtable& properties) { return new Room(name, properties); }

void Client::disposeRoom(const Room* room) { delete room; }

Internal::MutablePlayerFactory* Client::getPlayerFactory() const {
    static Internal::MutablePlayerFactory factory;
    return &factory;
}

Internal::MutableRoomFactory* Client::getRoomFactory() const {
    static Internal::MutableRoomFactory factory;
    return &factory;
}

Internal::MutablePlayerFactory& Client::playerFactory() {
    if (!playerFactory_) playerFactory_ = getPlayerFactory();
    return *playerFactory_;
}

Internal::MutableRoomFactory& Client::roomFactory() {
    if (!roomFactory_) roomFactory_ = getRoomFactory();
    return *roomFactory_;
}

void Client::onMasterClientChanged(const MutableRoom& room, int newMaster, int oldMaster) {
    // The room may still be under construction: nothing here makes one.
    const int local = localPlayer_ ? localPlayer_->getNumber() : -1;
    if (room.getDirectMode() == 2 && local != newMaster) puncherClient_->startPunch(newMaster);
    listener_->onMasterClientSwitched(newMaster, oldMaster);
}

MutableRoom& Client::getCurrentRoom() {
    if (!currentRoom_)
        currentRoom_ = roomFactory().create(RelayString(), Hashtable(), this, Strings(), 0, 0, false, nullptr, false,
                                            Strings());
    return *currentRoom_;
}

MutablePlayer& Client::getLocalPlayer() {
    if (!localPlayer_) {
        Hashtable table;
        table.put(nByte{PropertyKey::Player::USER_ID}, authenticationValues_.getUserID());
        localPlayer_ = playerFactory().create(-1, table, currentRoom_, this);
    }
    return *localPlayer_;
}

void Client::remakeLocalPlayer(int number) {
    MutablePlayer& old = getLocalPlayer();
    Hashtable table(old.getCustomProperties());
    table.put(nByte{PropertyKey::Player::NAME}, old.getName());
    table.put(nByte{PropertyKey::Player::USER_ID}, authenticationValues_.getUserID());
    // The room must not keep a pointer to the object about to go.
    if (currentRoom_) currentRoom_->detachPlayer(&old);
    playerFactory().destroy(&old);
    localPlayer_ = playerFactory().create(number, table, currentRoom_, this);
}

void Client::applyTables(Hashtable& roomTable, Hashtable& playerTable, bool keyedByPlayer, int playerNumber) {
    if (roomTable.getSize()) {
        getCurrentRoom().applyProperties(roomTable);
        roomTable = reduced(roomTable);
    }
    if (!playerTable.getSize()) return;
    if (!keyedByPlayer) {
        getCurrentRoom().applyPlayerProperties(playerNumber, playerTable);
        playerTable = reduced(playerTable);
        return;
    }
    Hashtable byPlayer;
    for (unsigned int i = 0; i < playerTable.getSize(); ++i) {
        const Object& key = playerTable.keys()[i];
        const Hashtable& table = tableOf(&playerTable[i]);
        getCurrentRoom().applyPlayerProperties(intOf(&key), table);
        byPlayer.put(key, Object(ValueObject<Hashtable>(reduced(table))));
    }
    playerTable = std::move(byPlayer);
}

void Client::onEvent(const EventData& event) {
    const nByte code = event.code();
    const int level = code < 201 || code == EventCode::PUNCH_DATA ? DebugLevel::ALL : DebugLevel::INFO;
    const RelayString text = event.toString(false);
    RELAY_LOG(logger_, level, L"%ls", text.data());
    const auto& p = event.parameters();
    switch (code) {
        case EventCode::JOIN: onJoinEvent(event); break;
        case EventCode::LEAVE: onLeaveEvent(event); break;
        case EventCode::PROPERTIES_CHANGED: onPropertiesChangedEvent(event); break;
        case EventCode::CACHE_SLICE_CHANGED:
            listener_->onCacheSliceIndexChanged(intOf(p.lookUp(ParameterCode::CACHE_SLICE_INDEX)));
            break;
        case EventCode::ROOM_LIST: onRoomListEvent(event); break;
        case EventCode::ROOM_LIST_UPDATE: onRoomListUpdateEvent(event); break;
        case EventCode::APP_STATS:
            appStatsPlayers_ = intOf(p.lookUp(ParameterCode::PLAYER_COUNT));
            appStatsRooms_ = intOf(p.lookUp(ParameterCode::ROOM_COUNT));
            appStatsMasterPlayers_ = intOf(p.lookUp(ParameterCode::MASTER_PEER_COUNT));
            listener_->onAppStatsChanged();
            break;
        case EventCode::LOBBY_STATS: onLobbyStatsEvent(event); break;
        case EventCode::TOKEN_UPDATE: {
            const RelayString token = stringOf(p.lookUp(ParameterCode::TOKEN));
            authenticationValues_.setToken(token);
            RELAY_LOG(logger_, DebugLevel::INFO, L"Server returned secret");
            listener_->onTokenReceived(token);
            break;
        }
        case EventCode::PUNCH_DATA: {
            const int sender = intOf(p.lookUp(ParameterCode::PLAYER_NUMBER));
            RELAY_LOG(logger_, DebugLevel::ALL, L"Punch event from player %d", sender);
            const Object* data = p.lookUp(ParameterCode::PUNCH_DATA);
            const nByte* bytes = arrayOf<nByte>(data, TypeCode::BYTE);
            std::vector<nByte> package;
            if (bytes) package.assign(bytes, bytes + arraySize(data, TypeCode::BYTE));
            puncherClient_->processRelayPackage(package, sender);
            break;
        }
        default: {
            static const Object none;
            const Object* content = p.lookUp(ParameterCode::EVENT_DATA);
            listener_->onCustomEvent(intOf(p.lookUp(ParameterCode::PLAYER_NUMBER)), code, content ? *content : none);
            break;
        }
    }
}

void Client::onJoinEvent(const EventData& event) {
    const auto& p = event.parameters();
    const int number = intOf(p.lookUp(ParameterCode::PLAYER_NUMBER));
    const int local = getLocalPlayer().getNumber();
    MutableRoom& room = getCurrentRoom();
    if (number != local) room.storePlayer(number, tableOf(p.lookUp(ParameterCode::PLAYER_PROPERTIES)));
    const Object* list = p.lookUp(ParameterCode::PLAYER_NUMBERS);
    const int* numbers = arrayOf<int>(list, TypeCode::INTEGER);
    RelayVector<int> players;
    for (int i = 0; numbers && i < arraySize(list, TypeCode::INTEGER); ++i) players.append(numbers[i]);
    if (number != local) {
        const nByte mode = room.getDirectMode();
        if (mode == 1 || (mode == 2 && getLocalPlayer().isMasterClient())) puncherClient_->startPunch(number);
    }
    const Player* player = room.findPlayer(number);
    if (!player && number == local) player = &getLocalPlayer();
    if (player) listener_->onPlayerJoined(number, players, *player);
}

void Client::onLeaveEvent(const EventData& event) {
    const auto& p = event.parameters();
    const int number = intOf(p.lookUp(ParameterCode::PLAYER_NUMBER));
    const bool inactive = boolOf(p.lookUp(ParameterCode::IS_INACTIVE));
    MutableRoom& room = getCurrentRoom();
    const bool found = inactive ? room.setPlayerIsInactive(number, true) : room.removePlayer(number);
    if (!found)
        RELAY_LOG(logger_, DebugLevel::WARNINGS,
                  L"EventCode::LEAVE - player %d who is leaving the room, has not been found in list of players, "
                  L"who are currently in the room",
                  number);
    if (const int master = intOf(p.lookUp(ParameterCode::MASTER_CLIENT_ID))) room.setMasterClient(master);
    listener_->onPlayerLeft(number, inactive);
}

void Client::onPropertiesChangedEvent(const EventData& event) {
    const auto& p = event.parameters();
    const int target = intOf(p.lookUp(ParameterCode::TARGET_PLAYER));
    Hashtable changed = tableOf(p.lookUp(ParameterCode::PROPERTIES));
    Hashtable none;
    if (target) {
        applyTables(none, changed, false, target);
        listener_->onPlayerPropertiesChanged(target, changed);
    } else {
        applyTables(changed, none, false, 0);
        listener_->onRoomPropertiesChanged(changed);
    }
}

void Client::clearRoomList() {
    for (unsigned int i = 0; i < roomList_.getSize(); ++i) disposeRoom(roomList_[i]);
    roomList_.removeAllElements();
    roomNameList_.removeAllElements();
}

void Client::onRoomListEvent(const EventData& event) {
    clearRoomList();
    const Hashtable& list = tableOf(event.parameters().lookUp(ParameterCode::ROOM_LIST));
    roomList_.ensureCapacity(list.getSize());
    roomNameList_.ensureCapacity(list.getSize());
    for (unsigned int i = 0; i < list.getSize(); ++i) {
        const RelayString& name = stringOf(&list.keys()[i]);
        roomList_.append(makeRoom(name, tableOf(&list[i])));
        roomNameList_.append(name);
    }
    listener_->onRoomListChanged();
}

void Client::onRoomListUpdateEvent(const EventData& event) {
    const Hashtable& list = tableOf(event.parameters().lookUp(ParameterCode::ROOM_LIST));
    for (unsigned int i = 0; i < list.getSize(); ++i) {
        const RelayString& name = stringOf(&list.keys()[i]);
        const Hashtable& properties = tableOf(&list[i]);
        const bool removed = boolOf(properties.lookUp(nByte{PropertyKey::Room::REMOVED}));
        int index = -1;
        const RelayString* names = roomNameList_.getCArray();
        for (unsigned int j = 0; j < roomNameList_.getSize() && index < 0; ++j)
            if (names[j] == name) index = static_cast<int>(j);
        if (index < 0) {
            if (removed) continue;
            roomList_.append(makeRoom(name, properties));
            roomNameList_.append(name);
        } else if (!removed) {
            roomList_[index]->applyProperties(properties);
        } else {
            disposeRoom(roomList_[index]);
            roomList_.removeAt(index);
            roomNameList_.removeAt(index);
        }
    }
    listener_->onRoomListChanged();
}

void Client::onLobbyStatsEvent(const EventData& event) {
    const auto& p = event.parameters();
    const Object* namesValue = p.lookUp(ParameterCode::LOBBY_NAMES);
    const Object* typesValue = p.lookUp(ParameterCode::LOBBY_TYPES);
    const Object* playersValue = p.lookUp(ParameterCode::PLAYER_COUNT);
    const Object* roomsValue = p.lookUp(ParameterCode::ROOM_COUNT);
    const int count = arraySize(namesValue, TypeCode::STRING);
    const auto* names = arrayOf<RelayString>(namesValue, TypeCode::STRING);
    const auto* types = arrayOf<nByte>(typesValue, TypeCode::BYTE);
    const auto* players = arrayOf<int>(playersValue, TypeCode::INTEGER);
    const auto* rooms = arrayOf<int>(roomsValue, TypeCode::INTEGER);
    const int typeCount = arraySize(typesValue, TypeCode::BYTE);
    const int playerCount = arraySize(playersValue, TypeCode::INTEGER);
    const int roomCount = arraySize(roomsValue, TypeCode::INTEGER);
    // A shorter type or count array reads 0 past its end.
    RelayVector<LobbyStatsResponse> stats;
    for (int i = 0; names && i < count; ++i)
        stats.append(LobbyStatsResponse(names[i], at(types, typeCount, i), at(players, playerCount, i),
                                        at(rooms, roomCount, i)));
    listener_->onLobbyStatsChanged(stats);
}

}  // namespace RelayKit::LoadBalancing
