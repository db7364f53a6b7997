#include "engine/app/Ads.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "engine/app/ServiceInstance.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/core/os/Clock.h"
#include "engine/data/DataManager.h"
#include "engine/data/Profile.h"
#include "engine/localisation/Labels.h"

namespace keld {

namespace {

constexpr int kLabelErrorGeneric = 1441;
// The hide event of a window.
constexpr int kWindowClosedEvent = 5500;

ServiceInstance<IAds>& adsSlot() {
    static ServiceInstance<IAds> slot;
    return slot;
}

std::atomic<IAds::SoundHook> gPauseSounds{nullptr};
std::atomic<IAds::SoundHook> gResumeSounds{nullptr};

void pauseSounds() {
    if (IAds::SoundHook hook = gPauseSounds.load()) hook();
}

void resumeSounds() {
    if (IAds::SoundHook hook = gResumeSounds.load()) hook();
}

// Saved values may be anything: only a whole decimal number counts, the rest
// (and one out of range) reads as 0.
int64_t savedInt64(std::string_view key, std::string_view section = {}) {
    const std::string text = DataManager::getValue(key, section);
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end ? value : 0;
}

DataEvent* closingEvent(int type) {
    auto* event = new DataEvent(type);
    event->setString("closeAlert", IAds::kLoadingPrompt);
    return event;
}

void testAdsInterface() { IAds::getDefault(); }

void addAdsListeners() {
    IAds::getDefault();
    GlobalEvents::addEventListener(GlobalEvents::TEST_INTERFACES, FunctionFunctor<>(&testAdsInterface));
}

void removeAdsListeners() {
    GlobalEvents::removeEventListener(GlobalEvents::TEST_INTERFACES, FunctionFunctor<>(&testAdsInterface));
}

INITIALIZER(addAdsListeners, removeAdsListeners);

}  // namespace

// --- Life and instance --------------------------------------------------------------------------------

IAds::IAds() {
    className_ = "IAds";
    const std::pair<int, const char*> placements[] = {
        {0, "Default"},      {1, "Main Menu"},     {2, "Quests"},        {3, "Game Screen"}, {4, "Item Store"},
        {5, "Level Start"},  {6, "Level Complete"}, {7, "Turn Complete"}, {8, "Game Over"},   {9, "Quit"},
        {10, "Pause"},       {11, "Achievements"},  {12, "Leaderboard"},  {15, "Default RV"}, {16, "Startup"},
        {17, "Home Screen"}, {18, "IAP Store"},     {19, "Settings"},
    };
    for (const auto& [id, name] : placements) setPlacementName(id, name);
    GlobalEvents::addEventListener(GlobalEvents::UPDATE_SCENE, SpecificFunctor<IAds>(this, &IAds::update));
}

IAds::~IAds() {
    GlobalEvents::removeEventListener(GlobalEvents::UPDATE_SCENE, SpecificFunctor<IAds>(this, &IAds::update));
    globalDelayObject().cancelDelayedCallsOf(this);
    ScopedLock lock(queueLock);
    for (DataEvent* event : eventQueue) delete event;
    eventQueue.clear();
}

IAds* IAds::getInstance() { return adsSlot().current(); }

IAds* IAds::getDefault() { return adsSlot().defaultInstance(); }

void IAds::setInstance(IAds* ads) { adsSlot().install(ads); }

void IAds::resetInstance() { adsSlot().reset(); }

void IAds::setSoundHooks(SoundHook pause, SoundHook resume) {
    gPauseSounds.store(pause);
    gResumeSounds.store(resume);
}

IAds::SoundHook IAds::pauseSoundHook() { return gPauseSounds.load(); }

IAds::SoundHook IAds::resumeSoundHook() { return gResumeSounds.load(); }

// --- Showing ------------------------------------------------------------------------------------------

void IAds::showAdFor(int placementId, float seconds) {
    showAd(std::max(placementId, 0), 0);
    if (seconds > 0.0f) delayCall(SpecificFunctor<IAds>(this, &IAds::hideTimedAd), nullptr, seconds);
}

void IAds::cancelAdRequest() { timedAdShown = false; }

void IAds::hideTimedAd() {
    setAdVisible(false);
    timedAdShown = false;
    globalDelayObject().cancelDelayedCall(SpecificFunctor<IAds>(this, &IAds::hideTimedAd));
}

void IAds::onLoadingClosed(Event*) { cancelAdRequest(); }

// --- Cooldowns ------------------------------------------------------------------------------------------

int64_t IAds::now() { return Profile::current() ? Profile::serverNow() : getTimeOfDay().seconds; }

int64_t IAds::cooldownStart(const std::string& name) const { return savedInt64(kCooldownPrefix + name); }

bool IAds::tryMark(const std::string& name, int32_t seconds) {
    const int64_t at = now();
    const int64_t start = cooldownStart(name);
    if (at >= start && at - start < seconds) return false;
    markTime(name);
    return true;
}

int64_t IAds::secondsUntil(const std::string& name, int32_t seconds) {
    const int64_t at = now();
    int64_t start = cooldownStart(name);
    if (at < start) {
        tryMark(name, seconds);
        start = cooldownStart(name);
    }
    return std::max<int64_t>(0, int64_t(seconds) + start - at);
}

bool IAds::hasElapsed(const std::string& name, int32_t seconds) {
    const int64_t at = now();
    int64_t start = cooldownStart(name);
    if (at < start) {
        tryMark(name, seconds);
        start = cooldownStart(name);
    }
    return at - start >= seconds;
}

void IAds::markTime(const std::string& name) { DataManager::setValue(kCooldownPrefix + name, std::to_string(now())); }

void IAds::clearTime(const std::string& name) { DataManager::store().eraseSection(kCooldownPrefix + name, false); }

// --- Start-up ads -----------------------------------------------------------------------------------------

void IAds::enableBootUpAds() {
    bootUpAdsEnabled = true;
    DataManager::setBool(kDisableBootUpKey, false, kDeviceSection);
}

void IAds::disableBootUpAds() {
    bootUpAdsEnabled = false;
    DataManager::setBool(kDisableBootUpKey, true, kDeviceSection);
}

bool IAds::shouldShowBootUpAd() {
    if (adPauseTimer.load() > 0.0f || !bootUpAdsEnabled) return false;
    if (DataManager::getBool(kDisableBootUpKey, kDeviceSection)) return false;
    return minLaunchesForBootUpAd < 1 || savedInt64(kLaunchCountKey, kDeviceSection) >= minLaunchesForBootUpAd;
}

// --- Placements --------------------------------------------------------------------------------------------

void IAds::setPlacementName(int id, const std::string& name) { placementNames[id] = name; }

std::string IAds::getPlacementName(int id) {
    auto found = placementNames.find(id);
    return found == placementNames.end() ? std::string("Default") : found->second;
}

int IAds::getPlacementId(const std::string& name) {
    for (const auto& [id, placement] : placementNames) {
        if (placement == name) return id;
    }
    return -1;
}

// --- Rewarded videos -----------------------------------------------------------------------------------------

void IAds::markRewardEarned() {
    if (savedInt64(kRewardStateKey) == 1) DataManager::setInt(kRewardStateKey, 2);
}

bool IAds::hasPendingReward() { return savedInt64(kRewardStateKey) > 1; }

bool IAds::consumePendingReward() {
    const bool pending = hasPendingReward();
    DataManager::setInt(kRewardStateKey, 0);
    return pending;
}

// --- Network callbacks -----------------------------------------------------------------------------------------

void IAds::queueEvent(DataEvent* event) {
    event->target = this;
    ScopedLock lock(queueLock);
    eventQueue.push_back(event);
}

int IAds::queuedEventCount() {
    ScopedLock lock(queueLock);
    return static_cast<int>(eventQueue.size());
}

void IAds::onAdRequested(bool quiet) {
    adLoading = true;
    if (quiet) return;
    auto* event = new DataEvent(LOADING_ALERT);
    event->setString("openAlert", kLoadingPrompt);
    queueEvent(event);
}

void IAds::onAdLocation(const std::string& location) {
    auto* event = new DataEvent(AD_LOCATION);
    event->setString("location", location);
    queueEvent(event);
}

void IAds::onAdShown() {
    adLoading = false;
    adShowing = true;
    adPauseTimer = kAdPauseSeconds;
    queueEvent(new DataEvent(AD_SHOWN));  // update pauses the sounds
}

void IAds::onAdClosed() {
    adLoading = false;
    adShowing = false;
    queueEvent(closingEvent(AD_CLOSED));  // update resumes the sounds
    queueEvent(new DataEvent(AD_ENDED));
}

void IAds::onAdFailed(bool retry, bool quiet) {
    adLoading = false;
    if (retry) {
        retryAd();
        return;
    }
    DataEvent* event = closingEvent(AD_FAILED);
    if (!quiet) event->setString("message", getLabel(kLabelErrorGeneric) + " IMGBK");
    queueEvent(event);
    queueEvent(new DataEvent(AD_ENDED));
}

void IAds::onAdFinished() {
    adLoading = false;
    adShowing = false;
    queueEvent(new DataEvent(AD_FINISHED));
    queueEvent(new DataEvent(AD_ENDED));
}

void IAds::onRewardedVideoShown() {
    rewardedVideoShowing = true;
    adPauseTimer = kAdPauseSeconds;
    // update pauses the sounds and starts the reward's 30 seconds.
    queueEvent(new DataEvent(REWARDED_VIDEO_SHOWN));
    DataManager::setInt(kRewardStateKey, 1);
}

bool IAds::onRewardedVideoClosed() {
    rewardedVideoShowing = false;
    queueEvent(closingEvent(REWARDED_VIDEO_CLOSED));  // update resumes the sounds
    queueEvent(new DataEvent(REWARDED_VIDEO_ENDED));
    return consumePendingReward();
}

void IAds::onRewardedVideoFailed(const std::string& message, bool quiet) {
    rewardedVideoShowing = false;
    std::string text = quiet ? std::string() : message;
    if (!quiet && text.empty()) text = getLabel(kLabelErrorGeneric);
    DataEvent* event = closingEvent(REWARDED_VIDEO_FAILED);
    event->setString("message", std::move(text));
    queueEvent(event);
    queueEvent(new DataEvent(REWARDED_VIDEO_ENDED));
}

bool IAds::onRewardEarned(int amount, const std::string& rewardType, const std::string& location) {
    auto* event = new DataEvent(REWARD_EARNED);
    event->setInt("reward", amount);
    event->setString("rewardType", rewardType);
    event->setString("location", location);
    queueEvent(event);
    return consumePendingReward();
}

int IAds::onAdShownAt(const std::string& location) {
    auto* event = new DataEvent(AD_SHOWN_AT);
    event->setString("location", location);
    queueEvent(event);
    adPauseTimer = kAdPauseSeconds;
    return static_cast<int>(kAdPauseSeconds);
}

void IAds::onExtraAdShown() {
    extraAdShowing = true;
    queueEvent(new DataEvent(EXTRA_AD_SHOWN));
}

void IAds::onExtraAdClosed() {
    extraAdShowing = false;
    queueEvent(closingEvent(EXTRA_AD_CLOSED));
}

void IAds::onExtraAdFailed(const std::string& message) {
    extraAdShowing = false;
    auto* event = new DataEvent(EXTRA_AD_FAILED);
    if (!message.empty()) event->setString("message", message);
    queueEvent(event);
}

void IAds::onCurrencyEarned(const std::string& currency, int amount) {
    auto* event = new DataEvent(CURRENCY_EARNED);
    event->setString("currency", currency);
    event->setInt("reward", amount);
    queueEvent(event);
}

void IAds::onAdsStateChanged(bool on) { queueEvent(new DataEvent(on ? ADS_STATE_ON : ADS_STATE_OFF)); }

void IAds::onAppForeground(bool cold) {
    launchNoticed = true;
    coldLaunch = cold;
}

// --- The frame ------------------------------------------------------------------------------------------------

void IAds::update() {
    if (updating_) return;
    {
        ScopedLock lock(queueLock);
        if (eventQueue.empty()) return;
        handling_.swap(eventQueue);
    }
    updating_ = true;
    muteTopLayerWindowSounds();
    for (size_t i = 0; i < handling_.size(); ++i) {
        DataEvent* event = std::exchange(handling_[i], nullptr);
        handleEvent(*event);
        delete event;
    }
    handling_.clear();
    unmuteTopLayerWindowSounds();
    updating_ = false;
}

void IAds::handleEvent(DataEvent& event) {
    const SpecificFunctor<IAds, Event*> loadingListener(this, &IAds::onLoadingClosed);
    // What the callbacks may not do off the game thread, in their order.
    switch (event.type) {
        case AD_SHOWN:
            pauseSounds();
            break;
        case REWARDED_VIDEO_SHOWN:
            pauseSounds();
            delayCall(SpecificFunctor<IAds>(this, &IAds::markRewardEarned), nullptr, kRewardDelaySeconds);
            break;
        case AD_CLOSED:
        case REWARDED_VIDEO_CLOSED:
            resumeSounds();
            break;
        default:
            break;
    }
    if (const std::string name = event.getString("closeAlert"); !name.empty()) {
        Object* window = name == kLoadingPrompt ? topLayerWindowNamed(name) : nullptr;
        if (window && window->isEventDispatcher())
            static_cast<EventDispatcher*>(window)->removeEventListener(kWindowClosedEvent, loadingListener);
        closeWindowNamed(name);
    }
    if (const std::string name = event.getString("openAlert"); !name.empty()) {
        Object* window = showPrompt(name, 1);
        if (window && name == kLoadingPrompt && window->isEventDispatcher()) {
            auto* dispatcher = static_cast<EventDispatcher*>(window);
            dispatcher->removeEventListener(kWindowClosedEvent, loadingListener);
            dispatcher->addEventListener(kWindowClosedEvent, loadingListener);
        }
    }
    if (const std::string message = event.getString("message"); !message.empty()) showAlert(message);
    dispatch(event);
    if (event.type == AD_LOCATION) prepareAd(event.getString("location"));
}

}  // namespace keld
