// The networking service's update over live requests with nothing to deliver
// walks them without touching the heap.
#include <gtest/gtest.h>

#include <vector>

#include "AllocationCounter.h"

#include "engine/app/Networking.h"
#include "engine/app/NetworkingRequest.h"

namespace keld {
namespace {

TEST(NetworkingUpdateAllocation, AnIdleUpdateDoesNotAllocate) {
    INetworking service;
    std::vector<NetworkingRequest*> requests;
    for (int i = 0; i < 200; ++i) requests.push_back(service.sendUrlRequest("http://svc.test/r"));
    // One request reported and delivered first, so the walk has seen work.
    requests[7]->notify(NetworkingRequest::RESPONSE_RECEIVED);
    service.update();
    EXPECT_EQ(countAllocations([&] { service.update(); }), 0);
    for (NetworkingRequest* request : requests) EXPECT_EQ(request->getTag(), NetworkingRequest::TAG_QUEUED);
    for (NetworkingRequest* request : requests) delete request;
    service.update();
    EXPECT_EQ(service.registeredCount(), 0u);
}

}  // namespace
}  // namespace keld
