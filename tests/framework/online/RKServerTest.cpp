// The web service client against a loopback server: boot-up and time
// requests, their bodies and signatures, server time and messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "engine/app/OSPlugin.h"
#include "engine/core/string/Strings.h"
#include "engine/data/Data2.h"
#include "engine/data/Profile.h"
#include "engine/files/BundleIndex.h"
#include "engine/localisation/Languages.h"
#include "framework/online/RKServer.h"
#include "framework/online/RKServerCrossPromo.h"
#include "support/TestClock.h"
#include "PromoWorld.h"

namespace keld::test {
namespace {

constexpr int64_t kWallSeconds = 1'750'000'000;

class RKServerRequests : public ::testing::Test {
protected:
    void SetUp() override {
        savedLanguage_ = getLanguage();
        // A language switch preloads the text styles' fonts: from the bundle,
        // as in the program (without one a font that cannot be read stays
        // unreadable for the tests after).
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        world = std::make_unique<PromoWorld>();
        server = std::make_unique<RKServer>();
        events.listen(*server, RKServer::TIME_RECEIVED);
        events.listen(*server, RKServer::TIME_FAILED);
        events.listen(*server, RKServer::BOOT_UP_READ);
    }
    void TearDown() override {
        server.reset();
        world.reset();
        // A language switched to here would pick the fonts of later tests.
        setLanguage(savedLanguage_);
        File::setResourceRoot("");
    }
    int savedLanguage_ = 0;
    // The boot-up answered with the body; true once its reply was read.
    bool bootUpWith(const std::string& body) {
        world->server.script(PromoWorld::kBootUpPath, PromoWorld::reply(body));
        server->requestBootUp(-1);
        return world->tickUntil([&] { return !server->bootUpRequest; });
    }
    bool timeWith(const std::string& body, int status = 200) {
        world->server.script(PromoWorld::kTimePath, PromoWorld::reply(body, status));
        server->requestTime();
        return world->tickUntil([&] { return !server->timeRequest; });
    }

    FakeClockScope clock{100.0, kWallSeconds * 1'000'000};
    std::unique_ptr<PromoWorld> world;
    std::unique_ptr<RKServer> server;
    PromoEventCount events;
};

TEST_F(RKServerRequests, BootUpIsLimitedByItsMinutesOnlyWhenAsked) {
    server->requestBootUp(60);
    server->requestBootUp(-1);  // still in flight
    ASSERT_TRUE(world->tickUntil([&] { return !server->bootUpRequest; }));
    server->requestBootUp(60);  // within the hour
    EXPECT_TRUE(world->settle());
    EXPECT_EQ(world->seen(PromoWorld::kBootUpPath).size(), 1u);
    EXPECT_EQ(events.of(RKServer::BOOT_UP_READ), 1);

    server->requestBootUp(-1);
    ASSERT_TRUE(world->tickUntil([&] { return !server->bootUpRequest; }));
    EXPECT_EQ(world->seen(PromoWorld::kBootUpPath).size(), 2u);

    clock.clock.advance(3599);
    server->requestBootUp(60);
    EXPECT_FALSE(server->bootUpRequest);
    clock.clock.advance(1);
    server->requestBootUp(60);
    EXPECT_TRUE(server->bootUpRequest);
    ASSERT_TRUE(world->tickUntil([&] { return !server->bootUpRequest; }));
    EXPECT_EQ(world->seen(PromoWorld::kBootUpPath).size(), 3u);
}

TEST_F(RKServerRequests, BootUpBodyCarriesEveryParameterInKeyOrderAndIsSigned) {
    server->crossPromo->campaignViews["tw|>|1000"] = CrossPromoViewEntry{2, 1700000100};
    server->crossPromo->promoEnabled = true;
    ASSERT_TRUE(bootUpWith("{}"));
    const auto seen = world->seen(PromoWorld::kBootUpPath);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_TRUE(seen[0].signatureValid);
    std::vector<std::string> keys;
    for (const std::string& pair : splitString(seen[0].body, "&")) keys.push_back(pair.substr(0, pair.find('=')));
    EXPECT_EQ(keys, (std::vector<std::string>{"cp_version", "game_id", "last_viewed_campaign_ctime", "last_viewed_time",
                                              "num_sessions_since_last_view", "platform", "premium_user",
                                              "promo_enabled", "tw1000_last_viewed_time", "tw1000_num_views",
                                              "ruskellKey"}));
    const auto& form = seen[0].form;
    EXPECT_EQ(form.at("cp_version"), "3");
    EXPECT_EQ(form.at("game_id"), "sv2");
    EXPECT_EQ(form.at("platform"), "ios");
    EXPECT_EQ(form.at("premium_user"), "0");
    EXPECT_EQ(form.at("promo_enabled"), "1");
    EXPECT_EQ(form.at("num_sessions_since_last_view"), "9999");
    EXPECT_EQ(form.at("tw1000_num_views"), "2");
    EXPECT_EQ(form.at("tw1000_last_viewed_time"), "1700000100");
}

TEST_F(RKServerRequests, TimeValuesAreReadAndHeldInRange) {
    struct Row {
        const char* body;
        int32_t expected;
    };
    const Row rows[] = {
        {R"({"time":"1700000000"})", 1700000000},
        {R"({"time":"1700000000.9"})", 1700000000},
        {R"({"time":1700000000.9})", 1700000000},
        {R"({"time":1700000000})", 1700000000},
        {R"({"time":{}})", 0},
        {R"({"time":"soon"})", 0},
        {R"({"time":"99999999999999999999999"})", INT32_MAX},
        {R"({"time":1e300})", INT32_MAX},
        {R"({"time":-1e300})", INT32_MIN},
        {R"({"time":-5000000000})", INT32_MIN},
    };
    int received = 0;
    for (const Row& row : rows) {
        ASSERT_TRUE(timeWith(row.body)) << row.body;
        ++received;
        EXPECT_EQ(server->serverTime, row.expected) << row.body;
        EXPECT_EQ(int64_t(server->timeOffset), std::clamp<int64_t>(kWallSeconds - row.expected, INT32_MIN, INT32_MAX))
            << row.body;
        EXPECT_EQ(events.of(RKServer::TIME_RECEIVED), received) << row.body;
    }
    EXPECT_EQ(events.of(RKServer::TIME_FAILED), 0);
    EXPECT_TRUE(world->seen(PromoWorld::kTimePath).back().signatureValid);
    EXPECT_EQ(world->seen(PromoWorld::kTimePath).back().form.size(), 1u);  // the signature alone
}

TEST_F(RKServerRequests, TheProfileReadsServerTimeOnceItArrived) {
    EXPECT_EQ(server->serverSeconds(), -1);
    EXPECT_NE(Profile::serverNow(), -1);
    ASSERT_TRUE(bootUpWith(R"({"time":1700000000})"));
    clock.clock.advance(10);
    EXPECT_EQ(server->serverSeconds(), 1700000010);
    EXPECT_EQ(Profile::serverNow(), 1700000010);
    server.reset();  // its answer leaves with it
    EXPECT_NE(Profile::serverNow(), 1700000010);
}

TEST_F(RKServerRequests, TimeFailuresReportOnceAndKeepTheTime) {
    ASSERT_TRUE(timeWith(R"({"time":1700000000})"));
    ASSERT_TRUE(timeWith("{}", 500));
    EXPECT_EQ(events.of(RKServer::TIME_FAILED), 1);
    ASSERT_TRUE(timeWith(R"({"other":1})"));
    EXPECT_EQ(events.of(RKServer::TIME_FAILED), 2);
    ASSERT_TRUE(timeWith("not json"));
    EXPECT_EQ(events.of(RKServer::TIME_FAILED), 3);
    EXPECT_EQ(events.of(RKServer::TIME_RECEIVED), 1);
    EXPECT_EQ(server->serverTime, 1700000000);
    // A failed boot-up only lets the next one go.
    world->server.script(PromoWorld::kBootUpPath, PromoWorld::reply("", 500));
    server->requestBootUp(-1);
    ASSERT_TRUE(world->tickUntil([&] { return !server->bootUpRequest; }));
    EXPECT_EQ(events.of(RKServer::BOOT_UP_READ), 0);
    EXPECT_EQ(server->serverTime, 1700000000);
}

TEST_F(RKServerRequests, MessagesById) {
    world->useLabels();
    const std::string reply = R"({"time":5,
        "messages":[{"id":"7","message":"seven"},{"id":7.9,"message":"seven again"},
                    {"id":4,"message":"debug","debug":false},{"id":5},{"message":"no id"},
                    {"id":3,"message":"first"},{"id":3,"message":"line\\none\\ntwo"},
                    {"id":9,"message":"plain","fr":"en français"}, "text", 12],
        "global":[{"id":1,"message":12.5}]})";
    ASSERT_TRUE(bootUpWith(reply));
    EXPECT_EQ(server->messages, (std::map<int32_t, std::string>{
                                    {7, "seven again"}, {3, "line\none\ntwo"}, {9, "plain"}}));
    EXPECT_EQ(server->globalMessages, (std::map<int32_t, std::string>{{1, "12.50"}}));
    EXPECT_EQ(events.of(RKServer::BOOT_UP_READ), 1);

    setLanguage(4);
    ASSERT_EQ(languageCode(getLanguage()), "fr");
    ASSERT_TRUE(bootUpWith(R"({"messages":[{"id":9,"message":"plain","fr":"en français"},{"id":2,"message":"only"}]})"));
    EXPECT_EQ(server->messages, (std::map<int32_t, std::string>{{9, "en français"}, {2, "only"}}));
    EXPECT_TRUE(server->globalMessages.empty());

    // A reply that is no object empties both and is still read.
    ASSERT_TRUE(bootUpWith("[1,2]"));
    EXPECT_TRUE(server->messages.empty());
    EXPECT_EQ(events.of(RKServer::BOOT_UP_READ), 3);
    EXPECT_EQ(server->serverTime, 5);
}

TEST_F(RKServerRequests, SwitchedOffByConfigurationSendsNothing) {
    {
        OSPlugin plugin;
        plugin.config().setInt("disableRkServer", 1);
        server->requestBootUp(-1);
        server->requestTime();
        server->crossPromo->logClick("tw");
        EXPECT_FALSE(server->bootUpRequest);
        EXPECT_FALSE(server->timeRequest);
        EXPECT_FALSE(server->crossPromo->clickRequest);
        EXPECT_TRUE(world->settle());
    }
    EXPECT_EQ(world->server.requestCount(), 0u);
    EXPECT_EQ(events.counts.size(), 0u);
}

}  // namespace
}  // namespace keld::test
