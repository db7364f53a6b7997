#include "relay/peer/SocketConnect.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "relay/common/DetachedThread.h"
#include "relay/peer/AddressSplit.h"

namespace RelayKit::Transport::Internal {

namespace {

// A non-blocking call that could not go on yet: not an error.
bool wouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINPROGRESS; }

}  // namespace

struct SocketConnect::ResolveJob {
    SocketConnect* connection;
    uint32_t attempt;
    std::string host;  // the thread's own copy: the owner may start again meanwhile
    uint16_t port;
};

SocketConnect::SocketConnect(TransportConnectListener* listener) : TransportConnect(listener) {}

SocketConnect::~SocketConnect() { closeSocket(); }

void SocketConnect::closeSocket() {
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
}

bool SocketConnect::startConnection(const Common::RelayString& address) {
    // A new attempt never inherits the last one's socket or unsent bytes.
    closeSocket();
    pending_ = PendingSend::NONE;
    pendingBuffer_.clear();
    pendingOffset_ = 0;
    uint32_t attempt;
    SplitAddress split = splitAddress(address, defaultPort());
    {
        std::lock_guard<std::mutex> lock(publish_);
        state_.store(ConnectState::FAILED, std::memory_order_release);
        error_ = ConnectError::NONE;
        if (address.length() == 0) {
            error_ = ConnectError::BAD_ADDRESS;
            return false;
        }
        host_ = Common::UTF8String(split.host);
        port_ = split.port;
        if (split.error) {
            error_ = split.error;
            return true;  // reported by the next poll
        }
        attempt = ++attempt_;
        state_.store(ConnectState::RESOLVING, std::memory_order_release);
    }
    retain();
    auto* job = new ResolveJob{this, attempt, std::string(host_.data(), host_.byteSize()), port_};
    if (!startResolution(&SocketConnect::resolve, job)) {
        delete job;
        {
            std::lock_guard<std::mutex> lock(publish_);
            if (attempt_ == attempt && state_.load(std::memory_order_relaxed) == ConnectState::RESOLVING) {
                error_ = ConnectError::NO_SOCKET_OR_NAME;
                state_.store(ConnectState::FAILED, std::memory_order_release);
            }
        }
        release();
    }
    return true;
}

void SocketConnect::resolve(void* argument) {
    auto* job = static_cast<ResolveJob*>(argument);
    SocketConnect* self = job->connection;
    bool current;
    {
        std::lock_guard<std::mutex> lock(self->publish_);
        current = self->attempt_ == job->attempt &&
                  self->state_.load(std::memory_order_relaxed) == ConnectState::RESOLVING;
    }
    if (current) {
        addrinfo* results = nullptr;
        const int status = ::getaddrinfo(job->host.c_str(), nullptr, nullptr, &results);
        std::lock_guard<std::mutex> lock(self->publish_);
        if (self->attempt_ == job->attempt &&
            self->state_.load(std::memory_order_relaxed) == ConnectState::RESOLVING) {
            const addrinfo* first = status == 0 ? results : nullptr;
            const bool usable = first && first->ai_addr &&
                                ((first->ai_family == AF_INET && first->ai_addrlen >= sizeof(sockaddr_in)) ||
                                 (first->ai_family == AF_INET6 && first->ai_addrlen >= sizeof(sockaddr_in6)));
            if (!usable) {
                self->error_ = ConnectError::NO_SOCKET_OR_NAME;
                self->state_.store(ConnectState::FAILED, std::memory_order_release);
            } else {
                std::memset(&self->address_, 0, sizeof(self->address_));
                if (first->ai_family == AF_INET6) {
                    std::memcpy(&self->address_, first->ai_addr, sizeof(sockaddr_in6));
                    reinterpret_cast<sockaddr_in6*>(&self->address_)->sin6_port = htons(job->port);
                } else {
                    std::memcpy(&self->address_, first->ai_addr, sizeof(sockaddr_in));
                    reinterpret_cast<sockaddr_in*>(&self->address_)->sin_port = htons(job->port);
                }
                self->ipv6_.store(first->ai_family == AF_INET6, std::memory_order_relaxed);
                self->state_.store(ConnectState::RESOLVED, std::memory_order_release);
            }
        }
        if (results) ::freeaddrinfo(results);
    }
    delete job;
    self->release();
}

bool SocketConnect::startResolution(void (*function)(void*), void* argument) {
    return Common::startDetachedThread(function, argument);
}

bool SocketConnect::connectSocket() {
    if (port_ == 0) {
        error_ = ConnectError::BAD_ADDRESS;
        return false;
    }
    if (socket_ < 0) {
        socket_ = createSocket();
        if (socket_ < 0) {
            error_ = ConnectError::NO_SOCKET_OR_NAME;
            return false;
        }
    }
    int size = 65536;
    int on = 1;
    if (::setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size)) != 0 || ::ioctl(socket_, FIONBIO, &on) != 0) {
        closeSocket();
        error_ = ConnectError::NO_SOCKET_OR_NAME;
        return false;
    }
    const socklen_t length = isIPv6() ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    if (::connect(socket_, reinterpret_cast<const sockaddr*>(&address_), length) != 0 && !wouldBlock(errno)) {
        error_ = errno == ENETDOWN || errno == ENETUNREACH ? ConnectError::NETWORK : ConnectError::OTHER;
        closeSocket();
        return false;
    }
    // SIGPIPE is suppressed per call (MSG_NOSIGNAL): Linux has no socket option.
    state_.store(ConnectState::CONNECTING, std::memory_order_relaxed);
    error_ = ConnectError::NONE;
    return true;
}

void SocketConnect::service() {
    // A listener may let go of the owner's reference inside a report.
    retain();
    switch (state_.load(std::memory_order_acquire)) {
    case ConnectState::RESOLVED:
        if (connectSocket()) break;
        state_.store(ConnectState::FAILED, std::memory_order_relaxed);
        [[fallthrough]];
    case ConnectState::FAILED:
        state_.store(ConnectState::CLOSED, std::memory_order_relaxed);
        if (error_ == ConnectError::NONE) error_ = ConnectError::OTHER;
        listener_->onConnect(-1);
        break;
    case ConnectState::CONNECTING:
        if (isWritable()) {
            state_.store(ConnectState::CONNECTED, std::memory_order_relaxed);
            listener_->onConnect(0);
            serviceConnected();
        }
        break;
    case ConnectState::CONNECTED:
        serviceConnected();
        break;
    default:
        break;
    }
    release();
}

void SocketConnect::serviceConnected() {
    if (state_.load(std::memory_order_relaxed) != ConnectState::CONNECTED) return;
    if (pending_ == PendingSend::WAITING) {
        int left = getPendingLength();
        const int sent0 = left;
        const int result = sendRaw(pendingBuffer_.data() + pendingOffset_, left);
        if (result == ConnectResult::SUCCESS && left > 0) {
            pendingOffset_ += static_cast<size_t>(sent0 - left);
        } else if (result == ConnectResult::SUCCESS || result == ConnectResult::FAILED) {
            pending_ = PendingSend::NONE;
            pendingBuffer_.clear();
            pendingOffset_ = 0;
            if (result == ConnectResult::FAILED && error_ == ConnectError::NONE) error_ = ConnectError::OTHER;
            listener_->onSendCompleted(error_);
        }
    } else if (pending_ == PendingSend::SUCCEEDED) {
        error_ = ConnectError::NONE;
        pending_ = PendingSend::NONE;
        listener_->onSendCompleted(0);
    } else if (pending_ == PendingSend::FAILED) {
        if (error_ == ConnectError::NONE) error_ = ConnectError::OTHER;
        pending_ = PendingSend::NONE;
        listener_->onSendCompleted(error_);
    }
    for (int reads = 0; reads < kReadsPerService && state_.load(std::memory_order_relaxed) == ConnectState::CONNECTED;
         ++reads) {
        Common::nByte* bytes = nullptr;
        int length = 0;
        const int result = receive(bytes, length);
        if (result == ConnectResult::SUCCESS || result == ConnectResult::FAILED || result == ConnectResult::CLOSED)
            listener_->onReceiveData(bytes, length, result);
        if (result != ConnectResult::SUCCESS) break;
    }
}

int SocketConnect::stopConnection() {
    {
        std::lock_guard<std::mutex> lock(publish_);
        if (state_.load(std::memory_order_relaxed) != ConnectState::CLOSED)
            state_.store(ConnectState::CLOSED, std::memory_order_release);
    }
    closeSocket();
    // Half a send must not lead the next connection's stream.
    pending_ = PendingSend::NONE;
    pendingBuffer_.clear();
    pendingOffset_ = 0;
    return 0;
}

int SocketConnect::send(const Common::nByte* bytes, int length) {
    if (socket_ < 0) return ConnectResult::NO_SOCKET;
    // A report not yet made counts as pending too: a second send would lose it.
    if (pending_ != PendingSend::NONE) return ConnectResult::WOULD_BLOCK;
    if (length <= 0 || !bytes) return ConnectResult::SUCCESS;
    if (state_.load(std::memory_order_relaxed) == ConnectState::CONNECTING && !isWritable()) {
        error_ = ConnectError::RESET;
        return ConnectResult::WOULD_BLOCK;
    }
    int left = length;
    const int result = sendRaw(bytes, left);
    if (result == ConnectResult::FAILED) {
        pending_ = PendingSend::FAILED;
        return result;
    }
    if (result == ConnectResult::SUCCESS && left == 0) {
        pending_ = PendingSend::SUCCEEDED;
        return result;
    }
    pendingBuffer_.assign(bytes + (length - left), bytes + length);
    pendingOffset_ = 0;
    pending_ = PendingSend::WAITING;
    return ConnectResult::ACCEPTED;
}

int SocketConnect::sendRaw(const Common::nByte* bytes, int& length) {
    const ssize_t n = ::send(socket_, bytes, static_cast<size_t>(length), MSG_NOSIGNAL);
    if (n >= 0) {
        bytesSent_ += static_cast<int>(n);
        length -= static_cast<int>(n);
        error_ = ConnectError::NONE;
        return ConnectResult::SUCCESS;
    }
    if (wouldBlock(errno)) {
        error_ = ConnectError::NONE;
        return ConnectResult::WOULD_BLOCK;
    }
    switch (errno) {
    case EMSGSIZE:
        error_ = ConnectError::MESSAGE_TOO_LONG;
        break;
    case ENETDOWN:
    case ENETUNREACH:
        error_ = ConnectError::NETWORK;
        break;
    case ECONNRESET:
    case ENOTCONN:
    case EPIPE:
        error_ = ConnectError::RESET;
        break;
    default:
        error_ = ConnectError::OTHER;
        break;
    }
    return ConnectResult::FAILED;
}

int SocketConnect::receiveInto(Common::nByte* buffer, int capacity, Common::nByte*& bytes, int& length) {
    bytes = buffer;
    length = 0;
    const ssize_t n = ::recv(socket_, buffer, static_cast<size_t>(capacity), 0);
    if (n > 0) {
        bytesReceived_ += static_cast<int>(n);
        length = static_cast<int>(n);
        error_ = ConnectError::NONE;
        return ConnectResult::SUCCESS;
    }
    if (n == 0) {
        error_ = ConnectError::RESET;
        return ConnectResult::CLOSED;
    }
    if (wouldBlock(errno)) {
        error_ = ConnectError::NONE;
        return ConnectResult::WOULD_BLOCK;
    }
    switch (errno) {
    case ECONNREFUSED:
    case ENETDOWN:
        error_ = ConnectError::NETWORK;
        break;
    default:
        error_ = ConnectError::OTHER;
        break;
    }
    return ConnectResult::FAILED;
}

void SocketConnect::waitForData(int ms) {
    if (socket_ < 0 || state_.load(std::memory_order_relaxed) != ConnectState::CONNECTED) {
        TransportConnect::waitForData(ms);
        return;
    }
    pollfd entry{socket_, POLLIN, 0};
    ::poll(&entry, 1, ms);
}

}  // namespace RelayKit::Transport::Internal
