#pragma once
// The maker's cross-promotion of its other games for one player: whether it
// is enabled, sessions since a campaign was last shown and how often each
// campaign was shown (sent with every boot-up request), the campaign of the
// last boot-up reply, its promotion buttons and their click (mark, reward,
// link, click log, closing the window), and the later grant of the recorded
// rewards. State lives in "rk_cross_promo.dat" (CrossPromoFile.cpp) and in
// the save section "Keld.CrossPromo". Owned by RKServer; game thread.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/object/EventDispatcher.h"
#include "engine/core/object/Reference.h"
#include "engine/core/os/Clock.h"
#include "engine/core/os/Mutex.h"
#include "framework/online/CrossPromoRecords.h"

namespace keld {

class Button;
class Data2;
class NetworkingRequest;
class RKServer;
class UIComponent;
class Window;

class RKServerCrossPromo : public EventDispatcher {
public:
    static constexpr const char* kFileName = "rk_cross_promo.dat";
    static constexpr const char* kSection = "Keld.CrossPromo";
    static constexpr const char* kTextureName = "rk_server_cross_promo_texture";
    static constexpr const char* kWindowName = "rk_cross_promo";
    static constexpr const char* kKeySeparator = "|>|";
    static constexpr int32_t kFileVersion = 4;
    static constexpr int32_t kClickedViews = 9999999;
    static constexpr int32_t kNoViewSessions = 9999;
    static constexpr int64_t kSessionGapSeconds = 1800;
    static constexpr int64_t kRewardDelaySeconds = 2;
    // Longer campaign keys end a file's reading.
    static constexpr size_t kMaxKeyBytes = 1024;
    // Image texts past this length are not decoded; pictures larger than
    // this on a side are refused.
    static constexpr size_t kMaxImageTextBytes = 8u * 1024u * 1024u;
    static constexpr int kMaxImageSide = 4096;
    // The texture's format code when it is loaded from the image bytes.
    static constexpr int32_t kImageFormat = 9;

    // `server` is the client whose boot-up requests this service asks for
    // (null: none). Loads the file and listens on SUSPEND and RESUME.
    explicit RKServerCrossPromo(RKServer* server);
    ~RKServerCrossPromo() override;

    // --- Operations, in slot order --------------------------------------
    virtual bool enable();
    virtual bool enableAndRefresh();
    virtual void disable();
    virtual Window* grantRewardsIn(const std::string& currency, const std::string& richTextSuffix, float multiplier);
    virtual Window* grantRewards(const std::vector<CrossPromoRewardEntry>& entries);
    virtual Window* openWindow(Window* window);
    virtual void refresh();
    virtual bool hasCampaign();
    virtual CrossPromoData takeCampaign();
    virtual Button* createPromoButton(const CrossPromoData& campaign);
    virtual void attachCampaignToButton(UIComponent* button, const CrossPromoData& campaign);
    virtual void markCampaignClicked(const std::string& gameId, const std::string& creationTimeText);
    virtual void logClick(const std::string& promoGameId);
    virtual void addRequestParameters(std::map<std::string, std::string>& params);
    virtual void readBootUpReply(const Data2& reply);

    // --- The file and the save store (CrossPromoFile.cpp) ------------------
    // Resets the counters, reads the file when it exists, applies the
    // session rule.
    void load();
    // Writes the whole file in version 4, replacing the old one whole.
    bool save();
    // The members from a file's bytes (after resetting them); never reads
    // past the end. False when the bytes ended before the fields did.
    bool readFileBytes(const uint8_t* bytes, size_t length);
    std::string fileBytes() const;

    void loadPendingRewards();
    void savePendingRewards();
    static bool isCampaignRedeemed(const std::string& gameId, const std::string& creationTimeText);
    static void markCampaignRedeemed(const std::string& gameId, const std::string& creationTimeText);

    // --- The others ----------------------------------------------------------
    void onSuspend(Event* event);
    void onResume(Event* event);
    bool hasPendingRewards();
    std::vector<CrossPromoPendingReward> takePendingRewards();
    void onPromoButtonClicked(Event* event);
    static std::string campaignKey(const std::string& gameId, uint64_t creationTime);
    // -1 (off) at start; the game sets 3.
    static void setResumeThreshold(int threshold);
    static int resumeThreshold();
    // Nothing in the game sets it; tests do.
    static void setSessionThreshold(int threshold);
    // Loads the campaign's texture from its base64 image text: only a PNG or
    // JPEG picture within the limits; false (nothing loaded) otherwise.
    static bool loadCampaignTexture(const std::string& imageText);

    // --- Members, in order ----------------------------------------------
    bool promoEnabled = false;
    int64_t lastViewedTime = 0;
    int64_t lastViewedCampaignCreationTime = 0;
    int32_t sessionsSinceLastView = kNoViewSessions;
    int32_t resumeCount = 1;
    int32_t sessionCount = 1;
    std::map<std::string, CrossPromoViewEntry> campaignViews;
    CrossPromoData campaign;
    std::string promoImage;
    uint64_t promoCurrentTime = 0;
    bool pendingRewardsLoaded = false;
    Stopwatch sessionClock;
    Mutex campaignLock;
    Mutex fileLock;
    TypedReference<NetworkingRequest> clickRequest;
    std::vector<CrossPromoPendingReward> pendingRewards;

private:
    void resetCounters();
    // A new session: the clock restarts, both counts grow, the file is saved
    // and the session threshold applies.
    void beginSession();
    void askForBootUp(float minutes);
    void onClickLogDone(Event* event);

    RKServer* server_;
};

}  // namespace keld
