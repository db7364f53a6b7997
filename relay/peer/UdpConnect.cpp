#include "relay/peer/UdpConnect.h"

#include <netinet/in.h>
#include <sys/socket.h>

namespace RelayKit::Transport::Internal {

int UdpConnect::receive(Common::nByte*& bytes, int& length) {
    const int result = receiveInto(datagram_, DATAGRAM_CAPACITY, bytes, length);
    // An empty datagram is no closed connection (UDP has none to close):
    // anyone can send one, so it is passed on as nothing received.
    if (result == ConnectResult::CLOSED) {
        error_ = ConnectError::NONE;
        return ConnectResult::SUCCESS;
    }
    return result;
}

int UdpConnect::createSocket() {
    return ::socket(addressFamily(), SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
}

}  // namespace RelayKit::Transport::Internal
