#pragma once
// A networking test's world: the test web service settings (salt
// "0123456789abcdefgh"), a fake clock, a fresh current service that records
// the events it delivers, and every request of the test deleted at the end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Networking.h"
#include "engine/app/NetworkingRequest.h"
#include "engine/app/WebServiceSettings.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/Object.h"
#include "support/TestClock.h"

namespace keld::testing {

inline constexpr const char* kTestSalt = "0123456789abcdefgh";
inline constexpr const char* kTestWebService = R"({
  "site": "http://svc.test",
  "appUrl": "http://app.test/v1/generic/action",
  "salt": "0123456789abcdefgh",
  "modeTwoHead": "0001020304050607",
  "modeTwoTail": "08090a0b0c0d0e0f",
  "supportEmail": "help@svc.test",
  "developerPage": "http://svc.test/developer"
})";

// What a service delivered: each event's type and its values.
struct DeliveredEvent {
    int type = 0;
    int32_t requestId = 0;
    std::string url;
    std::string data;
    int32_t dataSize = -1;
    bool hasData = false;
    bool hasDataSize = false;
    void* payload = nullptr;
};

class RecordingNetworkingService : public INetworking {
public:
    RecordingNetworkingService() {
        addEventListenerForAll(
            SpecificFunctor<RecordingNetworkingService, Event*>(this, &RecordingNetworkingService::record));
    }

    std::vector<DeliveredEvent> delivered;
    std::vector<std::string> mails;

    void composeMail(const std::string& recipient, const std::string& subject, const std::string& body,
                     const std::string& attachment) override {
        mails.push_back(recipient + "|" + subject + "|" + body + "|" + attachment);
    }

    std::vector<int> types() const {
        std::vector<int> out;
        for (const DeliveredEvent& e : delivered) out.push_back(e.type);
        return out;
    }

private:
    void record(Event* event) {
        DeliveredEvent d;
        d.type = event->type;
        d.payload = event->data;
        if (auto* data = dynamic_cast<DataEvent*>(event)) {
            d.requestId = data->getInt("requestId");
            d.url = data->getString("url");
            d.data = data->getString("data");
            d.hasData = data->strings.count("data") != 0;
            d.hasDataSize = data->ints.count("dataSize") != 0;
            d.dataSize = data->getInt("dataSize");
        }
        delivered.push_back(d);
    }
};

class NetworkingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(WebServiceSettings::loadFromText(kTestWebService));
        service = new RecordingNetworkingService();
        INetworking::setInstance(service);
    }
    void TearDown() override {
        // Requests of the test first: they let go of the service's entries.
        while (NetworkingRequest* request = NetworkingRequest::firstLiveRequest()) delete request;
        deleteDeferredObjects();
        INetworking::resetInstance();
        WebServiceSettings::clear();
    }

    // A request made directly, as a caller would, built at once unless told.
    NetworkingRequest* request(const std::string& url = "http://svc.test/x") {
        auto* made = new NetworkingRequest();
        made->url = url;
        return made;
    }
    // The live request of a URL, or null.
    static NetworkingRequest* liveRequestOf(const std::string& url) {
        for (NetworkingRequest* r = NetworkingRequest::firstLiveRequest(); r; r = r->nextLiveRequest())
            if (r->url == url) return r;
        return nullptr;
    }

    FakeClockScope clock;
    RecordingNetworkingService* service = nullptr;
};

}  // namespace keld::testing
