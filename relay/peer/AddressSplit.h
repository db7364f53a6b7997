#pragma once
// Splits "host:port" as settings and server answers give it. Pure, so the
// connection and the fuzzer share it.

#include <cstdint>

#include "relay/common/RelayString.h"

namespace RelayKit::Transport {

struct SplitAddress {
    Common::RelayString host;
    uint16_t port = 0;
    int error = 0;  // 0, or 14: empty address, or a port that is no number, 0 or above 65,535
};

// Bracketed or bare IPv6 literals ("[::1]:5055", "::1") keep their colons;
// anything else with one colon ("a.b:5058", "relayhost:5058") splits at it.
// Without a port the default is used.
SplitAddress splitAddress(const Common::RelayString& text, uint16_t defaultPort);

}  // namespace RelayKit::Transport
