// Splitting "host:port" texts: IPv6 literals keep their colons, dotless
// names with one colon split at it, and any port that is no number, 0 or
// above 65,535 is refused.

#include <gtest/gtest.h>

#include <string>

#include "relay/peer/AddressSplit.h"

using RelayKit::Common::RelayString;
using RelayKit::Transport::splitAddress;

namespace {

struct AddressSplitRow {
    const char* name;
    const char* text;
    uint16_t defaultPort;
    const char* host;
    uint16_t port;
    int error;
};

std::string narrowOfSplit(const RelayString& s) {
    std::string out;
    for (unsigned int i = 0; i < s.length(); ++i) out += static_cast<char>(s.charAt(i));
    return out;
}

}  // namespace

TEST(AddressSplit, TableOfAddresses) {
    const AddressSplitRow rows[] = {
        {"dotted host, UDP default", "a.b", 5055, "a.b", 5055, 0},
        {"dotted host, TCP default", "a.b", 4530, "a.b", 4530, 0},
        {"dotted host with port", "a.b:5058", 5055, "a.b", 5058, 0},
        {"bracketed IPv6 with port", "[::1]:5055", 4530, "::1", 5055, 0},
        {"bare IPv6 literal", "::1", 5055, "::1", 5055, 0},
        {"bare IPv6 literal, TCP", "::1", 4530, "::1", 4530, 0},
        {"full IPv6 literal", "fe80::1:2:3", 5055, "fe80::1:2:3", 5055, 0},
        {"localhost with port", "localhost:5056", 5055, "localhost", 5056, 0},
        {"dotless name with port", "relayhost:5058", 5055, "relayhost", 5058, 0},
        {"dotless name alone", "relayhost", 4530, "relayhost", 4530, 0},
        {"IPv4 literal with port", "127.0.0.1:9", 5055, "127.0.0.1", 9, 0},
        {"largest port", "a.b:65535", 5055, "a.b", 65535, 0},
        {"digits then text read as the digits", "a.b:5058x", 5055, "a.b", 5058, 0},
        {"port that is no number", "a.b:x", 5055, "a.b", 0, 14},
        {"empty port", "a.b:", 5055, "a.b", 0, 14},
        {"port 0", "a.b:0", 5055, "a.b", 0, 14},
        {"port above 65,535", "a.b:70000", 5055, "a.b", 0, 14},
        {"port 65,536", "a.b:65536", 5055, "a.b", 0, 14},
        {"long run of digits", "a.b:99999999999999999999999", 5055, "a.b", 0, 14},
        {"negative port", "a.b:-1", 5055, "a.b", 0, 14},
        {"bracketed IPv6 with bad port", "[::1]:x", 5055, "::1", 0, 14},
        {"empty address", "", 5055, "", 0, 14},
        {"closing bracket without opening", "::1]:80", 5055, "::1", 80, 0},
        {"bracketed IPv6 without port", "[::1]", 5055, "[::1]", 5055, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto split = splitAddress(RelayString(row.text), row.defaultPort);
        EXPECT_EQ(split.error, row.error);
        EXPECT_EQ(split.port, row.port);
        if (row.error == 0) {
            EXPECT_EQ(narrowOfSplit(split.host), row.host);
        }
    }
}
