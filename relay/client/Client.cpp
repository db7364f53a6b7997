#include "relay/client/Client.h"

#include <algorithm>

#include "relay/client/EventCode.h"
#include "relay/client/ParameterCode.h"
#include "relay/client/OperationCode.h"
#include "relay/client/PropertyKey.h"
#include "relay/client/ServerAddress.h"
#include "relay/common/RelayTime.h"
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

namespace {

namespace OC = OperationCode;
namespace PC = ParameterCode;

// An answer as logged: the secrets it may carry (the name server's key,
// the token, custom-authentication values) masked at every level.
RelayString answerText(const OperationResponse& response, bool withTypes) {
    RelayString out(L"OperationResponse - operationCode: ");
    out += static_cast<unsigned int>(response.operationCode());
    out += L", returnCode: ";
    out += static_cast<int>(response.returnCode());
    if (response.message().length()) out += RelayString(L" (") + response.message() + L")";
    out += L" {";
    const Parameters& p = response.parameters();
    for (unsigned int i = 0; i < p.getSize(); ++i) {
        if (i) out += L", ";
        const nByte key = ValueObject<nByte>(p.keys()[i]).getValueCopy();
        out += static_cast<unsigned int>(key);
        out += L"=";
        if (key == PC::ENCRYPTION_DATA || key == PC::TOKEN || key == PC::CLIENT_AUTHENTICATION_DATA ||
            key == PC::CLIENT_AUTHENTICATION_PARAMETERS)
            out += AuthenticationValues::MASK;
        else
            p.getHashtable()[i].toString(out, withTypes);
    }
    out += L"}";
    return out;
}

}  // namespace

bool Client::setLogLevel(int level) {
    if (!logger_.setDebugLevel(level)) return false;
    peer_->setLogLevel(level);
    return true;
}

bool Client::connect(const AuthenticationValues& authenticationValues, const RelayString& username,
                     const RelayString& serverAddress, nByte serverType) {
    const RelayString address = buildServerAddress(
        serverAddress, serverType == 1 ? ServerType::MasterServer : ServerType::NameServer, connectionProtocol_,
        useAlternativePorts_);
    if (!peer_->connect(address, appIdForConnect_)) return false;
    copyAuthenticationValues(authenticationValues);
    getLocalPlayer().setName(username);
    if (serverType == 1) masterServerAddress_ = address;
    state_ = serverType == 1 ? ClientState::ConnectingToMaster : ClientState::ConnectingToNameServer;
    return true;
}

void Client::copyAuthenticationValues(const AuthenticationValues& values) {
    const RelayString previousUser = authenticationValues_.getUserID();
    authenticationValues_.setType(values.getType())
        .setParameters(values.getParameters())
        .setData(values.getData())
        .setToken(values.getToken())
        .setUserID(values.getUserID().length() ? values.getUserID() : previousUser);
}

void Client::disconnect() {
    state_ = ClientState::Disconnecting;
    // What was asked before the leave goes out ahead of it (a room's reopen
    // after a failed start among them): the leave clears the queues.
    if (peer_->getQueuedOutgoingCommands() > 0) {
        peer_->serviceBasic();
        peer_->sendOutgoingCommands();
    }
    peer_->disconnect();
}

void Client::service(bool dispatchIncomingCommands) {
    peer_->service(dispatchIncomingCommands);
    puncherClient_->service();
}

void Client::serviceBasic() {
    peer_->serviceBasic();
    puncherClient_->service();
}

bool Client::opCustom(const OperationRequest& request, bool sendReliable, nByte channelId, bool encrypt) {
    return peer_->opCustom(request, sendReliable, channelId, encrypt);
}

bool Client::sendOutgoingCommands() { return peer_->sendOutgoingCommands(); }
bool Client::sendAcksOnly() { return peer_->sendAcksOnly(); }
bool Client::dispatchIncomingCommands() { return peer_->dispatchIncomingCommands(); }
void Client::fetchServerTimestamp() { peer_->fetchServerTimestamp(); }
void Client::resetTrafficStats() { peer_->resetTrafficStats(); }
void Client::resetTrafficStatsMaximumCounters() { peer_->resetTrafficStatsMaximumCounters(); }
RelayString Client::vitalStatsToString(bool all) const { return peer_->vitalStatsToString(all); }

bool Client::opJoinLobby(const RelayString& lobbyName, nByte lobbyType) {
    if (state_ == ClientState::InRoom || state_ == ClientState::InLobby) {
        RELAY_LOG(logger_, DebugLevel::ERRORS, L"already in a room");
        return false;
    }
    if (!peer_->opJoinLobby(lobbyName, lobbyType)) return false;
    lobbyJoinSource_ = 250;
    return true;
}

bool Client::opLeaveLobby() {
    if (state_ != ClientState::InLobby) {
        RELAY_LOG(logger_, DebugLevel::ERRORS, L"lobby isn't currently joined");
        return false;
    }
    return peer_->opLeaveLobby();
}

bool Client::authenticate() {
    return peer_->opAuthenticate(appID_, appVersion_, authenticationValues_.getToken().length() == 0,
                                 authenticationValues_, autoLobbyStats_, region_);
}

bool Client::sendAuthenticationStep(const AuthenticationValues& authenticationValues) {
    if (state_ != ClientState::AwaitingAuthenticationStep) return false;
    state_ = ClientState::ConnectedToNameServer;
    authenticationValues_.setType(authenticationValues.getType())
        .setParameters(authenticationValues.getParameters())
        .setData(authenticationValues.getData())
        .setToken(authenticationValues.getToken())
        .setUserID(authenticationValues.getUserID());
    return authenticate();
}

bool Client::selectRegion(const RelayString& selectedRegion) {
    if (regionSelectionMode_ != RegionSelectionMode::SELECT) {
        RELAY_LOG(logger_, DebugLevel::ERRORS,
                  L"this function should only be called, when you have explicitly specified in the constructor to "
                  L"use RegionSelectionMode::SELECT.");
        return false;
    }
    region_ = selectedRegion;
    return authenticate();
}

bool Client::reconnectAndRejoin() {
    if (!gameServerAddress_.length()) {
        RELAY_LOG(logger_, DebugLevel::ERRORS, L"No gameserver address known.");
        return false;
    }
    RELAY_LOG(logger_, DebugLevel::INFO, L"");
    // State and flag change only once the connection is under way: a
    // client claiming to connect while nothing happens would wait for ever.
    if (!peer_->connect(gameServerAddress_, appIdForConnect_)) return false;
    state_ = ClientState::ConnectingToGameServer;
    rejoin_ = true;
    pendingJoinKind_ = 253;
    return true;
}

void Client::pingBestRegion(unsigned int pingsPerRegion) {
    RELAY_LOG(logger_, DebugLevel::INFO, L"");
    pingResults_.removeAllElements();
    for (unsigned int i = 0; i < regionServers_.getSize(); ++i) {
        peer_->pingServer(regionServers_[i], pingsPerRegion);
        pingResults_.append(RelayVector<unsigned int>());
    }
    pingsPerRegion_ = static_cast<int>(pingsPerRegion);
}

void Client::onPingResponse(const RelayString& address, unsigned int milliseconds) {
    // Late answers (lists emptied after the choice) or strangers' are
    // ignored: the choice is made once, from the listed servers.
    if (!pingResults_.getSize()) return;
    bool listed = false;
    for (unsigned int i = 0; i < regionServers_.getSize() && i < pingResults_.getSize(); ++i)
        if (regionServers_[i] == address) {
            pingResults_[i].append(milliseconds);
            listed = true;
        }
    if (!listed) return;
    const unsigned int wanted = static_cast<unsigned int>(pingsPerRegion_ > 0 ? pingsPerRegion_ : 0);
    for (unsigned int i = 0; i < pingResults_.getSize(); ++i)
        if (pingResults_[i].getSize() < wanted) return;
    unsigned int best = 0;
    if (wanted) {
        unsigned int lowest = 4294967295u;
        for (unsigned int i = 0; i < pingResults_.getSize(); ++i) {
            unsigned long long sum = 0;
            for (unsigned int k = 0; k < wanted; ++k) sum += pingResults_[i][k];
            const unsigned int average = static_cast<unsigned int>(sum / wanted);
            if (average < lowest) {
                lowest = average;
                best = i;
            }
        }
    }
    pingResults_.removeAllElements();
    chooseRegion(best, true);
}

void Client::chooseRegion(unsigned int index, bool pinged) {
    if (index >= regions_.getSize() || (pinged && index >= regionServers_.getSize())) {
        handleConnectionFlowError(-100, L"no region offered");
        return;
    }
    region_ = regions_[index];
    if (pinged) bestRegion_ = region_;
    authenticate();
}

int Client::getFriendListAge() const {
    return friendListTime_ && !friendRequestPending_ ? static_cast<int>(getTimeMs() - friendListTime_) : 0;
}

void Client::handleConnectionFlowError(int code, const RelayString& text) {
    if (state_ >= ClientState::ConnectedToGameServer && state_ <= ClientState::JoiningRoom) {
        pendingJoinErrorCode_ = code;
        pendingJoinErrorText_ = text;
        state_ = ClientState::LeavingGameServer;
        peer_->disconnect();
        return;
    }
    state_ = ClientState::Disconnecting;
    peer_->disconnect();
    listener_->onConnectResult(code, text, RelayString(), RelayString());
}

void Client::reconnect(const RelayString& address, int nextState) {
    if (peer_->connect(address, appIdForConnect_)) {
        state_ = nextState;
        return;
    }
    // Waiting for a connection that never started would leave the client
    // stuck and the game unaware: report it as a failed connect.
    RELAY_LOG(logger_, DebugLevel::ERRORS, L"could not connect to %ls", address.data());
    onStatusChanged(1023);
}

void Client::onStatusChanged(int statusCode) {
    switch (statusCode) {
    case 1023: case 1026: case 1039: case 1040: case 1041: case 1042: case 1043: {
        listener_->onConnectionError(statusCode);
        const int peerState = peer_->getPeerState();
        if (peerState == 0 || peerState == 4)
            state_ = ClientState::Idle;
        else
            disconnect();
        static const struct { int status, cause; } kCauses[] = {
            {1042, 1}, {1023, 2}, {1041, 3}, {1043, 4}, {1040, 5}, {1026, 6}, {1039, 6}};
        for (const auto& entry : kCauses)
            if (entry.status == statusCode) disconnectCause_ = entry.cause;
        break;
    }
    case 1024:
        if (state_ == ClientState::ConnectingToNameServer) {
            RELAY_LOG(logger_, DebugLevel::INFO, L"connected to nameserver");
            state_ = ClientState::ConnectedToNameServer;
        } else if (state_ == ClientState::ConnectingToGameServer) {
            RELAY_LOG(logger_, DebugLevel::INFO, L"connected to gameserver");
            state_ = ClientState::ConnectedToGameServer;
        } else {
            RELAY_LOG(logger_, DebugLevel::INFO, L"connected to masterserver");
            state_ = state_ == ClientState::ConnectingToMaster ? ClientState::ConnectedToMaster
                                                                : ClientState::ReconnectedToMaster;
        }
        peer_->establishEncryption();
        break;
    case 1025:
        friendRequestPending_ = false;
        if (state_ == ClientState::LeavingNameServer)
            reconnect(masterServerAddress_, ClientState::ConnectingToMaster);
        else if (state_ == ClientState::LeavingMasterForGame)
            reconnect(gameServerAddress_, ClientState::ConnectingToGameServer);
        else if (state_ == ClientState::LeavingGameServer)
            reconnect(masterServerAddress_, ClientState::ReconnectingToMaster);
        else {
            state_ = ClientState::Idle;
            listener_->onDisconnected();
        }
        break;
    case 1027: case 1029: case 1031: case 1033: case 1035: case 1037:
        listener_->onWarning(statusCode);
        break;
    case 1030:
        listener_->onClientError(statusCode);
        break;
    case 1048:
        if (state_ == ClientState::ConnectedToNameServer)
            peer_->opGetRegions(true, appID_);
        else
            authenticate();
        break;
    case 1049:
        handleConnectionFlowError(statusCode, L"Encryption failed to establish");
        break;
    case -1: case -2:
        listener_->onServerError(statusCode);
        break;
    default:
        RELAY_LOG(logger_, DebugLevel::ERRORS, L"received unknown status-code from server");
        break;
    }
}

void Client::onOperationResponse(const OperationResponse& response) {
    const int code = response.returnCode();
    RELAY_LOG(logger_, code ? DebugLevel::ERRORS : DebugLevel::INFO, L"%ls", answerText(response, false).data());
    const Object token = response.findParameter(PC::TOKEN);
    if (token.getType() != TypeCode::EG_NULL) {
        authenticationValues_.setToken(stringOf(&token));
        RELAY_LOG(logger_, DebugLevel::INFO, L"Server returned secret");
        listener_->onTokenReceived(authenticationValues_.getToken());
    }
    switch (response.operationCode()) {
    case OC::GET_REGIONS: onRegionsResponse(response); break;
    case OC::AUTHENTICATE: case OC::AUTHENTICATE_ONCE: onAuthenticationResponse(response); break;
    case OC::JOIN_LOBBY: {
        const int before = state_;
        state_ = ClientState::InLobby;
        if (lobbyJoinSource_ == 251)
            onConnectToMasterFinished(before == ClientState::ReauthenticatedOnMaster);
        else
            listener_->onJoinLobbyResult();
        break;
    }
    case OC::LEAVE_LOBBY:
        state_ = ClientState::Authenticated;
        listener_->onLeaveLobbyResult();
        break;
    case OC::JOIN_RANDOM_ROOM: case OC::JOIN_ROOM: case OC::CREATE_ROOM: onRoomResponse(response); break;
    case OC::LEAVE_ROOM: onLeaveRoomResponse(response); break;
    case OC::FIND_FRIENDS: onFindFriendsResponse(response); break;
    case OC::LOBBY_STATS: onLobbyStatsResponse(response); break;
    case OC::WEB_RPC: onWebRpcResponse(response); break;
    default: listener_->onCustomOperationResult(response); break;
    }
}

void Client::onRegionsResponse(const OperationResponse& response) {
    if (response.returnCode()) {
        RELAY_LOG(logger_, DebugLevel::ERRORS, L"GetRegions failed with errorcode %d: %ls.",
                  static_cast<int>(response.returnCode()), response.message().data());
        return;
    }
    const Object codes = response.findParameter(PC::REGION_CODES);
    const Object servers = response.findParameter(PC::ADDRESS);
    const int count = std::min(arraySize(&codes, TypeCode::STRING), arraySize(&servers, TypeCode::STRING));
    const RelayString* codeList = arrayOf<RelayString>(&codes, TypeCode::STRING);
    const RelayString* serverList = arrayOf<RelayString>(&servers, TypeCode::STRING);
    // Codes and servers pair up index for index, so both lists stop at the
    // shorter one.
    regions_.removeAllElements();
    regionServers_.removeAllElements();
    for (int i = 0; i < count; ++i) {
        regions_.append(codeList[i]);
        regionServers_.append(serverList[i]);
    }
    if (regionSelectionMode_ == RegionSelectionMode::SELECT) {
        listener_->onRegionsReceived(regions_, regionServers_);
    } else if (regionSelectionMode_ == RegionSelectionMode::LOWEST_PING) {
        if (bestRegion_.length()) {
            region_ = bestRegion_;
            authenticate();
        } else if (!regionServers_.getSize()) {
            chooseRegion(0, true);
        } else {
            pingBestRegion(5);
        }
    } else {
        chooseRegion(0, false);
    }
}

void Client::onAuthenticationResponse(const OperationResponse& response) {
    const int code = response.returnCode();
    RELAY_LOG(logger_, code ? DebugLevel::ERRORS : DebugLevel::INFO, L"%ls", answerText(response, true).data());
    if (code) {
        RELAY_LOG(logger_, DebugLevel::ERRORS, L"authentication failed with errorcode %d: %ls", code,
                  response.message().data());
        static const struct { int code, cause; } kCauses[] = {
            {32767, 7}, {32757, 8}, {32756, 9}, {-3, 10}, {32755, 11}};
        for (const auto& entry : kCauses)
            if (entry.code == code) disconnectCause_ = entry.cause;
        handleConnectionFlowError(code, response.message());
        return;
    }
    if (state_ == ClientState::ConnectedToNameServer || state_ == ClientState::ConnectedToMaster ||
        state_ == ClientState::ReconnectedToMaster) {
        const Object user = response.findParameter(PC::USER_ID);
        if (user.getType() != TypeCode::EG_NULL) {
            authenticationValues_.setUserID(stringOf(&user));
            if (currentRoom_) currentRoom_->clearPlayers();
            remakeLocalPlayer(-1);
            RELAY_LOG(logger_, DebugLevel::INFO, L"Setting userID sent by server: %ls",
                      authenticationValues_.getUserID().data());
        }
        const Object nickname = response.findParameter(PC::NICKNAME);
        if (nickname.getType() != TypeCode::EG_NULL) {
            getLocalPlayer().setName(stringOf(&nickname));
            RELAY_LOG(logger_, DebugLevel::INFO, L"Setting nickname sent by server: %ls",
                      getLocalPlayer().getName().data());
        }
    }
    switch (state_) {
    case ClientState::ConnectedToNameServer: {
        const Object encryption = response.findParameter(PC::ENCRYPTION_DATA);
        if (encryption.getType() != TypeCode::EG_NULL) takeEncryptionData(encryption);
        const Object cluster = response.findParameter(PC::CLUSTER);
        if (cluster.getType() != TypeCode::EG_NULL) cluster_ = stringOf(&cluster);
        const Object step = response.findParameter(PC::AUTHENTICATION_DATA);
        if (step.getType() != TypeCode::EG_NULL) {
            state_ = ClientState::AwaitingAuthenticationStep;
            listener_->onAuthenticationStep(
                holds(&step, TypeCode::DICTIONARY, 0)
                    ? Dictionary<RelayString, Object>(*static_cast<const DictionaryBase*>(step.getData()))
                    : Dictionary<RelayString, Object>());
            return;
        }
        const Object address = response.findParameter(PC::ADDRESS);
        masterServerAddress_ = receivedServerAddress(stringOf(&address), ServerType::MasterServer,
                                                     connectionProtocol_, useAlternativePorts_);
        state_ = ClientState::LeavingNameServer;
        peer_->disconnect();
        break;
    }
    case ClientState::ConnectedToMaster:
    case ClientState::ReconnectedToMaster:
        state_ = state_ == ClientState::ConnectedToMaster ? ClientState::Authenticated
                                                           : ClientState::ReauthenticatedOnMaster;
        if (peer_->opJoinLobby()) lobbyJoinSource_ = 251;
        break;
    case ClientState::ConnectedToGameServer:
        state_ = ClientState::JoiningRoom;
        pendingJoinErrorCode_ = 0;
        pendingJoinErrorText_ = RelayString();
        sendPendingJoin();
        break;
    default: break;
    }
}

void Client::takeEncryptionData(const Object& value) {
    const Dictionary<nByte, Object> data(holds(&value, TypeCode::DICTIONARY, 0)
                                             ? Dictionary<nByte, Object>(*static_cast<const DictionaryBase*>(value.getData()))
                                             : Dictionary<nByte, Object>());
    const Object* mode = data.lookUp(0);
    const nByte encryptionMode = holds(mode, TypeCode::BYTE, 0) ? *static_cast<const nByte*>(mode->getData()) : 0;
    if (encryptionMode == 10) {
        RELAY_LOG(logger_, DebugLevel::ERRORS, L"UDP packet encryption is not supported on this platform.");
        return;
    }
    if (encryptionMode != 0) {
        RELAY_LOG(logger_, DebugLevel::ERRORS, L"Unsupported encryption mode!");
        return;
    }
    const Object* secret = data.lookUp(1);
    const nByte* bytes = arrayOf<nByte>(secret, TypeCode::BYTE);
    std::vector<nByte> key;
    if (bytes) key.assign(bytes, bytes + arraySize(secret, TypeCode::BYTE));
    // A short secret is refused by the peer; the connect goes on.
    if (!peer_->setEncryptionSecret(key)) RELAY_LOG(logger_, DebugLevel::ERRORS, L"encryption secret refused");
}

void Client::onConnectToMasterFinished(bool comingFromGameServer) {
    if (!comingFromGameServer) {
        listener_->onConnectResult(0, RelayString(), region_, cluster_);
        return;
    }
    if (pendingJoinErrorCode_) {
        if (pendingJoinKind_ >= 252)
            reportJoinResult(pendingJoinKind_, 0, Hashtable(), Hashtable(), pendingJoinErrorCode_,
                             pendingJoinErrorText_);
        else
            RELAY_LOG(logger_, DebugLevel::ERRORS, L"unexpected cached join type value");
        pendingJoinErrorCode_ = 0;
        pendingJoinErrorText_ = RelayString();
        return;
    }
    listener_->onLeaveRoomResult(0, RelayString());
}

void Client::reportJoinResult(nByte kind, int localNumber, const Hashtable& roomTable, const Hashtable& playerTable,
                              int code, const RelayString& message) {
    switch (kind) {
    case 252: listener_->onJoinRandomRoomResult(localNumber, roomTable, playerTable, code, message); break;
    case 253: listener_->onJoinRoomResult(localNumber, roomTable, playerTable, code, message); break;
    case 254: listener_->onJoinOrCreateRoomResult(localNumber, roomTable, playerTable, code, message); break;
    case 255: listener_->onCreateRoomResult(localNumber, roomTable, playerTable, code, message); break;
    default: break;
    }
}

namespace {

// The local player's name rides along as player property 255 of a room
// request: into its 249 table, or as a new one.
OperationRequest withPlayerName(const OperationRequest& request, const RelayString& name) {
    if (!name.length()) return request;
    Parameters parameters(request.parameters());
    const Object* given = parameters.lookUp(nByte{PC::PLAYER_PROPERTIES});
    Hashtable table = given ? tableOf(given) : Hashtable();
    table.put(nByte{PropertyKey::Player::NAME}, name);
    parameters.put(nByte{PC::PLAYER_PROPERTIES}, Object(Helpers::toObject(table)));
    return OperationRequest(request.operationCode(), std::move(parameters));
}

Hashtable roomTableOf(const RoomOptions& options) {
    Hashtable table = keepStringKeys(options.getCustomRoomProperties());
    table.put(nByte{PropertyKey::Room::IS_OPEN}, options.getIsOpen());
    table.put(nByte{PropertyKey::Room::IS_VISIBLE}, options.getIsVisible());
    table.put(nByte{PropertyKey::Room::MAX_PLAYERS}, options.getMaxPlayers());
    if (options.getDirectMode()) table.put(nByte{PropertyKey::Room::DIRECT_MODE}, options.getDirectMode());
    return table;
}

}  // namespace

bool Client::refuseInRoom() {
    if (state_ != ClientState::InRoom) return false;
    RELAY_LOG(logger_, DebugLevel::ERRORS, L"already in a gameroom");
    return true;
}

void Client::replaceCurrentRoom(MutableRoom* room) {
    MutableRoom* old = currentRoom_;
    currentRoom_ = room;
    // The local player must not keep pointing into the room about to go.
    if (old) {
        if (localPlayer_) old->detachPlayer(localPlayer_);
        roomFactory().destroy(old);
    }
}

void Client::recordJoinKind(nByte kind) {
    if (state_ != ClientState::JoiningRoom) pendingJoinKind_ = kind;
}

bool Client::opCreateRoom(const RelayString& gameID, const RoomOptions& options, const Strings& expectedUsers) {
    if (refuseInRoom()) return false;
    roomName_ = gameID;
    RoomOptions sent(options);
    const bool game = onGameServer();
    if (!game) sent.setCustomRoomProperties(Hashtable()).setPropsListedInLobby(Strings());
    const Hashtable players = game ? getLocalPlayer().getCustomProperties() : Hashtable();
    const OperationRequest request =
        withPlayerName(buildCreateRoom(gameID, sent, players, expectedUsers), getLocalPlayer().getName());
    if (!opCustom(request, true)) return false;
    replaceCurrentRoom(roomFactory().create(gameID, roomTableOf(options), this, options.getPropsListedInLobby(),
                                            options.getPlayerTtl(), options.getEmptyRoomTtl(),
                                            options.getSuppressRoomEvents(), options.getPlugins(),
                                            options.getPublishUserID(), expectedUsers));
    recordJoinKind(255);
    return true;
}

bool Client::opJoinOrCreateRoom(const RelayString& gameID, const RoomOptions& options, int cacheSliceIndex,
                                const Strings& expectedUsers) {
    if (refuseInRoom()) return false;
    roomName_ = gameID;
    if (!gameID.length()) return false;
    RoomOptions sent(options);
    const bool game = onGameServer();
    if (!game) sent.setCustomRoomProperties(Hashtable()).setPropsListedInLobby(Strings());
    const Hashtable players = game ? getLocalPlayer().getCustomProperties() : Hashtable();
    const OperationRequest request = withPlayerName(
        buildJoinRoom(gameID, sent, players, true, false, game ? cacheSliceIndex : 0, expectedUsers),
        getLocalPlayer().getName());
    if (!opCustom(request, true)) return false;
    replaceCurrentRoom(roomFactory().create(gameID, roomTableOf(options), this, options.getPropsListedInLobby(),
                                            options.getPlayerTtl(), options.getEmptyRoomTtl(),
                                            options.getSuppressRoomEvents(), options.getPlugins(),
                                            options.getPublishUserID(), expectedUsers));
    cacheSliceIndex_ = cacheSliceIndex;
    recordJoinKind(254);
    return true;
}

bool Client::opJoinRoom(const RelayString& gameID, bool rejoin, int cacheSliceIndex, const Strings& expectedUsers) {
    if (refuseInRoom()) return false;
    roomName_ = gameID;
    if (!gameID.length()) return false;
    const bool game = onGameServer();
    const Hashtable players = game ? getLocalPlayer().getCustomProperties() : Hashtable();
    const OperationRequest request = withPlayerName(
        buildJoinRoom(gameID, RoomOptions(), players, false, rejoin, game ? cacheSliceIndex : 0, expectedUsers),
        getLocalPlayer().getName());
    if (!opCustom(request, true)) return false;
    replaceCurrentRoom(
        roomFactory().create(gameID, Hashtable(), this, Strings(), 0, 0, false, nullptr, false, expectedUsers));
    rejoin_ = rejoin;
    cacheSliceIndex_ = cacheSliceIndex;
    recordJoinKind(253);
    return true;
}

bool Client::opJoinRandomRoom(const Hashtable& customRoomProperties, nByte maxPlayers, nByte matchmakingMode,
                              const RelayString& lobbyName, nByte lobbyType, const RelayString& sqlLobbyFilter,
                              const Strings& expectedUsers) {
    if (refuseInRoom()) return false;
    if (!peer_->opJoinRandomRoom(customRoomProperties, maxPlayers, matchmakingMode, lobbyName, lobbyType,
                                 sqlLobbyFilter, expectedUsers))
        return false;
    replaceCurrentRoom(roomFactory().create(RelayString(), keepStringKeys(customRoomProperties), this, Strings(), 0,
                                            0, false, nullptr, false, expectedUsers));
    recordJoinKind(252);
    return true;
}

bool Client::opLeaveRoom(bool willComeBack, bool sendAuthCookie) {
    if (state_ != ClientState::InRoom) {
        RELAY_LOG(logger_, DebugLevel::ERRORS, L"no gameroom is currently joined");
        return false;
    }
    if (!peer_->opLeaveRoom(willComeBack, sendAuthCookie)) return false;
    state_ = ClientState::LeavingRoom;
    return true;
}

bool Client::opFindFriends(const RelayString* friendsToFind, short numFriendsToFind) {
    if (onGameServer() || friendRequestPending_) return false;
    friendIdsAsked_.removeAllElements();
    for (short i = 0; friendsToFind && i < numFriendsToFind; ++i) friendIdsAsked_.append(friendsToFind[i]);
    friendRequestPending_ = peer_->opFindFriends(friendsToFind, numFriendsToFind);
    return friendRequestPending_;
}

bool Client::opLobbyStats(const RelayVector<LobbyStatsRequest>& lobbiesToQuery) {
    if (onGameServer()) {
        RELAY_LOG(logger_, DebugLevel::ERRORS, L"lobby stats can't be retrieved while being inside a game room");
        return false;
    }
    lobbyStatsRequests_ = lobbiesToQuery;
    return peer_->opLobbyStats(lobbiesToQuery);
}

bool Client::opChangeInterestGroups(const RelayVector<nByte>* groupsToRemove, const RelayVector<nByte>* groupsToAdd) {
    if (state_ != ClientState::InRoom) return false;
    return peer_->opChangeInterestGroups(groupsToRemove, groupsToAdd);
}

bool Client::opWebRpc(const RelayString& uriPath) { return peer_->opWebRpc(uriPath); }

bool Client::opRaiseEvent(bool reliable, const nByte* data, int size, nByte eventCode,
                          const RaiseEventOptions& options) {
    return peer_->opRaiseEvent(reliable, data, size, eventCode, options);
}

void Client::sendPendingJoin() {
    const MutableRoom& room = getCurrentRoom();
    switch (pendingJoinKind_) {
    case 252: opJoinRoom(roomName_, false, 0, room.getExpectedUsers()); break;
    case 253: opJoinRoom(roomName_, rejoin_, cacheSliceIndex_, room.getExpectedUsers()); break;
    case 254:
    case 255: {
        RoomOptions options;
        options.setIsVisible(room.getIsVisible())
            .setIsOpen(room.getIsOpen())
            .setMaxPlayers(room.getMaxPlayers())
            .setCustomRoomProperties(room.getCustomProperties())
            .setPropsListedInLobby(room.getPropsListedInLobby())
            .setPlayerTtl(room.getPlayerTtl())
            .setEmptyRoomTtl(room.getEmptyRoomTtl())
            .setSuppressRoomEvents(room.getSuppressRoomEvents())
            .setPlugins(room.getPlugins())
            .setPublishUserID(room.getPublishUserID())
            .setDirectMode(room.getDirectMode());
        const Strings expected(room.getExpectedUsers());
        if (pendingJoinKind_ == 254)
            opJoinOrCreateRoom(roomName_, options, cacheSliceIndex_, expected);
        else
            opCreateRoom(roomName_, options, expected);
        break;
    }
    default: break;
    }
}

void Client::onRoomResponse(const OperationResponse& response) {
    const int code = response.returnCode();
    const nByte op = response.operationCode();
    const Object address = response.findParameter(PC::ADDRESS);
    if (op == OC::JOIN_RANDOM_ROOM) {
        if (code) {
            RELAY_LOG(logger_, DebugLevel::ERRORS,
                      L"opJoinRandomRoom failed with errorcode %d: %ls. Client is therefore staying on masterserver!",
                      code, response.message().data());
            listener_->onJoinRandomRoomResult(0, Hashtable(), Hashtable(), code, response.message());
            return;
        }
        const Object name = response.findParameter(PC::ROOM_NAME);
        roomName_ = stringOf(&name);
        leaveMasterFor(stringOf(&address));
        return;
    }
    const wchar_t* opName = op == OC::CREATE_ROOM ? L"opCreateRoom" : L"opJoinRoom";
    if (!onGameServer()) {
        if (code) {
            RELAY_LOG(logger_, DebugLevel::ERRORS,
                      L"%ls failed with errorcode %d: %ls. Client is therefore staying on masterserver!", opName, code,
                      response.message().data());
            if (op == OC::CREATE_ROOM)
                listener_->onCreateRoomResult(0, Hashtable(), Hashtable(), code, response.message());
            else
                listener_->onJoinRoomResult(0, Hashtable(), Hashtable(), code, response.message());
            return;
        }
        if (op == OC::CREATE_ROOM) {
            const Object name = response.findParameter(PC::ROOM_NAME);
            if (stringOf(&name).length()) roomName_ = stringOf(&name);
        }
        leaveMasterFor(stringOf(&address));
        return;
    }
    if (code) {
        RELAY_LOG(logger_, DebugLevel::ERRORS,
                  L"%ls failed with errorcode %d: %ls. Client is therefore returning to masterserver!", opName, code,
                  response.message().data());
        handleConnectionFlowError(code, response.message());
        return;
    }
    state_ = ClientState::InRoom;
    const Object number = response.findParameter(PC::PLAYER_NUMBER);
    const int local = intOf(&number);
    MutableRoom& room = getCurrentRoom();
    remakeLocalPlayer(local);
    room.addLocalPlayer(localPlayer_);
    const Object roomParameter = response.findParameter(PC::ROOM_PROPERTIES);
    const Object playerParameter = response.findParameter(PC::PLAYER_PROPERTIES);
    Hashtable roomTable = tableOf(&roomParameter);
    Hashtable playerTable = tableOf(&playerParameter);
    const Object numbers = response.findParameter(PC::PLAYER_NUMBERS);
    const int count = arraySize(&numbers, TypeCode::INTEGER);
    const int* list = arrayOf<int>(&numbers, TypeCode::INTEGER);
    for (int i = 0; i < count; ++i)
        if (list[i] != local) room.storePlayer(list[i], Hashtable());
    applyTables(roomTable, playerTable, true, 0);
    if (room.getDirectMode()) puncherClient_->initPuncher();
    reportJoinResult(pendingJoinKind_, local, roomTable, playerTable, 0, response.message());
}

void Client::leaveMasterFor(const RelayString& address) {
    gameServerAddress_ =
        receivedServerAddress(address, ServerType::GameServer, connectionProtocol_, useAlternativePorts_);
    state_ = ClientState::LeavingMasterForGame;
    peer_->disconnect();
}

void Client::onLeaveRoomResponse(const OperationResponse&) {
    if (currentRoom_) currentRoom_->clearPlayers();
    remakeLocalPlayer(-1);
    friendRequestPending_ = false;
    state_ = ClientState::LeavingGameServer;
    peer_->disconnect();
}

void Client::onLobbyStatsResponse(const OperationResponse& response) {
    if (response.returnCode()) {
        RELAY_LOG(logger_, DebugLevel::ERRORS, L"opLobbyStats failed with errorcode %d: %ls.",
                  static_cast<int>(response.returnCode()), response.message().data());
        return;
    }
    const Object namesValue = response.findParameter(PC::LOBBY_NAMES);
    const Object typesValue = response.findParameter(PC::LOBBY_TYPES);
    const Object playersValue = response.findParameter(PC::PLAYER_COUNT);
    const Object roomsValue = response.findParameter(PC::ROOM_COUNT);
    const auto* types = arrayOf<nByte>(&typesValue, TypeCode::BYTE);
    const auto* players = arrayOf<int>(&playersValue, TypeCode::INTEGER);
    const auto* rooms = arrayOf<int>(&roomsValue, TypeCode::INTEGER);
    const int typeCount = arraySize(&typesValue, TypeCode::BYTE);
    const int playerCount = arraySize(&playersValue, TypeCode::INTEGER);
    const int roomCount = arraySize(&roomsValue, TypeCode::INTEGER);
    // Shorter type or count arrays read 0 past their end, as in the event.
    RelayVector<LobbyStatsResponse> stats;
    if (holds(&namesValue, TypeCode::STRING, 1)) {
        const auto* names = arrayOf<RelayString>(&namesValue, TypeCode::STRING);
        for (int i = 0; names && i < arraySize(&namesValue, TypeCode::STRING); ++i)
            stats.append(LobbyStatsResponse(names[i], at(types, typeCount, i), at(players, playerCount, i),
                                            at(rooms, roomCount, i)));
    } else {
        for (unsigned int k = 0; k < lobbyStatsRequests_.getSize(); ++k) {
            const int i = static_cast<int>(k);
            stats.append(LobbyStatsResponse(lobbyStatsRequests_[k].getName(), lobbyStatsRequests_[k].getType(),
                                            at(players, playerCount, i), at(rooms, roomCount, i)));
        }
    }
    listener_->onLobbyStatsResult(stats);
}

void Client::onFindFriendsResponse(const OperationResponse& response) {
    friendRequestPending_ = false;
    if (response.returnCode()) {
        RELAY_LOG(logger_, DebugLevel::ERRORS, L"opFindFriends failed with errorcode %d: %ls.",
                  static_cast<int>(response.returnCode()), response.message().data());
        return;
    }
    const Object online = response.findParameter(1);
    const Object rooms = response.findParameter(2);
    const int count = std::min({arraySize(&online, TypeCode::BOOLEAN), arraySize(&rooms, TypeCode::STRING),
                                static_cast<int>(friendIdsAsked_.getSize())});
    const bool* flags = arrayOf<bool>(&online, TypeCode::BOOLEAN);
    const RelayString* names = arrayOf<RelayString>(&rooms, TypeCode::STRING);
    friendList_.removeAllElements();
    for (int i = 0; i < count; ++i) friendList_.append(FriendInfo(friendIdsAsked_[i], flags[i], names[i]));
    const unsigned int now = getTimeMs();
    friendListTime_ = static_cast<int>(now < 2 ? 1 : now);
    listener_->onFindFriendsResult();
}

void Client::onWebRpcResponse(const OperationResponse& response) {
    if (response.returnCode())
        RELAY_LOG(logger_, DebugLevel::ERRORS, L"WebRpc failed with errorcode %d: %ls.",
                  static_cast<int>(response.returnCode()), response.message().data());
    const Object result = response.findParameter(PC::WEB_RPC_RETURN_CODE);
    const Object path = response.findParameter(PC::WEB_RPC_PATH);
    listener_->onWebRpcResult(response.returnCode(), response.message(), stringOf(&path), intOf(&result),
                              Dictionary<Object, Object>());
}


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
    // Every game event passes here: written out only when the line is kept.
    if (level <= logger_.getDebugLevel()) RELAY_LOG(logger_, level, L"%ls", event.toString(false).data());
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
