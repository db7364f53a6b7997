#pragma once
// How a room is created: visibility, openness, the player limit, the game's
// room properties and which of them the lobby lists, the lobby, the times
// to live, server plug-ins and the direct-connection mode.

#include <optional>

#include "relay/common/Hashtable.h"
#include "relay/common/RelayVector.h"

namespace RelayKit::LoadBalancing {

class RoomOptions : public Common::Base {
public:
    using ToString::toString;
    using Strings = Common::RelayVector<Common::RelayString>;

    // `plugins` is copied; null: no plug-in list at all (an empty list is
    // a list).
    explicit RoomOptions(bool isVisible = true, bool isOpen = true, Common::nByte maxPlayers = 0,
                         const Common::Hashtable& customRoomProperties = Common::Hashtable(),
                         const Strings& propsListedInLobby = Strings(),
                         const Common::RelayString& lobbyName = Common::RelayString(), Common::nByte lobbyType = 0,
                         int playerTtl = 0, int emptyRoomTtl = 0, bool suppressRoomEvents = false,
                         const Strings* plugins = nullptr, bool publishUserID = false, Common::nByte directMode = 0);
    // The plug-in list is copied anew, never shared.
    RoomOptions(const RoomOptions& other) = default;
    RoomOptions& operator=(const RoomOptions& other) = default;
    ~RoomOptions() override = default;

    bool getIsVisible() const { return isVisible_; }
    RoomOptions& setIsVisible(bool isVisible) {
        isVisible_ = isVisible;
        return *this;
    }
    bool getIsOpen() const { return isOpen_; }
    RoomOptions& setIsOpen(bool isOpen) {
        isOpen_ = isOpen;
        return *this;
    }
    Common::nByte getMaxPlayers() const { return maxPlayers_; }
    RoomOptions& setMaxPlayers(Common::nByte maxPlayers) {
        maxPlayers_ = maxPlayers;
        return *this;
    }
    const Common::Hashtable& getCustomRoomProperties() const { return customRoomProperties_; }
    RoomOptions& setCustomRoomProperties(const Common::Hashtable& properties) {
        customRoomProperties_ = properties;
        return *this;
    }
    const Strings& getPropsListedInLobby() const { return propsListedInLobby_; }
    RoomOptions& setPropsListedInLobby(const Strings& keys) {
        propsListedInLobby_ = keys;
        return *this;
    }
    const Common::RelayString& getLobbyName() const { return lobbyName_; }
    RoomOptions& setLobbyName(const Common::RelayString& lobbyName) {
        lobbyName_ = lobbyName;
        return *this;
    }
    Common::nByte getLobbyType() const { return lobbyType_; }
    RoomOptions& setLobbyType(Common::nByte lobbyType) {
        lobbyType_ = lobbyType;
        return *this;
    }
    int getPlayerTtl() const { return playerTtl_; }
    RoomOptions& setPlayerTtl(int playerTtl) {
        playerTtl_ = playerTtl;
        return *this;
    }
    int getEmptyRoomTtl() const { return emptyRoomTtl_; }
    RoomOptions& setEmptyRoomTtl(int emptyRoomTtl) {
        emptyRoomTtl_ = emptyRoomTtl;
        return *this;
    }
    bool getSuppressRoomEvents() const { return suppressRoomEvents_; }
    RoomOptions& setSuppressRoomEvents(bool suppress) {
        suppressRoomEvents_ = suppress;
        return *this;
    }
    // Null when there is no list.
    const Strings* getPlugins() const { return plugins_ ? &*plugins_ : nullptr; }
    RoomOptions& setPlugins(const Strings* plugins);
    bool getPublishUserID() const { return publishUserID_; }
    RoomOptions& setPublishUserID(bool publish) {
        publishUserID_ = publish;
        return *this;
    }
    Common::nByte getDirectMode() const { return directMode_; }
    RoomOptions& setDirectMode(Common::nByte directMode) {
        directMode_ = directMode;
        return *this;
    }

    Common::RelayString& toString(Common::RelayString& out, bool withTypes) const override;

private:
    bool isVisible_;
    bool isOpen_;
    Common::nByte maxPlayers_;
    Common::Hashtable customRoomProperties_;
    Strings propsListedInLobby_;
    Common::RelayString lobbyName_;
    Common::nByte lobbyType_;
    int playerTtl_;
    int emptyRoomTtl_;
    bool suppressRoomEvents_;
    std::optional<Strings> plugins_;
    bool publishUserID_;
    Common::nByte directMode_;
};

}  // namespace RelayKit::LoadBalancing
