#pragma once
// A scripted relay server for the TCP engine's tests: listens on 127.0.0.1
// or ::1, reads what the client sends through a frame reader (frames and
// 5-byte pings), and answers as told: the init frame with a type-1 message,
// pings with 0xF0, its time and the echo, a key exchange by KeyExchange.
// It runs on the test's thread: `pump` reads and answers. It can also send
// responses and events framed, write bytes split at chosen offsets, stay
// silent or close.

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "relay/common/DeSerializer.h"
#include "relay/common/OperationRequest.h"
#include "relay/common/Serializer.h"
#include "relay/common/ValueObject.h"
#include "relay/peer/KeyExchange.h"
#include "relay/peer/PayloadCipher.h"
#include "relay/peer/PeerData.h"
#include "relay/peer/TcpFrameReader.h"
#include "relay/support/SocketFixtures.h"

class TcpResponder {
public:
    using nByte = RelayKit::Common::nByte;
    using Parameters = RelayKit::Common::OperationRequest::Parameters;

    explicit TcpResponder(bool ipv6 = false) : ipv6_(ipv6) {
        listener_ = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        socklen_t length;
        sockaddr_storage address = socket_fixtures::loopbackAddress(ipv6, length);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(listener_, 4);
        port_ = socket_fixtures::boundPort(listener_);
    }
    ~TcpResponder() {
        closeClient();
        if (listener_ >= 0) ::close(listener_);
    }
    TcpResponder(const TcpResponder&) = delete;
    TcpResponder& operator=(const TcpResponder&) = delete;

    std::string address() const { return socket_fixtures::addressText(ipv6_, port_); }
    bool connected() const { return client_ >= 0; }

    // Accepts the client if one waits, then reads what is there and
    // answers it. The number of messages read.
    size_t pump(int waitMs = 0) {
        if (client_ < 0) {
            pollfd entry{listener_, POLLIN, 0};
            if (::poll(&entry, 1, waitMs) <= 0) return 0;
            client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (client_ < 0) return 0;
            int on = 1;
            ::setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
            reader_.reset();
        }
        size_t got = 0;
        for (;;) {
            nByte buffer[65536];
            const ssize_t n = ::recv(client_, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            received.insert(received.end(), buffer, buffer + n);
            int offset = 0;
            while (offset < n) {
                int consumed = 0;
                const nByte* message = nullptr;
                int length = 0;
                const auto result = reader_.feed(buffer + offset, static_cast<int>(n) - offset, consumed, message, length);
                offset += consumed;
                if (result == RelayKit::Transport::Internal::TcpFrameReader::REFUSED) {
                    refused = true;
                    break;
                }
                if (result == RelayKit::Transport::Internal::TcpFrameReader::MESSAGE) {
                    ++got;
                    onMessage(std::vector<nByte>(message, message + length));
                }
            }
        }
        return got;
    }

    // The message behind a frame header, in one send.
    bool sendFramed(const std::vector<nByte>& message) { return writeRaw(frame(message)); }
    bool writeRaw(const std::vector<nByte>& bytes) {
        return client_ >= 0 &&
               ::send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    static std::vector<nByte> frame(const std::vector<nByte>& message) {
        const uint32_t length = static_cast<uint32_t>(message.size() + 7);
        std::vector<nByte> out = {0xFB, static_cast<nByte>(length >> 24), static_cast<nByte>(length >> 16),
                                  static_cast<nByte>(length >> 8), static_cast<nByte>(length), 0x00, 0x01};
        out.insert(out.end(), message.begin(), message.end());
        return out;
    }
    static std::vector<nByte> pingAnswer(uint32_t serverTime, uint32_t clientTime) {
        std::vector<nByte> out = {0xF0};
        for (uint32_t v : {serverTime, clientTime})
            for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<nByte>(v >> shift));
        return out;
    }
    // A response (type 3, or 7 for an internal one) or an event (type 4),
    // its body encrypted under the exchanged key when `encrypt`.
    std::vector<nByte> response(nByte code, short returnCode, const Parameters& parameters, nByte type = 3,
                                bool encrypt = false) const {
        RelayKit::Common::Serializer body;
        writeField(body, &code, 1);
        writeField(body, &returnCode, 2);
        const nByte noMessage = 0x2A;  // a null debug message
        writeField(body, &noMessage, 1);
        writeParameters(body, parameters);
        return message(type, body, encrypt);
    }
    std::vector<nByte> event(nByte code, const Parameters& parameters, bool encrypt = false) const {
        RelayKit::Common::Serializer body;
        writeField(body, &code, 1);
        writeParameters(body, parameters);
        return message(4, body, encrypt);
    }

    void closeClient() {
        if (client_ >= 0) ::close(client_);
        client_ = -1;
    }

    bool answerInit = true;
    bool answerPings = true;
    uint32_t serverTime = 1000000;
    // Every byte received.
    std::vector<nByte> received;
    // Frame bodies received in order (the init request first).
    std::vector<std::vector<nByte>> messages;
    // The client times of the pings received.
    std::vector<uint32_t> pings;
    // The key of a finished exchange.
    std::vector<nByte> key;
    bool refused = false;

private:
    // The serializer writes raw fields only into reserved room.
    static void writeField(RelayKit::Common::Serializer& body, const void* bytes, unsigned int n) {
        body.reserve(n);
        body.writeReversed(bytes, n);
    }
    static void writeParameters(RelayKit::Common::Serializer& body, const Parameters& parameters) {
        const short count = static_cast<short>(parameters.getSize());
        writeField(body, &count, 2);
        const auto& keys = parameters.keys();
        for (unsigned int i = 0; i < parameters.getSize(); ++i) {
            const nByte k = RelayKit::Common::ValueObject<nByte>(keys[i]).getValueCopy();
            writeField(body, &k, 1);
            body.push(parameters.getHashtable()[i]);
        }
    }
    std::vector<nByte> message(nByte type, const RelayKit::Common::Serializer& body, bool encrypt) const {
        std::vector<nByte> out = {0xF3, static_cast<nByte>(encrypt ? type | 0x80 : type)};
        if (!encrypt) {
            out.insert(out.end(), body.getData(), body.getData() + body.getSize());
        } else {
            RelayKit::Transport::Internal::PayloadCipher::encrypt(body.getData(), static_cast<int>(body.getSize()),
                                                                  key.data(), out);
        }
        return out;
    }
    void onMessage(const std::vector<nByte>& message) {
        if (message[0] == 0xF0) {
            const uint32_t clientTime = (uint32_t(message[1]) << 24) | (uint32_t(message[2]) << 16) |
                                        (uint32_t(message[3]) << 8) | message[4];
            pings.push_back(clientTime);
            if (answerPings) writeRaw(pingAnswer(serverTime, clientTime));
            return;
        }
        messages.push_back(message);
        if (messages.size() == 1) {
            if (answerInit) sendFramed({0xF3, 0x01});
            return;
        }
        // An internal operation 0: the client's half of a key exchange.
        if (message.size() > 2 && message[1] == 0x06 && message[2] == 0x00) answerKeyExchange(message);
    }
    void answerKeyExchange(const std::vector<nByte>& message) {
        RelayKit::Common::DeSerializer reader(message.data() + 3, static_cast<unsigned int>(message.size() - 3));
        reader.popShort();
        reader.popByte();
        RelayKit::Common::Object value;
        if (!reader.popObject(value)) return;
        const RelayKit::Common::ValueObject<const nByte*> clientValue(value);
        RelayKit::Transport::Internal::KeyExchange exchange;
        if (!exchange.generate()) return;
        std::vector<nByte> derived(32);
        if (!exchange.deriveKey(clientValue.getValueAddress(), clientValue.getSize(), derived.data())) return;
        Parameters parameters;
        const std::vector<nByte>& own = exchange.getPublicValue();
        parameters.put(1, RelayKit::Common::ValueObject<const nByte*>(own.data(), static_cast<int>(own.size())));
        sendFramed(response(0, 0, parameters, 7));
        key = derived;
    }

    bool ipv6_;
    int listener_ = -1;
    int client_ = -1;
    uint16_t port_ = 0;
    RelayKit::Transport::Internal::TcpFrameReader reader_{
        RelayKit::Transport::Internal::PeerData::MAX_INCOMING_MESSAGE_SIZE,
        RelayKit::Transport::Internal::TcpFrameReader::PING_REQUEST_SIZE};
};
