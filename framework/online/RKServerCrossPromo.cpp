// Cross-promotion: sessions, request parameters, the campaign of a boot-up
// reply, promotion buttons and their click, and granting recorded rewards.
#include "framework/online/RKServerCrossPromo.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "engine/app/KeldApplication.h"
#include "engine/app/Networking.h"
#include "engine/app/NetworkingRequest.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/core/string/Base64.h"
#include "engine/core/string/Strings.h"
#include "engine/core/string/TextParse.h"
#include "engine/data/Data.h"
#include "engine/data/Data2.h"
#include "engine/data/DataManager.h"
#include "engine/data/Profile.h"
#include "engine/files/ImageContainer.h"
#include "engine/resources/texture/TextureData.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/windows/UILayer2D.h"
#include "engine/ui/windows/Window.h"
#include "framework/currency/GameCurrency.h"
#include "framework/online/RKServer.h"

namespace keld {

namespace {

constexpr const char* kCrossPromoPlatformName = "ios";
constexpr const char* kRequestVersion = "3";
// The child that shows a promotion button's picture.
constexpr int32_t kPromoImageChild = 1000;

// Counters read from a file may already stand at the limit.
int32_t plusOne(int32_t value) { return value == std::numeric_limits<int32_t>::max() ? value : value + 1; }

int64_t toInt64(uint64_t value) {
    return value > uint64_t(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                  : int64_t(value);
}

bool isWebLink(const std::string& url) {
    const std::string head = toLowerCase(std::string_view(url).substr(0, 8));
    return startsWith(head, "http://") || startsWith(head, "https://");
}

UILayer2D* uiLayerOf(LayerSlot* slot) { return slot ? dynamic_cast<UILayer2D*>(slot) : nullptr; }

struct Thresholds {
    int resume = -1;
    int session = -1;
};
Thresholds& thresholds() {
    static Thresholds values;
    return values;
}

}  // namespace

RKServerCrossPromo::RKServerCrossPromo(RKServer* server) : server_(server) {
    className_ = "CrossPromoCampaign";
    load();
    GlobalEvents::addEventListener(GlobalEvents::SUSPEND,
                                   SpecificFunctor<RKServerCrossPromo, Event*>(this, &RKServerCrossPromo::onSuspend));
    GlobalEvents::addEventListener(GlobalEvents::RESUME,
                                   SpecificFunctor<RKServerCrossPromo, Event*>(this, &RKServerCrossPromo::onResume));
}

RKServerCrossPromo::~RKServerCrossPromo() {
    GlobalEvents::removeEventListenersOf(this);
    if (NetworkingRequest* request = clickRequest.get()) request->removeEventListenersOf(this);
    clickRequest.reset();
}

void RKServerCrossPromo::setResumeThreshold(int threshold) { thresholds().resume = threshold; }
int RKServerCrossPromo::resumeThreshold() { return thresholds().resume; }
void RKServerCrossPromo::setSessionThreshold(int threshold) { thresholds().session = threshold; }

std::string RKServerCrossPromo::campaignKey(const std::string& gameId, uint64_t creationTime) {
    return gameId + kKeySeparator + std::to_string(creationTime);
}

void RKServerCrossPromo::askForBootUp(float minutes) {
    if (server_) server_->requestBootUp(minutes);
}

// --- Enabling and sessions ---------------------------------------------------------------------

bool RKServerCrossPromo::enable() {
    if (promoEnabled) return false;
    promoEnabled = true;
    save();
    return true;
}

bool RKServerCrossPromo::enableAndRefresh() {
    const bool changed = enable();
    askForBootUp(changed ? -1.0f : 60.0f);
    return changed;
}

void RKServerCrossPromo::disable() {
    if (!promoEnabled) return;
    promoEnabled = false;
    save();
}

void RKServerCrossPromo::refresh() { askForBootUp(60.0f); }

void RKServerCrossPromo::beginSession() {
    sessionClock.restart();
    sessionsSinceLastView = plusOne(sessionsSinceLastView);
    sessionCount = plusOne(sessionCount);
    save();
    if (thresholds().session >= 0 && sessionCount >= thresholds().session) enable();
}

void RKServerCrossPromo::onSuspend(Event*) {
    sessionClock.restart();
    save();
}

void RKServerCrossPromo::onResume(Event*) {
    const bool wasEnabled = promoEnabled;
    resumeCount = plusOne(resumeCount);
    if (thresholds().resume >= 0 && resumeCount >= thresholds().resume) enable();
    const bool recent = sessionClock.startSeconds() != 0 &&
                        (!sessionClock.startIsPast() || sessionClock.elapsedSeconds() < double(kSessionGapSeconds));
    if (recent) {
        save();
    } else {
        beginSession();
    }
    if (wasEnabled || !promoEnabled) {
        refresh();
    } else {
        askForBootUp(-1.0f);
    }
}

// --- The boot-up request and its reply -------------------------------------------------------------

void RKServerCrossPromo::addRequestParameters(std::map<std::string, std::string>& params) {
    const bool premium = DataManager::isNoAdsPurchased();
    params["cp_version"] = kRequestVersion;
    params["promo_enabled"] = promoEnabled ? "1" : "0";
    params["last_viewed_time"] = std::to_string(lastViewedTime);
    params["num_sessions_since_last_view"] = std::to_string(sessionsSinceLastView);
    params["last_viewed_campaign_ctime"] = std::to_string(lastViewedCampaignCreationTime);
    params["premium_user"] = premium ? "1" : "0";

    // Per game only the newest campaign met in key order is reported.
    std::map<std::string, uint64_t, std::less<>> newest;
    const std::string_view separator = kKeySeparator;
    for (const auto& [key, entry] : campaignViews) {
        const size_t split = key.find(separator);
        if (split == std::string::npos) continue;
        const std::string_view game = std::string_view(key).substr(0, split);
        std::string_view created = std::string_view(key).substr(split + separator.size());
        created = created.substr(0, created.find(separator));
        const uint64_t creationTime = toUInt64(created);
        auto found = newest.find(game);
        if (found != newest.end()) {
            if (found->second >= creationTime) continue;
            found->second = creationTime;
        } else {
            newest.emplace(std::string(game), creationTime);
        }
        std::string name;
        name.reserve(game.size() + created.size() + 17);
        name.append(game).append(created);
        const size_t stem = name.size();
        name.append("_num_views");
        params[name] = std::to_string(premium && entry.views > 0 ? kClickedViews : entry.views);
        name.resize(stem);
        name.append("_last_viewed_time");
        params[std::move(name)] = std::to_string(entry.lastViewedTime);
    }
}

void RKServerCrossPromo::readBootUpReply(const Data2& reply) {
    if (reply.type() != Data2::Type::Object || !reply.has("promo_game") || !reply.has("promo_image") ||
        !reply.has("promo_creation_time")) {
        return;
    }
    auto text = [&reply](std::string_view key) {
        const Data2* value = reply.find(key);
        return value ? value->toString(2) : std::string();
    };
    ScopedLock hold(campaignLock);
    promoCurrentTime = toUInt64(text("promo_current_time"));
    promoImage = text("promo_image");
    campaign.name = text("promo_campaign_name");
    campaign.game = text("promo_game");
    campaign.platform = crossPromoPlatformOf(text("promo_platform"));
    campaign.creationTime = toUInt64(text("promo_creation_time"));
    campaign.url = text("promo_url");
    campaign.clickTracking = text("promo_click_tracking") == "1";
    campaign.showStoreBadges = text("promo_show_store_badges") == "1";
    campaign.title = text("promo_title");
    campaign.reward = replaceAll("\\\"", "\"", text("promo_reward"));
    campaign.actionText = crossPromoActionText(text("promo_action_btn"));
    campaign.message = crossPromoMessageText(text("promo_message"));
    campaign.rewardMessage = crossPromoRewardMessageText(text("promo_reward_message"), campaign.title);
}

// --- The campaign ------------------------------------------------------------------------------

bool RKServerCrossPromo::hasCampaign() {
    return !campaign.game.empty() || campaign.creationTime != 0 || !promoImage.empty() || !campaign.url.empty();
}

CrossPromoData RKServerCrossPromo::takeCampaign() {
    CrossPromoData copy;
    std::string image;
    {
        ScopedLock hold(campaignLock);
        copy = campaign;
        copy.textureName = kTextureName;
        auto [entry, made] = campaignViews.try_emplace(campaignKey(campaign.game, campaign.creationTime));
        CrossPromoViewEntry& views = entry->second;
        const bool shownSinceCreation = !made && views.lastViewedTime > 0 &&
                                        campaign.creationTime < uint64_t(views.lastViewedTime);
        views.views = shownSinceCreation ? plusOne(views.views) : 1;
        lastViewedTime = toInt64(promoCurrentTime);
        lastViewedCampaignCreationTime = toInt64(campaign.creationTime);
        sessionsSinceLastView = 0;
        views.lastViewedTime = lastViewedTime;
        save();
        image = std::move(promoImage);
        campaign = CrossPromoData{};
        promoImage.clear();
        promoCurrentTime = 0;
    }
    // The previous picture goes once nothing shows it. The new one stays
    // persistent until the next campaign replaces it: dropped now, with no
    // user yet, it would be unloaded before the window could show it.
    if (TextureData::find(kTextureName)) TextureData::dropPersistence(kTextureName);
    loadCampaignTexture(image);
    return copy;
}

bool RKServerCrossPromo::loadCampaignTexture(const std::string& imageText) {
    if (imageText.empty() || imageText.size() > kMaxImageTextBytes) return false;
    FileBuffer bytes = base64Decode(imageText);
    if (!bytes || bytes.size() <= 0) return false;
    // Only pictures whose size can be read before decoding: a server must
    // not make us decode an arbitrarily large one.
    if (!isPngData(bytes.data(), bytes.length()) && !isJpegData(bytes.data(), bytes.length())) return false;
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!stbi_info_from_memory(bytes.data(), bytes.size(), &width, &height, &channels)) return false;
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return false;
    TextureData::loadWithOptions(kTextureName, bytes.data(), bytes.length(), kImageFormat, -1, -1);
    return true;
}

// --- Promotion buttons and the click -------------------------------------------------------------

Button* RKServerCrossPromo::createPromoButton(const CrossPromoData& data) {
    auto* button = new Button();
    button->setPassThrough(false);
    button->setChildImage(kPromoImageChild, data.textureName, 0.0f, 0.0f);
    attachCampaignToButton(button, data);
    return button;
}

void RKServerCrossPromo::attachCampaignToButton(UIComponent* button, const CrossPromoData& data) {
    if (!button) return;
    button->addStringProperty("url", data.url, true);
    button->addStringProperty("promoCampaignName", data.name, true);
    button->addStringProperty("promoGame", data.game, true);
    button->addStringProperty("promoGameTitle", data.title, true);
    button->addStringProperty("promoRewardMessage", data.rewardMessage, true);
    button->addStringProperty("creationTimeStr", std::to_string(data.creationTime), true);
    button->addStringProperty("promoReward", data.reward, true);
    button->addStringProperty("clickTracking", data.clickTracking ? "1" : "", true);
    const SpecificFunctor<RKServerCrossPromo, Event*> listener(this, &RKServerCrossPromo::onPromoButtonClicked);
    button->removeEventListener(Button::CLICKED, listener);
    button->addEventListener(Button::CLICKED, listener);
}

void RKServerCrossPromo::markCampaignClicked(const std::string& gameId, const std::string& creationTimeText) {
    auto found = campaignViews.find(gameId + kKeySeparator + creationTimeText);
    if (found != campaignViews.end()) found->second.views = kClickedViews;
}

void RKServerCrossPromo::onPromoButtonClicked(Event* event) {
    const auto* button = dynamic_cast<const Object*>(event ? event->target : nullptr);
    auto value = [button](std::string_view key) { return button ? button->getStringProperty(key) : std::string(); };
    const std::string game = value("promoGame");
    const std::string created = value("creationTimeStr");

    markCampaignClicked(game, created);
    if (!isCampaignRedeemed(game, created)) {
        loadPendingRewards();
        pendingRewards.push_back(
            CrossPromoPendingReward{game, value("promoRewardMessage"), getTimeOfDay().seconds, value("promoReward")});
        savePendingRewards();
        markCampaignRedeemed(game, created);
    }
    // A server's link opens only as a web page, never as another scheme.
    const std::string url = value("url");
    if (isWebLink(url)) INetworking::getInstance()->openUrl(url);
    if (value("clickTracking") == "1") logClick(value("promoCampaignName"));

    if (KeldApplication* application = KeldApplication::current()) {
        Window* window = nullptr;
        if (UILayer2D* top = uiLayerOf(application->topLayer())) window = top->getWindowByName(kWindowName);
        if (!window) {
            if (UILayer2D* scene = uiLayerOf(application->sceneLayer2D())) window = scene->getWindowByName(kWindowName);
        }
        if (window) window->close(true);
    }
    dispatchEvent(0);
}

void RKServerCrossPromo::logClick(const std::string& promoGameId) {
    if (INetworking::isWebServiceOff() || clickRequest) return;
    INetworking* networking = INetworking::getInstance();
    INetworking::Parameters params{{"game_id", networking->gameId}, {"platform", kCrossPromoPlatformName}, {"promo_game_id", promoGameId}};
    NetworkingRequest* request = networking->sendRequest(RKServer::crossPromoClickUrl(), params);
    if (!request) return;
    clickRequest = request;
    const SpecificFunctor<RKServerCrossPromo, Event*> done(this, &RKServerCrossPromo::onClickLogDone);
    request->addEventListener(NetworkingRequest::COMPLETE, done);
    request->addEventListener(NetworkingRequest::ERROR, done);
}

void RKServerCrossPromo::onClickLogDone(Event*) { clickRequest.reset(); }

Window* RKServerCrossPromo::openWindow(Window* window) {
    KeldApplication* application = KeldApplication::current();
    UILayer2D* top = application ? uiLayerOf(application->topLayer()) : nullptr;
    if (!window || !top) return window;
    top->addWindow(window);
    top->openWindow(window, -1, true);
    top->bringWindowToFront(window);
    return window;
}

// --- Rewards -----------------------------------------------------------------------------------------

bool RKServerCrossPromo::hasPendingRewards() {
    loadPendingRewards();
    const int64_t now = getTimeOfDay().seconds;
    return std::any_of(pendingRewards.begin(), pendingRewards.end(), [now](const CrossPromoPendingReward& reward) {
        return now - reward.time > kRewardDelaySeconds && crossPromoRewardIsValid(reward.content);
    });
}

std::vector<CrossPromoPendingReward> RKServerCrossPromo::takePendingRewards() {
    loadPendingRewards();
    const int64_t now = getTimeOfDay().seconds;
    std::vector<CrossPromoPendingReward> taken;
    std::vector<CrossPromoPendingReward> waiting;
    for (CrossPromoPendingReward& reward : pendingRewards) {
        if (now - reward.time <= kRewardDelaySeconds) {
            waiting.push_back(std::move(reward));
        } else if (crossPromoRewardIsValid(reward.content)) {
            taken.push_back(std::move(reward));
        }
    }
    pendingRewards = std::move(waiting);
    savePendingRewards();
    return taken;
}

Window* RKServerCrossPromo::grantRewardsIn(const std::string& currency, const std::string& richTextSuffix,
                                           float multiplier) {
    if (!hasPendingRewards()) return nullptr;
    std::vector<CrossPromoRewardEntry> entries;
    addCrossPromoRewardEntry(entries, currency, richTextSuffix, multiplier);
    return grantRewards(entries);
}

Window* RKServerCrossPromo::grantRewards(const std::vector<CrossPromoRewardEntry>& entries) {
    if (!hasPendingRewards()) return nullptr;
    const std::vector<CrossPromoPendingReward> taken = takePendingRewards();
    std::string amounts;
    bool numeric = false;
    INetworking* networking = INetworking::getInstance();
    for (const CrossPromoPendingReward& reward : taken) {
        if (!isNumber(reward.content)) {
            Data& data = networking->data();
            data.clear();
            Data& redeem = data.child("redeem");
            redeem.child("coupon_from_cross_promo").setInt(1);
            redeem.child("data").fromJson(reward.content);
            networking->dispatchEvent(INetworking::REDEEM_SUCCESS);
            continue;
        }
        numeric = true;
        for (const CrossPromoRewardEntry& entry : entries) {
            const double amount = crossPromoRewardAmount(reward.content, entry.multiplier);
            GameCurrency::addAmount(entry.currency, int64_t(amount), GameCurrency::CURRENT_WALLET);
            char number[32];
            std::snprintf(number, sizeof number, "%.0f", amount);
            amounts.append(" ").append(entry.richText).append("+").append(number);
        }
    }
    if (numeric) Profile::saveCurrent();
    std::string text = taken.empty() ? std::string() : taken.front().message;
    if (!amounts.empty()) text.append("\n\n").append(amounts);
    return dynamic_cast<Window*>(showAlert(text, -1));
}

}  // namespace keld
