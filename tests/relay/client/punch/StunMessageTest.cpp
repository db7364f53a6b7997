// The puncher's STUN messages: the exact bytes it writes, the validity
// test with FINGERPRINT, and the reader's treatment of odd attributes.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "relay/client/punch/StunMessage.h"

namespace stun_message_test {

namespace Stun = RelayKit::Transport::Punchthrough::Stun;
using Bytes = std::vector<uint8_t>;

Bytes hex(const std::string& text) {
    Bytes out;
    for (size_t i = 0; i + 1 < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

Stun::Address ipv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint16_t port) {
    Stun::Address out;
    out.family = 1;
    out.port = port;
    out.ip[0] = a;
    out.ip[1] = b;
    out.ip[2] = c;
    out.ip[3] = d;
    return out;
}

TEST(StunMessage, WrittenBytes) {
    const Stun::Address local = ipv4(127, 0, 0, 1, 40000);
    const Bytes offerAttributes = hex(
        "80 2C 00 08 00 01 9C 40 7F 00 00 01 00 01 00 08 00 01 9C 40 7F 00 00 01 00 2A 00 04 01 00 00 00");
    Bytes answer = hex("01 0A 00 20 21 12 A4 42 03 03 03 02 02 02 01 01 01 03 02 01");
    answer.insert(answer.end(), offerAttributes.begin(), offerAttributes.end());
    const struct {
        const char* name;
        Bytes written;
        Bytes expected;
    } cases[] = {
        {"binding request", Stun::Writer(Stun::MessageType::BINDING_REQUEST, Stun::REQUEST_ID).bytes(),
         hex("00 01 00 00 21 12 A4 42 01 02 03 01 02 03 01 02 03 01 02 03")},
        {"PING from player 2", Stun::Writer(Stun::MessageType::PING, Stun::FORWARD_ID).player(2).bytes(),
         hex("00 0C 00 08 21 12 A4 42 01 01 01 02 02 02 03 03 03 01 02 03 00 2A 00 04 02 00 00 00")},
        {"OFFER from player 1",
         Stun::Writer(Stun::MessageType::OFFER, Stun::FORWARD_ID)
             .address(Stun::Attribute::LOCAL_ADDRESS, local)
             .address(Stun::Attribute::MAPPED_ADDRESS, local)
             .player(1)
             .bytes(),
         hex("00 0A 00 20 21 12 A4 42 01 01 01 02 02 02 03 03 03 01 02 03 80 2C 00 08 00 01 9C 40 7F 00 00 01 00 01 "
             "00 08 00 01 9C 40 7F 00 00 01 00 2A 00 04 01 00 00 00")},
        {"ANSWER",
         Stun::Writer(Stun::MessageType::ANSWER, Stun::ANSWER_ID)
             .address(Stun::Attribute::LOCAL_ADDRESS, local)
             .address(Stun::Attribute::MAPPED_ADDRESS, local)
             .player(1)
             .bytes(),
         answer},
        {"XOR-MAPPED-ADDRESS",
         Stun::Writer(Stun::MessageType::BINDING_RESPONSE, Stun::REQUEST_ID)
             .address(Stun::Attribute::XOR_MAPPED_ADDRESS, local, true)
             .bytes(),
         hex("01 01 00 0C 21 12 A4 42 01 02 03 01 02 03 01 02 03 01 02 03 00 20 00 08 00 01 BD 52 5E 12 A4 43")},
        {"player 300 as its low byte", Stun::Writer(Stun::MessageType::PONG, Stun::FORWARD_ID).player(300).bytes(),
         hex("01 0C 00 08 21 12 A4 42 01 01 01 02 02 02 03 03 03 01 02 03 00 2A 00 04 2C 00 00 00")},
    };
    for (const auto& c : cases) EXPECT_EQ(c.written, c.expected) << c.name;
}

// A PING with FINGERPRINT, then variations of it.
Bytes signedPing() { return Stun::Writer(Stun::MessageType::PING, Stun::FORWARD_ID).player(2).fingerprint().bytes(); }

TEST(StunMessage, Validity) {
    const Bytes ping = signedPing();
    ASSERT_EQ(ping.size(), 36u);
    // The fingerprint as zlib computes it over what comes before it.
    const uint32_t crc = static_cast<uint32_t>(crc32(0L, ping.data(), 28)) ^ 0x5354554Eu;
    EXPECT_EQ(ping[32], crc >> 24);
    EXPECT_EQ(ping[35], crc & 0xFF);
    auto with = [&](size_t at, uint8_t value) {
        Bytes b = ping;
        b[at] = value;
        return b;
    };
    Bytes bitOff = ping;
    bitOff[35] ^= 1;
    Bytes padded = ping;
    padded.push_back(0);
    Bytes attributeRunsPast = hex("00 0C 00 08 21 12 A4 42 01 01 01 02 02 02 03 03 03 01 02 03 00 2A 00 08 02 00 00 00");
    Bytes headerCut = hex("00 0C 00 04 21 12 A4 42 01 01 01 02 02 02 03 03 03 01 02 03 00 2A");
    const struct {
        const char* name;
        Bytes bytes;
        bool valid;
    } cases[] = {
        {"fingerprint right", ping, true},
        {"fingerprint one bit off", bitOff, false},
        {"magic cookie 0", Stun::Writer(Stun::MessageType::PING, Stun::FORWARD_ID).player(2).bytes(), true},
        {"length field 6", with(3, 6), false},
        {"length field 4: attributes end short of 20 + length", with(3, 4), false},
        {"length field past the input", with(3, 40), false},
        {"attribute value runs past the message", attributeRunsPast, false},
        {"attribute header cut", headerCut, false},
        {"first byte 2", with(0, 2), false},
        {"a byte after the message", padded, true},
        {"header only", Bytes(ping.begin(), ping.begin() + 20), false},  // length still 16
        {"19 bytes", Bytes(19, 0), false},
        {"empty", Bytes(), false},
        {"fingerprint of another length", hex("00 0C 00 08 21 12 A4 42 01 01 01 02 02 02 03 03 03 01 02 03 80 28 00 02 "
                                               "00 00 00 00"),
         false},
    };
    Bytes cookieZero = cases[2].bytes;
    for (int i = 4; i < 8; ++i) cookieZero[i] = 0;
    EXPECT_TRUE(Stun::isValid(cookieZero.data(), cookieZero.size())) << "a wrong cookie is no invalid message";
    for (const auto& c : cases) EXPECT_EQ(Stun::isValid(c.bytes.data(), c.bytes.size()), c.valid) << c.name;
}

TEST(StunMessage, ReadsTheAttributesItKnows) {
    const Stun::Address local = ipv4(10, 0, 0, 5, 40000);
    const Stun::Address external = ipv4(203, 0, 113, 7, 51000);
    Stun::Address v6;
    v6.family = 2;
    v6.port = 3478;
    for (int i = 0; i < 16; ++i) v6.ip[i] = static_cast<uint8_t>(0x20 + i);
    const uint8_t unknown[3] = {9, 9, 9};
    const Bytes offer = Stun::Writer(Stun::MessageType::OFFER, Stun::FORWARD_ID)
                            .address(Stun::Attribute::LOCAL_ADDRESS, local)
                            .raw(0x7777, unknown, 3)
                            .address(Stun::Attribute::MAPPED_ADDRESS, external)
                            .address(Stun::Attribute::XOR_MAPPED_ADDRESS, v6, true)
                            .player(7)
                            .fingerprint()
                            .bytes();
    ASSERT_TRUE(Stun::isValid(offer.data(), offer.size()));
    Stun::Message m;
    ASSERT_TRUE(Stun::read(offer.data(), offer.size(), m));
    EXPECT_EQ(m.type, Stun::MessageType::OFFER);
    EXPECT_EQ(m.id, Stun::FORWARD_ID);
    EXPECT_EQ(m.player, 7);
    ASSERT_TRUE(m.localAddress && m.externalAddress && m.mappedAddress);
    EXPECT_EQ(*m.localAddress, local);
    EXPECT_EQ(*m.externalAddress, external);
    EXPECT_EQ(*m.mappedAddress, v6) << "IPv6 XORed with the cookie and the transaction id";
    EXPECT_FALSE(m.mappedAddress->toIpv4());

    // Family and value length that disagree: the attribute is skipped.
    const struct {
        const char* name;
        Bytes value;
    } mismatched[] = {
        {"family 1, length 20", Bytes(20, 0)},
        {"family 2, length 8", Bytes(8, 0)},
        {"family 3, length 8", Bytes(8, 0)},
        {"length 2", Bytes(2, 0)},
    };
    const uint8_t families[] = {1, 2, 3, 1};
    for (size_t i = 0; i < 4; ++i) {
        Bytes value = mismatched[i].value;
        if (value.size() > 1) value[1] = families[i];
        const Bytes bytes = Stun::Writer(Stun::MessageType::ANSWER, Stun::ANSWER_ID)
                                .raw(Stun::Attribute::LOCAL_ADDRESS, value.data(), static_cast<uint16_t>(value.size()))
                                .bytes();
        ASSERT_TRUE(Stun::isValid(bytes.data(), bytes.size())) << mismatched[i].name;
        Stun::Message read;
        ASSERT_TRUE(Stun::read(bytes.data(), bytes.size(), read));
        EXPECT_FALSE(read.localAddress) << mismatched[i].name;
        EXPECT_EQ(read.player, -1);
    }
}

}  // namespace stun_message_test
