#pragma once
// The load-balancing client's relay connection: the transport front end
// plus one operation per request kind. Each builds its request (Requests.h)
// and queues it through opCustom with the request's flags: reliable,
// channel 0 and unencrypted unless said otherwise. True when queued.

#include "relay/client/Requests.h"
#include "relay/common/ValueObject.h"
#include "relay/peer/TransportPeer.h"

namespace RelayKit::LoadBalancing {

class Peer : public Transport::TransportPeer {
public:
    // `listener` (the client) receives the transport's callbacks;
    // `connectionProtocol` 0 UDP, 1 TCP.
    Peer(Transport::TransportListener* listener, Common::nByte connectionProtocol);
    ~Peer() override;

    virtual bool opJoinLobby(const Common::RelayString& lobbyName = Common::RelayString(),
                             Common::nByte lobbyType = 0);
    virtual bool opLeaveLobby();
    virtual bool opCreateRoom(const Common::RelayString& roomName, const RoomOptions& options = RoomOptions(),
                              const Common::Hashtable& customLocalPlayerProperties = Common::Hashtable(),
                              const Strings& expectedUsers = Strings());
    // False, nothing sent, for an empty room name.
    virtual bool opJoinRoom(const Common::RelayString& roomName, const RoomOptions& options = RoomOptions(),
                            const Common::Hashtable& customLocalPlayerProperties = Common::Hashtable(),
                            bool createIfNotExists = false, bool rejoin = false, int cacheSliceIndex = 0,
                            const Strings& expectedUsers = Strings());
    virtual bool opJoinRandomRoom(const Common::Hashtable& customRoomProperties = Common::Hashtable(),
                                  Common::nByte maxPlayers = 0, Common::nByte matchmakingMode = 0,
                                  const Common::RelayString& lobbyName = Common::RelayString(),
                                  Common::nByte lobbyType = 0,
                                  const Common::RelayString& sqlLobbyFilter = Common::RelayString(),
                                  const Strings& expectedUsers = Strings());
    virtual bool opLeaveRoom(bool willComeBack = false, bool sendAuthCookie = false);
    // With a token: sent unencrypted whatever `encrypted` says. Logged at
    // level 3, secrets masked.
    virtual bool opAuthenticate(const Common::RelayString& appID, const Common::RelayString& appVersion,
                                bool encrypted, const AuthenticationValues& authenticationValues,
                                bool lobbyStats = false, const Common::RelayString& regionCode = Common::RelayString());
    // Always sent encrypted. Logged at level 3, secrets masked.
    virtual bool opAuthenticateOnce(const Common::RelayString& appID, const Common::RelayString& appVersion,
                                    Common::nByte connectionProtocol, Common::nByte encryptionMode,
                                    const AuthenticationValues& authenticationValues, bool lobbyStats = false,
                                    const Common::RelayString& regionCode = Common::RelayString());
    // False, nothing sent, for a null array or a count of 0 or less.
    virtual bool opFindFriends(const Common::RelayString* friendsToFind, short numFriendsToFind);
    virtual bool opLobbyStats(
        const Common::RelayVector<LobbyStatsRequest>& lobbiesToQuery = Common::RelayVector<LobbyStatsRequest>());
    virtual bool opChangeInterestGroups(const Common::RelayVector<Common::nByte>* groupsToRemove,
                                        const Common::RelayVector<Common::nByte>* groupsToAdd);
    virtual bool opGetRegions(bool encrypted, const Common::RelayString& appID);
    virtual bool opSetPlayerProperties(int playerNumber, const Common::Hashtable& properties,
                                       const Common::Hashtable& expectedProperties = Common::Hashtable(),
                                       const WebFlags& webFlags = WebFlags());
    virtual bool opSetRoomProperties(const Common::Hashtable& properties,
                                     const Common::Hashtable& expectedProperties = Common::Hashtable(),
                                     const WebFlags& webFlags = WebFlags());
    // On the options' channel; a cache-slice operation always reliably.
    virtual bool opRaiseEvent(bool reliable, const Common::Object& parameters, Common::nByte eventCode,
                              const RaiseEventOptions& options = RaiseEventOptions());
    // A plain array of `size` values, wrapped as a one-dimensional array
    // first. False, nothing sent, for a negative size or a size with no
    // array behind it.
    template <class T>
    bool opRaiseEvent(bool reliable, const T* parameters, int size, Common::nByte eventCode,
                      const RaiseEventOptions& options = RaiseEventOptions()) {
        if (size < 0 || (!parameters && size > 0)) {
            refuseArray(size);
            return false;
        }
        return sendEvent(
            reliable, buildRaiseEvent(Common::ValueObject<const T*>(parameters, size), eventCode, options), options);
    }
    virtual bool opWebRpc(const Common::RelayString& uriPath, const Common::Object& parameters,
                          bool sendAuthCookie = false);
    // A null Object as parameters, no cookie.
    virtual bool opWebRpc(const Common::RelayString& uriPath);

private:
    void refuseArray(int size);
    bool sendEvent(bool reliable, const Common::OperationRequest& request, const RaiseEventOptions& options);
};

}  // namespace RelayKit::LoadBalancing
