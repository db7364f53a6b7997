#pragma once
// The generic online lobby: one modal window that takes the player from the
// lobby to the moment a match starts, driving the current IGameNetwork. Its
// lobby state is the object tag (7 reset, 8 lobby, 9 automatching, 10
// choosing a friend, 11 waiting for invited players, 12 finding the match of
// an accepted invitation, 13 naming a custom game, 14 in a custom game
// room); setTag is its state setter. It listens to the network's lobby
// events from opening until state 7, and to the invitation-accepted event
// (287) for its whole life, which reopens it. On the match-started event
// (288) it closes without leaving and the game owns the network.
//
// The sources: GameMultiplayerWindow.cpp (widgets, states, status line,
// rows, roster, buttons), GameMultiplayerWindowFlows.cpp (opening and
// closing, matchmaking, custom games, invitations, the network's events).
// Its look comes from the bundle's "lobby.keld"; texts are the code's.

#include <cstdint>
#include <set>
#include <string>

#include "engine/core/object/Reference.h"
#include "engine/ui/button/LabelButton.h"
#include "engine/ui/windows/Window.h"

namespace keld {

class Event;
class EventDispatcher;
class IGameNetwork;
class List;
class TextField;
struct GameNetworkPlayer;

// A row of the lobby's list, or a row's action button: the player or friend
// it stands for, its position and what its action does.
class LobbyRowButton : public LabelButton {
public:
    std::string rowId;
    int32_t position = 0;
    int32_t rowKind = -1;
};

class GameMultiplayerWindow : public Window {
public:
    // Lobby states (the tag).
    static constexpr int16_t kStateReset = 7;
    static constexpr int16_t kStateLobby = 8;
    static constexpr int16_t kStateAutomatching = 9;
    static constexpr int16_t kStateChoosingFriend = 10;
    static constexpr int16_t kStateWaitingForInvited = 11;
    static constexpr int16_t kStateFindingInvitedMatch = 12;
    static constexpr int16_t kStateNamingGame = 13;
    static constexpr int16_t kStateInRoom = 14;
    // Row kinds: what a row's action does.
    static constexpr int32_t kRowRemove = 0;
    static constexpr int32_t kRowInvite = 3;
    static constexpr int32_t kRowInviteFriend = 4;
    static constexpr int32_t kRowRename = 5;
    static constexpr int32_t kRowNextServer = 6;
    // Leave reasons (characters).
    static constexpr int kLeaveHostLeft = '-';
    static constexpr int kLeaveTimedOut = '.';
    static constexpr int kLeaveInviteWithdrawn = '0';
    static constexpr int kLeaveQuiet = '1';
    static constexpr int kLeaveCancelled = '4';
    static constexpr int kLeaveKicked = '5';
    // The reason the network gives a match start whose link test failed ('1').
    static constexpr int kReasonLinkTestFailed = 49;
    // The reason of abandoning an invited match for another.
    static constexpr int kReasonInviteAccepted = 48;
    // Seconds before the no-players timer; the retry timer runs 3 s longer.
    static constexpr float kAutomatchSeconds = 20.0f;
    static constexpr float kRetryExtraSeconds = 3.0f;
    // Below this many seekers in the primary group the fallback group is used.
    static constexpr int32_t kThinGroupActivity = 5;
    // Characters a second the status line types.
    static constexpr float kStatusTypingRate = 60.0f;
    // Seconds a status text is shown as a notification in the background.
    static constexpr float kBackgroundNoticeSeconds = 2.0f;

    GameMultiplayerWindow();
    ~GameMultiplayerWindow() override;

    // --- Virtual operations added, in slot order ------------------------------------------
    virtual LobbyRowButton* decorateRow(LobbyRowButton* row, int32_t kind);
    virtual void hideToBackground();
    virtual void endBackgroundLobby();
    virtual bool isInBackground() const { return inBackground; }
    virtual void setStatusText(const std::string& text);
    virtual void onCancel();
    virtual void onStart();
    virtual void onCustom();
    virtual void onMatchStarted();
    virtual void onMatchmakingError(const std::string& error);
    virtual void onMatchmakingServerError();
    virtual void onLeftGame(int reason);
    virtual void onPeerLeft();
    virtual void onRowAction(LobbyRowButton* button);
    virtual void onAddPlayer();
    virtual void onRemovePlayer();
    virtual void startAutomatch();
    virtual void onMatchFound();
    virtual void onMatchStartFailed();
    virtual void onPlayersConnected();
    virtual void scheduleAutomatchTimeout(float seconds);
    virtual void onAutomatchTimeout();
    virtual void retryAutomatch();
    virtual void refreshRoster();
    virtual void refreshFriends();
    virtual void onFriendsLoaded();
    virtual void onFriendsFailed();
    virtual void removeInvitedAt(int32_t position);
    virtual void openFriendChooser();
    virtual void inviteFriend(LobbyRowButton* row);
    virtual void onInvitationAccepted();
    virtual void onInviteResponse(int32_t response, const std::string& playerId);
    virtual void onWaitingForInvited();
    virtual void sendInvitations();
    virtual void showRoomStatus();
    virtual void hostOrJoinCustomGame();
    virtual void onGameNameEntered(Event* event);
    virtual void onNameInputClosed();
    virtual float currentQualityThreshold() const { return qualityThreshold(qualityLevel); }
    virtual float qualityThreshold(int32_t level) const;
    virtual std::string playerDisplayName(const GameNetworkPlayer* player) const;
    virtual void removePlayer(const std::string& id);
    virtual void onRosterChanged();
    virtual bool isHost() const;
    virtual void updateVisibility(int16_t state);
    virtual void onRosterRefreshed() {}
    virtual void setStartEnabled(bool on);
    virtual void showGameNameInput();
    virtual std::string noPlayersText(int32_t group) const { return "No players online..."; }
    virtual LobbyRowButton* makeRow(const std::string& text);
    virtual LobbyRowButton* makeRowActionButton(LobbyRowButton* row, int32_t kind);
    virtual int32_t getPlayerGroup() const { return playerGroup; }

    // --- Overrides ------------------------------------------------------------------------------
    // The state setter: always true.
    void setTag(int16_t state) override;
    bool setState(int16_t state) {
        setTag(state);
        return true;
    }
    int16_t getState() const { return getTag(); }
    void close(bool animated) override;
    void onOpened() override;
    void onClosed() override;
    void show() override;

    // --- Lobby fields ---------------------------------------------------------------------------
    bool inBackground = false;
    bool matchStarted = false;
    bool expectingLeave = false;
    int32_t playerCount = 0;
    int32_t qualityLevel = 0;
    int32_t failedStarts = 0;
    int32_t mode = 0;
    int32_t automatchAttempts = 0;
    int32_t currentGroup = -1;
    std::string customGameName;
    std::string serverCode;
    std::set<std::string> invitedPlayerIds;
    TypedReference<Window> nameInputWindow;

    // --- Configuration ------------------------------------------------------------------------
    int32_t minPlayers = 2;
    int32_t maxPlayers = 4;
    int32_t defaultPlayers = 0;
    int32_t playerGroup = 0;
    int32_t fallbackGroup = -1;
    int32_t failedStartLimit = 3;
    int32_t attemptsBeforeFallback = 1;
    bool waitForFullCount = false;
    bool playersInPairs = true;
    bool useDisplayNames = true;
    bool hideWhileWaiting = false;
    bool quickMatch = false;
    // The retry timer runs up to this many seconds more than the no-players
    // timer's 3 s, drawn on the local stream at each arming: two players who
    // pressed Start at once each made a room of their own, and retrying at the
    // same moment they would miss each other again.
    float retryJitterSeconds = 2.0f;
    // The no-players timer's seconds, kAutomatchSeconds unless a test that
    // meets two players over a real server waits less.
    float noPlayersSeconds = kAutomatchSeconds;

    // --- Widgets --------------------------------------------------------------------------------
    TypedReference<LabelButton> startButton;
    TypedReference<LabelButton> cancelButton;
    TypedReference<LabelButton> customButton;
    TypedReference<LabelButton> addPlayerButton;
    TypedReference<LabelButton> removePlayerButton;
    TypedReference<List> rowList;
    TypedReference<TextField> statusText;

    // The fourteen events listened to from opening to state 7.
    static const int kLobbyEvents[14];
    // Whether the window listens to the lobby's events now.
    bool isListening() const { return listening_; }

private:
    void listenToNetwork();
    void stopListening();
    void cancelAutomatchTimers();
    // The network's leave with a reason character.
    void leaveGame(int reason);
    bool abandonInvitedMatch();
    // The network's start handshake runs (its state 0 to 2).
    bool isStartHandshakeRunning() const;
    // A shown alert (top layer) and the window closed.
    void alertAndClose(const std::string& text);
    // The server's display name, or "" without a server.
    std::string serverName() const;
    // The local player's name for the first row.
    std::string localPlayerName() const;
    void clearRows();
    LobbyRowButton* addRow(const std::string& text, const std::string& id, int32_t position);
    // The list laid out after its rows changed, scrolled back to the position.
    void layoutRows(float scroll);
    void scrollRowsTo(float position, float duration);
    float rowScroll() const;
    // Each caption's click.
    void onButtonClicked(Event* event);
    void onRowActionClicked(Event* event);
    void onRowClicked(Event* event);
    void onNetworkEvent(Event* event);
    void onInvitationAcceptedEvent(Event* event) { onInvitationAccepted(); }
    void onNameInputHidden(Event* event) { onNameInputClosed(); }
    LabelButton* makeButton(const char* text, int32_t rgb, float w, float h);
    // The rows' look.
    struct RowLook {
        int32_t rgb = 0x0000FF;
        float height = 40.0f;
        std::string font = "Arial.ttf";
        int32_t textSize = 8;
        int32_t textRgb = 0xFFFFFF;
        float actionSize = 30.0f;
        int32_t actionTextSize = 6;
        float actionInset = 5.0f;
    };
    RowLook rowLook_;

    TypedReference<EventDispatcher> network_;
    TypedReference<EventDispatcher> inviteNetwork_;
    bool listening_ = false;
    // While the window opens with quickMatch, a refused login closes it.
    bool opening_ = false;
};

}  // namespace keld
