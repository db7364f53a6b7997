#include "relay/client/MutableRoom.h"

#include "relay/client/Client.h"
#include "relay/client/PropertyKey.h"
#include "relay/common/ValueObject.h"

namespace RelayKit::LoadBalancing {

using namespace Common;

MutableRoom::MutableRoom(const RelayString& name, const Hashtable& properties, Client* client,
                         const Strings& propsListedInLobby, int playerTtl, int emptyRoomTtl, bool suppressRoomEvents,
                         const Strings* plugins, bool publishUserID, const Strings& expectedUsers)
    : Room(name, properties),
      client_(client),
      propsListedInLobby_(propsListedInLobby),
      playerTtl_(playerTtl),
      emptyRoomTtl_(emptyRoomTtl),
      suppressRoomEvents_(suppressRoomEvents),
      publishUserID_(publishUserID),
      expectedUsers_(expectedUsers) {
    if (plugins) plugins_ = *plugins;
    MutableRoom::applyProperties(properties);
}

MutableRoom::MutableRoom(const MutableRoom& other)
    : Room(other),
      client_(other.client_),
      playerTtl_(0),
      emptyRoomTtl_(0),
      suppressRoomEvents_(false),
      publishUserID_(false) {
    MutableRoom::assign(other);
}

MutableRoom::~MutableRoom() { releasePlayers(); }

nByte MutableRoom::getPlayerCount() const { return static_cast<nByte>(players_.getSize()); }

Room& MutableRoom::assign(const Room& other) {
    if (this == &other) return *this;
    Room::assign(other);
    if (!other.isMutable()) return *this;
    const auto& from = static_cast<const MutableRoom&>(other);
    client_ = from.client_;
    isVisible_ = from.isVisible_;
    // Our own remote players would leak if the list were only emptied.
    releasePlayers();
    for (unsigned int i = 0; i < from.players_.getSize(); ++i) {
        Player* source = from.players_[i];
        Player* entry = source;
        if (source->getNumber() != from.localPlayerNumber_) {
            entry = makePlayer(source->getNumber(), Hashtable());
            *entry = *source;
        }
        entry->setRoom(this);
        players_.append(entry);
    }
    masterClient_ = from.masterClient_;
    propsListedInLobby_ = from.propsListedInLobby_;
    localPlayerNumber_ = from.localPlayerNumber_;
    playerTtl_ = from.playerTtl_;
    emptyRoomTtl_ = from.emptyRoomTtl_;
    suppressRoomEvents_ = from.suppressRoomEvents_;
    plugins_ = from.plugins_;
    publishUserID_ = from.publishUserID_;
    expectedUsers_ = from.expectedUsers_;
    return *this;
}

MutableRoom& MutableRoom::operator=(const MutableRoom& other) {
    assign(other);
    return *this;
}

void MutableRoom::applyProperties(const Hashtable& properties) {
    if (const Object* v = properties.lookUp(nByte{PropertyKey::Room::IS_VISIBLE}))
        isVisible_ = ValueObject<bool>(v).getValueCopy();
    if (const Object* v = properties.lookUp(nByte{PropertyKey::Room::EXPECTED_USERS})) {
        expectedUsers_.removeAllElements();
        ValueObject<const RelayString*> users(v);
        const RelayString* first = users.getValueAddress();
        for (int i = 0; first && i < users.getSize(); ++i) expectedUsers_.append(first[i]);
    }
    if (const Object* v = properties.lookUp(nByte{PropertyKey::Room::MASTER_CLIENT_ID}))
        setMasterClient(ValueObject<int>(v).getValueCopy());
    Room::applyProperties(properties);
}

RelayString MutableRoom::toString(bool withTypes, bool withCustomProperties, bool withPlayers) const {
    RelayString out;
    out += name_;
    out += L"={";
    contentsToString(out, withTypes, withCustomProperties, withPlayers);
    return out += L"}";
}

Player* MutableRoom::makePlayer(int number, const Hashtable& properties) {
    return new Player(number, properties, this);
}

void MutableRoom::disposePlayer(const Player* player) { delete player; }

RelayString& MutableRoom::contentsToString(RelayString& out, bool withTypes, bool withCustomProperties,
                                           bool withPlayers) const {
    out += L"masterClient: ";
    out += masterClient_;
    out += L" ";
    Room::contentsToString(out, withTypes, false);
    out += L" visible: ";
    out += isVisible_;
    out += L" expectedUsers: ";
    expectedUsers_.toString(out, withTypes);
    if (propsListedInLobby_.getSize()) {
        out += L" propsListedInLobby: ";
        propsListedInLobby_.toString(out, withTypes);
    }
    if (withCustomProperties && customProperties_.getSize()) {
        out += L" props: ";
        customProperties_.toString(out, withTypes);
    }
    if (withPlayers && players_.getSize()) {
        out += L" players: ";
        for (unsigned int i = 0; i < players_.getSize(); ++i) {
            if (i) out += L", ";
            out += players_[i]->toString(withTypes, withCustomProperties);
        }
    }
    return out;
}

Player* MutableRoom::findPlayer(int number) const {
    for (unsigned int i = 0; i < players_.getSize(); ++i)
        if (players_[i]->getNumber() == number) return players_[i];
    return nullptr;
}

void MutableRoom::setIsOpen(bool isOpen, const WebFlags& webFlags) {
    if (isOpen == isOpen_) return;
    isOpen_ = isOpen;
    sendRoomProperty(PropertyKey::Room::IS_OPEN, isOpen, webFlags);
}

void MutableRoom::sendRoomProperty(nByte key, bool value, const WebFlags& webFlags) {
    if (!client_) return;
    Hashtable table;
    table.put(key, value);
    client_->opSetRoomProperties(table, Hashtable(), WebFlags(webFlags));
}

bool MutableRoom::setMasterClient(int number) {
    if (number == masterClient_) return false;
    const int old = masterClient_;
    masterClient_ = number;
    if (client_) client_->onMasterClientChanged(*this, number, old);
    return true;
}

void MutableRoom::addLocalPlayer(Player* player) {
    if (!player) return;
    localPlayerNumber_ = player->getNumber();
    players_.append(player);
}

Player* MutableRoom::addNewPlayer(int number, const Hashtable& properties) {
    Player* player = makePlayer(number, properties);
    players_.append(player);
    return player;
}

bool MutableRoom::removePlayer(int number) {
    for (unsigned int i = 0; i < players_.getSize(); ++i) {
        Player* player = players_[i];
        if (player->getNumber() != number) continue;
        players_.removeAt(i);
        if (!isLocal(player)) disposePlayer(player);
        return true;
    }
    return false;
}

bool MutableRoom::detachPlayer(const Player* player) {
    for (unsigned int i = 0; i < players_.getSize(); ++i) {
        if (players_[i] != player) continue;
        players_.removeAt(i);
        return true;
    }
    return false;
}

void MutableRoom::clearPlayers() { releasePlayers(); }

void MutableRoom::releasePlayers() {
    for (unsigned int i = 0; i < players_.getSize(); ++i)
        if (!isLocal(players_[i])) disposePlayer(players_[i]);
    players_.removeAllElements();
}

bool MutableRoom::setPlayerIsInactive(int number, bool isInactive) {
    Player* player = findPlayer(number);
    if (!player) return false;
    player->setIsInactive(isInactive);
    return true;
}

void MutableRoom::applyPlayerProperties(int number, const Hashtable& properties) {
    for (unsigned int i = 0; i < players_.getSize(); ++i)
        if (players_[i]->getNumber() == number) players_[i]->applyProperties(properties);
}

void MutableRoom::storePlayer(int number, const Hashtable& properties) {
    if (!findPlayer(number)) {
        addNewPlayer(number, properties);
        return;
    }
    setPlayerIsInactive(number, false);
    applyPlayerProperties(number, properties);
}

}  // namespace RelayKit::LoadBalancing
