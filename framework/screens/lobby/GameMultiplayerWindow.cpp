// The lobby window: widgets, the lobby states, the status line, the rows and
// the roster, the buttons.
#include "framework/screens/lobby/GameMultiplayerWindow.h"

#include <cstdlib>
#include <iterator>
#include <vector>

#include "engine/app/Device.h"
#include "engine/app/GameNetwork.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/display/text/TextField.h"
#include "engine/graphics/providers/UIBounds.h"
#include "engine/localisation/Labels.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/lists/List.h"
#include "framework/screens/look/ScreenLook.h"

namespace keld {

namespace {

constexpr std::string_view kLobbyDocument = "lobby";
constexpr std::string_view kLobbyLookScene = "lobby_look";
constexpr float kLobbyMargin = 10.0f;
// The text field's centred horizontal code.
constexpr int32_t kLobbyAlignCentre = 6;

ScreenLook lobbyLook(std::string_view templateName, std::string_view part) {
    return ScreenLook(kLobbyDocument, kLobbyLookScene, templateName, part);
}

// Whether the text's first "..." is its end: such a status is still busy.
bool endsInFirstEllipsis(const std::string& text) {
    const size_t first = text.find("...");
    return first != std::string::npos && first + 3 == text.size();
}

void setShown(DisplayObject* object, bool shown) {
    if (!object) return;
    object->setVisible(shown ? 1 : 0);
    // Input ignores visibility: a hidden Cancel over Start would take its taps.
    object->setInputEnabled(shown, 0.0f);
}

bool isShown(const DisplayObject* object) { return object && object->visibilityCounter >= 1; }

void setOpaque(DisplayObject* object) {
    if (!object) return;
    stopAnimationsOf(object);
    object->alpha = 1.0f;
    object->invalidateAnimated(AnimatedProperty::Alpha);
}

}  // namespace

const int GameMultiplayerWindow::kLobbyEvents[14] = {
    IGameNetwork::GAME_NETWORK_MATCH_BEGAN,      IGameNetwork::GAME_NETWORK_START_HANDSHAKE,
    IGameNetwork::GAME_NETWORK_START_DONE,       IGameNetwork::GAME_NETWORK_START_DONE_LOCAL,
    IGameNetwork::GAME_NETWORK_SESSION_ENDED,    IGameNetwork::GAME_NETWORK_PLAYER_LEFT_EARLY,
    IGameNetwork::GAME_NETWORK_FRIENDS_LOADED,   IGameNetwork::GAME_NETWORK_FRIENDS_FAILED,
    IGameNetwork::GAME_NETWORK_INVITEE_RESPONDED, IGameNetwork::GAME_NETWORK_INVITED_START,
    IGameNetwork::GAME_NETWORK_ERROR,            IGameNetwork::GAME_NETWORK_NAME_CHANGED,
    IGameNetwork::GAME_NETWORK_CONNECT_FAILED,   IGameNetwork::GAME_NETWORK_ROOM_JOINED,
};

GameMultiplayerWindow::GameMultiplayerWindow() {
    className_ = "GameMultiplayerWindow";
    openMode = 1;

    // The background as large as the UI bounds; the close button hidden.
    const IUIBounds* bounds = uiBounds();
    const float w = bounds ? bounds->width() : 480.0f, h = bounds ? bounds->height() : 320.0f;
    setChildColorAlpha(kBackgroundId, lobbyLook("lobbyWindow", "background").rgb("color", 0x000000), 1.0f, w, h);
    setChildColor(kCloseButtonId, 0x990000, 40.0f, 40.0f);
    setSize(w, h);

    // The stage's y points up: the button row along the top, the list
    // 20 below it, the status line 10 below the list.
    const ScreenLook buttonLook = lobbyLook("lobbyButton", "self");
    const float buttonW = buttonLook.number("w", 120.0f), buttonH = buttonLook.number("h", 40.0f);
    const float squareSide = buttonLook.number("square", 40.0f);
    const int32_t green = buttonLook.rgb("color", 0x008800), red = buttonLook.rgb("removeColor", 0x880000);
    const float rowTop = h - kLobbyMargin;

    LabelButton* start = makeButton("Start", green, buttonW, buttonH);
    start->setPosition(kLobbyMargin, rowTop - buttonH, 0.0f);
    startButton.reset(start);
    LabelButton* cancel = makeButton("Cancel", green, buttonW, buttonH);
    cancel->setPosition(start->x, start->y, 0.0f);
    cancelButton.reset(cancel);
    LabelButton* custom = makeButton("Custom", green, buttonW, buttonH);
    custom->setPosition(w - kLobbyMargin - buttonW, start->y, 0.0f);
    customButton.reset(custom);
    LabelButton* add = makeButton("+", green, squareSide, squareSide);
    add->setPosition(start->x + buttonW + kLobbyMargin, start->y + (buttonH - squareSide) * 0.5f, 0.0f);
    addPlayerButton.reset(add);
    LabelButton* remove = makeButton("-", red, squareSide, squareSide);
    remove->setPosition(add->x + squareSide + kLobbyMargin, add->y, 0.0f);
    removePlayerButton.reset(remove);

    const ScreenLook listLook = lobbyLook("lobbyWindow", "list");
    auto* list = new List(List::kVertical, listLook.number("w", 300.0f), listLook.number("h", 160.0f));
    list->margin = listLook.number("margin", 5.0f);
    list->spacing = listLook.number("spacing", 4.0f);
    list->setChildColorAlpha(kBackgroundId, listLook.rgb("color", 0x000000), 1.0f, list->width, list->height);
    list->setPosition(kLobbyMargin, start->y - 20.0f - list->height, 0.0f);
    addChild(list);
    rowList.reset(list);

    const ScreenLook statusLook = lobbyLook("lobbyWindow", "status");
    auto* status = new TextField(statusLook.text("font", "Arial.ttf"), int32_t(statusLook.number("size", 8.0f)));
    status->setColorHex(statusLook.rgb("color", 0xFFFFFF));
    status->setWordWrap(true);
    status->width = w - 2.0f * kLobbyMargin;
    status->invalidateAnimated(AnimatedProperty::Dimension);
    status->setPosition(kLobbyMargin, list->y - 10.0f, 0.0f);
    addChild(status);
    statusText.reset(status);

    const ScreenLook row = lobbyLook("lobbyRow", "self");
    const ScreenLook rowText = lobbyLook("lobbyRow", "label");
    const ScreenLook action = lobbyLook("lobbyRow", "action");
    rowLook_.rgb = row.rgb("color", rowLook_.rgb);
    rowLook_.height = row.number("h", rowLook_.height);
    rowLook_.font = rowText.text("font", rowLook_.font);
    rowLook_.textSize = int32_t(rowText.number("size", float(rowLook_.textSize)));
    rowLook_.textRgb = rowText.rgb("color", rowLook_.textRgb);
    rowLook_.actionSize = action.number("side", rowLook_.actionSize);
    rowLook_.actionTextSize = int32_t(action.number("size", float(rowLook_.actionTextSize)));
    rowLook_.actionInset = action.number("inset", rowLook_.actionInset);

    for (LabelButton* button : {start, cancel, custom, add, remove}) setShown(button, false);
    if (Button* close = getCloseButton()) setShown(close, false);

    // Invitations reopen the window for as long as it lives.
    IGameNetwork* network = IGameNetwork::instance();
    network->addEventListener(IGameNetwork::GAME_NETWORK_INVITE_ACCEPTED,
                              SpecificFunctor<GameMultiplayerWindow, Event*>(
                                  this, &GameMultiplayerWindow::onInvitationAcceptedEvent));
    inviteNetwork_.reset(network);
}

GameMultiplayerWindow::~GameMultiplayerWindow() {
    setTag(kStateReset);
    if (EventDispatcher* network = inviteNetwork_.get()) {
        network->removeEventListener(IGameNetwork::GAME_NETWORK_INVITE_ACCEPTED,
                                     SpecificFunctor<GameMultiplayerWindow, Event*>(
                                         this, &GameMultiplayerWindow::onInvitationAcceptedEvent));
    }
    globalDelayObject().cancelDelayedCallsOf(this);
    if (FocusManager* focus = windowFocusManager()) focus->clearItems();
}

LabelButton* GameMultiplayerWindow::makeButton(const char* text, int32_t rgb, float w, float h) {
    const ScreenLook label = lobbyLook("lobbyButton", "label");
    auto* button = new LabelButton();
    button->setName(text);
    button->setChildColorAlpha(kBackgroundId, rgb, 1.0f, w, h);
    button->setChildText(kLabelId, text, label.text("font", "Arial.ttf"), int32_t(label.number("size", 8.0f)),
                         label.rgb("color", 0xFFFFFF));
    button->setLabelAlignment(kLobbyAlignCentre);
    button->addEventListener(Button::CLICKED,
                             SpecificFunctor<GameMultiplayerWindow, Event*>(this, &GameMultiplayerWindow::onButtonClicked));
    addChild(button);
    return button;
}

void GameMultiplayerWindow::onButtonClicked(Event* event) {
    const DisplayObject* button = event ? dynamic_cast<DisplayObject*>(event->target) : nullptr;
    if (!button) return;
    if (button == startButton.get()) onStart();
    else if (button == customButton.get()) onCustom();
    else if (button == cancelButton.get()) onCancel();
    else if (button == addPlayerButton.get()) onAddPlayer();
    else if (button == removePlayerButton.get()) onRemovePlayer();
}

// --- States ----------------------------------------------------------------------------------------------

void GameMultiplayerWindow::setTag(int16_t state) {
    Window::setTag(state);
    updateVisibility(state);
    scrollRowsTo(0.0f, 0.0f);
    if (TextField* status = statusText.get()) status->disableCharColors();
    FocusManager* focus = windowFocusManager();
    if (focus) focus->clearItems();
    IGameNetwork* network = IGameNetwork::instance();
    auto focusAt = [&](DisplayObject* object, int32_t column, int32_t row) {
        if (focus && object && isShown(object)) focus->addItem(object, column, row);
    };

    switch (state) {
        case kStateReset:
            mode = 0;
            cancelAutomatchTimers();
            // A started match is the game's now: never left from here.
            if (!matchStarted && !network->isConnected()) leaveGame(kLeaveCancelled);
            network->clearExpectedPlayers();
            network->clearInvite();
            invitedPlayerIds.clear();
            stopListening();
            break;
        case kStateLobby: {
            mode = 1;
            serverCode = network->getLastRegion();
            cancelAutomatchTimers();
            setStartEnabled(true);
            refreshRoster();
            setStatusText(network->supportsInvitations() ? "Invite players or automatch:"
                                                         : "Start automatching or create/join a custom game:");
            // Signed in (a guest counts) before anything is asked.
            if (!network->isAuthenticated(true)) {
                alertAndClose("You must be logged into " + network->getServiceName() + ".");
                return;
            }
            // The system check names a phone's system: it means nothing elsewhere.
            const Device* device = Device::instance();
            if (device && device->osName == "iOS" && !device->osVersion.empty() && std::atof(device->osVersion.c_str()) < 6.0) {
                alertAndClose("You must update to at least iOS 6.0 to play globally.");
                return;
            }
            network->queryActivity(playerGroup, qualityThreshold(0));
            network->queryActivity(fallbackGroup, qualityThreshold(0));
            focusAt(rowList.get(), 0, 0);
            for (LabelButton* button : {addPlayerButton.get(), removePlayerButton.get(), startButton.get()}) {
                if (button) focusAt(button, int32_t(button->x), 20);
            }
            break;
        }
        case kStateAutomatching:
            mode = 1;
            setStatusText("Automatching...");
            if (hideWhileWaiting) hideToBackground();
            break;
        case kStateChoosingFriend:
            mode = 1;
            setStatusText(network->friends().empty() ? "Loading friends..." : "Choose a friend to invite:");
            network->loadFriends();
            refreshFriends();
            focusAt(rowList.get(), 0, 0);
            focusAt(cancelButton.get(), 0, 20);
            break;
        case kStateWaitingForInvited:
            mode = 1;
            setStatusText("Waiting for players...");
            refreshRoster();
            focusAt(cancelButton.get(), 0, 0);
            if (hideWhileWaiting) hideToBackground();
            break;
        case kStateFindingInvitedMatch:
            mode = 1;
            setStatusText("Finding match...");
            break;
        case kStateNamingGame:
            mode = 1;
            setStatusText("Start a custom game for friends:");
            customGameName.clear();
            showGameNameInput();
            setStartEnabled(true);
            break;
        case kStateInRoom:
            mode = 1;
            setStatusText("Connecting...");
            break;
        default: break;
    }
}

void GameMultiplayerWindow::updateVisibility(int16_t state) {
    if (state == kStateReset) return;
    setOpaque(rowList.get());
    setOpaque(statusText.get());
    for (LabelButton* button : {startButton.get(), cancelButton.get(), customButton.get(), addPlayerButton.get(),
                                removePlayerButton.get()}) {
        setShown(button, false);
    }
    setShown(getCloseButton(), false);
    switch (state) {
        case kStateLobby:
            if (minPlayers != maxPlayers) {
                setShown(addPlayerButton.get(), true);
                setShown(removePlayerButton.get(), true);
            }
            setShown(startButton.get(), true);
            if (IGameNetwork::instance()->supportsCustomGames()) setShown(customButton.get(), true);
            break;
        case kStateNamingGame: setShown(startButton.get(), true); break;
        case kStateAutomatching:
        case kStateChoosingFriend:
        case kStateWaitingForInvited:
        case kStateInRoom: setShown(cancelButton.get(), true); break;
        default: break;
    }
}

void GameMultiplayerWindow::setStartEnabled(bool on) {
    LabelButton* start = startButton.get();
    if (!start) return;
    start->alpha = on ? 1.0f : 0.5f;
    start->invalidateAnimated(AnimatedProperty::Alpha);
    start->setEnabled(on);
}

float GameMultiplayerWindow::qualityThreshold(int32_t level) const {
    switch (level) {
        case 0: return 0.9f;
        case 1: return 0.75f;
        default: return 0.0f;
    }
}

std::string GameMultiplayerWindow::playerDisplayName(const GameNetworkPlayer* player) const {
    if (!player) return "Play";
    return useDisplayNames ? player->displayName : player->alias;
}

bool GameMultiplayerWindow::isHost() const {
    return getTag() == kStateInRoom && IGameNetwork::instance()->isRoomHost();
}

// --- Status line -----------------------------------------------------------------------------------------

void GameMultiplayerWindow::setStatusText(const std::string& given) {
    TextField* status = statusText.get();
    std::string text = given;
    if (text == "Automatching..." && !serverCode.empty()) {
        text = "Automatching on '" + IGameNetwork::instance()->getRegionName(serverCode) + "' server...";
    }
    if (inBackground && (!status || status->getText() != text)) {
        showNotification(text, -1, kBackgroundNoticeSeconds);
    }
    if (!status) return;
    status->setText(text);
    // Its top stays 10 below the list (y up: the field stands on its y).
    if (const List* list = rowList.get()) {
        status->setPosition(status->x, list->y - 10.0f - status->getTextHeight(false), status->z);
    }
    status->startTypewriter(kStatusTypingRate, 0.0f);
    if (status->alpha <= 0.0f) return;
    stopAnimationsOf(status);
    if (endsInFirstEllipsis(text)) {
        status->alpha = 1.0f;
        Animation* pulse = animateAlpha(status, -1, 1, 1.0f, 0.7f, 0.0f);
        if (pulse) pulse->setRepeatFrom(0, -1, 1.0f, 1.0f, 0.0f);
    } else {
        animateAlpha(status, -1, 1, 0.25f, 1.0f, 0.0f);
    }
}

// --- Rows ----------------------------------------------------------------------------------------------------

LobbyRowButton* GameMultiplayerWindow::makeRow(const std::string& text) {
    const List* list = rowList.get();
    auto* row = new LobbyRowButton();
    const float rowWidth = list ? list->width - 2.0f * list->margin : width;
    row->setChildColorAlpha(kBackgroundId, rowLook_.rgb, 1.0f, rowWidth, rowLook_.height);
    row->setChildText(kLabelId, text, rowLook_.font, rowLook_.textSize, rowLook_.textRgb);
    row->setLabelAlignment(kLobbyAlignCentre);
    return row;
}

LobbyRowButton* GameMultiplayerWindow::makeRowActionButton(LobbyRowButton* row, int32_t kind) {
    if (!row) return nullptr;
    const char* label = "";
    switch (kind) {
        case kRowRemove: label = "Remove"; break;
        case kRowInvite:
        case kRowInviteFriend: label = "Invite"; break;
        case kRowRename: label = "Rename"; break;
        case kRowNextServer: label = "Next"; break;
        default: break;
    }
    auto* button = new LobbyRowButton();
    const float side = rowLook_.actionSize;
    button->setChildColorAlpha(kBackgroundId, kind == kRowRemove ? 0xFF0000 : 0x00FF00, 1.0f, side, side);
    button->setChildText(kLabelId, label, rowLook_.font, rowLook_.actionTextSize, rowLook_.textRgb);
    button->setLabelAlignment(kLobbyAlignCentre);
    button->setPosition(row->width - rowLook_.actionInset - side, row->height - rowLook_.actionInset - side, 0.0f);
    return button;
}

LobbyRowButton* GameMultiplayerWindow::decorateRow(LobbyRowButton* row, int32_t kind) {
    LobbyRowButton* button = makeRowActionButton(row, kind);
    if (!button) return nullptr;
    button->rowId = row->rowId;
    button->position = row->position;
    button->rowKind = kind;
    button->addEventListener(Button::CLICKED, SpecificFunctor<GameMultiplayerWindow, Event*>(
                                                  this, &GameMultiplayerWindow::onRowActionClicked));
    row->addChild(button);
    if (List* list = rowList.get()) {
        if (FocusManager* focus = list->getLayoutFocusManager()) {
            focus->addItem(button, int32_t(button->x), list->indexOf(row));
        }
    }
    return button;
}

void GameMultiplayerWindow::onRowActionClicked(Event* event) {
    auto* button = event ? dynamic_cast<LobbyRowButton*>(event->target) : nullptr;
    if (button) onRowAction(button);
}

// A row without an action button acts through its own click (its kind says how).
void GameMultiplayerWindow::onRowClicked(Event* event) {
    auto* row = event ? dynamic_cast<LobbyRowButton*>(event->target) : nullptr;
    if (!row) return;
    switch (row->rowKind) {
        case kRowRemove: removeInvitedAt(row->position); break;
        case kRowInvite: openFriendChooser(); break;
        case kRowInviteFriend: inviteFriend(row); break;
        default: break;
    }
}

void GameMultiplayerWindow::onRowAction(LobbyRowButton* button) {
    if (!button) return;
    const int16_t state = getTag();
    switch (button->rowKind) {
        case kRowRemove:
            if (state == kStateLobby) removeInvitedAt(button->position);
            else removePlayer(button->rowId);
            break;
        case kRowInvite:
        case kRowInviteFriend:
            if (state == kStateLobby) openFriendChooser();
            else if (state == kStateChoosingFriend) inviteFriend(button);
            break;
        case kRowRename: showGameNameInput(); break;
        case kRowNextServer:
            serverCode = IGameNetwork::instance()->getNextRegion(serverCode);
            if (state == kStateLobby) refreshRoster();
            else onGameNameEntered(nullptr);
            break;
        default: break;
    }
}

void GameMultiplayerWindow::clearRows() {
    List* list = rowList.get();
    if (!list) return;
    if (FocusManager* focus = list->getLayoutFocusManager()) focus->clearItems();
    list->clear();
}

LobbyRowButton* GameMultiplayerWindow::addRow(const std::string& text, const std::string& id, int32_t position) {
    LobbyRowButton* row = makeRow(text);
    if (!row) return nullptr;
    row->rowId = id;
    row->position = position;
    // Laid out once the rows are all in (layoutRows).
    if (List* list = rowList.get()) list->addItem(row, false);
    return row;
}

float GameMultiplayerWindow::rowScroll() const {
    const List* list = rowList.get();
    return list ? list->getScrollY() : 0.0f;
}

void GameMultiplayerWindow::layoutRows(float scroll) {
    if (List* list = rowList.get()) list->layout();
    scrollRowsTo(scroll, 0.0f);
}

void GameMultiplayerWindow::scrollRowsTo(float position, float duration) {
    if (List* list = rowList.get()) list->scrollToPosition(0.0f, position, duration, 0.0f);
}

std::string GameMultiplayerWindow::serverName() const {
    return serverCode.empty() ? std::string() : IGameNetwork::instance()->getRegionName(serverCode);
}

std::string GameMultiplayerWindow::localPlayerName() const {
    return escapeLabelArgument(IGameNetwork::instance()->getLocalPlayerAlias());
}

// --- Roster ----------------------------------------------------------------------------------------------

void GameMultiplayerWindow::refreshRoster() {
    IGameNetwork* network = IGameNetwork::instance();
    const int16_t state = getTag();
    // 1.
    const float scroll = rowScroll();
    clearRows();
    // 2.
    std::string first = localPlayerName();
    const bool serverRow = state == kStateLobby && !serverCode.empty();
    if (serverRow) first += " (Server: " + serverName() + ")";
    LobbyRowButton* local = addRow(first, std::string(), 0);
    if (serverRow && local) decorateRow(local, kRowNextServer);
    // 3.
    if (!(isStartHandshakeRunning() && state == kStateFindingInvitedMatch)) {
        // 4.
        std::set<std::string> pending = invitedPlayerIds;
        // 5.
        int32_t count = 1;
        if (network->isInRoom()) {
            const int32_t others = network->otherPlayerCount();
            for (int32_t position = 1; position <= others; ++position) {
                const std::string id = network->getOtherPlayerId(position - 1);
                const GameNetworkPlayer* player = network->findPlayerById(id, false);
                const std::string name = player ? escapeLabelArgument(playerDisplayName(player)) : "Player found...";
                LobbyRowButton* row = addRow(name, player && state != kStateInRoom ? name : id, position);
                pending.erase(id);
                if (row && isHost()) decorateRow(row, kRowRemove);
            }
            count = others + 1;
        }
        // 6.-8.
        if (state != kStateInRoom) {
            for (const std::string& id : pending) {
                const GameNetworkPlayer* player = network->findPlayerById(id, true);
                std::string name = player ? playerDisplayName(player) : std::string();
                if (!player) {
                    auto known = network->friends().find(id);
                    name = known != network->friends().end() ? known->second : id;
                }
                name = escapeLabelArgument(name);
                const std::string text = state == kStateWaitingForInvited ? "Waiting for " + name + "..."
                                         : state == kStateLobby           ? "Inviting: " + name
                                                                          : name;
                ++count;
                // Its place among the invited ids, as removeInvitedAt counts them.
                const auto place = std::distance(invitedPlayerIds.begin(), invitedPlayerIds.find(id)) + 1;
                LobbyRowButton* row = addRow(text, id, int32_t(place));
                if (row && state == kStateLobby && !decorateRow(row, kRowRemove)) {
                    row->rowKind = kRowRemove;
                    row->addEventListener(Button::CLICKED, SpecificFunctor<GameMultiplayerWindow, Event*>(
                                                               this, &GameMultiplayerWindow::onRowClicked));
                }
            }
            while (count < playerCount) {
                ++count;
                LobbyRowButton* row = addRow(state == kStateAutomatching ? std::string("Searching for player...")
                                                                         : "Player " + std::to_string(count),
                                             std::string(), count - 1);
                if (row && state == kStateLobby && network->supportsInvitations() && !decorateRow(row, kRowInvite)) {
                    row->rowKind = kRowInvite;
                    row->addEventListener(Button::CLICKED, SpecificFunctor<GameMultiplayerWindow, Event*>(
                                                               this, &GameMultiplayerWindow::onRowClicked));
                }
            }
        } else {
            // 9.
            const bool idle = !network->isInRoom() || (!network->isStartRequested() && !isStartHandshakeRunning());
            if (idle) showRoomStatus();
            if (network->isRoomHost()) {
                setShown(startButton.get(), true);
                setStartEnabled(idle && count >= minPlayers && count <= maxPlayers);
            } else {
                setShown(startButton.get(), false);
            }
            const LabelButton* start = startButton.get();
            setShown(cancelButton.get(), !(start && isShown(start)));
        }
    }
    // 10.
    onRosterRefreshed();
    layoutRows(scroll);
}

void GameMultiplayerWindow::showRoomStatus() {
    if (getTag() != kStateInRoom) return;
    const bool host = IGameNetwork::instance()->isRoomHost();
    setStatusText(std::string(host ? "Hosting: " : "Joined: ") + escapeLabelArgument(customGameName) + " (" +
                  serverName() + ")");
}

// --- Counts ------------------------------------------------------------------------------------------------

void GameMultiplayerWindow::onAddPlayer() {
    if (getTag() != kStateLobby) return;
    if (playerCount >= maxPlayers) {
        showAlert("You can't add any more players to this game.");
        return;
    }
    playerCount += playersInPairs ? 2 : 1;
    refreshRoster();
    if (const List* list = rowList.get()) scrollRowsTo(list->height, 0.25f);
}

void GameMultiplayerWindow::onRemovePlayer() {
    if (getTag() != kStateLobby) return;
    if (playerCount <= minPlayers) {
        showAlert("You can't remove any more players from this game.");
        return;
    }
    playerCount -= playersInPairs ? 2 : 1;
    if (int32_t(invitedPlayerIds.size()) > playerCount - 1 && !invitedPlayerIds.empty()) {
        invitedPlayerIds.erase(std::prev(invitedPlayerIds.end()));
    }
    refreshRoster();
}

// --- Buttons -----------------------------------------------------------------------------------------------

void GameMultiplayerWindow::onStart() {
    switch (getTag()) {
        case kStateInRoom:
            IGameNetwork::instance()->startMatch(false);
            setStartEnabled(false);
            setStatusText("Starting match...");
            break;
        case kStateNamingGame: hostOrJoinCustomGame(); break;
        case kStateLobby:
            if (!invitedPlayerIds.empty()) sendInvitations();
            else startAutomatch();
            break;
        default: break;
    }
}

void GameMultiplayerWindow::onCustom() { setTag(kStateNamingGame); }

void GameMultiplayerWindow::onCancel() {
    IGameNetwork* network = IGameNetwork::instance();
    if (network->isInRoom()) {
        expectingLeave = true;
        leaveGame(kLeaveCancelled);
    } else {
        onAutomatchTimeout();
    }
    switch (getTag()) {
        case kStateAutomatching:
        case kStateChoosingFriend:
        case kStateNamingGame:
        case kStateInRoom: setTag(kStateLobby); break;
        case kStateWaitingForInvited:
            network->clearExpectedPlayers();
            invitedPlayerIds.clear();
            setTag(kStateLobby);
            break;
        default: break;
    }
}

}  // namespace keld
