#include "relay/client/punch/PunchConn.h"

#include "relay/common/RelayString.h"
#include "relay/common/RelayTime.h"

namespace RelayKit::Transport::Internal::Punchthrough {

PunchConn::PunchConn() : lastSendTime(Common::getTimeMs()) {}

PunchConn::PunchConn(int number) : player(number), lastSendTime(Common::getTimeMs()) {}

Common::RelayString& PunchConn::toString(Common::RelayString& out, bool) const {
    out += L"PunchConn";
    return out;
}

bool sameEndpoint(const sockaddr_in& a, const sockaddr_in& b) {
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

}  // namespace RelayKit::Transport::Internal::Punchthrough
