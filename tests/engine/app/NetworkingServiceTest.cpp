// The networking service: its request table, event delivery, URLs, the
// redeem flow, mails and the proxy option.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "NetworkingTestSupport.h"
#include "engine/app/Device.h"
#include "engine/app/OSPlugin.h"
#include "engine/localisation/Labels.h"

namespace keld::testing {
namespace {

using NetworkingServiceOps = NetworkingTest;
using RedeemFlow = NetworkingTest;

// A plug-in for the configuration keys; no file behind it.
struct ConfigPluginScope {
    OSPlugin plugin;
};

TEST_F(NetworkingServiceOps, RequestsAreCreatedEscapedAndRegistered) {
    service->requestTimeout = 9.0f;
    NetworkingRequest* r = service->sendRequest(" www.x.org/a b ", {{"k", "v"}});
    EXPECT_EQ(r->url, "http://www.x.org/a%20b");
    EXPECT_EQ(r->getTag(), NetworkingRequest::TAG_QUEUED);
    EXPECT_FLOAT_EQ(r->timeout, 9.0f);
    EXPECT_EQ(r->signMode, 1);
    EXPECT_EQ(r->params.at("k"), "v");
    EXPECT_EQ(service->findRequest(r->requestId), r);

    NetworkingRequest* raw = service->sendRawRequest("https://x/raw", "body");
    EXPECT_EQ(raw->rawBody, "body");
    NetworkingRequest* plain = service->sendUrlRequest("HTTPS://x/plain");
    EXPECT_EQ(plain->url, "HTTPS://x/plain");
    EXPECT_EQ(service->registeredCount(), 3u);

    // A request whose owner drops it leaves the table at the next update.
    const int32_t id = r->requestId;
    r->destroy(true);
    deleteDeferredObjects();
    EXPECT_EQ(service->findRequest(id), nullptr);
    service->update();
    EXPECT_EQ(service->registeredCount(), 2u);

    // A registered request dies with the service gone first.
    INetworking::resetInstance();
    service = nullptr;
    delete raw;
}

TEST_F(NetworkingServiceOps, PreparedRequests) {
    auto* prepared = new NetworkingRequest();
    prepared->url = "http://svc.test/p";
    service->sendPreparedRequest(prepared);
    EXPECT_TRUE(prepared->isBodyBuilt());
    EXPECT_EQ(service->findRequest(prepared->requestId), prepared);

    auto* built = new NetworkingRequest();
    built->url = "http://svc.test/b";
    ASSERT_TRUE(built->buildBody());
    service->sendPreparedRequest(built);
    EXPECT_EQ(service->findRequest(built->requestId), nullptr);

    service->failRequest(prepared);
    EXPECT_EQ(prepared->getTag(), NetworkingRequest::TAG_FAILED);
}

TEST_F(NetworkingServiceOps, TheDefaultInstanceKeepsRequestsQueued) {
    INetworking::resetInstance();
    INetworking* fallback = INetworking::getInstance();
    struct Count : ReferenceObject {
        int heard = 0;
        void onEvent(Event*) { ++heard; }
    } count;
    fallback->addEventListenerForAll(SpecificFunctor<Count, Event*>(&count, &Count::onEvent));
    std::vector<NetworkingRequest*> made;
    for (int i = 0; i < 10; ++i) made.push_back(fallback->sendRequest("http://svc.test/q" + std::to_string(i), {}));
    for (int i = 0; i < 100; ++i) fallback->update();
    for (NetworkingRequest* r : made) EXPECT_EQ(r->getTag(), NetworkingRequest::TAG_QUEUED);
    EXPECT_EQ(count.heard, 0);
    fallback->removeEventListenersOf(&count);
    for (NetworkingRequest* r : made) delete r;
    EXPECT_EQ(fallback->registeredCount(), 10u);
    fallback->update();
    EXPECT_EQ(fallback->registeredCount(), 0u);
}

TEST_F(NetworkingServiceOps, EventsQueuedWhileDeliveringAreDeliveredInTheSameUpdate) {
    struct Requeue : ReferenceObject {
        INetworking* service = nullptr;
        void onFirst(Event*) { service->queueEvent(new Event(2)); }
    } requeue;
    requeue.service = service;
    service->addEventListener(1, SpecificFunctor<Requeue, Event*>(&requeue, &Requeue::onFirst));
    service->queueEvent(new Event(1));
    service->queueEvent(new Event(3));
    service->update();
    EXPECT_EQ(service->types(), (std::vector<int>{1, 3, 2}));
    service->removeEventListenersOf(&requeue);
}

TEST_F(NetworkingServiceOps, Urls) {
    struct Row {
        const char* gameId;
        const char* path;
        const char* url;
    };
    const Row rows[] = {
        {"", "x", "http://app.test/v1/generic/action"},
        {"sv2", "A B", "http://svc.test/redeem/sv2/A%20B"},
        {"sv2", "../x?y", "http://svc.test/redeem/sv2/%2E%2E%2Fx%3Fy"},
        {"sv2", "a#b/c", "http://svc.test/redeem/sv2/a%23b%2Fc"},
        {"sv2", "Az09-_~", "http://svc.test/redeem/sv2/Az09-_~"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        service->setGameId(row.gameId);
        EXPECT_EQ(service->buildUrl(row.path), row.url);
    }
    service->lastRedeemCode = "C D";
    EXPECT_EQ(service->buildUrl(""), "http://svc.test/redeem/sv2/C%20D");
    const std::string longCode(2000, 'z');
    EXPECT_EQ(service->buildUrl(longCode).size(), std::string("http://svc.test/redeem/sv2/").size() + 2000);

    EXPECT_EQ(service->escapeUrl("www.x.org/a b"), "http://www.x.org/a%20b");
    EXPECT_EQ(service->escapeUrl("HTTPS://x"), "HTTPS://x");
    EXPECT_EQ(service->escapeUrl("\thttp://x/?q=1 \n"), "http://x/?q=1");
    EXPECT_EQ(service->proxyUrl("http://x"), "http://x");

    EXPECT_EQ(redeemBaseUrl(), "http://svc.test/redeem");
    EXPECT_EQ(genericActionUrl(), "http://app.test/v1/generic/action");
    EXPECT_EQ(service->syncErrorReportUrl(), "http://svc.test/downloads/sync_error/sync_error.php");
    WebServiceSettings::clear();
    EXPECT_EQ(service->syncErrorReportUrl(), "");
    EXPECT_EQ(redeemBaseUrl(), "");
}

TEST_F(NetworkingServiceOps, BugReportsAndSupportMail) {
    Device device;
    device.appName = "Skarnveld";
    device.appVersion = "2.1";
    Device::setInstance(&device);
    service->sendBugReport("");
    const std::string label = getLabel(INetworking::kLabelDescribeBug);
    ASSERT_EQ(service->mails.size(), 1u);
    EXPECT_EQ(service->mails[0], "help@svc.test|[BUG REPORT] Skarnveld, v2.1|[" + label + "]\n\n|bug_report.txt");

    const std::string log(3000, 'L');
    service->sendBugReport(log);
    ASSERT_EQ(service->mails.size(), 2u);
    EXPECT_EQ(service->mails[1], "help@svc.test|[BUG REPORT] Skarnveld, v2.1|[" + label +
                                     "]\n\n\n\n----------------------------\n\n" + log + "|bug_report.txt");
    Device::setInstance(nullptr);
    service->sendSupportMail("s", "b", "");
    EXPECT_EQ(service->mails[2], "help@svc.test|s|b|");
    EXPECT_FALSE(service->canSendMail());
}

TEST_F(NetworkingServiceOps, ProxyOptionLivesInTheConfigurationAndChangesNoUrl) {
    ConfigPluginScope scope;
    OSPlugin& plugin = scope.plugin;
    service->setProxyDetected(true);
    EXPECT_FALSE(service->proxyForced);
    EXPECT_TRUE(service->proxyEnabled);
    const double minutes = double(clock.clock.wallMicroseconds() / 1'000'000) / 60.0;
    EXPECT_DOUBLE_EQ(service->proxyDetectMinutes, minutes);
    EXPECT_TRUE(plugin.getProxyDetectionResult());
    EXPECT_DOUBLE_EQ(plugin.getProxyDetectionTime(), minutes);
    NetworkingRequest* r = service->sendUrlRequest("http://svc.test/p");
    EXPECT_EQ(r->url, "http://svc.test/p");
    ASSERT_TRUE(r->buildBody());
    EXPECT_EQ(r->getFullUrl(), "http://svc.test/p");

    service->clearProxy();
    EXPECT_FALSE(service->proxyEnabled);
    EXPECT_EQ(service->proxyDetectMinutes, 0.0);
    EXPECT_FALSE(plugin.getProxyDetectionResult());
    EXPECT_FALSE(service->isUsingProxy());

    service->setProxyForced(true);
    EXPECT_TRUE(service->proxyForced);
    EXPECT_TRUE(service->proxyEnabled);

    plugin.config().setInt("firebaseProxyServerAutodetect", 1);
    plugin.setProxyDetection(true, 12.5);
    service->loadProxySettings();
    EXPECT_FALSE(service->proxyForced);
    EXPECT_TRUE(service->proxyEnabled);
    EXPECT_DOUBLE_EQ(service->proxyDetectMinutes, 12.5);
    plugin.config().setInt("firebaseProxyServerAutodetect", 0);
    plugin.config().setInt("firebaseProxyServerForce", 0);
    service->loadProxySettings();
    EXPECT_TRUE(service->proxyForced);
    EXPECT_FALSE(service->proxyEnabled);
}

// The request a redeem sent, found by its URL.
NetworkingRequest* redeemRequest(const std::string& url) {
    for (NetworkingRequest* r = NetworkingRequest::firstLiveRequest(); r; r = r->nextLiveRequest())
        if (r->url == url) return r;
    return nullptr;
}

TEST_F(RedeemFlow, ASignedRequestToTheEscapedPath) {
    service->setGameId("sv2");
    service->redeemCode("A&B C");
    NetworkingRequest* r = redeemRequest("http://svc.test/redeem/sv2/A%26B%20C");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(service->lastRedeemCode, "A&B C");
    ASSERT_TRUE(r->buildBody());
    EXPECT_EQ(r->getFormBody().rfind("redeem=1&redeemKey=A%26B%20C&ruskellKey=", 0), 0u);
    EXPECT_EQ(service->findRequest(r->requestId), r);
}

TEST_F(RedeemFlow, Replies) {
    struct Row {
        const char* name;
        const char* reply;
        bool fails;
        int event;
        const char* message;
        int gold;
    };
    const Row rows[] = {
        {"refused", R"({"redeem":{"message":"no"}})", false, 4326, "no", 0},
        {"granted", R"({"redeem":{"data":{"gold":5}}})", false, 4325, "", 5},
        {"not JSON", "<html>", false, 4325, "", 0},
        {"failed", "", true, 4326, nullptr, 0},
    };
    service->setGameId("sv2");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        service->delivered.clear();
        service->data().child("stale").setText("x");
        service->redeemCode("CODE");
        NetworkingRequest* r = redeemRequest("http://svc.test/redeem/sv2/CODE");
        ASSERT_NE(r, nullptr);
        r->appendReceivedData(row.reply, std::strlen(row.reply));
        r->notify(row.fails ? NetworkingRequest::ERROR : NetworkingRequest::COMPLETE);
        service->update();
        ASSERT_EQ(service->types(), (std::vector<int>{4322, row.event}));
        EXPECT_EQ(service->delivered[1].payload, r);
        const Data& tree = service->data();
        const std::string expectedMessage =
            row.message ? row.message : getLabel(INetworking::kLabelUnknownOnlineError);
        EXPECT_EQ(tree.child("redeem").child("message").text(), expectedMessage);
        EXPECT_EQ(tree.child("redeem").child("data").child("gold").intValue(), row.gold);
        if (!row.fails) EXPECT_FALSE(tree.has("stale"));  // a reply replaces the tree
        if (std::string(row.name) == "not JSON") EXPECT_TRUE(tree.empty());
        delete r;
    }
}

TEST_F(RedeemFlow, OnlyTheLatestCodesReplyIsTheRedeemReply) {
    service->setGameId("sv2");
    service->redeemCode("ONE");
    service->redeemCode("TWO");
    NetworkingRequest* one = redeemRequest("http://svc.test/redeem/sv2/ONE");
    NetworkingRequest* two = redeemRequest("http://svc.test/redeem/sv2/TWO");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    one->notify(NetworkingRequest::COMPLETE);
    two->notify(NetworkingRequest::COMPLETE);
    service->update();
    EXPECT_EQ(service->types(), (std::vector<int>{4323, 4325}));
    service->delivered.clear();
    service->redeemCode("THREE");
    NetworkingRequest* three = redeemRequest("http://svc.test/redeem/sv2/THREE");
    ASSERT_NE(three, nullptr);
    one = nullptr;
    two->notify(NetworkingRequest::ERROR);  // a late report of the old code
    three->notify(NetworkingRequest::ERROR);
    service->update();
    EXPECT_EQ(service->types(), (std::vector<int>{4324, 4326}));
}

TEST_F(RedeemFlow, SwitchedOffAnswersAtOnceWithoutARequest) {
    service->setGameId("sv2");
    const std::string disabled = getLabel(INetworking::kLabelServerDisabled);
    {
        ConfigPluginScope scope;
        scope.plugin.config().setInt("disableRkServer", 1);
        const int before = NetworkingRequest::liveRequestCount();
        service->redeemCode("CODE");
        EXPECT_EQ(NetworkingRequest::liveRequestCount(), before);
        EXPECT_EQ(service->syncErrorReportUrl(), "");
        service->update();
        EXPECT_EQ(service->types(), (std::vector<int>{4326}));
        EXPECT_EQ(service->delivered[0].payload, service);
        EXPECT_EQ(service->data().child("redeem").child("message").text(), disabled);
    }
    service->delivered.clear();
    service->data().clear();
    ASSERT_FALSE(WebServiceSettings::loadFromText(R"({"site":"http://svc.test","salt":"short"})"));
    const int before = NetworkingRequest::liveRequestCount();
    service->redeemCode("CODE");
    EXPECT_EQ(NetworkingRequest::liveRequestCount(), before);
    service->update();
    EXPECT_EQ(service->types(), (std::vector<int>{4326}));
    EXPECT_EQ(service->data().child("redeem").child("message").text(), disabled);
}

TEST_F(RedeemFlow, CouponFromCrossPromo) {
    EXPECT_FALSE(service->isCouponFromCrossPromo());
    service->data().child("redeem").child("coupon_from_cross_promo").setInt(1);
    EXPECT_TRUE(service->isCouponFromCrossPromo());
}

}  // namespace
}  // namespace keld::testing
