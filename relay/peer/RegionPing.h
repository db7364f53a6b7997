#pragma once
// The region ping: a detached thread measures round trips to one address
// over a throw-away connection and appends (address, milliseconds) to a
// results list the peer shares with it. The thread never touches the peer,
// so a peer destroyed while a probe runs is safe; its late results are
// dropped with the list.

#include <memory>
#include <mutex>
#include <vector>

#include "relay/common/Object.h"
#include "relay/common/RelayString.h"
#include "relay/peer/PingListener.h"
#include "relay/peer/TransportConnect.h"

namespace RelayKit::Transport::Internal {

// What both engines' getPingBytes return: twelve 0x7D and a 0x00.
inline constexpr int PING_BYTES_LENGTH = 13;
inline constexpr Common::nByte PING_BYTES[PING_BYTES_LENGTH] = {0x7D, 0x7D, 0x7D, 0x7D, 0x7D, 0x7D, 0x7D,
                                                                 0x7D, 0x7D, 0x7D, 0x7D, 0x7D, 0x00};
// An attempt whose answer never comes (or whose send failed) reads at least this.
inline constexpr int PING_TIMEOUT_MS = 800;

// The process-wide ping lock: every results list is read and written under it.
std::mutex& pingLock();

struct PingResult {
    Common::RelayString address;
    int time;
};

class PingResults {
public:
    void append(const Common::RelayString& address, int time);
    // Every result so far, in order of arrival; the list is left empty.
    std::vector<PingResult> takeAll();
    size_t size() const;

private:
    std::vector<PingResult> results_;
};

// Starts a ping thread of `attempts` round trips to `address`. `connection`
// must report to `listener`; the caller made both (the engine's
// createConnection) and the thread takes them over, with the caller's
// reference to the connection. False when no thread could start (both are
// freed then).
bool startPingThread(std::shared_ptr<PingResults> results, const Common::RelayString& address, int attempts,
                     const Common::nByte* pingBytes, int pingLength, TransportConnect* connection,
                     PingListener* listener);

}  // namespace RelayKit::Transport::Internal
