#pragma once
// One side of the relay's Diffie-Hellman exchange: a private value x of
// 160 bits, the public value 22^x mod p over the 768-bit prime of RFC 2409's
// first group, and the shared key SHA-256(s^x mod p) from the other side's
// public value s. Numbers travel big-endian without leading zero bytes.
// The group, the generator and the missing authentication are the relay
// protocol's and stay, for it only. The private value is wiped when the
// exchange is destroyed and never appears in any text.

#include <functional>
#include <vector>

#include "relay/common/Object.h"

namespace RelayKit::Transport::Internal {

class KeyExchange {
public:
    static constexpr int PRIVATE_BITS = 160;
    static constexpr int GENERATOR = 22;
    static constexpr int PRIME_BYTES = 96;

    // Gives the private value as big-endian bytes (tests: known values).
    using PrivateValueSource = std::function<std::vector<Common::nByte>()>;

    KeyExchange() = default;
    ~KeyExchange();
    KeyExchange(const KeyExchange&) = delete;
    KeyExchange& operator=(const KeyExchange&) = delete;

    // Draws a private value (OpenSSL's generator, or the installed source)
    // and computes the public value; false when either fails.
    bool generate();
    // Big-endian, at most 96 bytes; empty before generate.
    const std::vector<Common::nByte>& getPublicValue() const { return publicValue_; }
    int getPrivateValueLength() const { return static_cast<int>(privateValue_.size()); }
    // The 32-byte key from the other side's public value. False, `key`
    // untouched, before generate and for a value that would fix the shared
    // value whatever x is: empty, longer than the prime, 0, 1, p - 1 or more.
    bool deriveKey(const Common::nByte* otherPublic, int length, Common::nByte* key) const;

    // Replaces the generator process-wide; null restores OpenSSL's.
    static void setPrivateValueSource(PrivateValueSource source);

private:
    std::vector<Common::nByte> privateValue_;
    std::vector<Common::nByte> publicValue_;
};

}  // namespace RelayKit::Transport::Internal
