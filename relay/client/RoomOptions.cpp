#include "relay/client/RoomOptions.h"

namespace RelayKit::LoadBalancing {

RoomOptions::RoomOptions(bool isVisible, bool isOpen, Common::nByte maxPlayers,
                         const Common::Hashtable& customRoomProperties, const Strings& propsListedInLobby,
                         const Common::RelayString& lobbyName, Common::nByte lobbyType, int playerTtl,
                         int emptyRoomTtl, bool suppressRoomEvents, const Strings* plugins, bool publishUserID,
                         Common::nByte directMode)
    : isVisible_(isVisible),
      isOpen_(isOpen),
      maxPlayers_(maxPlayers),
      customRoomProperties_(customRoomProperties),
      propsListedInLobby_(propsListedInLobby),
      lobbyName_(lobbyName),
      lobbyType_(lobbyType),
      playerTtl_(playerTtl),
      emptyRoomTtl_(emptyRoomTtl),
      suppressRoomEvents_(suppressRoomEvents),
      publishUserID_(publishUserID),
      directMode_(directMode) {
    setPlugins(plugins);
}

RoomOptions& RoomOptions::setPlugins(const Strings* plugins) {
    if (plugins)
        plugins_.emplace(*plugins);
    else
        plugins_.reset();
    return *this;
}

Common::RelayString& RoomOptions::toString(Common::RelayString& out, bool withTypes) const {
    out += L"{isVisible=";
    out += isVisible_;
    out += L", isOpen=";
    out += isOpen_;
    out += L", maxPlayers=";
    out += static_cast<unsigned int>(maxPlayers_);
    out += L", customRoomProperties=";
    customRoomProperties_.toString(out, withTypes);
    out += L", propsListedInLobby=";
    propsListedInLobby_.toString(out, withTypes);
    out += L", lobbyName=";
    out += lobbyName_;
    out += L", lobbyType=";
    out += static_cast<unsigned int>(lobbyType_);
    out += L", playerTtl=";
    out += playerTtl_;
    out += L", emptyRoomTtl=";
    out += emptyRoomTtl_;
    out += L", suppressRoomEvents=";
    out += suppressRoomEvents_;
    out += L", plugins=";
    if (plugins_)
        plugins_->toString(out, withTypes);
    else
        out += L"null";
    out += L", publishUserID=";
    out += publishUserID_;
    out += L", directMode=";
    out += static_cast<unsigned int>(directMode_);
    out += L"}";
    return out;
}

}  // namespace RelayKit::LoadBalancing
