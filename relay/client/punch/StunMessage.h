#pragma once
// STUN messages as the puncher speaks them (RFC 5389's 20-byte header and
// attribute layout): a writer for the binding request, OFFER, ANSWER, PING
// and PONG, the validity test with FINGERPRINT, and a reader of the
// attributes the puncher uses. Every read stays inside the given bytes.

#include <netinet/in.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace RelayKit::Transport::Punchthrough::Stun {

constexpr uint32_t MAGIC_COOKIE = 0x2112A442;
constexpr uint32_t FINGERPRINT_XOR = 0x5354554E;
constexpr size_t HEADER_SIZE = 20;

namespace MessageType {
enum : uint16_t {
    BINDING_REQUEST = 0x0001,
    BINDING_RESPONSE = 0x0101,
    OFFER = 0x000A,
    ANSWER = 0x010A,
    PING = 0x000C,
    PONG = 0x010C,
};
}

namespace Attribute {
enum : uint16_t {
    MAPPED_ADDRESS = 0x0001,      // the sender's external address
    XOR_MAPPED_ADDRESS = 0x0020,  // our external address, from the STUN server
    PLAYER = 0x002A,              // the sender's player number in the first byte
    LOCAL_ADDRESS = 0x802C,       // the sender's local address
    FINGERPRINT = 0x8028,
};
}

using TransactionId = std::array<uint8_t, 12>;
// The binding request's; OFFER, PING and PONG's; ANSWER's.
extern const TransactionId REQUEST_ID;
extern const TransactionId FORWARD_ID;
extern const TransactionId ANSWER_ID;

// An address as an attribute carries it: family 1 (IPv4, 4 bytes) or 2
// (IPv6, 16 bytes), the port in host order.
struct Address {
    int family = 0;
    uint16_t port = 0;
    std::array<uint8_t, 16> ip{};

    static Address fromIpv4(const sockaddr_in& address);
    // Only an IPv4 address converts.
    std::optional<sockaddr_in> toIpv4() const;
    bool operator==(const Address& other) const = default;
};

class Writer {
public:
    Writer(uint16_t type, const TransactionId& id);

    // `xorForm`: port and address XORed as in XOR-MAPPED-ADDRESS.
    Writer& address(uint16_t attribute, const Address& value, bool xorForm = false);
    // The low 8 bits of `number`, then three zero bytes.
    Writer& player(int number);
    // Any attribute, its value padded with zeros to a multiple of 4.
    Writer& raw(uint16_t attribute, const uint8_t* value, uint16_t length);
    // CRC-32 of everything before it, XORed with FINGERPRINT_XOR; last.
    Writer& fingerprint();

    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    void setLength();

    std::vector<uint8_t> bytes_;
};

// First byte 0 or 1, a length that is a multiple of 4 and held by the
// input, attributes ending exactly at 20 + length, and a final FINGERPRINT
// (when present) that matches. The magic cookie is not checked.
bool isValid(const uint8_t* bytes, size_t size);

struct Message {
    uint16_t type = 0;
    uint32_t cookie = 0;
    TransactionId id{};
    std::optional<Address> localAddress;     // 0x802C
    std::optional<Address> externalAddress;  // 0x0001
    std::optional<Address> mappedAddress;    // 0x0020, decoded
    int player = -1;                         // 0x002A, -1 without it
};

// Reads the header and known attributes of a message that passed isValid.
// An address whose family and value length disagree (1 with other than 8,
// 2 with other than 20) is skipped. False when shorter than a header.
bool read(const uint8_t* bytes, size_t size, Message& out);

}  // namespace RelayKit::Transport::Punchthrough::Stun
