// The payload cipher and the key exchange against vectors computed apart
// (python3's cryptography package): AES-256-CBC with a zero IV and PKCS#7,
// public values of known private values, the shared key, and the server
// values that would fix the shared value whatever the private one is.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "relay/peer/KeyExchange.h"
#include "relay/peer/PayloadCipher.h"

using RelayKit::Common::nByte;
using RelayKit::Transport::Internal::KeyExchange;
namespace PayloadCipher = RelayKit::Transport::Internal::PayloadCipher;

namespace {

std::vector<nByte> cryptoCount(int n) {
    std::vector<nByte> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<nByte>(i);
    return v;
}

std::vector<nByte> cryptoHex(const std::string& hex) {
    std::vector<nByte> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<nByte>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// The 768-bit prime of RFC 2409's first group.
const char* const kCryptoPrimeHex =
    "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74020BBEA63B139B22514A08798E3404DDEF9519B3CD3A43"
    "1B302B0A6DF25F14374FE1356D6D51C245E485B576625E7EC6F44C42E9A63A3620FFFFFFFFFFFFFFFF";

// Installs a fixed private value for one exchange; restores OpenSSL's.
struct FixedPrivateValue {
    explicit FixedPrivateValue(std::vector<nByte> value) {
        KeyExchange::setPrivateValueSource([value] { return value; });
    }
    ~FixedPrivateValue() { KeyExchange::setPrivateValueSource(nullptr); }
};

}  // namespace

TEST(PayloadCipher, MatchesIndependentVectorsAndPadsToTheNextWholeBlock) {
    const std::vector<nByte> key = cryptoCount(32);
    struct Case {
        int plainLength;
        const char* cipherHex;
    } const cases[] = {
        {30, "5a6e045708fb7196f02e553d02c3a692fe08b4c98f026ffc0800c29cf8fe687e"},
        {32, "5a6e045708fb7196f02e553d02c3a692c77147ebd5121de8d0fae7762423b6bf593bed5ff3acce639b6d00f1d9b5986e"},
    };
    for (const Case& c : cases) {
        const std::vector<nByte> plain = cryptoCount(c.plainLength);
        std::vector<nByte> cipher = {0xAA};  // appended after what is there
        ASSERT_TRUE(PayloadCipher::encrypt(plain.data(), c.plainLength, key.data(), cipher)) << c.plainLength;
        cipher.erase(cipher.begin());
        EXPECT_EQ(cipher, cryptoHex(c.cipherHex)) << c.plainLength;
        std::vector<nByte> back;
        ASSERT_TRUE(PayloadCipher::decrypt(cipher.data(), static_cast<int>(cipher.size()), key.data(), back));
        EXPECT_EQ(back, plain) << "exactly the plain bytes, no trailing padding";
    }
}

TEST(PayloadCipher, RefusesBodiesThatCannotBeCipherText) {
    const std::vector<nByte> key = cryptoCount(32);
    std::vector<nByte> wrongKey = key;
    wrongKey[0] ^= 1;
    std::vector<nByte> good;
    ASSERT_TRUE(PayloadCipher::encrypt(cryptoCount(5).data(), 5, key.data(), good));
    std::vector<nByte> damaged = good;
    damaged.back() ^= 0x55;  // the padding block no longer checks out
    struct Case {
        const char* name;
        std::vector<nByte> body;
        const nByte* key;
    } const cases[] = {
        {"empty", {}, key.data()},
        {"not whole blocks", std::vector<nByte>(17, 1), key.data()},
        {"damaged padding", damaged, key.data()},
        {"wrong key", good, wrongKey.data()},
    };
    for (const Case& c : cases) {
        std::vector<nByte> out = {1, 2, 3};
        EXPECT_FALSE(PayloadCipher::decrypt(c.body.data(), static_cast<int>(c.body.size()), c.key, out)) << c.name;
        EXPECT_TRUE(out.empty()) << c.name << ": no plain bytes of a refused body";
    }
}

TEST(KeyExchange, PublicValuesOfKnownPrivateValues) {
    struct Case {
        const char* privateHex;
        size_t publicLength;
        const char* publicStartHex;
    } const cases[] = {
        // 2^159: a whole 96-byte public value.
        {"8000000000000000000000000000000000000000", 96, "79e5d0cb"},
        // 2^159 + 265: its top byte would be 0, so it travels as 95 bytes.
        {"8000000000000000000000000000000000000109", 95, "8259dd"},
    };
    for (const Case& c : cases) {
        FixedPrivateValue fixed(cryptoHex(c.privateHex));
        KeyExchange exchange;
        ASSERT_TRUE(exchange.generate());
        const std::vector<nByte>& y = exchange.getPublicValue();
        ASSERT_EQ(y.size(), c.publicLength) << c.privateHex;
        const std::vector<nByte> start = cryptoHex(c.publicStartHex);
        EXPECT_EQ(std::vector<nByte>(y.begin(), y.begin() + static_cast<long>(start.size())), start) << c.privateHex;
    }
}

TEST(KeyExchange, DrawnPrivateValuesAreAtMost160BitsAndDiffer) {
    KeyExchange a;
    KeyExchange b;
    ASSERT_TRUE(a.generate());
    ASSERT_TRUE(b.generate());
    EXPECT_LE(a.getPrivateValueLength(), 20);
    EXPECT_LE(a.getPublicValue().size(), 96u);
    EXPECT_NE(a.getPublicValue(), b.getPublicValue());
    // Both sides reach the same key.
    nByte keyA[32];
    nByte keyB[32];
    ASSERT_TRUE(a.deriveKey(b.getPublicValue().data(), static_cast<int>(b.getPublicValue().size()), keyA));
    ASSERT_TRUE(b.deriveKey(a.getPublicValue().data(), static_cast<int>(a.getPublicValue().size()), keyB));
    EXPECT_EQ(std::vector<nByte>(keyA, keyA + 32), std::vector<nByte>(keyB, keyB + 32));
}

TEST(KeyExchange, SharedKeyIsTheDigestOfTheSharedValue) {
    FixedPrivateValue fixed({2});
    KeyExchange exchange;
    ASSERT_TRUE(exchange.generate());
    const nByte serverValue[] = {0x29, 0x98};  // 22^3 = 10648
    nByte key[32];
    ASSERT_TRUE(exchange.deriveKey(serverValue, 2, key));
    // z = 22^6 = 06 C2 0A 40; the key is SHA-256 of those four bytes.
    EXPECT_EQ(std::vector<nByte>(key, key + 32),
              cryptoHex("581c8116b89b3019f0f6f4433cf8fd1f355a2b5bde0af617be63483d249d19db"));
}

TEST(KeyExchange, RefusesServerValuesThatFixTheSharedValue) {
    const std::vector<nByte> prime = cryptoHex(kCryptoPrimeHex);
    std::vector<nByte> primeLessOne = prime;
    primeLessOne.back() -= 1;
    std::vector<nByte> primeLessTwo = prime;
    primeLessTwo.back() -= 2;
    std::vector<nByte> tooLong(97, 0);
    tooLong.back() = 5;
    struct Case {
        const char* name;
        std::vector<nByte> value;
        bool accepted;
    } const cases[] = {
        {"zero", {0}, false},
        {"one", {1}, false},
        {"one with a leading zero", {0, 1}, false},
        {"p - 1", primeLessOne, false},
        {"p", prime, false},
        {"longer than the prime", tooLong, false},
        {"p - 2", primeLessTwo, true},
        {"two", {2}, true},
    };
    KeyExchange exchange;
    ASSERT_TRUE(exchange.generate());
    for (const Case& c : cases) {
        nByte key[32] = {};
        const bool ok = exchange.deriveKey(c.value.data(), static_cast<int>(c.value.size()), key);
        EXPECT_EQ(ok, c.accepted) << c.name;
        if (!ok) {
            EXPECT_EQ(std::vector<nByte>(key, key + 32), std::vector<nByte>(32, 0)) << c.name;
        }
    }
    nByte key[32];
    EXPECT_FALSE(exchange.deriveKey(nullptr, 0, key));
    KeyExchange notStarted;
    const nByte two[] = {2};
    EXPECT_FALSE(notStarted.deriveKey(two, 1, key)) << "no private value: the shared value would be 1";
}
