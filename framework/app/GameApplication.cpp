// GameApplication's set-up, state switch and service events: the listeners on
// the game network, the networking and the store, the framework's screens and
// music per state, the player's messages, redeemed rewards, first-boot
// statistics and the rating request. The turn loop is in GameTurnLoop.cpp.
#include "framework/app/GameApplication.h"

#include <cstdio>
#include <ctime>
#include <map>

#include "engine/app/Analytics.h"
#include "engine/app/GameNetwork.h"
#include "engine/app/LayerSlot.h"
#include "engine/app/LockstepTurns.h"
#include "engine/app/Networking.h"
#include "engine/app/Store.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/core/os/FrameClock.h"
#include "engine/core/string/ChatFilter.h"
#include "engine/data/Data.h"
#include "engine/data/Profile.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/sound/SoundManager.h"
#include "engine/ui/windows/TopLayer.h"
#include "engine/ui/windows/Window.h"
#include "framework/achievements/GameAchievement.h"
#include "framework/app/GameActionController.h"
#include "framework/app/GameScreens.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "framework/levels/GameLevel.h"
#include "framework/profile/GamePlayer.h"

namespace keld {

namespace {

constexpr float kGameMusicDistance = 100000.0f;
constexpr float kGameMusicGain = 1.0f;

const char* const kOutOfSyncMessage = "The game is out of sync with other players and had to be disconnected.";
const char* const kNetworkErrorMessage = "The game has ended due to a network error.";
const char* const kTimedOutMessage = "The connection timed out.";
const char* const kRestoreFailedMessage =
    "Purchases failed to restore! Make sure you are on the correct iTunes account and have an internet "
    "connection.";
const char* const kDefaultRatingMessage =
    "We hope you're enjoying the game! If so, please let people know what you think with a 5-star rating!";

// The match-ended reasons with a message of their own.
constexpr int kReasonOutOfSync = 2250;
constexpr int kReasonNetworkError = 2251;
constexpr int kReasonNetworkLost = 50;

int32_t gameAppEventInt(const Event* event, const char* key) {
    const auto* data = dynamic_cast<const DataEvent*>(event);
    return data ? data->getInt(key) : 0;
}

std::string gameAppEventText(const Event* event, const char* key) {
    const auto* data = dynamic_cast<const DataEvent*>(event);
    return data ? data->getString(key) : std::string();
}

void onRatingConfirmed(Event*) {
    const std::string& version = Profile::deviceFacts().appVersion;
    if (!IStore::getInstance()->requestReview()) INetworking::getInstance()->openRatePage(GameApplication::storeAppId);
    IAnalytics::getInstance()->logEvent("App Review", "Version", version);
}

}  // namespace

GameApplication::GameApplication() {
    className_ = "GameApplication";
    initChatWordFilter();
    controller_ = createActionController();
    lockstep().setLockstepApplication(controller_.get());
    addListeners();
    // The levels and the match seed the synchronised stream again.
    const auto now = static_cast<int32_t>(std::time(nullptr));
    seedLocalRandom(now);
    seedRandom(now);
}

GameApplication::~GameApplication() {
    removeListeners();
    globalDelayObject().cancelDelayedCallsOf(this);
    GameLevel::destroyAll();
    GameAchievement::destroyAll();
    reference.reset();
    // The lockstep must not execute through a controller that is gone.
    if (lockstep().lockstepApplication() == controller_.get()) lockstep().setLockstepApplication(nullptr);
}

GameApplication* GameApplication::current() { return dynamic_cast<GameApplication*>(KeldApplication::current()); }

std::unique_ptr<ILockstepController> GameApplication::createActionController() {
    return std::make_unique<GameActionController>();
}

Profile* GameApplication::createProfile() { return new GamePlayer(); }

// --- Listeners ---------------------------------------------------------------

namespace {

using GameAppListener = void (GameApplication::*)(Event*);

struct GameAppListenerEntry {
    int source;  // 0 game network, 1 networking, 2 store
    int event;
    GameAppListener method;
};

// The order the listeners are added in.
const GameAppListenerEntry kGameAppListeners[] = {
    {0, IGameNetwork::GAME_NETWORK_MATCH_BEGAN, &GameApplication::onMatchStarted},
    {0, IGameNetwork::GAME_NETWORK_MATCH_BEGAN_LATE, &GameApplication::afterMatchStarted},
    {0, IGameNetwork::GAME_NETWORK_DATA_RECEIVED, &GameApplication::onNetworkMessage},
    {0, IGameNetwork::GAME_NETWORK_MATCH_ENDED, &GameApplication::onMatchEnded},
    {0, IGameNetwork::GAME_NETWORK_PLAYER_GROUP, &GameApplication::onPlayerGroup},
    {0, IGameNetwork::GAME_NETWORK_INVITE_RECEIVED, &GameApplication::onMatchJoined},
    {0, IGameNetwork::GAME_NETWORK_PLAYER_LEFT, &GameApplication::onPlayerDisconnected},
    {1, INetworking::REDEEM_FAILED, &GameApplication::onRedeemFailed},
    {1, INetworking::REDEEM_SUCCESS, &GameApplication::onRedeemResult},
    {2, IStore::PURCHASE_PRODUCT_SUCCESS_EVENT, &GameApplication::onPurchaseComplete},
    {2, IStore::RESTORE_PURCHASES_FINISHED_EVENT, &GameApplication::onRestoreFinished},
    {2, IStore::RESTORE_PURCHASES_FAILED_EVENT, &GameApplication::onRestoreFailed},
};

EventDispatcher* gameAppListenerSource(int source) {
    switch (source) {
        case 0: return IGameNetwork::instance();
        case 1: return INetworking::getInstance();
        default: return IStore::getInstance();
    }
}

}  // namespace

void GameApplication::addListeners() {
    for (const GameAppListenerEntry& entry : kGameAppListeners) {
        gameAppListenerSource(entry.source)
            ->addEventListener(entry.event, SpecificFunctor<GameApplication, Event*>(this, entry.method));
    }
}

void GameApplication::removeListeners() {
    for (const GameAppListenerEntry& entry : kGameAppListeners) {
        gameAppListenerSource(entry.source)
            ->removeEventListener(entry.event, SpecificFunctor<GameApplication, Event*>(this, entry.method));
    }
}

// --- Set-up, states and music ------------------------------------------------------

void GameApplication::setUpGame() {
    // The game sets itself up as it is made, and the opening loading window
    // asks again: one profile, one set-up.
    if (gameSetUp) return;
    Profile::setSingleton(createProfile(), true);
    playMenuMusic(menuMusic);
    SoundManager::fadeIn(menuMusic, kMusicFadeSeconds);
    gameSetUp = 1;
}

void GameApplication::playMenuMusic(const std::string& name) {
    if (name.empty()) return;
    SoundManager::playMusic(name, true, 0.0f, 0.0f, 0.0f, kGameMusicDistance, kGameMusicGain);
}

void GameApplication::selectMusicForState() {
    if (!gameSetUp) return;
    if (stateMusic.empty() && menuMusic.empty() && battleMusic.empty()) return;
    const int state = getPendingState();
    std::string name;
    auto it = stateMusic.find(state);
    if (it != stateMusic.end() && !it->second.empty()) {
        // The local stream: music is no part of the synchronised battle.
        const int32_t pick = localRandomInt(0, static_cast<int32_t>(it->second.size()) - 1);
        name = it->second[static_cast<size_t>(pick)];
    } else {
        name = state == BATTLE_STATE ? battleMusic : menuMusic;
    }
    if (name.empty() || SoundManager::isPlaying(name, false)) return;
    if (crossfadeMusic) {
        SoundManager::fadeOutAll(false, true, kMusicFadeSeconds);
        playMenuMusic(name);
        SoundManager::fadeIn(name, kMusicFadeSeconds);
    } else {
        SoundManager::stopAll(false, true);
        playMenuMusic(name);
    }
}

void GameApplication::applyPendingState() {
    selectMusicForState();
    // Every state starts the lockstep afresh.
    lockstep().resetLockstep();
    const int state = getPendingState();
    if (state == OPTIONS_STATE) {
        setScene(gameScreens().createOptionsScreen(), nullptr);
    } else if (state == DEFAULT_STATE) {
        if (gameSetUp) {
            setScene(gameScreens().createMainMenu(), nullptr);
        } else {
            if (LayerSlot* top = createTopLayer()) setTopLayer(top);
            setTopLayerBlockingWindow(gameScreens().createOpeningLoadingWindow());
            setScene(nullptr, nullptr);
        }
    }
    KeldApplication::applyPendingState();
}

// --- Match events ----------------------------------------------------------------

void GameApplication::onMatchStarted(Event*) {
    connectionBuffer = connectionBufferMax;
    // Every device steps its simulation alike, whatever the network's option.
    setFrameRate(kMatchFrameRate);
    setState(BATTLE_STATE);
}

void GameApplication::onNetworkMessage(Event* event) {
    if (const auto* data = dynamic_cast<const DataEvent*>(event)) lockstep().receiveActions(*data);
}

void GameApplication::onMatchEnded(Event* event) {
    connectionBuffer = connectionBufferMax;
    setFrameRate(baseFrameRate());
    if (isUiBusy()) return;
    const int reason = gameAppEventInt(event, "reason");
    const char* message = nullptr;
    if (reason == kReasonOutOfSync || lockstep().hasSyncError()) {
        message = kOutOfSyncMessage;
    } else if (reason == kReasonNetworkError || reason == kReasonNetworkLost) {
        message = kNetworkErrorMessage;
    } else if (reason == CONNECTION_TIMED_OUT) {
        message = kTimedOutMessage;
    }
    if (message) showNotification(message, -1, kMatchMessageSeconds);
}

void GameApplication::onMatchJoined(Event*) {
    globalDelayObject().delayCall(SpecificFunctor<GameApplication, void>(this, &GameApplication::acceptInviteLater),
                                  nullptr, kInviteAcceptDelay);
}

void GameApplication::acceptInviteLater() { IGameNetwork::instance()->acceptInvite(); }

void GameApplication::onPlayerDisconnected(Event* event) {
    connectionBuffer = connectionBufferMax;
    if (lockstep().hasSyncError()) return;
    showNotification(gameAppEventText(event, "name") + " has disconnected.", -1, kMatchMessageSeconds);
}

// --- Networking and store events -----------------------------------------------------

void GameApplication::onRedeemResult(Event*) {
    const Data* redeem = INetworking::getInstance()->data().find("redeem");
    const Data* rewards = redeem ? redeem->find("data") : nullptr;
    if (!rewards) return;
    // A copy: a reward may change the reply tree.
    std::map<std::string, Data> byName;
    for (const auto& child : rewards->children()) byName.emplace(child.first, child.second);
    bool applied = false;
    for (const auto& [name, reward] : byName) {
        if (applyRedeemReward(name, Data(reward))) applied = true;
    }
    if (applied) Profile::saveCurrent();
}

void GameApplication::onRestoreFinished(Event*) { showPrompt("IAP.purchaseComplete", -1); }

void GameApplication::onRestoreFailed(Event* event) {
    const std::string error = gameAppEventText(event, "error");
    showAlert(error.empty() ? std::string(kRestoreFailedMessage) : "Error: " + error, -1);
}

// --- Platform hooks ----------------------------------------------------------------

void GameApplication::afterSuspend() {
    Profile* profile = Profile::current();
    if (isFirstStart()) {
        const int seconds = profile ? static_cast<int>(profile->playTime) : 0;
        IAnalytics::getInstance()->logEvent("First Boot Up", "Playtime (Seconds)", std::to_string(seconds));
        clearFirstStart();
    }
    if (profile) profile->lastTimeChecked = 0;
}

void GameApplication::onFocusLost() {
    if (getState() != BATTLE_STATE || GameBehaviorRegistry::isGlobalPaused()) return;
    // A match runs on: the pause window would pause nothing but this device.
    if (IGameNetwork::instance()->isInMatch()) return;
    if (Window* pause = gameScreens().pauseWindow()) pause->open(true, -1);
}

LayerSlot* GameApplication::createTopLayer() {
    auto* top = new TopLayer();
    top->setDestroyWhenReplaced(true);
    // The frame makes the top layer on demand, long after the scene chose its
    // pass: the renderer attaches the layers only when its main pass changes.
    if (IGraphics* graphics = graphicsInstance()) top->attachQueuesToPass(graphics->mainPass());
    return top;
}

void GameApplication::willQuit() { KeldApplication::willQuit(); }
void GameApplication::suspend() { KeldApplication::suspend(); }
void GameApplication::resume() { KeldApplication::resume(); }

// --- Rating request ------------------------------------------------------------------

void requestRatingPrompt(const std::string& message) {
    Profile* profile = Profile::current();
    // Without a profile nothing would keep the player from being asked again.
    if (!profile) return;
    const std::string& version = Profile::deviceFacts().appVersion;
    if (profile->reviewPromptShown == version) return;
    if (!IStore::getInstance()->requestReview()) {
        showConfirm(message.empty() ? std::string(kDefaultRatingMessage) : message,
                    FunctionFunctor<Event*>(&onRatingConfirmed), -1);
    }
    profile->reviewPromptShown = version;
    IAnalytics::getInstance()->logEvent("App Review Prompt", "Version", version);
}

}  // namespace keld
