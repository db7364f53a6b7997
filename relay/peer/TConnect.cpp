#include "relay/peer/TConnect.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace RelayKit::Transport::Internal {

int TConnect::receive(Common::nByte*& bytes, int& length) {
    return receiveInto(buffer_, READ_CAPACITY, bytes, length);
}

int TConnect::createSocket() {
    return ::socket(addressFamily(), SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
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
