#include "relay/peer/KeyExchange.h"

#include <openssl/bn.h>
#include <openssl/crypto.h>

#include <memory>
#include <mutex>

#include "relay/peer/PayloadCipher.h"

namespace RelayKit::Transport::Internal {

namespace {

struct BnFree {
    void operator()(BIGNUM* n) const { BN_clear_free(n); }
};
struct BnCtxFree {
    void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;
using BnCtx = std::unique_ptr<BN_CTX, BnCtxFree>;

std::mutex& sourceLock() {
    static auto* lock = new std::mutex;
    return *lock;
}
KeyExchange::PrivateValueSource& installedSource() {
    static auto* source = new KeyExchange::PrivateValueSource;
    return *source;
}

Bn fromBytes(const std::vector<Common::nByte>& bytes) {
    return Bn(BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr));
}

// Big-endian without leading zeros (empty for 0).
std::vector<Common::nByte> toBytes(const BIGNUM* n) {
    std::vector<Common::nByte> out(static_cast<size_t>(BN_num_bytes(n)));
    if (!out.empty()) BN_bn2bin(n, out.data());
    return out;
}

void wipe(std::vector<Common::nByte>& bytes) {
    if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
    bytes.clear();
}

// g^x mod p into `out`.
bool modExp(const BIGNUM* base, const std::vector<Common::nByte>& exponent, std::vector<Common::nByte>& out) {
    BnCtx context(BN_CTX_new());
    Bn prime(BN_get_rfc2409_prime_768(nullptr));
    Bn x = fromBytes(exponent);
    Bn result(BN_new());
    if (!context || !prime || !x || !result) return false;
    BN_set_flags(x.get(), BN_FLG_CONSTTIME);
    if (BN_mod_exp(result.get(), base, x.get(), prime.get(), context.get()) != 1) return false;
    out = toBytes(result.get());
    return true;
}

}  // namespace

KeyExchange::~KeyExchange() { wipe(privateValue_); }

void KeyExchange::setPrivateValueSource(PrivateValueSource source) {
    std::lock_guard<std::mutex> guard(sourceLock());
    installedSource() = std::move(source);
}

bool KeyExchange::generate() {
    wipe(privateValue_);
    publicValue_.clear();
    {
        std::lock_guard<std::mutex> guard(sourceLock());
        if (installedSource()) privateValue_ = installedSource()();
    }
    if (privateValue_.empty()) {
        // 160 random bits, the top one not forced: x may be shorter.
        Bn x(BN_new());
        if (!x || BN_rand(x.get(), PRIVATE_BITS, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) != 1) return false;
        privateValue_ = toBytes(x.get());
    }
    Bn generator(BN_new());
    if (!generator || BN_set_word(generator.get(), GENERATOR) != 1 ||
        !modExp(generator.get(), privateValue_, publicValue_)) {
        wipe(privateValue_);
        publicValue_.clear();
        return false;
    }
    return true;
}

bool KeyExchange::deriveKey(const Common::nByte* otherPublic, int length, Common::nByte* key) const {
    if (privateValue_.empty() || !otherPublic || length <= 0 || length > PRIME_BYTES) return false;
    Bn s(BN_bin2bn(otherPublic, length, nullptr));
    Bn limit(BN_get_rfc2409_prime_768(nullptr));
    if (!s || !limit || BN_sub_word(limit.get(), 1) != 1) return false;
    // 0, 1 and p - 1 (and anything past the group) give a shared value
    // everyone can compute.
    if (BN_is_zero(s.get()) || BN_is_one(s.get()) || BN_cmp(s.get(), limit.get()) >= 0) return false;
    std::vector<Common::nByte> shared;
    if (!modExp(s.get(), privateValue_, shared)) return false;
    const bool ok = PayloadCipher::sha256(shared.data(), shared.size(), key);
    wipe(shared);
    return ok;
}

}  // namespace RelayKit::Transport::Internal
