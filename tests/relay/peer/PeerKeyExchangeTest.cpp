// The key exchange through the peer: the request it sends, every way the
// answer can fail (the key untouched), an exchange answered by a second
// KeyExchange standing in for the server, what cleanup keeps, the caller's
// own secret, and that no secret ever reaches a log line.

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "relay/common/ValueToObject.h"
#include "relay/peer/PayloadCipher.h"
#include "relay/peer/PeerHarness.h"

using RelayKit::Common::nByte;
using RelayKit::Common::OperationRequest;
using RelayKit::Common::ValueObject;
using RelayKit::Transport::Internal::KeyExchange;
namespace PS = RelayKit::Transport::Internal::PeerState;
namespace SC = RelayKit::Transport::StatusCode;
namespace PayloadCipher = RelayKit::Transport::Internal::PayloadCipher;

namespace {

std::vector<nByte> exchangeHex(const std::string& hex) {
    std::vector<nByte> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<nByte>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

const std::vector<nByte> kExchangePrivate = exchangeHex("8000000000000000000000000000000000000109");

// An internal answer to the exchange: return code, then parameter 1 as a
// byte array when given.
std::vector<nByte> exchangeAnswer(short returnCode, const std::optional<std::vector<nByte>>& serverValue) {
    std::vector<nByte> m = {0xF3, 0x07, 0x00, static_cast<nByte>(returnCode >> 8), static_cast<nByte>(returnCode), 0x2A,
                            0x00, static_cast<nByte>(serverValue ? 1 : 0)};
    if (serverValue) {
        const auto n = static_cast<uint32_t>(serverValue->size());
        for (nByte b : {nByte{1}, nByte{0x78}, static_cast<nByte>(n >> 24), static_cast<nByte>(n >> 16),
                        static_cast<nByte>(n >> 8), static_cast<nByte>(n)})
            m.push_back(b);
        m.insert(m.end(), serverValue->begin(), serverValue->end());
    }
    return m;
}

std::vector<nByte> exchangeSecret() {
    std::vector<nByte> s(32);
    for (int i = 0; i < 32; ++i) s[static_cast<size_t>(i)] = static_cast<nByte>(0xA0 + i);
    return s;
}

std::vector<nByte> heldKey(PeerHarness& h) {
    const nByte* key = h.data().getKey();
    return key ? std::vector<nByte>(key, key + 32) : std::vector<nByte>();
}

// A connected peer whose exchange request went out with the fixed private
// value; `request` is its payload.
struct ExchangeStarted {
    explicit ExchangeStarted(PeerHarness& h) {
        KeyExchange::setPrivateValueSource([] { return kExchangePrivate; });
        h.engine().setState(PS::CONNECTED);
        started = h.peer->establishEncryption();
        if (!h.engine().sent.empty()) request = h.engine().sent.back().payload;
    }
    bool started = false;
    std::vector<nByte> request;
};

// The texts a leaked secret would show in: hex either case, spaced or
// not, and decimal byte lists.
std::vector<std::wstring> exchangeForms(const std::vector<nByte>& secret) {
    std::vector<std::wstring> forms(5);
    for (size_t i = 0; i < 6 && i < secret.size(); ++i) {
        wchar_t b[16];
        std::swprintf(b, 16, L"%02x", secret[i]);
        forms[0] += b;
        std::swprintf(b, 16, L"%02X", secret[i]);
        forms[1] += b;
        std::swprintf(b, 16, i ? L" %02X" : L"%02X", secret[i]);
        forms[2] += b;
        std::swprintf(b, 16, i ? L", %u" : L"%u", secret[i]);
        forms[3] += b;
        std::swprintf(b, 16, i ? L" %u" : L"%u", secret[i]);
        forms[4] += b;
    }
    return forms;
}

}  // namespace

TEST(PeerKeyExchange, RequestCarriesThePublicValue) {
    PeerHarness h;
    ASSERT_TRUE(h.peer->setEncryptionSecret(exchangeSecret()));
    ExchangeStarted exchange(h);
    ASSERT_TRUE(exchange.started);
    const auto& sent = h.engine().sent.back();
    EXPECT_EQ(sent.commandType, 6) << "reliable";
    EXPECT_EQ(sent.channelId, 0);
    // 2^159 + 265 gives a public value of 95 bytes beginning 82 59 DD.
    const std::vector<nByte> head = {0xF3, 0x06, 0x00, 0x00, 0x01, 0x01, 0x78, 0x00, 0x00, 0x00, 95, 0x82, 0x59, 0xDD};
    ASSERT_EQ(exchange.request.size(), 11u + 95u);
    EXPECT_EQ(std::vector<nByte>(exchange.request.begin(), exchange.request.begin() + 14), head);
    EXPECT_FALSE(h.data().getEncryptionAvailable());
    EXPECT_TRUE(h.engine().isKeyExchangeRunning());
}

TEST(PeerKeyExchange, NotConnectedSendsNothingAndKeepsNoPrivateValue) {
    PeerHarness h;
    EXPECT_FALSE(h.peer->establishEncryption());
    EXPECT_TRUE(h.listener.has(1, L"failed - call Connect() first!"));
    EXPECT_FALSE(h.engine().isKeyExchangeRunning());
}

TEST(PeerKeyExchange, FailedAnswersLeaveTheKeyUntouched) {
    const std::vector<nByte> prime = exchangeHex(
        "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74020BBEA63B139B22514A08798E3404DDEF9519B3CD3A43"
        "1B302B0A6DF25F14374FE1356D6D51C245E485B576625E7EC6F44C42E9A63A3620FFFFFFFFFFFFFFFF");
    std::vector<nByte> primeLessOne = prime;
    primeLessOne.back() -= 1;
    struct Case {
        const char* name;
        std::vector<nByte> answer;
        const wchar_t* line;
    } const cases[] = {
        {"return -1", exchangeAnswer(-1, std::vector<nByte>{0x29, 0x98}), L"Return code: -1"},
        {"no parameter 1", exchangeAnswer(0, std::nullopt), L"unexpected size. Keysize is 0"},
        {"97 bytes", exchangeAnswer(0, std::vector<nByte>(97, 7)), L"unexpected size. Keysize is 97"},
        {"the value 1", exchangeAnswer(0, std::vector<nByte>{1}), L"unexpected size. Keysize is 1"},
        {"the value 0", exchangeAnswer(0, std::vector<nByte>{0}), L"unexpected size. Keysize is 1"},
        {"p - 1", exchangeAnswer(0, primeLessOne), L"unexpected size. Keysize is 96"},
    };
    for (const Case& c : cases) {
        PeerHarness h;
        ASSERT_TRUE(h.peer->setEncryptionSecret(exchangeSecret()));
        ExchangeStarted exchange(h);
        ASSERT_TRUE(exchange.started) << c.name;
        h.listener.statuses.clear();
        EXPECT_TRUE(h.receive(c.answer)) << c.name;
        EXPECT_EQ(h.listener.statuses, std::vector<int>{SC::ENCRYPTION_FAILED}) << c.name;
        EXPECT_EQ(heldKey(h), exchangeSecret()) << c.name;
        EXPECT_FALSE(h.data().getKeyFromExchange()) << c.name;
        EXPECT_FALSE(h.data().getEncryptionAvailable()) << c.name;
        EXPECT_TRUE(h.listener.has(1, c.line)) << c.name;
        EXPECT_FALSE(h.engine().isKeyExchangeRunning()) << c.name << ": the exchange ended with its answer";
    }
}

TEST(PeerKeyExchange, AnAnswerWhileNoneRunsChangesNothing) {
    PeerHarness h;
    h.engine().setState(PS::CONNECTED);
    ASSERT_TRUE(h.peer->setEncryptionSecret(exchangeSecret()));
    // With no private value the shared value would be s^0 = 1.
    EXPECT_TRUE(h.receive(exchangeAnswer(0, std::vector<nByte>{0x29, 0x98})));
    EXPECT_TRUE(h.listener.statuses.empty());
    EXPECT_EQ(heldKey(h), exchangeSecret());
    EXPECT_TRUE(h.data().getEncryptionAvailable());
    EXPECT_TRUE(h.listener.has(1, L"key exchange that is not running"));
}

TEST(PeerKeyExchange, FullExchangeEncryptsTheNextOperation) {
    PeerHarness h;
    ExchangeStarted exchange(h);
    ASSERT_TRUE(exchange.started);
    KeyExchange::setPrivateValueSource(nullptr);
    KeyExchange server;
    ASSERT_TRUE(server.generate());
    nByte expectedKey[32];
    ASSERT_TRUE(server.deriveKey(exchange.request.data() + 11, static_cast<int>(exchange.request.size() - 11), expectedKey));
    h.listener.statuses.clear();
    EXPECT_TRUE(h.receive(exchangeAnswer(0, server.getPublicValue())));
    EXPECT_EQ(h.listener.statuses, std::vector<int>{SC::ENCRYPTION_ESTABLISHED});
    EXPECT_EQ(heldKey(h), std::vector<nByte>(expectedKey, expectedKey + 32));
    EXPECT_TRUE(h.data().getKeyFromExchange());
    EXPECT_TRUE(h.data().getEncryptionAvailable());

    ASSERT_TRUE(h.peer->opCustom(OperationRequest(4), true, 0, true));
    const std::vector<nByte>& message = h.engine().sent.back().payload;
    EXPECT_EQ(message[1], 0x82);
    std::vector<nByte> body;
    ASSERT_TRUE(PayloadCipher::decrypt(message.data() + 2, static_cast<int>(message.size() - 2), expectedKey, body));
    EXPECT_EQ(body, (std::vector<nByte>{0x04, 0x00, 0x00}));

    // A second answer to the same exchange is ignored.
    h.listener.statuses.clear();
    h.receive(exchangeAnswer(0, std::vector<nByte>{0x29, 0x98}));
    EXPECT_TRUE(h.listener.statuses.empty());
    EXPECT_EQ(heldKey(h), std::vector<nByte>(expectedKey, expectedKey + 32));
}

TEST(PeerKeyExchange, CleanupDiscardsOnlyAnExchangedKey) {
    {
        PeerHarness h;
        ExchangeStarted exchange(h);
        h.receive(exchangeAnswer(0, std::vector<nByte>{0x29, 0x98}));
        ASSERT_TRUE(h.data().getKeyFromExchange());
        h.engine().cleanup();
        EXPECT_EQ(h.data().getKey(), nullptr);
        EXPECT_FALSE(h.data().getEncryptionAvailable());
        EXPECT_FALSE(h.peer->opCustom(OperationRequest(4), true, 0, true));
    }
    {
        // An exchange of a closed connection gets no answer.
        PeerHarness h;
        ExchangeStarted exchange(h);
        h.engine().cleanup();
        EXPECT_FALSE(h.engine().isKeyExchangeRunning());
        h.receive(exchangeAnswer(0, std::vector<nByte>{0x29, 0x98}));
        EXPECT_TRUE(h.listener.statuses.empty());
        EXPECT_EQ(h.data().getKey(), nullptr);
    }
    {
        PeerHarness h;
        ASSERT_TRUE(h.peer->setEncryptionSecret(exchangeSecret()));
        h.engine().cleanup();
        EXPECT_EQ(heldKey(h), exchangeSecret());
        EXPECT_TRUE(h.data().getEncryptionAvailable());
    }
}

TEST(PeerKeyExchange, SecretShorterThanAKeyIsRefused) {
    PeerHarness h;
    ASSERT_TRUE(h.peer->setEncryptionSecret(exchangeSecret()));
    std::vector<nByte> longer = exchangeSecret();
    longer.push_back(0x11);
    longer[0] = 0x01;
    EXPECT_FALSE(h.peer->setEncryptionSecret(std::vector<nByte>(31, 0x55)));
    EXPECT_TRUE(h.listener.has(1, L"32 are needed"));
    EXPECT_EQ(heldKey(h), exchangeSecret());
    EXPECT_TRUE(h.peer->setEncryptionSecret(longer));
    EXPECT_EQ(heldKey(h), std::vector<nByte>(longer.begin(), longer.begin() + 32)) << "the first 32 bytes";
    EXPECT_FALSE(h.data().getKeyFromExchange());
}

TEST(PeerKeyExchange, NoSecretReachesALogLine) {
    PeerHarness h;
    h.peer->setLogLevel(4);
    ExchangeStarted exchange(h);
    // The server's private value is 3: its public value is 22^3.
    h.receive(exchangeAnswer(0, std::vector<nByte>{0x29, 0x98}));
    ASSERT_EQ(h.listener.statuses.back(), SC::ENCRYPTION_ESTABLISHED);
    const std::vector<nByte> key = heldKey(h);
    ASSERT_EQ(key, exchangeHex("7615dd538d9d14b1b86465eee19c5704abcfd189e69f5a20954b89ef99abc8b7"));
    // z = 22^(3x) mod p, computed apart.
    const std::vector<nByte> shared = exchangeHex("5f1c79d58e0f8f0467789a764bf5c4b02924402985bf43b1ea84dd2f");
    const std::string body = "sesame-body-text";
    OperationRequest::Parameters parameters;
    parameters.put(1, RelayKit::Common::Helpers::ValueToObject::get(body.c_str()));
    ASSERT_TRUE(h.peer->opCustom(OperationRequest(9, parameters), true, 0, true));
    // And an encrypted response carrying the same text back.
    std::vector<nByte> plain = {0x09, 0x00, 0x00, 0x2A, 0x00, 0x01, 0x01, 0x73, 0x00, static_cast<nByte>(body.size())};
    plain.insert(plain.end(), body.begin(), body.end());
    std::vector<nByte> message = {0xF3, 0x83};
    ASSERT_TRUE(PayloadCipher::encrypt(plain.data(), static_cast<int>(plain.size()), key.data(), message));
    EXPECT_TRUE(h.receive(message));
    ASSERT_EQ(h.listener.responses.size(), 1u);

    ASSERT_GT(h.listener.linesAtMost(4), 5);
    const std::vector<nByte> bodyBytes(body.begin(), body.end());
    for (const auto& secret : {key, kExchangePrivate, shared, bodyBytes}) {
        for (const std::wstring& form : exchangeForms(secret)) {
            for (const auto& [level, line] : h.listener.lines)
                EXPECT_EQ(line.find(form), std::wstring::npos) << "level " << level << ": " << std::string(line.begin(), line.end());
        }
    }
    EXPECT_FALSE(h.listener.has(4, L"sesame"));
}
