#pragma once
// The advertising service's seam: placements, per-name cooldowns on the
// server clock, the start-up ad rule, the rewarded-video state kept in the
// save store, and the network callbacks. A callback may come from any
// thread: it sets atomic flags, touches the save store (which has its own
// lock) and queues a DataEvent; `update` hands the events out on the game
// thread, where windows, alerts, the sound engine and delayed calls are safe.
//
// One current instance. No advertising network is installed on any platform
// this program runs on: the default is the only instance, its network hooks
// do nothing and no callback ever arrives outside tests.

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/object/EventDispatcher.h"
#include "engine/core/os/Mutex.h"

namespace keld {

class DataEvent;
class Event;

class IAds : public EventDispatcher {
public:
    // Event ids, each a DataEvent whose target is the service.
    static constexpr int LOADING_ALERT = -999;         // "openAlert" = "loading"
    static constexpr int REWARD_EARNED = 0;            // "reward" (int), "rewardType", "location"
    static constexpr int REWARDED_VIDEO_SHOWN = 1;
    static constexpr int REWARDED_VIDEO_CLOSED = 2;    // "closeAlert"
    static constexpr int REWARDED_VIDEO_FAILED = 3;    // "closeAlert", "message"
    static constexpr int REWARDED_VIDEO_ENDED = 4;     // after 2 and 3
    static constexpr int AD_SHOWN = 5;
    static constexpr int AD_CLOSED = 6;                // "closeAlert"
    static constexpr int AD_FAILED = 7;                // "closeAlert", "message" unless quiet
    static constexpr int AD_LOCATION = 8;              // "location"
    static constexpr int AD_ENDED = 9;                 // after 6, 7 and 10
    static constexpr int AD_FINISHED = 10;
    static constexpr int EXTRA_AD_SHOWN = 11;
    static constexpr int EXTRA_AD_CLOSED = 12;         // "closeAlert"
    static constexpr int CURRENCY_EARNED = 13;         // "currency", "reward" (int)
    static constexpr int EXTRA_AD_FAILED = 14;         // "message" when not empty
    static constexpr int AD_SHOWN_AT = 15;             // "location"
    static constexpr int ADS_STATE_ON = 16;
    static constexpr int ADS_STATE_OFF = 17;

    static constexpr const char* kDeviceSection = "Keld.Device";
    static constexpr const char* kDisableBootUpKey = "IAds.disableBootUp";
    static constexpr const char* kLaunchCountKey = "adsLaunchNum";
    static constexpr const char* kRewardStateKey = "pendingRVState";
    static constexpr const char* kCooldownPrefix = "IAds.";
    static constexpr const char* kLoadingPrompt = "loading";
    // Seconds an opened ad holds start-up ads back; seconds of a rewarded
    // video before its reward is earned.
    static constexpr float kAdPauseSeconds = 300.0f;
    static constexpr float kRewardDelaySeconds = 30.0f;

    // Builds the placements and listens on UPDATE_SCENE.
    IAds();
    // Stops listening, cancels its delayed calls, frees the queued events.
    ~IAds() override;

    // The installed instance, or the default one.
    static IAds* getInstance();
    // The default instance, made on first use and never destroyed.
    static IAds* getDefault();
    // Resets to the default, then installs the instance (owned from now on;
    // null or the default leave the default current).
    static void setInstance(IAds* ads);
    // Deletes the installed instance unless it is the default.
    static void resetInstance();

    // The sound engine lives above this layer: engine/sound installs the
    // calls that pause and resume every sound. Game thread only.
    using SoundHook = void (*)();
    static void setSoundHooks(SoundHook pause, SoundHook resume);
    static SoundHook pauseSoundHook();
    static SoundHook resumeSoundHook();

    // --- Virtual operations, in slot order ------------------------------------
    virtual void init() {}
    virtual bool isInitialised() { return false; }
    virtual void setAdVisible(bool visible) {}
    virtual void prepareAd(const std::string& location) {}
    virtual void retryAd() {}
    virtual bool isSupported() { return true; }
    // showAd with the id (negative: 0) and 0; above 0 seconds hides the ad
    // again after that long (hideTimedAd).
    virtual void showAdFor(int placementId, float seconds);
    virtual void showAd(int placementId, int kind) {}
    virtual void hideAd() {}
    virtual std::map<std::string, std::string> getAdInfo() { return {}; }
    virtual bool canShowAd() { return true; }
    // The game calls it with 10 and -1, then waits for REWARD_EARNED.
    virtual void showRewardedVideo(float value, int placementId) {}
    // Clears the network's request flags and timedAdShown.
    virtual void cancelAdRequest();
    virtual int getAdCount() { return 0; }
    virtual void pauseAds() {}
    virtual void resumeAds() {}

    // Cooldowns: the start time of each name under "IAds." + name in the
    // current save section, in seconds of the server clock. A start in the
    // future (the clock went back) restarts the cooldown first.
    virtual int64_t secondsUntil(const std::string& name, int32_t seconds);
    virtual bool hasElapsed(const std::string& name, int32_t seconds);
    virtual void markTime(const std::string& name);
    // Restarts the cooldown and answers true when it has run out; false
    // while it runs.
    virtual bool tryMark(const std::string& name, int32_t seconds);
    virtual void clearTime(const std::string& name);

    virtual void enableBootUpAds();
    virtual void disableBootUpAds();
    virtual bool shouldShowBootUpAd();

    virtual void setPlacementName(int id, const std::string& name);
    // "Default" for an id without a name.
    virtual std::string getPlacementName(int id);
    // The lowest id of exactly that name; -1 when none.
    virtual int getPlacementId(const std::string& name);

    // "pendingRVState": 0 none, 1 a video plays, 2 a reward waits.
    virtual void markRewardEarned();
    virtual bool hasPendingReward();
    virtual bool consumePendingReward();

    // --- Network callbacks: any thread ----------------------------------------
    virtual void onAdRequested(bool quiet);
    virtual void onAdLocation(const std::string& location);
    virtual void onAdShown();
    virtual void onAdClosed();
    virtual void onAdFailed(bool retry, bool quiet);
    virtual void onAdFinished();
    virtual void onRewardedVideoShown();
    // Whether a reward was earned (consumes it).
    virtual bool onRewardedVideoClosed();
    virtual void onRewardedVideoFailed(const std::string& message, bool quiet);
    virtual bool onRewardEarned(int amount, const std::string& rewardType, const std::string& location);
    // Answers the pause in seconds, 300.
    virtual int onAdShownAt(const std::string& location);
    virtual void onExtraAdShown();
    virtual void onExtraAdClosed();
    virtual void onExtraAdFailed(const std::string& message);
    virtual void onCurrencyEarned(const std::string& currency, int amount);
    virtual void onAdsStateChanged(bool on);
    virtual void onAppForeground(bool coldLaunch);

    // --- Game thread ------------------------------------------------------------
    // Hands out the queued events (UPDATE_SCENE).
    virtual void update();
    // The "loading" window closed by the player: the request is cancelled.
    virtual void onLoadingClosed(Event* event);
    virtual void hideTimedAd();

    // Events waiting for update.
    int queuedEventCount();

    // --- Members ------------------------------------------------------------------
    bool bootUpAdsEnabled = false;
    int32_t minLaunchesForBootUpAd = 0;
    // Guarded by queueLock; first in, first out.
    std::vector<DataEvent*> eventQueue;
    std::map<int, std::string> placementNames;
    std::atomic<float> adPauseTimer{0.0f};
    Mutex queueLock;
    std::atomic<bool> launchNoticed{true};
    std::atomic<bool> coldLaunch{true};
    std::atomic<bool> gameReady{false};
    std::atomic<bool> adLoading{false};
    std::atomic<bool> adShowing{false};
    std::atomic<bool> rewardedVideoShowing{false};
    std::atomic<bool> extraAdShowing{false};
    std::atomic<bool> timedAdShown{false};

protected:
    void queueEvent(DataEvent* event);
    // The server's seconds while a profile is current, else Unix seconds.
    static int64_t now();

private:
    void handleEvent(DataEvent& event);
    int64_t cooldownStart(const std::string& name) const;

    // The events of the pass update runs; kept to reuse its storage.
    std::vector<DataEvent*> handling_;
    bool updating_ = false;
};

}  // namespace keld
