#pragma once
// A connection the relay peer's engines and the region ping speak through.
// Reference counted: the owner holds one reference and a running name
// resolution another, so whichever lets go last destroys it.

#include <atomic>
#include <cstdint>

#include "relay/common/Object.h"
#include "relay/common/RelayString.h"
#include "relay/peer/TransportConnectListener.h"

namespace RelayKit::Transport::Internal {

namespace ConnectState {
enum : int { CLOSED = 0, RESOLVING = 1, RESOLVED = 2, CONNECTING = 3, FAILED = 4, CONNECTED = 5 };
}

// Results of the raw operations.
namespace ConnectResult {
enum : int { SUCCESS = 0, FAILED = -1, ACCEPTED = 1, NO_SOCKET = 10, WOULD_BLOCK = 32, CLOSED = 540 };
}

// Error codes kept by a connection.
namespace ConnectError {
enum : int {
    NONE = 0,
    OTHER = -1,
    NO_SOCKET_OR_NAME = 1,
    BAD_ADDRESS = 14,
    NETWORK = 534,
    MESSAGE_TOO_LONG = 539,
    RESET = 540,
};
}

class TransportConnect {
public:
    explicit TransportConnect(TransportConnectListener* listener) : listener_(listener) {}
    TransportConnect(const TransportConnect&) = delete;
    TransportConnect& operator=(const TransportConnect&) = delete;

    // The owner's poll: every report is made from here.
    virtual void service() = 0;
    virtual bool startConnection(const Common::RelayString& address) = 0;
    virtual int stopConnection() = 0;
    virtual int send(const Common::nByte* bytes, int length) = 0;
    virtual void retain();
    virtual void release();
    virtual int bytesSent() const = 0;
    virtual int bytesReceived() const = 0;
    virtual bool isIPv6() const = 0;
    virtual ~TransportConnect() = default;
    // Waits up to `ms` for something to read, so a caller that has nothing
    // to do but poll need not spin.
    virtual void waitForData(int ms);

    int getState() const { return state_.load(std::memory_order_acquire); }
    TransportConnectListener* getListener() const { return listener_; }
    int referenceCount() const { return references_.load(std::memory_order_acquire); }

protected:
    TransportConnectListener* listener_;
    // Written by the resolution thread (release) and read by the poll
    // (acquire): the resolved address is published by it.
    std::atomic<int> state_{ConnectState::CLOSED};

private:
    std::atomic<uint8_t> references_{1};
};

}  // namespace RelayKit::Transport::Internal
