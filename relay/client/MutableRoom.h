#pragma once
// The room the local client is in: a Room plus its players, creation
// options, master client and the client through which local changes go
// to the server. It owns its remote players; the local player belongs to
// the client, so the room only ever takes it off its list.

#include <optional>

#include "relay/client/Player.h"
#include "relay/client/Room.h"
#include "relay/client/WebFlags.h"
#include "relay/common/RelayVector.h"

namespace RelayKit::LoadBalancing {

class Client;

class MutableRoom : public Room {
public:
    using Strings = Common::RelayVector<Common::RelayString>;
    using Room::toString;

    // `plugins` is copied; null: no plug-in list.
    MutableRoom(const Common::RelayString& name, const Common::Hashtable& properties, Client* client,
                const Strings& propsListedInLobby = Strings(), int playerTtl = 0, int emptyRoomTtl = 0,
                bool suppressRoomEvents = false, const Strings* plugins = nullptr, bool publishUserID = false,
                const Strings& expectedUsers = Strings());
    MutableRoom(const MutableRoom& other);
    ~MutableRoom() override;

    // The players on the list, not the server's count.
    Common::nByte getPlayerCount() const override;
    bool isMutable() const override { return true; }
    Room& assign(const Room& other) override;
    Room& operator=(const Room& other) override { return assign(other); }
    // Byte keys 254 visible, 247 expected users, 248 master client, then
    // the Room's keys.
    void applyProperties(const Common::Hashtable& properties) override;
    virtual MutableRoom& operator=(const MutableRoom& other);
    virtual Common::RelayString toString(bool withTypes, bool withCustomProperties, bool withPlayers) const;
    virtual Player* makePlayer(int number, const Common::Hashtable& properties);
    virtual void disposePlayer(const Player* player);
    virtual Common::RelayString& contentsToString(Common::RelayString& out, bool withTypes,
                                                  bool withCustomProperties, bool withPlayers) const;
    Common::RelayString& contentsToString(Common::RelayString& out, bool withTypes,
                                          bool withCustomProperties) const override {
        return Room::contentsToString(out, withTypes, withCustomProperties);
    }

    Player* findPlayer(int number) const;
    // Sends the change only when the value changes.
    void setIsOpen(bool isOpen, const WebFlags& webFlags = WebFlags());
    void sendRoomProperty(Common::nByte key, bool value, const WebFlags& webFlags);
    // True when the master client changed (the client is told).
    bool setMasterClient(int number);
    // Appends the client's player without taking it over.
    void addLocalPlayer(Player* player);
    Player* addNewPlayer(int number, const Common::Hashtable& properties);
    // The local player is only taken off the list; any other is disposed.
    bool removePlayer(int number);
    // Takes this object off the list without disposing it.
    bool detachPlayer(const Player* player);
    void clearPlayers();
    bool setPlayerIsInactive(int number, bool isInactive);
    void applyPlayerProperties(int number, const Common::Hashtable& properties);
    // A new player, or an existing one made active with the table applied.
    void storePlayer(int number, const Common::Hashtable& properties);

    Client* getClient() const { return client_; }
    bool getIsVisible() const { return isVisible_; }
    const Common::RelayVector<Player*>& getPlayers() const { return players_; }
    int getMasterClient() const { return masterClient_; }
    const Strings& getPropsListedInLobby() const { return propsListedInLobby_; }
    int getLocalPlayerNumber() const { return localPlayerNumber_; }
    int getPlayerTtl() const { return playerTtl_; }
    int getEmptyRoomTtl() const { return emptyRoomTtl_; }
    bool getSuppressRoomEvents() const { return suppressRoomEvents_; }
    const Strings* getPlugins() const { return plugins_ ? &*plugins_ : nullptr; }
    bool getPublishUserID() const { return publishUserID_; }
    const Strings& getExpectedUsers() const { return expectedUsers_; }

protected:
    bool isLocal(const Player* player) const { return player->getNumber() == localPlayerNumber_; }
    // Disposes every remote player and empties the list.
    void releasePlayers();

    Client* client_;
    bool isVisible_ = true;
    Common::RelayVector<Player*> players_{0, 1};
    int masterClient_ = 0;
    Strings propsListedInLobby_;
    int localPlayerNumber_ = -1;
    int playerTtl_;
    int emptyRoomTtl_;
    bool suppressRoomEvents_;
    std::optional<Strings> plugins_;
    bool publishUserID_;
    Strings expectedUsers_;
};

}  // namespace RelayKit::LoadBalancing
