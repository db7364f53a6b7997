#include "relay/peer/PayloadCipher.h"

#include <openssl/evp.h>

#include <memory>

namespace RelayKit::Transport::Internal::PayloadCipher {

namespace {

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

const unsigned char kZeroIv[BLOCK_SIZE] = {};

// One pass of the cipher in the direction asked, its output appended to
// `out`; on failure `out` is left as it was.
bool runCipher(bool encrypting, const Common::nByte* bytes, int length, const Common::nByte* key,
               std::vector<Common::nByte>& out) {
    if (!key || length < 0 || (length > 0 && !bytes)) return false;
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context) return false;
    if (EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key, kZeroIv, encrypting ? 1 : 0) != 1)
        return false;
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(length) + BLOCK_SIZE);
    Common::nByte* to = out.data() + start;
    int produced = 0;
    int last = 0;
    if (EVP_CipherUpdate(context.get(), to, &produced, bytes, length) != 1 ||
        EVP_CipherFinal_ex(context.get(), to + produced, &last) != 1) {
        // A failed decryption may have written plain bytes: none stay.
        OPENSSL_cleanse(to, out.size() - start);
        out.resize(start);
        return false;
    }
    out.resize(start + static_cast<size_t>(produced + last));
    return true;
}

}  // namespace

bool encrypt(const Common::nByte* bytes, int length, const Common::nByte* key, std::vector<Common::nByte>& out) {
    return runCipher(true, bytes, length, key, out);
}

bool decrypt(const Common::nByte* bytes, int length, const Common::nByte* key, std::vector<Common::nByte>& out) {
    out.clear();
    if (length <= 0 || length % BLOCK_SIZE != 0) return false;
    return runCipher(false, bytes, length, key, out);
}

bool sha256(const Common::nByte* bytes, size_t length, Common::nByte* digest) {
    unsigned int size = 0;
    return EVP_Digest(bytes, length, digest, &size, EVP_sha256(), nullptr) == 1 && size == KEY_SIZE;
}

}  // namespace RelayKit::Transport::Internal::PayloadCipher
