// A small load run in the tests: players in rooms of four raising events at
// 30 Hz; nothing lost, each sender's events in order. The full-size run is
// the benchmark's.

#include <gtest/gtest.h>

#include "relay/server/ServerFixture.h"
#include "relay/support/RelayLoad.h"

namespace relay_server_load {

using namespace relay_server_fixture;

class RelayServerLoad : public ServerTest {};

TEST_F(RelayServerLoad, EveryEventArrivesInOrder) {
    RelayLoadSettings settings;
    settings.peers = 40;
    settings.milliseconds = 3000;
    RelayLoadResult result = runRelayLoad(net, settings);
    ASSERT_TRUE(result.ready);
    EXPECT_EQ(result.lost(), 0u);
    EXPECT_EQ(result.outOfOrder, 0u);
    EXPECT_GT(result.expected, 0u);
}

}  // namespace relay_server_load
