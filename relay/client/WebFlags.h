#pragma once
// What the server's web hooks receive with a request: four bits the client
// only carries. Bit 0 forwards the request over HTTP, bit 1 sends the
// authentication cookie, bits 2 and 3 are the hook's sync and state flags.

#include "relay/common/Object.h"
#include "relay/common/RelayString.h"

namespace RelayKit::LoadBalancing {

class WebFlags : public Common::Base {
public:
    using ToString::toString;

    static constexpr Common::nByte HTTP_FORWARD = 0x01;
    static constexpr Common::nByte SEND_AUTH_COOKIE = 0x02;
    static constexpr Common::nByte SEND_SYNC = 0x04;
    static constexpr Common::nByte SEND_STATE = 0x08;

    explicit WebFlags(Common::nByte flags = 0) : flags_(flags) {}
    ~WebFlags() override = default;

    Common::nByte getFlags() const { return flags_; }
    WebFlags& setFlags(Common::nByte flags) {
        flags_ = flags;
        return *this;
    }
    bool getHttpForward() const { return (flags_ & HTTP_FORWARD) != 0; }
    bool getSendAuthCookie() const { return (flags_ & SEND_AUTH_COOKIE) != 0; }
    bool getSendSync() const { return (flags_ & SEND_SYNC) != 0; }
    bool getSendState() const { return (flags_ & SEND_STATE) != 0; }
    // Sets or clears bit 1 alone.
    WebFlags& setSendAuthCookie(bool on);

    // "11 {httpForward: true, SendAuthCookie: true, sendSync: false, sendState: true}".
    Common::RelayString& toString(Common::RelayString& out, bool withTypes) const override;

private:
    Common::nByte flags_;
};

}  // namespace RelayKit::LoadBalancing
