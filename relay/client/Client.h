#pragma once
// The game's handle on the relay service: owns the relay connection, the
// current room, the local player and the lobby's room list, applies what
// the server pushes and reports to the game's Listener.

#include <memory>

#include "relay/client/AuthenticationValues.h"
#include "relay/client/ClientState.h"
#include "relay/client/FriendInfo.h"
#include "relay/client/Listener.h"
#include "relay/client/LobbyStatsRequest.h"
#include "relay/client/MutablePlayerFactory.h"
#include "relay/client/MutableRoomFactory.h"
#include "relay/client/Peer.h"
#include "relay/client/PuncherClient.h"
#include "relay/client/Room.h"
#include "relay/peer/TransportListener.h"

namespace RelayKit::LoadBalancing {

class Client : public Transport::TransportListener {
public:
    using Strings = Common::RelayVector<Common::RelayString>;

    // Neither the listener nor anything else given is taken over.
    // `connectionProtocol` 0 UDP, 1 TCP.
    Client(Listener& listener, const Common::RelayString& applicationID, const Common::RelayString& appVersion,
           Common::nByte connectionProtocol = 0, bool autoLobbyStats = false,
           Common::nByte regionSelectionMode = RegionSelectionMode::FIRST, bool useAlternativePorts = false);
    ~Client() override;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Every line of the client's and the peer's logger, to the listener.
    void debugOutput(int level, const Common::RelayString& line) override;
    void onOperationResponse(const Common::OperationResponse& response) override;
    void onStatusChanged(int statusCode) override;
    void onEvent(const Common::EventData& event) override;
    void onPingResponse(const Common::RelayString& address, unsigned int milliseconds) override;

    // False when the logger refuses the level (outside 0 to 4).
    bool setLogLevel(int level);
    // `serverType` 0 name server, 1 master server. False, nothing changed,
    // when the connection cannot be opened.
    virtual bool connect(const AuthenticationValues& authenticationValues = AuthenticationValues(),
                         const Common::RelayString& username = Common::RelayString(),
                         const Common::RelayString& serverAddress = Common::RelayString(L"localhost"),
                         Common::nByte serverType = 0);
    virtual void disconnect();
    virtual void service(bool dispatchIncomingCommands = true);
    virtual void serviceBasic();
    virtual bool opCustom(const Common::OperationRequest& request, bool sendReliable, Common::nByte channelId = 0,
                          bool encrypt = false);
    virtual bool sendOutgoingCommands();
    virtual bool sendAcksOnly();
    virtual bool dispatchIncomingCommands();
    virtual void fetchServerTimestamp();
    virtual void resetTrafficStats();
    virtual void resetTrafficStatsMaximumCounters();
    virtual Common::RelayString vitalStatsToString(bool all) const;
    virtual bool opJoinLobby(const Common::RelayString& lobbyName = Common::RelayString(), Common::nByte lobbyType = 0);
    virtual bool opLeaveLobby();
    // Refused in a room; on the master server the room's properties stay
    // back for the game server. The local player's name rides along.
    virtual bool opCreateRoom(const Common::RelayString& gameID, const RoomOptions& options = RoomOptions(),
                              const Strings& expectedUsers = Strings());
    // False, nothing sent, for an empty name.
    virtual bool opJoinOrCreateRoom(const Common::RelayString& gameID, const RoomOptions& options = RoomOptions(),
                                    int cacheSliceIndex = 0, const Strings& expectedUsers = Strings());
    virtual bool opJoinRoom(const Common::RelayString& gameID, bool rejoin = false, int cacheSliceIndex = 0,
                            const Strings& expectedUsers = Strings());
    virtual bool opJoinRandomRoom(const Common::Hashtable& customRoomProperties = Common::Hashtable(),
                                  Common::nByte maxPlayers = 0, Common::nByte matchmakingMode = 0,
                                  const Common::RelayString& lobbyName = Common::RelayString(),
                                  Common::nByte lobbyType = 0,
                                  const Common::RelayString& sqlLobbyFilter = Common::RelayString(),
                                  const Strings& expectedUsers = Strings());
    virtual bool opLeaveRoom(bool willComeBack = false, bool sendAuthCookie = false);
    // Refused on the game server and while an earlier one is unanswered.
    virtual bool opFindFriends(const Common::RelayString* friendsToFind, short numFriendsToFind);
    virtual bool opLobbyStats(
        const Common::RelayVector<LobbyStatsRequest>& lobbiesToQuery = Common::RelayVector<LobbyStatsRequest>());
    virtual bool opChangeInterestGroups(const Common::RelayVector<Common::nByte>* groupsToRemove,
                                        const Common::RelayVector<Common::nByte>* groupsToAdd);
    virtual bool opWebRpc(const Common::RelayString& uriPath);
    virtual bool opRaiseEvent(bool reliable, const Common::nByte* data, int size, Common::nByte eventCode,
                              const RaiseEventOptions& options = RaiseEventOptions());
    // Only in state AwaitingAuthenticationStep.
    virtual bool sendAuthenticationStep(const AuthenticationValues& authenticationValues);
    // Only with RegionSelectionMode::SELECT.
    virtual bool selectRegion(const Common::RelayString& selectedRegion);
    virtual bool reconnectAndRejoin();
    virtual void pingBestRegion(unsigned int pingsPerRegion);
    int getServerTime() const { return peer_->getServerTime(); }
    int getRoundTripTime() const { return peer_->getRoundTripTime(); }

    // Refused (false, nothing sent) outside a room.
    virtual bool opSetPlayerProperties(int playerNumber, const Common::Hashtable& properties,
                                       const Common::Hashtable& expectedProperties = Common::Hashtable(),
                                       const WebFlags& webFlags = WebFlags());
    virtual bool opSetRoomProperties(const Common::Hashtable& properties,
                                     const Common::Hashtable& expectedProperties = Common::Hashtable(),
                                     const WebFlags& webFlags = WebFlags());
    // A lobby-list room, released by disposeRoom.
    virtual Room* makeRoom(const Common::RelayString& name, const Common::Hashtable& properties);
    virtual void disposeRoom(const Room* room);
    // Process-wide, made on first use.
    virtual Internal::MutablePlayerFactory* getPlayerFactory() const;
    virtual Internal::MutableRoomFactory* getRoomFactory() const;

    // The room calls this when its master client changes: in direct mode 2
    // a punch to the new master (unless that is us), then the listener.
    void onMasterClientChanged(const MutableRoom& room, int newMaster, int oldMaster);

    // Made on demand: an empty room, and a player numbered -1 with our user
    // id.
    MutableRoom& getCurrentRoom();
    MutablePlayer& getLocalPlayer();

    int getState() const { return state_; }
    Peer& getPeer() { return *peer_; }
    Common::Logger& getLogger() { return logger_; }
    Internal::PuncherClient& getPuncherClient() { return *puncherClient_; }
    const Common::RelayString& getAppID() const { return appID_; }
    const Common::RelayString& getAppVersion() const { return appVersion_; }
    const Common::RelayString& getAppIdForConnect() const { return appIdForConnect_; }
    const Common::RelayVector<Room*>& getRoomList() const { return roomList_; }
    const Strings& getRoomNameList() const { return roomNameList_; }
    int getCountPlayersOnline() const { return appStatsPlayers_; }
    int getCountGamesRunning() const { return appStatsRooms_; }
    int getCountPlayersIngame() const { return appStatsPlayers_ - appStatsMasterPlayers_; }
    int getCountPlayersOnMaster() const { return appStatsMasterPlayers_; }
    const AuthenticationValues& getAuthenticationValues() const { return authenticationValues_; }
    Common::nByte getConnectionProtocol() const { return connectionProtocol_; }
    bool getAutoLobbyStats() const { return autoLobbyStats_; }
    Common::nByte getRegionSelectionMode() const { return regionSelectionMode_; }
    bool getUseAlternativePorts() const { return useAlternativePorts_; }
    int getDisconnectedCause() const { return disconnectCause_; }
    const Strings& getRegions() const { return regions_; }
    const Strings& getRegionServers() const { return regionServers_; }
    const Common::RelayString& getRegion() const { return region_; }
    const Common::RelayString& getBestRegion() const { return bestRegion_; }
    const Common::RelayString& getCluster() const { return cluster_; }
    const Common::RelayString& getMasterserverAddress() const { return masterServerAddress_; }
    const Common::RelayString& getGameServerAddress() const { return gameServerAddress_; }
    const Common::RelayString& getRoomName() const { return roomName_; }
    const Common::RelayVector<FriendInfo>& getFriendList() const { return friendList_; }
    int getFriendListAge() const;

protected:
    // Destroys the local player (taking it off the current room's list)
    // and makes it again with `number`, its name, user id and properties.
    void remakeLocalPlayer(int number);
    // The tables of a join answer or a property event, applied to the room
    // and its players, then reduced to what the listener is given: string
    // keys, no null values. With `keyedByPlayer` the player table maps
    // player numbers to tables.
    void applyTables(Common::Hashtable& roomTable, Common::Hashtable& playerTable, bool keyedByPlayer,
                     int playerNumber);

    // Authenticates with the current region: encrypted exactly while no
    // token is held (the name server), later with the token alone.
    bool authenticate();
    // A failed authentication, encryption or room request: on the game
    // server kept for the return to the master, else the connect fails.
    void handleConnectionFlowError(int code, const Common::RelayString& text);
    void onConnectToMasterFinished(bool comingFromGameServer);
    // The name server's 192: mode 0 installs the payload key.
    void takeEncryptionData(const Common::Object& value);
    // The region at `index` becomes region (and bestRegion when pinged);
    // outside the list the connect fails.
    void chooseRegion(unsigned int index, bool pinged);
    // A follow-up connect of status 1025; one that cannot start is a 1023.
    void reconnect(const Common::RelayString& address, int nextState);
    void copyAuthenticationValues(const AuthenticationValues& values);
    void onAuthenticationResponse(const Common::OperationResponse& response);
    void onRegionsResponse(const Common::OperationResponse& response);
    void onRoomResponse(const Common::OperationResponse& response);
    void onLobbyStatsResponse(const Common::OperationResponse& response);
    void onFindFriendsResponse(const Common::OperationResponse& response);
    void onWebRpcResponse(const Common::OperationResponse& response);
    void onLeaveRoomResponse(const Common::OperationResponse& response);
    void reportJoinResult(Common::nByte kind, int localNumber, const Common::Hashtable& roomTable,
                          const Common::Hashtable& playerTable, int code, const Common::RelayString& message);
    bool refuseInRoom();
    // The previous room goes after the new one is in place.
    void replaceCurrentRoom(MutableRoom* room);
    void recordJoinKind(Common::nByte kind);
    // The room request of the master server, again on the game server.
    void sendPendingJoin();
    void leaveMasterFor(const Common::RelayString& address);
    bool onGameServer() const { return state_ >= 11 && state_ <= 18; }

    void onJoinEvent(const Common::EventData& event);
    void onLeaveEvent(const Common::EventData& event);
    void onPropertiesChangedEvent(const Common::EventData& event);
    void onRoomListEvent(const Common::EventData& event);
    void onRoomListUpdateEvent(const Common::EventData& event);
    void onLobbyStatsEvent(const Common::EventData& event);
    void clearRoomList();
    Internal::MutablePlayerFactory& playerFactory();
    Internal::MutableRoomFactory& roomFactory();

    std::unique_ptr<Peer> peer_;
    Listener* listener_;
    Common::Logger logger_;
    Common::RelayString gameServerAddress_;
    Common::RelayString appVersion_;
    Common::RelayString appID_;
    Common::RelayString appIdForConnect_;
    Common::RelayString roomName_;
    Common::RelayVector<Room*> roomList_;
    Strings roomNameList_;
    int appStatsPlayers_ = 0;
    int appStatsRooms_ = 0;
    int appStatsMasterPlayers_ = 0;
    Common::nByte pendingJoinKind_ = 0;
    Common::nByte lobbyJoinSource_ = 0;
    bool rejoin_ = false;
    int cacheSliceIndex_ = 0;
    int pendingJoinErrorCode_ = 0;
    Common::RelayString pendingJoinErrorText_;
    MutableRoom* currentRoom_ = nullptr;
    MutablePlayer* localPlayer_ = nullptr;
    Common::RelayVector<FriendInfo> friendList_;
    Strings friendIdsAsked_;
    int friendListTime_ = 0;
    bool friendRequestPending_ = false;
    Common::RelayVector<LobbyStatsRequest> lobbyStatsRequests_;
    int state_ = ClientState::Initial;
    AuthenticationValues authenticationValues_;
    bool autoLobbyStats_;
    Internal::MutablePlayerFactory* playerFactory_ = nullptr;
    Internal::MutableRoomFactory* roomFactory_ = nullptr;
    int disconnectCause_ = 0;
    Strings regions_;
    Strings regionServers_;
    Common::RelayString region_;
    Common::RelayString bestRegion_;
    Common::nByte regionSelectionMode_;
    Common::RelayString masterServerAddress_;
    Common::nByte connectionProtocol_;
    int pingsPerRegion_ = 0;
    Common::RelayVector<Common::RelayVector<unsigned int>> pingResults_;
    Common::RelayString cluster_;
    bool useAlternativePorts_;
    std::unique_ptr<Internal::PuncherClient> puncherClient_;
};

}  // namespace RelayKit::LoadBalancing
