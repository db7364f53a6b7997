#include "relay/peer/TConnect.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace RelayKit::Transport::Internal {

int TConnect::receive(Common::nByte*& bytes, int& length) {
    bytes = nullptr;
    length = 0;
    for (;;) {
        if (readOffset_ < readEnd_) {
            int consumed = 0;
            const Common::nByte* message = nullptr;
            int messageLength = 0;
            const TcpFrameReader::Result result =
                reader_.feed(buffer_ + readOffset_, readEnd_ - readOffset_, consumed, message, messageLength);
            readOffset_ += consumed;
            if (result == TcpFrameReader::MESSAGE) {
                // Listeners take the bytes as writable; they live until the next receive.
                bytes = const_cast<Common::nByte*>(message);
                length = messageLength;
                return ConnectResult::SUCCESS;
            }
            if (result == TcpFrameReader::REFUSED) {
                readOffset_ = readEnd_ = 0;
                error_ = ConnectError::OTHER;
                return ConnectResult::FAILED;
            }
            continue;
        }
        if (reader_.isRefused()) {
            error_ = ConnectError::OTHER;
            return ConnectResult::FAILED;
        }
        Common::nByte* read = nullptr;
        int got = 0;
        const int result = receiveInto(buffer_, READ_CAPACITY, read, got);
        if (result != ConnectResult::SUCCESS) return result;
        readOffset_ = 0;
        readEnd_ = got;
    }
}

void TConnect::forgetReads() {
    readOffset_ = readEnd_ = 0;
    reader_.reset();
}

bool TConnect::startConnection(const Common::RelayString& address) {
    forgetReads();
    return SocketConnect::startConnection(address);
}

int TConnect::stopConnection() {
    const int result = SocketConnect::stopConnection();
    forgetReads();
    return result;
}

int TConnect::createSocket() {
    const int socket = ::socket(addressFamily(), SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    // Pings and small frames go out at once: held back behind an
    // unanswered segment they would measure the wait, not the round trip.
    int on = 1;
    if (socket >= 0) ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    return socket;
}

bool TConnect::isWritable() {
    if (socket_ < 0) return false;
    // poll, not select: a descriptor above FD_SETSIZE would overrun an fd_set.
    // An error or hang-up counts as both readable and writable, as select has it.
    pollfd entry{socket_, POLLIN | POLLOUT, 0};
    if (::poll(&entry, 1, 0) <= 0) return false;
    const bool writable = entry.revents & (POLLOUT | POLLERR | POLLHUP);
    const bool readable = entry.revents & (POLLIN | POLLERR | POLLHUP);
    if (!writable) return false;
    if (!readable) return true;
    int available = 0;
    if (::ioctl(socket_, FIONREAD, &available) == 0 && available > 0) return true;
    stopConnection();
    state_.store(ConnectState::FAILED, std::memory_order_release);
    return false;
}

}  // namespace RelayKit::Transport::Internal
