#include "relay/client/WebFlags.h"

namespace RelayKit::LoadBalancing {

WebFlags& WebFlags::setSendAuthCookie(bool on) {
    flags_ = static_cast<Common::nByte>(on ? flags_ | SEND_AUTH_COOKIE : flags_ & ~SEND_AUTH_COOKIE);
    return *this;
}

Common::RelayString& WebFlags::toString(Common::RelayString& out, bool) const {
    out += static_cast<unsigned int>(flags_);
    out += L" {httpForward: ";
    out += getHttpForward();
    out += L", SendAuthCookie: ";
    out += getSendAuthCookie();
    out += L", sendSync: ";
    out += getSendSync();
    out += L", sendState: ";
    out += getSendState();
    out += L"}";
    return out;
}

}  // namespace RelayKit::LoadBalancing
