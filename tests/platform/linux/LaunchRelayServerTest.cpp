// The program's --relay-server option: a host with an optional port.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/LaunchOptions.h"

namespace keld::linux_platform {
namespace {

TEST(LaunchRelayServer, TakesAHostWithAnOptionalPort) {
    const struct {
        std::vector<const char*> args;
        bool accepted;
        const char* server;
    } rows[] = {
        {{"skarnveld"}, true, ""},
        {{"skarnveld", "--relay-server", "192.168.1.20"}, true, "192.168.1.20"},
        {{"skarnveld", "--relay-server=relayhost:6000"}, true, "relayhost:6000"},
        {{"skarnveld", "--relay-server", "[::1]:5058"}, true, "[::1]:5058"},
        {{"skarnveld", "--relay-server", "relayhost:0"}, false, ""},
        {{"skarnveld", "--relay-server", "relayhost:65536"}, false, ""},
        {{"skarnveld", "--relay-server", "relayhost:port"}, false, ""},
        {{"skarnveld", "--relay-server", ""}, false, ""},
        {{"skarnveld", "--relay-server"}, false, ""},
    };
    for (const auto& row : rows) {
        const std::string line = row.args.size() > 1 ? std::string(row.args[1]) + " " +
                                                           (row.args.size() > 2 ? row.args[2] : "")
                                                     : "";
        SCOPED_TRACE(line);
        LaunchOptions options;
        std::string error;
        EXPECT_EQ(parseLaunchOptions(static_cast<int>(row.args.size()), row.args.data(), options, error),
                  row.accepted);
        if (row.accepted) {
            EXPECT_EQ(options.relayServer, row.server);
        } else {
            EXPECT_NE(error.find("--relay-server"), std::string::npos) << error;
        }
    }
    EXPECT_NE(launchUsage().find("--relay-server HOST[:PORT]"), std::string::npos);
}

}  // namespace
}  // namespace keld::linux_platform
