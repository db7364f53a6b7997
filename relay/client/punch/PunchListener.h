#pragma once
// Where the puncher hands user data (first byte 3) that came directly or
// through the relay: the bytes after that first byte.

#include <vector>

#include <cstdint>

namespace RelayKit::Transport::Punchthrough {

class PunchListener {
public:
    virtual ~PunchListener() = default;
    // `sender` is 0 for a datagram from no established connection.
    virtual void onReceive(const std::vector<uint8_t>& bytes, int sender, bool relayed) = 0;
};

}  // namespace RelayKit::Transport::Punchthrough
