// Cross-promotion without a screen: sessions, request parameters, reading
// the boot-up reply, taking the campaign, the file and the save store, and
// granting rewards.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/object/GlobalEvents.h"
#include "engine/data/Data2.h"
#include "engine/data/DataManager.h"
#include "engine/localisation/Labels.h"
#include "framework/currency/GameCurrency.h"
#include "framework/online/CrossPromoRecords.h"
#include "framework/online/RKServer.h"
#include "framework/online/RKServerCrossPromo.h"
#include "support/TestClock.h"
#include "PromoWorld.h"

namespace keld::test {
namespace {

constexpr int64_t kPromoWall = 1'750'000'000;

// A file in the layout of a version, little-endian.
class PromoFileBytes {
public:
    explicit PromoFileBytes(int32_t version) : version_(version) { put(version); }
    PromoFileBytes& header(bool enabled, int64_t lastViewed, int64_t lastCreation, int32_t sessionsSince,
                           int32_t sessions, int32_t resumes, int64_t start, int32_t count) {
        bytes.push_back(enabled ? 1 : 0);
        put(lastViewed);
        if (version_ > 3 || version_ < 1) put(lastCreation);
        put(sessionsSince);
        if (version_ >= 3 || version_ < 1) {
            put(sessions);
            put(resumes);
        }
        put(start);
        put(count);
        return *this;
    }
    PromoFileBytes& entry(const std::string& key, int32_t views, int64_t lastViewed) {
        bytes += key;
        bytes.push_back('\0');
        put(views);
        put(lastViewed);
        return *this;
    }
    std::string bytes;

private:
    template <class T>
    void put(T value) {
        char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        bytes.append(raw, sizeof(T));
    }
    int32_t version_;
};

class CrossPromoService : public ::testing::Test {
protected:
    void SetUp() override {
        world = std::make_unique<PromoWorld>();
        setTopLayerInterface(&topLayer);
    }
    void TearDown() override {
        server.reset();
        setTopLayerInterface(nullptr);
        world.reset();
        GameCurrency::resetModule();
    }
    // A fresh client and service, as at a start of the program.
    RKServerCrossPromo& start() {
        server.reset();
        server = std::make_unique<RKServer>();
        return *server->crossPromo;
    }
    size_t bootUps() {
        EXPECT_TRUE(world->settle());
        return world->seen(PromoWorld::kBootUpPath).size();
    }
    void advance(double seconds) { clock.clock.advance(seconds); }
    static void resume() { GlobalEvents::dispatchEvent(GlobalEvents::RESUME); }
    static void suspend() { GlobalEvents::dispatchEvent(GlobalEvents::SUSPEND); }

    FakeClockScope clock{100.0, kPromoWall * 1'000'000};
    std::unique_ptr<PromoWorld> world;
    std::unique_ptr<RKServer> server;
    RecordingTopLayer topLayer;
};

// --- Sessions -------------------------------------------------------------------------------------

TEST_F(CrossPromoService, ANewSessionNeedsHalfAnHourAway) {
    struct Row {
        double away;
        int32_t sessions;
    };
    for (const Row& row : {Row{1799, 1}, Row{1800, 2}}) {
        RKServerCrossPromo& promo = start();
        EXPECT_EQ(promo.sessionCount, 1);
        suspend();
        advance(row.away);
        resume();
        EXPECT_EQ(promo.sessionCount, row.sessions) << row.away;
        EXPECT_EQ(promo.sessionsSinceLastView, 9998 + row.sessions) << row.away;
        EXPECT_EQ(promo.resumeCount, 2);
        // Every resume saves.
        RKServerCrossPromo again(nullptr);
        EXPECT_EQ(again.resumeCount, 2) << row.away;
        std::filesystem::remove(world->documents + RKServerCrossPromo::kFileName);
    }
}

TEST_F(CrossPromoService, AStoredStartInTheFutureCountsNoSessionUntilPassed) {
    world->writeFile(PromoFileBytes(4).header(false, 0, 0, 5, 7, 2, kPromoWall + 100, 0).bytes);
    RKServerCrossPromo& promo = start();
    EXPECT_EQ(promo.sessionCount, 7);
    resume();
    EXPECT_EQ(promo.sessionCount, 7);
    advance(150);  // past the start, but only 50 s after it
    resume();
    EXPECT_EQ(promo.sessionCount, 7);
    advance(1800);
    resume();
    EXPECT_EQ(promo.sessionCount, 8);
    EXPECT_EQ(promo.sessionsSinceLastView, 6);
}

TEST_F(CrossPromoService, LoadingAppliesTheSessionRule) {
    // A start of 0 always begins a session, and the file is saved at once.
    world->writeFile(PromoFileBytes(4).header(false, 0, 0, 5, 7, 2, 0, 0).bytes);
    RKServerCrossPromo& promo = start();
    EXPECT_EQ(promo.sessionCount, 8);
    EXPECT_EQ(promo.sessionsSinceLastView, 6);
    EXPECT_EQ(promo.sessionClock.startSeconds(), kPromoWall);
    RKServerCrossPromo reread(nullptr);
    EXPECT_EQ(reread.sessionCount, 8);

    // A start 10 minutes ago does not; the session threshold applies at load.
    RKServerCrossPromo::setSessionThreshold(8);
    world->writeFile(PromoFileBytes(4).header(false, 0, 0, 5, 7, 2, kPromoWall - 600, 0).bytes);
    EXPECT_EQ(start().sessionCount, 7);
    EXPECT_FALSE(server->crossPromo->promoEnabled);
    world->writeFile(PromoFileBytes(4).header(false, 0, 0, 5, 7, 2, kPromoWall - 1800, 0).bytes);
    EXPECT_EQ(start().sessionCount, 8);
    EXPECT_TRUE(server->crossPromo->promoEnabled);

    // No file: nothing is saved.
    std::filesystem::remove(world->documents + RKServerCrossPromo::kFileName);
    RKServerCrossPromo fresh(nullptr);
    EXPECT_EQ(fresh.sessionCount, 1);
    EXPECT_FALSE(File::existsInDocuments(RKServerCrossPromo::kFileName));
}

TEST_F(CrossPromoService, ResumeThresholdTurnsPromotionOnAndAsksAtOnce) {
    RKServerCrossPromo::setResumeThreshold(3);
    RKServerCrossPromo& promo = start();
    resume();  // count 2: still off, an hourly-limited boot-up (the first of the run goes)
    EXPECT_FALSE(promo.promoEnabled);
    ASSERT_EQ(bootUps(), 1u);
    EXPECT_EQ(world->seen(PromoWorld::kBootUpPath)[0].form.at("promo_enabled"), "0");
    resume();  // count 3: on, and asked for at once although within the hour
    EXPECT_TRUE(promo.promoEnabled);
    ASSERT_EQ(bootUps(), 2u);
    EXPECT_EQ(world->seen(PromoWorld::kBootUpPath)[1].form.at("promo_enabled"), "1");
    resume();  // already on: hourly-limited again
    EXPECT_EQ(bootUps(), 2u);

    // A version-2 file counts 10 and turns it on at load.
    world->writeFile(PromoFileBytes(2).header(false, 0, 0, 5, 0, 0, kPromoWall, 0).bytes);
    EXPECT_TRUE(start().promoEnabled);
}

TEST_F(CrossPromoService, EnableAndDisableSaveOnlyOnAChange) {
    RKServerCrossPromo& promo = start();
    EXPECT_TRUE(promo.enableAndRefresh());
    EXPECT_EQ(bootUps(), 1u);
    EXPECT_FALSE(promo.enable());
    EXPECT_EQ(world->fileOnDisk()[4], 1);
    std::filesystem::remove(world->documents + RKServerCrossPromo::kFileName);
    EXPECT_FALSE(promo.enableAndRefresh());  // unchanged: nothing saved, the hour holds
    EXPECT_FALSE(File::existsInDocuments(RKServerCrossPromo::kFileName));
    EXPECT_EQ(bootUps(), 1u);
    promo.disable();
    EXPECT_EQ(world->fileOnDisk()[4], 0);
}

// --- Request parameters ----------------------------------------------------------------------------

TEST_F(CrossPromoService, RequestParametersReportTheNewestCampaignPerGame) {
    RKServerCrossPromo& promo = start();
    promo.campaignViews = {{"tw|>|999", {4, 50}},  {"tw|>|1000", {2, 60}}, {"ab|>|1", {0, 0}},
                           {"ab|>|10", {3, 70}},  {"broken", {5, 5}},     {"cd|>|7|>|x", {1, 80}}};
    std::map<std::string, std::string> params{{"cp_version", "old"}};
    promo.addRequestParameters(params);
    const std::map<std::string, std::string> expected{
        {"cp_version", "3"},
        {"promo_enabled", "0"},
        {"last_viewed_time", "0"},
        {"num_sessions_since_last_view", "9999"},
        {"last_viewed_campaign_ctime", "0"},
        {"premium_user", "0"},
        {"tw1000_num_views", "2"},
        {"tw1000_last_viewed_time", "60"},
        {"ab1_num_views", "0"},
        {"ab1_last_viewed_time", "0"},
        {"ab10_num_views", "3"},
        {"ab10_last_viewed_time", "70"},
        {"cd7_num_views", "1"},
        {"cd7_last_viewed_time", "80"},
    };
    EXPECT_EQ(params, expected);

    DataManager::markNoAdsPurchased();
    params.clear();
    promo.addRequestParameters(params);
    EXPECT_EQ(params.at("premium_user"), "1");
    EXPECT_EQ(params.at("tw1000_num_views"), "9999999");
    EXPECT_EQ(params.at("ab1_num_views"), "0");  // never shown stays 0
    EXPECT_EQ(params.count("zz5_num_views"), 0u);
}

// --- The reply ---------------------------------------------------------------------------------------

// A reply with the three members that make it count, and the given ones.
std::string promoReply(const std::string& members) {
    return R"({"promo_game":"tw","promo_image":"","promo_creation_time":"1000")" +
           (members.empty() ? std::string() : "," + members) + "}";
}

CrossPromoData readReply(RKServerCrossPromo& promo, const std::string& json) {
    Data2 tree;
    EXPECT_TRUE(tree.parse(json)) << json;
    promo.readBootUpReply(tree);
    return promo.campaign;
}

TEST_F(CrossPromoService, ReplyFieldsAreReadAsTheirTexts) {
    world->useLabels();
    RKServerCrossPromo& promo = start();
    struct Row {
        const char* members;
        const char* field;
        std::string expected;
    };
    auto fieldOf = [](const CrossPromoData& c, const std::string& field) -> std::string {
        if (field == "tracking") return c.clickTracking ? "1" : "0";
        if (field == "badges") return c.showStoreBadges ? "1" : "0";
        if (field == "platform") return std::to_string(c.platform);
        if (field == "created") return std::to_string(c.creationTime);
        if (field == "action") return c.actionText;
        if (field == "message") return c.message;
        if (field == "rewardMessage") return c.rewardMessage;
        if (field == "reward") return c.reward;
        return "?";
    };
    const Row rows[] = {
        {R"("promo_click_tracking":"true")", "tracking", "0"},
        {R"("promo_click_tracking":"01")", "tracking", "0"},
        {R"("promo_click_tracking":"1")", "tracking", "1"},
        {R"("promo_click_tracking":1)", "tracking", "1"},
        {R"("promo_click_tracking":1.0)", "tracking", "0"},
        {R"("promo_show_store_badges":"1")", "badges", "1"},
        {R"("promo_platform":"steam")", "platform", "3"},
        {R"("promo_platform":"macappstore")", "platform", "4"},
        {R"("promo_platform":"Steam")", "platform", "0"},
        {R"("promo_action_btn":"GET")", "action", "Get"},
        {R"("promo_action_btn":"download now")", "action", "View"},
        {R"("promo_action_btn":"get_it_now")", "action", "Get it Now!"},
        {R"("promo_action_btn":"")", "action", ""},
        {R"("promo_message":"Coming_Soon")", "message", "Coming soon!"},
        {R"("promo_message":"available_now_x")", "message", "Available now on [{apple-appstore-badge_en:size:auto}]!"},
        {R"("promo_message":"Play [b]now[/b]")", "message", "Play (b)now(/b)"},
        {R"("promo_reward_message":"enjoy_reward_rklogo")", "rewardMessage",
         "Enjoy this reward from [{ruskell_logo:size:auto}]!"},
        {R"("promo_reward_message":"here_reward_rk")", "rewardMessage", "Here's your reward from Ruskell!"},
        {R"("promo_title":"[{x}] Keep","promo_reward_message":"thank_you_download")", "rewardMessage",
         "Thanks for downloading ({x}) Keep. Enjoy your reward!"},
        {R"("promo_reward_message":"[{evil}]")", "rewardMessage", "({evil})"},
        {R"("promo_reward":"{\\\"gold\\\":5}")", "reward", R"({"gold":5})"},
        {R"("promo_reward":5)", "reward", "5"},
        {R"("promo_reward":2.5)", "reward", "2.50"},
    };
    for (const Row& row : rows) {
        const CrossPromoData campaign = readReply(promo, promoReply(row.members));
        EXPECT_EQ(fieldOf(campaign, row.field), row.expected) << row.members;
    }
    // Unreadable times give 0; numbers give their value.
    EXPECT_EQ(readReply(promo, R"({"promo_game":"tw","promo_image":"","promo_creation_time":"soon"})").creationTime, 0u);
    EXPECT_EQ(readReply(promo, R"({"promo_game":"tw","promo_image":"","promo_creation_time":1234})").creationTime, 1234u);
    readReply(promo, promoReply(R"("promo_current_time":"-5")"));
    EXPECT_EQ(promo.promoCurrentTime, 0u);
}

TEST_F(CrossPromoService, AReplyWithoutTheThreeMembersChangesNothing) {
    RKServerCrossPromo& promo = start();
    EXPECT_FALSE(promo.hasCampaign());
    readReply(promo, promoReply(R"("promo_url":"https://x.test","promo_current_time":"1700000500")"));
    ASSERT_TRUE(promo.hasCampaign());
    const CrossPromoData held = promo.campaign;
    readReply(promo, R"({"promo_game":"other","promo_image":"abcd","promo_url":"https://y.test"})");
    readReply(promo, R"({"promo_game":"other","promo_creation_time":5})");
    readReply(promo, R"(["promo_game","promo_image","promo_creation_time"])");
    EXPECT_EQ(promo.campaign, held);
    EXPECT_EQ(promo.promoCurrentTime, 1700000500u);

    // Through the client: a boot-up reply reaches the service.
    world->server.script(PromoWorld::kBootUpPath,
                         PromoWorld::reply(promoReply(R"("promo_url":"https://z.test","promo_game":"zz")")));
    server->requestBootUp(-1);
    ASSERT_TRUE(world->tickUntil([&] { return !server->bootUpRequest; }));
    EXPECT_EQ(promo.campaign.url, "https://z.test");
}

TEST_F(CrossPromoService, TakingACampaignCountsViewsAndEmptiesIt) {
    RKServerCrossPromo& promo = start();
    struct Row {
        const char* name;
        bool entryBefore;
        int64_t entryLastViewed;
        int32_t views;
    };
    // The campaign was created at 1000.
    const Row rows[] = {
        {"shown after creation", true, 1500, 4},
        {"created after the last showing", true, 900, 1},
        {"never shown", false, 0, 1},
    };
    for (const Row& row : rows) {
        promo.campaignViews.clear();
        if (row.entryBefore) promo.campaignViews["tw|>|1000"] = CrossPromoViewEntry{3, row.entryLastViewed};
        promo.sessionsSinceLastView = 12;
        readReply(promo, promoReply(R"("promo_current_time":"1700000500","promo_url":"https://x.test")"));
        const CrossPromoData taken = promo.takeCampaign();
        EXPECT_EQ(taken.textureName, RKServerCrossPromo::kTextureName) << row.name;
        EXPECT_EQ(taken.url, "https://x.test") << row.name;
        EXPECT_EQ(promo.campaignViews["tw|>|1000"], (CrossPromoViewEntry{row.views, 1700000500})) << row.name;
        EXPECT_EQ(promo.lastViewedTime, 1700000500) << row.name;
        EXPECT_EQ(promo.lastViewedCampaignCreationTime, 1000) << row.name;
        EXPECT_EQ(promo.sessionsSinceLastView, 0) << row.name;
        EXPECT_FALSE(promo.hasCampaign()) << row.name;
        EXPECT_EQ(promo.campaign, CrossPromoData{}) << row.name;
        EXPECT_EQ(promo.promoCurrentTime, 0u) << row.name;
    }
    RKServerCrossPromo reread(nullptr);
    EXPECT_EQ(reread.campaignViews.at("tw|>|1000").lastViewedTime, 1700000500);
}

// --- The file ------------------------------------------------------------------------------------------

TEST_F(CrossPromoService, FileLayoutAndSizes) {
    RKServerCrossPromo& promo = start();
    promo.promoEnabled = true;
    promo.lastViewedTime = 0x0102030405060708;
    promo.sessionCount = 6;
    ASSERT_TRUE(promo.save());
    std::string bytes = world->fileOnDisk();
    ASSERT_EQ(bytes.size(), 45u);
    EXPECT_EQ(bytes, PromoFileBytes(4).header(true, 0x0102030405060708, 0, 9999, 6, 1, kPromoWall, 0).bytes);

    promo.campaignViews["abcdefghijklmnop|>|7"] = CrossPromoViewEntry{3, 99};  // 20 characters
    ASSERT_TRUE(promo.save());
    EXPECT_EQ(world->fileOnDisk().size(), 78u);
    // Written through a temporary file: nothing else is left in the folder.
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(world->documents)) ++files;
    EXPECT_EQ(files, 1u);
}

TEST_F(CrossPromoService, OlderVersionsAreReadAndWrittenBackAsFour) {
    const int64_t start_ = kPromoWall - 60;
    world->writeFile(
        PromoFileBytes(2).header(true, 777, 0, 5, 0, 0, start_, 1).entry("tw|>|1000", 3, 66).bytes);
    RKServerCrossPromo v2(nullptr);
    EXPECT_EQ(v2.sessionCount, 10);
    EXPECT_EQ(v2.resumeCount, 10);
    EXPECT_EQ(v2.lastViewedCampaignCreationTime, 0);
    EXPECT_EQ(v2.lastViewedTime, 777);
    EXPECT_EQ(v2.sessionsSinceLastView, 5);
    EXPECT_EQ(v2.campaignViews.at("tw|>|1000"), (CrossPromoViewEntry{3, 66}));
    ASSERT_TRUE(v2.save());
    EXPECT_EQ(world->fileOnDisk(),
              PromoFileBytes(4).header(true, 777, 0, 5, 10, 10, start_, 1).entry("tw|>|1000", 3, 66).bytes);

    world->writeFile(PromoFileBytes(3).header(false, 777, 0, 5, 4, 3, start_, 0).bytes);
    RKServerCrossPromo v3(nullptr);
    EXPECT_EQ(v3.sessionCount, 4);
    EXPECT_EQ(v3.resumeCount, 3);

    world->writeFile(
        PromoFileBytes(1).header(true, 777, 0, 5, 0, 0, start_, 1).entry("tw|>|1000", 3, 66).bytes);
    RKServerCrossPromo v1(nullptr);
    EXPECT_EQ(v1.lastViewedTime, 0);
    EXPECT_EQ(v1.sessionsSinceLastView, 9999);
    EXPECT_TRUE(v1.campaignViews.empty());
    EXPECT_TRUE(v1.promoEnabled);

    // Any other version reads as four.
    world->writeFile(PromoFileBytes(9).header(false, 1, 2, 3, 4, 5, start_, 0).bytes);
    RKServerCrossPromo v9(nullptr);
    EXPECT_EQ(v9.lastViewedCampaignCreationTime, 2);
    EXPECT_EQ(v9.resumeCount, 5);
}

TEST_F(CrossPromoService, DamagedFilesEndTheReadingWithTheEntriesSoFar) {
    RKServerCrossPromo promo(nullptr);
    const std::string two = PromoFileBytes(4)
                                .header(false, 1, 2, 3, 4, 5, kPromoWall, 2)
                                .entry("a|>|1", 1, 10)
                                .entry("b|>|2", 2, 20)
                                .bytes;
    struct Row {
        const char* name;
        std::string bytes;
        size_t entries;
        bool whole;
    };
    std::string huge = PromoFileBytes(4).header(false, 1, 2, 3, 4, 5, kPromoWall, INT32_MAX).entry("a|>|1", 1, 1).bytes;
    std::string negative = PromoFileBytes(4).header(false, 1, 2, 3, 4, 5, kPromoWall, -3).entry("a|>|1", 1, 1).bytes;
    std::string longKey = PromoFileBytes(4)
                              .header(false, 1, 2, 3, 4, 5, kPromoWall, 2)
                              .entry("a|>|1", 1, 1)
                              .entry(std::string(1025, 'k'), 1, 1)
                              .bytes;
    std::string keyAtLimit = PromoFileBytes(4).header(false, 1, 2, 3, 4, 5, kPromoWall, 1).entry(std::string(1024, 'k'), 1, 1).bytes;
    std::string repeated = PromoFileBytes(4)
                               .header(false, 1, 2, 3, 4, 5, kPromoWall, 2)
                               .entry("a|>|1", 1, 1)
                               .entry("a|>|1", 7, 8)
                               .bytes;
    const Row rows[] = {
        {"whole", two, 2, true},
        {"last entry cut", two.substr(0, two.size() - 1), 1, true},
        {"key without its zero", two.substr(0, two.size() - 14), 1, true},
        {"header cut", two.substr(0, 30), 0, false},
        {"empty", std::string(), 0, false},
        {"count above the bytes", huge, 1, true},
        {"negative count", negative, 0, true},
        {"key over the limit", longKey, 1, true},
        {"key at the limit", keyAtLimit, 1, true},
        {"repeated key", repeated, 1, true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(promo.readFileBytes(reinterpret_cast<const uint8_t*>(row.bytes.data()), row.bytes.size()), row.whole)
            << row.name;
        EXPECT_EQ(promo.campaignViews.size(), row.entries) << row.name;
    }
    EXPECT_EQ(promo.campaignViews.at("a|>|1"), (CrossPromoViewEntry{7, 8}));
}

// --- The save store -----------------------------------------------------------------------------------

TEST_F(CrossPromoService, PendingRewardsAreStoredAsThreeLists) {
    RKServerCrossPromo& promo = start();
    promo.pendingRewardsLoaded = true;
    promo.pendingRewards = {{"A", "msg a", kPromoWall, "5"}, {"B", "msg b", kPromoWall, R"({"gold":1})"}};
    const int writes = world->storeWrites;
    promo.savePendingRewards();
    EXPECT_EQ(world->storeWrites - writes, 1);  // one batch
    EXPECT_EQ(DataManager::getValue("pRewIds", "Keld.CrossPromo"), "A|>|B|>|");
    EXPECT_EQ(DataManager::getValue("pRewMessages", "Keld.CrossPromo"), "msg a|>|msg b|>|");
    EXPECT_EQ(DataManager::getValue("pRewContent", "Keld.CrossPromo"), R"(5|>|{"gold":1}|>|)");

    RKServerCrossPromo reread(nullptr);
    reread.loadPendingRewards();
    EXPECT_EQ(reread.pendingRewards, (std::vector<CrossPromoPendingReward>{{"A", "msg a", 0, "5"},
                                                                            {"B", "msg b", 0, R"({"gold":1})"}}));
    reread.loadPendingRewards();  // once per run
    EXPECT_EQ(reread.pendingRewards.size(), 2u);

    // Empty content is not read back; shorter id and message lists give empty texts.
    DataManager::setValue("pRewIds", "A|>|", "Keld.CrossPromo");
    DataManager::setValue("pRewMessages", "", "Keld.CrossPromo");
    DataManager::setValue("pRewContent", "|>|7|>|8", "Keld.CrossPromo");
    RKServerCrossPromo damaged(nullptr);
    damaged.loadPendingRewards();
    EXPECT_EQ(damaged.pendingRewards,
              (std::vector<CrossPromoPendingReward>{{"", "", 0, "7"}, {"", "", 0, "8"}}));

    promo.pendingRewards.clear();
    promo.savePendingRewards();
    EXPECT_EQ(DataManager::getValue("pRewIds", "Keld.CrossPromo"), "");
}

TEST_F(CrossPromoService, OnlyTheLastRedeemedCampaignCountsAndOnlyWhole) {
    RKServerCrossPromo::markCampaignRedeemed("ab", "12");
    EXPECT_TRUE(RKServerCrossPromo::isCampaignRedeemed("ab", "12"));
    EXPECT_FALSE(RKServerCrossPromo::isCampaignRedeemed("xab", "12"));
    EXPECT_FALSE(RKServerCrossPromo::isCampaignRedeemed("b", "12"));
    EXPECT_FALSE(RKServerCrossPromo::isCampaignRedeemed("ab", "1"));
    RKServerCrossPromo::markCampaignRedeemed("cd", "5");
    EXPECT_FALSE(RKServerCrossPromo::isCampaignRedeemed("ab", "12"));
    EXPECT_TRUE(RKServerCrossPromo::isCampaignRedeemed("cd", "5"));
}

// --- Granting -------------------------------------------------------------------------------------------

class CrossPromoGrant : public CrossPromoService {
protected:
    void SetUp() override {
        CrossPromoService::SetUp();
        GameCurrency::resetModule();
        GameCurrency::create("crystals", "Crystals", "currency", "crystal", 0, 0);
        GameCurrency::create("gold", "Gold", "currency", "command_points", 0, 0);
    }
    void record(RKServerCrossPromo& promo, const std::string& content, const std::string& message = "Thanks!") {
        promo.loadPendingRewards();
        promo.pendingRewards.push_back({"tw", message, getTimeOfDay().seconds, content});
    }
    static int64_t crystals() { return GameCurrency::getAmount("crystals", GameCurrency::CURRENT_WALLET); }
};

TEST_F(CrossPromoGrant, NumericRewardsWaitTwoSecondsThenGrantWithAnAlert) {
    RKServerCrossPromo& promo = start();
    record(promo, "5");
    advance(2);
    EXPECT_FALSE(promo.hasPendingRewards());
    EXPECT_EQ(promo.grantRewardsIn("crystals", "size:auto*1.3:x:0:y:1", 30), nullptr);
    EXPECT_TRUE(topLayer.calls.empty());
    advance(1);
    EXPECT_TRUE(promo.hasPendingRewards());
    promo.grantRewardsIn("crystals", "size:auto*1.3:x:0:y:1", 30);
    EXPECT_EQ(crystals(), 150);
    EXPECT_EQ(topLayer.calls, (std::vector<std::string>{"alert Thanks!\n\n [{crystal:size:auto*1.3:x:0:y:1}]+150"}));
    EXPECT_FALSE(promo.hasPendingRewards());
    EXPECT_EQ(DataManager::getValue("pRewContent", "Keld.CrossPromo"), "");
}

TEST_F(CrossPromoGrant, StoredRewardsAreDueAtOnceAfterARestart) {
    RKServerCrossPromo& promo = start();
    record(promo, "2");
    promo.savePendingRewards();
    RKServerCrossPromo& restarted = start();
    EXPECT_TRUE(restarted.hasPendingRewards());
    std::vector<CrossPromoRewardEntry> entries;
    addCrossPromoRewardEntry(entries, "crystals", "", 1);
    addCrossPromoRewardEntry(entries, "gold", "[{coin}]", 2);
    restarted.grantRewards(entries);
    EXPECT_EQ(crystals(), 2);
    EXPECT_EQ(GameCurrency::getAmount("gold", GameCurrency::CURRENT_WALLET), 4);
    EXPECT_EQ(topLayer.calls, (std::vector<std::string>{"alert Thanks!\n\n [{crystal}]+2 [{coin}]+4"}));
}

TEST_F(CrossPromoGrant, InvalidRewardsAreDroppedAndHugeOnesHeld) {
    RKServerCrossPromo& promo = start();
    record(promo, "0");
    record(promo, "-3");
    advance(3);
    EXPECT_FALSE(promo.hasPendingRewards());
    EXPECT_EQ(promo.grantRewardsIn("crystals", "", 30), nullptr);
    EXPECT_TRUE(topLayer.calls.empty());

    record(promo, std::string(40, '9'), "Big");
    advance(3);
    promo.grantRewardsIn("crystals", "", 30);
    EXPECT_EQ(crystals(), 2147483647);
    EXPECT_TRUE(promo.pendingRewards.empty());  // the invalid ones went with it
    EXPECT_EQ(topLayer.calls, (std::vector<std::string>{"alert Big\n\n [{crystal}]+2147483647"}));
}

TEST_F(CrossPromoGrant, CouponsGoToTheRedeemFlow) {
    RKServerCrossPromo& promo = start();
    PromoEventCount redeemed;
    redeemed.listen(*world->net, INetworking::REDEEM_SUCCESS);
    world->net->data().child("stale").setText("x");
    record(promo, R"({"gold":5})", "Coupon!");
    advance(3);
    promo.grantRewardsIn("crystals", "", 30);
    EXPECT_EQ(redeemed.of(INetworking::REDEEM_SUCCESS), 1);
    EXPECT_TRUE(world->net->isCouponFromCrossPromo());
    EXPECT_EQ(world->net->data().child("redeem").child("data").child("gold").intValue(), 5);
    EXPECT_FALSE(world->net->data().has("stale"));
    EXPECT_EQ(GameCurrency::getAmount("gold", GameCurrency::CURRENT_WALLET), 5);  // the currencies' listener
    EXPECT_EQ(crystals(), 0);
    EXPECT_EQ(topLayer.calls, (std::vector<std::string>{"alert Coupon!"}));
}

// --- Helpers -------------------------------------------------------------------------------------------

TEST(CrossPromoHelpers, RewardChecksAndAmounts) {
    struct Row {
        const char* reward;
        bool valid;
        float multiplier;
        double amount;
    };
    const Row rows[] = {
        {"5", true, 30, 150},     {"0", false, 30, 1},        {"-3", false, 1, 1},    {"", false, 1, 1},
        {"0.5", true, 1, 1},      {"2.5", true, 1, 3},        {"1.49", true, 1, 1},   {"abc", true, 5, 1},
        {"{\"a\":1}", true, 2, 1}, {"1e5", true, 1, 1},        {"-", true, 1, 1},      {".", true, 1, 1},
        {"99999999999999999999999999999999999999999", true, 30, 2147483647},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(crossPromoRewardIsValid(row.reward), row.valid) << row.reward;
        EXPECT_EQ(crossPromoRewardAmount(row.reward, row.multiplier), row.amount) << row.reward;
    }
}

TEST(CrossPromoHelpers, RewardEntriesNeedARegisteredCurrency) {
    GameCurrency::resetModule();
    GameCurrency::create("crystals", "Crystals", "currency", "crystal", 0, 0);
    std::vector<CrossPromoRewardEntry> entries;
    addCrossPromoRewardEntry(entries, "unknown", "x", 1);
    addCrossPromoRewardEntry(entries, "crystals", "", 2);
    addCrossPromoRewardEntry(entries, "crystals", "size:2", 3);
    addCrossPromoRewardEntry(entries, "crystals", "[{own}]", 4);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].richText, "[{crystal}]");
    EXPECT_EQ(entries[1].richText, "[{crystal:size:2}]");
    EXPECT_EQ(entries[2].richText, "[{own}]");
    EXPECT_EQ(entries[2].multiplier, 4.0f);
    GameCurrency::resetModule();
}

}  // namespace
}  // namespace keld::test
