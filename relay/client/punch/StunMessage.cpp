#include "relay/client/punch/StunMessage.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace RelayKit::Transport::Punchthrough::Stun {

const TransactionId REQUEST_ID = {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3};
const TransactionId FORWARD_ID = {1, 1, 1, 2, 2, 2, 3, 3, 3, 1, 2, 3};
const TransactionId ANSWER_ID = {3, 3, 3, 2, 2, 2, 1, 1, 1, 3, 2, 1};

namespace {

uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

uint32_t read32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, static_cast<uint16_t>(v >> 16));
    put16(out, static_cast<uint16_t>(v));
}

size_t padded(size_t length) { return (length + 3) & ~size_t{3}; }

// The cookie followed by the transaction id: what an XOR address's bytes
// are XORed with.
std::array<uint8_t, 16> xorMask(uint32_t cookie, const TransactionId& id) {
    std::array<uint8_t, 16> mask{};
    mask[0] = static_cast<uint8_t>(cookie >> 24);
    mask[1] = static_cast<uint8_t>(cookie >> 16);
    mask[2] = static_cast<uint8_t>(cookie >> 8);
    mask[3] = static_cast<uint8_t>(cookie);
    std::memcpy(mask.data() + 4, id.data(), id.size());
    return mask;
}

std::optional<Address> readAddress(const uint8_t* value, uint16_t length, bool xorForm, uint32_t cookie,
                                   const TransactionId& id) {
    if (length < 4) return std::nullopt;
    Address a;
    a.family = value[1];
    const size_t ipSize = a.family == 1 ? 4 : a.family == 2 ? 16 : 0;
    if (!ipSize || length != 4 + ipSize) return std::nullopt;
    a.port = read16(value + 2);
    std::memcpy(a.ip.data(), value + 4, ipSize);
    if (xorForm) {
        a.port ^= static_cast<uint16_t>(cookie >> 16);
        const auto mask = xorMask(cookie, id);
        for (size_t i = 0; i < ipSize; ++i) a.ip[i] ^= mask[i];
    }
    return a;
}

}  // namespace

Address Address::fromIpv4(const sockaddr_in& address) {
    Address a;
    a.family = 1;
    a.port = ntohs(address.sin_port);
    std::memcpy(a.ip.data(), &address.sin_addr.s_addr, 4);
    return a;
}

std::optional<sockaddr_in> Address::toIpv4() const {
    if (family != 1) return std::nullopt;
    sockaddr_in out{};
    out.sin_family = AF_INET;
    out.sin_port = htons(port);
    std::memcpy(&out.sin_addr.s_addr, ip.data(), 4);
    return out;
}

Writer::Writer(uint16_t type, const TransactionId& id) {
    bytes_.reserve(64);
    put16(bytes_, type);
    put16(bytes_, 0);
    put32(bytes_, MAGIC_COOKIE);
    bytes_.insert(bytes_.end(), id.begin(), id.end());
}

Writer& Writer::address(uint16_t attribute, const Address& value, bool xorForm) {
    const size_t ipSize = value.family == 2 ? 16 : 4;
    uint8_t body[20] = {0, static_cast<uint8_t>(value.family == 2 ? 2 : 1)};
    uint16_t port = value.port;
    std::array<uint8_t, 16> ip = value.ip;
    if (xorForm) {
        port ^= static_cast<uint16_t>(MAGIC_COOKIE >> 16);
        TransactionId id;
        std::memcpy(id.data(), bytes_.data() + 8, id.size());
        const auto mask = xorMask(MAGIC_COOKIE, id);
        for (size_t i = 0; i < ipSize; ++i) ip[i] ^= mask[i];
    }
    body[2] = static_cast<uint8_t>(port >> 8);
    body[3] = static_cast<uint8_t>(port);
    std::memcpy(body + 4, ip.data(), ipSize);
    return raw(attribute, body, static_cast<uint16_t>(4 + ipSize));
}

Writer& Writer::player(int number) {
    const uint8_t value[4] = {static_cast<uint8_t>(number & 0xFF), 0, 0, 0};
    return raw(Attribute::PLAYER, value, 4);
}

Writer& Writer::raw(uint16_t attribute, const uint8_t* value, uint16_t length) {
    put16(bytes_, attribute);
    put16(bytes_, length);
    if (length) bytes_.insert(bytes_.end(), value, value + length);
    bytes_.resize(bytes_.size() + padded(length) - length, 0);
    setLength();
    return *this;
}

Writer& Writer::fingerprint() {
    // The length field counts the attribute before the CRC is taken.
    const size_t before = bytes_.size();
    bytes_.resize(before + 8, 0);
    setLength();
    const uint32_t crc = static_cast<uint32_t>(crc32(0L, bytes_.data(), static_cast<uInt>(before))) ^ FINGERPRINT_XOR;
    bytes_.resize(before);
    put16(bytes_, Attribute::FINGERPRINT);
    put16(bytes_, 4);
    put32(bytes_, crc);
    return *this;
}

void Writer::setLength() {
    const size_t length = bytes_.size() - HEADER_SIZE;
    bytes_[2] = static_cast<uint8_t>(length >> 8);
    bytes_[3] = static_cast<uint8_t>(length);
}

bool isValid(const uint8_t* bytes, size_t size) {
    if (!bytes || size < HEADER_SIZE || bytes[0] > 1) return false;
    const size_t length = read16(bytes + 2);
    if (length % 4 || size < HEADER_SIZE + length) return false;
    const size_t end = HEADER_SIZE + length;
    size_t at = HEADER_SIZE;
    size_t last = 0;  // where the last attribute starts; 0: none
    while (at < end) {
        if (end - at < 4) return false;
        const size_t valueLength = read16(bytes + at + 2);
        if (end - at - 4 < padded(valueLength)) return false;
        last = at;
        at += 4 + padded(valueLength);
    }
    if (last && read16(bytes + last) == Attribute::FINGERPRINT) {
        if (read16(bytes + last + 2) != 4) return false;
        const uint32_t crc = static_cast<uint32_t>(crc32(0L, bytes, static_cast<uInt>(last))) ^ FINGERPRINT_XOR;
        if (read32(bytes + last + 4) != crc) return false;
    }
    return true;
}

bool read(const uint8_t* bytes, size_t size, Message& out) {
    out = Message();
    if (!bytes || size < HEADER_SIZE) return false;
    out.type = read16(bytes);
    out.cookie = read32(bytes + 4);
    std::memcpy(out.id.data(), bytes + 8, out.id.size());
    const size_t end = std::min(size, HEADER_SIZE + read16(bytes + 2));
    size_t at = HEADER_SIZE;
    while (end - at >= 4) {
        const uint16_t type = read16(bytes + at);
        const uint16_t length = read16(bytes + at + 2);
        const uint8_t* value = bytes + at + 4;
        if (end - at - 4 < length) break;
        switch (type) {
        case Attribute::LOCAL_ADDRESS:
            if (auto a = readAddress(value, length, false, MAGIC_COOKIE, out.id)) out.localAddress = a;
            break;
        case Attribute::MAPPED_ADDRESS:
            if (auto a = readAddress(value, length, false, MAGIC_COOKIE, out.id)) out.externalAddress = a;
            break;
        case Attribute::XOR_MAPPED_ADDRESS:
            if (auto a = readAddress(value, length, true, MAGIC_COOKIE, out.id)) out.mappedAddress = a;
            break;
        case Attribute::PLAYER:
            if (length == 4) out.player = value[0];
            break;
        default: break;
        }
        if (end - at - 4 < padded(length)) break;
        at += 4 + padded(length);
    }
    return true;
}

}  // namespace RelayKit::Transport::Punchthrough::Stun
