#pragma once
// The cipher of relay message bodies: AES-256-CBC with PKCS#7 padding and
// an all-zero IV, and SHA-256 for keys made by the exchange. These are what
// the relay protocol speaks; without a MAC they keep out passive listeners
// only.

#include <cstddef>
#include <vector>

#include "relay/common/Object.h"

namespace RelayKit::Transport::Internal::PayloadCipher {

inline constexpr int KEY_SIZE = 32;
inline constexpr int BLOCK_SIZE = 16;

// Appends the plain bytes encrypted and padded to the next whole block (a
// whole block more when already whole) to `out`. False, `out` as it was,
// when the cipher fails.
bool encrypt(const Common::nByte* bytes, int length, const Common::nByte* key, std::vector<Common::nByte>& out);
// `out` holds exactly the plain bytes. False, `out` empty, for a length of
// 0 or not a multiple of the block, or padding that does not check out
// (the wrong key, a damaged body).
bool decrypt(const Common::nByte* bytes, int length, const Common::nByte* key, std::vector<Common::nByte>& out);
// The 32-byte digest into `digest`.
bool sha256(const Common::nByte* bytes, size_t length, Common::nByte* digest);

}  // namespace RelayKit::Transport::Internal::PayloadCipher
