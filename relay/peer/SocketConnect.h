#pragma once
// A connection over a non-blocking BSD socket. The host is resolved on a
// detached thread so the owner never blocks; the connect is polled; a send
// the socket cannot take whole is kept and finished by later polls.

#include <sys/socket.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "relay/common/UTF8String.h"
#include "relay/peer/TransportConnect.h"

namespace RelayKit::Transport::Internal {

namespace PendingSend {
enum : int { NONE = 0, WAITING = 1, SUCCEEDED = 2, FAILED = 3 };
}

class SocketConnect : public TransportConnect {
public:
    // The most reads one service makes: a flood waits in the kernel
    // rather than holding the owner's thread.
    static constexpr int kReadsPerService = 64;

    explicit SocketConnect(TransportConnectListener* listener);
    ~SocketConnect() override;

    void service() override;
    // False, with error 14, for an empty address. A port that is no number,
    // 0 or above 65,535 is refused at the next poll (error 14).
    bool startConnection(const Common::RelayString& address) override;
    int stopConnection() override;
    // 0 sent (reported by the next poll), 1 accepted and kept for later
    // polls, 32 nothing taken now (a send still waiting or reported, or the
    // socket not yet writable: the caller keeps its bytes), 10 no socket,
    // -1 failed (reported by the next poll).
    int send(const Common::nByte* bytes, int length) override;
    int bytesSent() const override { return bytesSent_; }
    int bytesReceived() const override { return bytesReceived_; }
    bool isIPv6() const override { return ipv6_.load(std::memory_order_relaxed); }
    void waitForData(int ms) override;

    // One read: `bytes` points into this connection's buffer until the next.
    virtual int receive(Common::nByte*& bytes, int& length) = 0;
    // One send call; `length` is left holding what was not sent.
    int sendRaw(const Common::nByte* bytes, int& length);
    virtual int createSocket() = 0;
    virtual uint16_t defaultPort() const = 0;
    virtual bool isWritable() = 0;

    int getError() const { return error_; }
    int getSocket() const { return socket_; }
    const Common::UTF8String& getHost() const { return host_; }
    uint16_t getPort() const { return port_; }
    int getPendingState() const { return pending_; }
    int getPendingLength() const { return static_cast<int>(pendingBuffer_.size() - pendingOffset_); }

protected:
    // One recv into `buffer`: the form's receive.
    int receiveInto(Common::nByte* buffer, int capacity, Common::nByte*& bytes, int& length);
    int addressFamily() const { return address_.ss_family; }
    // Runs the resolution on a detached thread; false when none started.
    virtual bool startResolution(void (*function)(void*), void* argument);

    int socket_ = -1;
    // Atomic: the owner may read it while a resolution thread sets it.
    std::atomic<int> error_{ConnectError::NONE};

private:
    struct ResolveJob;
    static void resolve(void* job);
    bool connectSocket();
    void serviceConnected();
    void closeSocket();

    int pending_ = PendingSend::NONE;
    std::vector<Common::nByte> pendingBuffer_;
    size_t pendingOffset_ = 0;
    int bytesSent_ = 0;
    int bytesReceived_ = 0;
    std::atomic<bool> ipv6_{false};
    sockaddr_storage address_{};
    Common::UTF8String host_;
    uint16_t port_ = 0;
    // Each start is numbered; a resolution publishes its address only while
    // its number is current and the state is still resolving, under this
    // lock, so a late thread of a stopped attempt never writes into a new one.
    std::mutex publish_;
    uint32_t attempt_ = 0;
};

}  // namespace RelayKit::Transport::Internal
