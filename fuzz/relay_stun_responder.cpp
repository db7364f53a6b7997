// Any bytes as one datagram into the relay server's STUN answer, from an
// IPv4 or (odd sizes) an IPv6 source. Checks: no sanitizer report; an
// answer only to a valid binding request, and then a valid binding
// response with its transaction id.
#include <netinet/in.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/FuzzTarget.h"
#include "relay/client/punch/StunMessage.h"
#include "relay/server/StunResponder.h"

KELD_FUZZ_TARGET(relay_stun_responder)(const uint8_t* data, size_t size) {
    namespace Stun = RelayKit::Transport::Punchthrough::Stun;
    if (size > 1 << 16) return 0;
    sockaddr_storage from{};
    if (size % 2) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&from);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(3000);
        a->sin6_addr = in6addr_loopback;
    } else {
        auto* a = reinterpret_cast<sockaddr_in*>(&from);
        a->sin_family = AF_INET;
        a->sin_port = htons(3000);
        a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    RelayKit::Server::StunResponder responder;
    const auto answer = responder.answer(from, data, size);
    Stun::Message request;
    const bool bindingRequest = Stun::isValid(data, size) && Stun::read(data, size, request) &&
                                request.type == Stun::MessageType::BINDING_REQUEST &&
                                request.cookie == Stun::MAGIC_COOKIE;
    if (answer.empty() == bindingRequest) std::abort();
    if (!answer.empty()) {
        Stun::Message response;
        if (!Stun::isValid(answer.data(), answer.size()) || !Stun::read(answer.data(), answer.size(), response) ||
            response.type != Stun::MessageType::BINDING_RESPONSE || response.id != request.id ||
            !response.mappedAddress || response.mappedAddress->port != 3000)
            std::abort();
    }
    return 0;
}
