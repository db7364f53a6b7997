// A transport thread reports into the registered requests (headers, reply
// pieces, the outcome) and queues events on the service while the game thread
// runs update, drops some requests and sends new ones. Every report of a
// request that lives to the end is delivered once, in order.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

#include "engine/app/Networking.h"
#include "engine/app/NetworkingRequest.h"
#include "engine/app/WebServiceSettings.h"

namespace keld {
namespace {

struct ReportTally : ReferenceObject {
    std::map<int32_t, std::vector<int>> byRequest;
    int plainEvents = 0;
    void onEvent(Event* event) {
        if (auto* data = dynamic_cast<DataEvent*>(event)) {
            byRequest[data->getInt("requestId")].push_back(event->type);
        } else {
            ++plainEvents;
        }
    }
};

TEST(NetworkingReportsStressTest, TransportReportsWhileTheGameThreadUpdates) {
    ASSERT_TRUE(WebServiceSettings::loadFromText(R"({"site":"http://svc.test","salt":"0123456789abcdefgh"})"));
    auto* service = new INetworking();
    ReportTally tally;
    service->addEventListenerForAll(SpecificFunctor<ReportTally, Event*>(&tally, &ReportTally::onEvent));

    constexpr int kRequests = 64;
    std::vector<NetworkingRequest*> requests;
    std::vector<int32_t> ids;
    for (int i = 0; i < kRequests; ++i) {
        NetworkingRequest* r = service->sendRequest("http://svc.test/r" + std::to_string(i), {{"i", "1"}});
        requests.push_back(r);
        ids.push_back(r->requestId);
    }
    std::atomic<bool> go{false};
    std::atomic<bool> transportDone{false};
    std::thread transport([&] {
        while (!go.load()) std::this_thread::yield();
        for (int round = 0; round < 20; ++round) {
            for (size_t i = 0; i < ids.size(); ++i) {
                ScopedLock table(service->requestTableLock());
                NetworkingRequest* r = service->findRequest(ids[i]);
                if (!r) continue;
                if (round == 0) {
                    r->buildBody();
                    r->notify(NetworkingRequest::RESPONSE_RECEIVED);
                } else if (round < 19) {
                    r->appendReceivedData("{}", 2);
                } else {
                    r->notify(i % 3 == 0 ? NetworkingRequest::ERROR : NetworkingRequest::COMPLETE);
                }
            }
            service->queueEvent(new Event(1));
        }
        transportDone = true;
    });
    go = true;
    int frames = 0;
    std::vector<NetworkingRequest*> late;
    while (!transportDone.load() || frames < 10) {
        service->update();
        ++frames;
        if (frames == 5) {
            // The owner drops a few while the transport works on them.
            for (int i = 1; i < kRequests; i += 8) {
                delete requests[size_t(i)];
                requests[size_t(i)] = nullptr;
            }
        }
        if (frames < 40) late.push_back(service->sendUrlRequest("http://svc.test/late"));
        std::this_thread::yield();
    }
    transport.join();
    service->update();

    EXPECT_EQ(tally.plainEvents, 20);
    for (size_t i = 0; i < requests.size(); ++i) {
        if (!requests[i]) continue;
        SCOPED_TRACE(i);
        const std::vector<int>& seen = tally.byRequest[ids[i]];
        ASSERT_EQ(seen.size(), 20u);
        EXPECT_EQ(seen.front(), NetworkingRequest::RESPONSE_RECEIVED);
        for (size_t k = 1; k < 19; ++k) EXPECT_EQ(seen[k], NetworkingRequest::DATA_RECEIVED);
        EXPECT_EQ(seen.back(), i % 3 == 0 ? NetworkingRequest::ERROR : NetworkingRequest::COMPLETE);
        EXPECT_EQ(requests[i]->receivedSize(), 36u);
        EXPECT_TRUE(requests[i]->isFinished());
    }
    for (NetworkingRequest* r : requests) delete r;
    for (NetworkingRequest* r : late) {
        EXPECT_EQ(r->getTag(), NetworkingRequest::TAG_QUEUED);
        delete r;
    }
    service->update();
    EXPECT_EQ(service->registeredCount(), 0u);
    service->removeEventListenersOf(&tally);
    delete service;
    WebServiceSettings::clear();
}

}  // namespace
}  // namespace keld
