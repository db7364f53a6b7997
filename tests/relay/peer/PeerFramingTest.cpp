// Message framing through the peer base: operations out (plain and
// encrypted), received messages routed by type to the listener, and every
// malformed message dropped without a callback.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "relay/common/ValueToObject.h"
#include "relay/peer/PayloadCipher.h"
#include "relay/peer/PeerHarness.h"

using RelayKit::Common::nByte;
using RelayKit::Common::Object;
using RelayKit::Common::OperationRequest;
using RelayKit::Common::ValueObject;
namespace PS = RelayKit::Transport::Internal::PeerState;
namespace PayloadCipher = RelayKit::Transport::Internal::PayloadCipher;

namespace {

std::vector<nByte> framingKey() {
    std::vector<nByte> key(32);
    for (int i = 0; i < 32; ++i) key[static_cast<size_t>(i)] = static_cast<nByte>(0x40 + i);
    return key;
}

// The message with its body encrypted under `key` and bit 7 of its type set.
std::vector<nByte> framingEncrypted(const std::vector<nByte>& plainMessage, const std::vector<nByte>& key) {
    std::vector<nByte> out = {plainMessage[0], static_cast<nByte>(plainMessage[1] | 0x80)};
    PayloadCipher::encrypt(plainMessage.data() + 2, static_cast<int>(plainMessage.size() - 2), key.data(), out);
    return out;
}

OperationRequest framingRequest7() {
    OperationRequest::Parameters parameters;
    parameters.put(1, ValueObject<int>(2));
    parameters.put(2, RelayKit::Common::Helpers::ValueToObject::get("ab"));
    return OperationRequest(7, parameters);
}

const std::vector<nByte> kFramingResponse = {0xF3, 0x03, 0x05, 0xFF, 0xFF, 0x73, 0x00, 0x02, 0x6E,
                                             0x6F, 0x00, 0x01, 0x01, 0x69, 0x00, 0x00, 0x00, 0x09};
const std::vector<nByte> kFramingNullMessage = {0xF3, 0x03, 0x05, 0xFF, 0xFF, 0x2A, 0x00,
                                                0x01, 0x01, 0x69, 0x00, 0x00, 0x00, 0x09};
const std::vector<nByte> kFramingEvent = {0xF3, 0x04, 0x64, 0x00, 0x01, 0xF5, 0x62, 0x03};

}  // namespace

TEST(PeerFraming, OperationBytesPlainAndEncrypted) {
    PeerHarness h;
    h.engine().setState(PS::CONNECTED);
    ASSERT_TRUE(h.peer->opCustom(framingRequest7(), true, 3));
    ASSERT_TRUE(h.peer->opCustom(framingRequest7(), false, 0));
    ASSERT_EQ(h.engine().sent.size(), 2u);
    const std::vector<nByte> plain = {0xF3, 0x02, 0x07, 0x00, 0x02, 0x01, 0x69, 0x00, 0x00,
                                      0x00, 0x02, 0x02, 0x73, 0x00, 0x02, 0x61, 0x62};
    EXPECT_EQ(h.engine().sent[0].payload, plain);
    EXPECT_EQ(h.engine().sent[0].commandType, 6);
    EXPECT_EQ(h.engine().sent[0].channelId, 3);
    EXPECT_EQ(h.engine().sent[1].commandType, 7);

    const std::vector<nByte> key = framingKey();
    ASSERT_TRUE(h.peer->setEncryptionSecret(key));
    ASSERT_TRUE(h.peer->opCustom(framingRequest7(), true, 0, true));
    const std::vector<nByte>& encrypted = h.engine().sent.back().payload;
    ASSERT_EQ(encrypted.size(), 2u + 16u);  // a 15-byte body pads to one block
    EXPECT_EQ(encrypted[0], 0xF3);
    EXPECT_EQ(encrypted[1], 0x82);
    std::vector<nByte> body;
    ASSERT_TRUE(PayloadCipher::decrypt(encrypted.data() + 2, 16, key.data(), body));
    EXPECT_EQ(body, std::vector<nByte>(plain.begin() + 2, plain.end()));
}

TEST(PeerFraming, AValueTheEncodingCannotWriteRefusesTheOperation) {
    PeerHarness h;
    h.engine().setState(PS::CONNECTED);
    OperationRequest::Parameters parameters;
    parameters.put(1, ValueObject<int>(1));
    parameters.put(2, Object(nullptr, RelayKit::Common::TypeCode::CUSTOM, 77, 0, true));
    EXPECT_FALSE(h.peer->opCustom(OperationRequest(9, parameters), true, 0));
    EXPECT_TRUE(h.engine().sent.empty());
    EXPECT_TRUE(h.listener.has(1, L"failed due to a data type, not supported by protocol"));
    EXPECT_TRUE(h.listener.has(1, L"serializeOperation"));
}

TEST(PeerFraming, ResponsesAndEventsReachTheListener) {
    PeerHarness h;
    const std::vector<nByte> key = framingKey();
    ASSERT_TRUE(h.peer->setEncryptionSecret(key));
    struct Case {
        const char* name;
        std::vector<nByte> message;
        bool isEvent;
        std::wstring debugMessage;
    } const cases[] = {
        {"response", kFramingResponse, false, L"no"},
        {"null debug value", kFramingNullMessage, false, L""},
        {"encrypted response", framingEncrypted(kFramingResponse, key), false, L"no"},
        {"event", kFramingEvent, true, L""},
        {"encrypted event", framingEncrypted(kFramingEvent, key), true, L""},
    };
    for (const Case& c : cases) {
        h.listener.responses.clear();
        h.listener.events.clear();
        h.listener.calls = 0;
        EXPECT_TRUE(h.receive(c.message)) << c.name;
        ASSERT_EQ(h.listener.calls, 1) << c.name;
        if (c.isEvent) {
            ASSERT_EQ(h.listener.events.size(), 1u) << c.name;
            const auto& event = h.listener.events[0];
            EXPECT_EQ(event.code(), 100) << c.name;
            EXPECT_EQ(ValueObject<nByte>(event.findParameter(245)).getValueCopy(), 3) << c.name;
            EXPECT_EQ(event.parameters().getKeyTypes()[0], 0x62) << c.name;
            EXPECT_EQ(event.parameters().getValueTypes()[0], 0x7A) << c.name;
        } else {
            ASSERT_EQ(h.listener.responses.size(), 1u) << c.name;
            const auto& response = h.listener.responses[0];
            EXPECT_EQ(response.operationCode(), 5) << c.name;
            EXPECT_EQ(response.returnCode(), -1) << c.name;
            EXPECT_EQ(std::wstring(response.message().data(), response.message().length()), c.debugMessage) << c.name;
            EXPECT_EQ(ValueObject<int>(response.findParameter(1)).getValueCopy(), 9) << c.name;
        }
    }
}

TEST(PeerFraming, MalformedMessagesAreDroppedWithTheirLines) {
    PeerHarness h;
    h.peer->setLogLevel(4);
    const std::vector<nByte> key = framingKey();
    ASSERT_TRUE(h.peer->setEncryptionSecret(key));
    std::vector<nByte> cut = framingEncrypted(kFramingResponse, key);
    cut.resize(cut.size() - 1);
    std::vector<nByte> wrongKey = key;
    wrongKey[3] ^= 0xFF;
    struct Case {
        const char* name;
        std::vector<nByte> message;
        bool accepted;  // deserializeOperation's answer
        const wchar_t* line;  // level 1, or null: nothing above level 4
    } const cases[] = {
        {"one byte", {0xF3}, false, L"failed: UDP/TCP data too short! 1"},
        {"foreign magic", {0xF2, 0x03, 0x05}, false, L"failed: MagicNumber should be 0xF3, but it is F2 "},
        {"type 5", {0xF3, 0x05, 0x01, 0x02}, true, nullptr},
        {"count past the parameters", {0xF3, 0x04, 0x64, 0x00, 0x05, 0x01, 0x62, 0x03, 0x02, 0x62, 0x04}, true,
         L"event"},
        {"string past the body", {0xF3, 0x03, 0x05, 0x00, 0x00, 0x73, 0x00, 0x09, 0x6E, 0x6F}, true, L"response"},
        {"negative count", {0xF3, 0x04, 0x64, 0xFF, 0xFF}, true, L"event"},
        {"empty event body", {0xF3, 0x04}, true, L"event"},
        {"response cut inside its header", {0xF3, 0x03, 0x05, 0x00}, true, L"response"},
        {"encrypted, not whole blocks", cut, true, L"type 3 (" },
        {"encrypted under another key", framingEncrypted(kFramingEvent, wrongKey), true, L"type 4 ("},
        {"encrypted, empty body", {0xF3, 0x84}, true, L"type 4 (0 bytes)"},
    };
    for (const Case& c : cases) {
        h.listener.lines.clear();
        h.listener.calls = 0;
        EXPECT_EQ(h.receive(c.message), c.accepted) << c.name;
        EXPECT_EQ(h.listener.calls, 0) << c.name << ": nothing dispatched";
        EXPECT_TRUE(h.listener.has(4, L"bodyBuff") || !c.accepted) << c.name;
        if (c.line) {
            EXPECT_TRUE(h.listener.has(1, c.line)) << c.name;
        } else {
            EXPECT_EQ(h.listener.linesAtMost(3), 0) << c.name;
        }
    }
}

TEST(PeerFraming, EncryptedMessagesWithoutAKeyAreDropped) {
    PeerHarness h;
    h.listener.calls = 0;
    std::vector<nByte> body(16, 0);
    std::vector<nByte> message = {0xF3, 0x83};
    message.insert(message.end(), body.begin(), body.end());
    EXPECT_TRUE(h.receive(message));
    EXPECT_EQ(h.listener.calls, 0);
    EXPECT_TRUE(h.listener.has(1, L"type 3 (16 bytes)"));
}

TEST(PeerFraming, InternalResponsesGoToThePeerNotTheListener) {
    PeerHarness h;
    h.listener.calls = 0;
    // Server time answer and an unknown internal code.
    EXPECT_TRUE(h.receive({0xF3, 0x07, 0x01, 0x00, 0x00, 0x2A, 0x00, 0x00}));
    EXPECT_TRUE(h.receive({0xF3, 0x07, 0x09, 0x00, 0x00, 0x2A, 0x00, 0x00}));
    EXPECT_EQ(h.listener.calls, 0);
}
