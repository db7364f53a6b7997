// A frame's game data (appends, a patch and the flush) must not touch the
// heap once the message buffer has grown.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/alloc/AllocationCounter.h"
#include "engine/network/GameNetwork.h"

namespace keld {
namespace {

// A begun match whose transport keeps a view of the last message sent.
class KeepLastMessageNetwork : public GameNetwork {
public:
    const uint8_t* last = nullptr;
    int32_t lastLength = 0;
    bool isInMatch() override { return true; }
    void sendToAll(const uint8_t* message, int32_t length, bool) override {
        last = message;
        lastLength = length;
    }
    void begin() { matchStarted_ = true; }
};

TEST(GameMessageAllocation, AppendsAndFlushesReuseTheGrownBuffer) {
    KeepLastMessageNetwork network;
    network.begin();
    std::vector<uint8_t> piece(32, 7);
    int64_t sent = 0;
    const auto frame = [&] {
        for (int i = 0; i < 30; ++i) network.appendToMessage(piece.data(), 32, false);
        const uint8_t mark = 1;
        network.writeIntoMessage(&mark, 0, 1);
        network.flushMessage();
        sent += network.lastLength;
    };
    EXPECT_EQ(countAllocations(frame), 0);
    EXPECT_EQ(sent, 101 * (30 * 32 + 12));
    EXPECT_EQ(network.messageLength(), 0);
}

}  // namespace
}  // namespace keld
