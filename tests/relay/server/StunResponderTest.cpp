// The relay server's STUN answer: a binding request gets a binding
// response with the same transaction id, the asker's address XORed and a
// valid FINGERPRINT; anything else is dropped and counted.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "relay/client/punch/StunMessage.h"
#include "relay/server/StunResponder.h"

namespace stun_responder_test {

namespace Stun = RelayKit::Transport::Punchthrough::Stun;
using Bytes = std::vector<uint8_t>;

sockaddr_storage from4(const char* ip, uint16_t port) {
    sockaddr_storage out{};
    auto* a = reinterpret_cast<sockaddr_in*>(&out);
    a->sin_family = AF_INET;
    a->sin_port = htons(port);
    ::inet_pton(AF_INET, ip, &a->sin_addr);
    return out;
}

const Stun::TransactionId kId = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0xAA, 0x55};

TEST(StunResponder, AnswersBindingRequestsOnly) {
    RelayKit::Server::StunResponder responder;
    const Bytes request = Stun::Writer(Stun::MessageType::BINDING_REQUEST, kId).bytes();
    const Bytes answer = responder.answer(from4("127.0.0.1", 40000), request.data(), request.size());
    // 0x0101, the same id, XOR-MAPPED-ADDRESS of 127.0.0.1:40000, FINGERPRINT.
    const Bytes head = {0x01, 0x01, 0x00, 0x14, 0x21, 0x12, 0xA4, 0x42, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0xAA, 0x55,
                        0x00, 0x20, 0x00, 0x08, 0x00, 0x01, 0xBD, 0x52, 0x5E, 0x12, 0xA4, 0x43, 0x80, 0x28, 0x00, 0x04};
    ASSERT_EQ(answer.size(), 40u);
    EXPECT_EQ(Bytes(answer.begin(), answer.begin() + 36), head);
    EXPECT_TRUE(Stun::isValid(answer.data(), answer.size()));

    // Attributes of a request are ignored; an IPv6 asker gets family 2.
    const uint8_t software[5] = {'k', 'e', 'l', 'd', '!'};
    const Bytes withAttributes =
        Stun::Writer(Stun::MessageType::BINDING_REQUEST, kId).raw(0x8022, software, 5).fingerprint().bytes();
    sockaddr_storage six{};
    auto* a6 = reinterpret_cast<sockaddr_in6*>(&six);
    a6->sin6_family = AF_INET6;
    a6->sin6_port = htons(5000);
    a6->sin6_addr = in6addr_loopback;
    const Bytes answer6 = responder.answer(six, withAttributes.data(), withAttributes.size());
    Stun::Message m;
    ASSERT_TRUE(Stun::isValid(answer6.data(), answer6.size()));
    ASSERT_TRUE(Stun::read(answer6.data(), answer6.size(), m));
    ASSERT_TRUE(m.mappedAddress);
    EXPECT_EQ(m.mappedAddress->family, 2);
    EXPECT_EQ(m.mappedAddress->port, 5000);
    EXPECT_EQ(m.mappedAddress->ip[15], 1);
    EXPECT_EQ(m.id, kId);
    EXPECT_EQ(responder.counters().answered, 2u);

    Bytes wrongCookie = request;
    wrongCookie[4] = 0;
    Bytes badFingerprint = Stun::Writer(Stun::MessageType::BINDING_REQUEST, kId).fingerprint().bytes();
    badFingerprint.back() ^= 0x80;
    Bytes longLength = request;
    longLength[3] = 8;
    const struct {
        const char* name;
        Bytes bytes;
    } dropped[] = {
        {"binding response", Stun::Writer(Stun::MessageType::BINDING_RESPONSE, kId).bytes()},
        {"PING", Stun::Writer(Stun::MessageType::PING, kId).player(2).bytes()},
        {"magic cookie wrong", wrongCookie},
        {"FINGERPRINT wrong", badFingerprint},
        {"length past the datagram", longLength},
        {"19 bytes", Bytes(request.begin(), request.end() - 1)},
        {"empty", Bytes()},
    };
    for (const auto& d : dropped)
        EXPECT_TRUE(responder.answer(from4("127.0.0.1", 40000), d.bytes.data(), d.bytes.size()).empty()) << d.name;
    EXPECT_EQ(responder.counters().dropped, std::size(dropped));
    EXPECT_EQ(responder.counters().answered, 2u);
}

// On a free loopback port: a real asker's port comes back.
TEST(StunResponder, AnswersOverTheSocket) {
    RelayKit::Server::StunResponder responder;
    std::string error;
    ASSERT_TRUE(responder.open("127.0.0.1", 0, error)) << error;
    ASSERT_NE(responder.port(), 0);
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    socklen_t length = sizeof local;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(responder.port());
    const uint8_t junk[3] = {1, 2, 3};
    ::sendto(fd, junk, sizeof junk, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    const Bytes request = Stun::Writer(Stun::MessageType::BINDING_REQUEST, kId).bytes();
    ::sendto(fd, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    for (int i = 0; i < 100 && responder.counters().answered + responder.counters().dropped < 2; ++i)
        responder.serviceOnce(50);
    pollfd entry{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&entry, 1, 5000), 1);
    uint8_t reply[64];
    const ssize_t got = ::recv(fd, reply, sizeof reply, MSG_DONTWAIT);
    ::close(fd);
    ASSERT_EQ(got, 40);
    Stun::Message m;
    ASSERT_TRUE(Stun::isValid(reply, 40) && Stun::read(reply, 40, m));
    EXPECT_EQ(m.type, Stun::MessageType::BINDING_RESPONSE);
    ASSERT_TRUE(m.mappedAddress);
    EXPECT_EQ(m.mappedAddress->port, ntohs(local.sin_port));
    EXPECT_EQ(responder.counters().dropped, 1u);

    // A port in use is refused with its number.
    RelayKit::Server::StunResponder second;
    EXPECT_FALSE(second.open("127.0.0.1", responder.port(), error));
    EXPECT_NE(error.find(std::to_string(responder.port())), std::string::npos) << error;
}

}  // namespace stun_responder_test
