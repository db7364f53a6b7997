// Any bytes as a TCP stream from the relay server: cut into reads of
// varying sizes (the first byte picks them), reassembled by the frame
// reader, and every message handed over goes through a connected TCP
// engine's receive and dispatch. The engine holds a fixed payload key
// (00 .. 1F), so encrypted bodies decrypt and are read. No message may
// exceed the limit, and nothing may be handed over after a refused length.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/FuzzTarget.h"
#include "relay/peer/TPeer.h"
#include "relay/peer/TcpFrameReader.h"

namespace {

class RelayTcpFuzzListener : public RelayKit::Transport::TransportListener {
public:
    void debugOutput(int, const RelayKit::Common::RelayString&) override {}
    void onOperationResponse(const RelayKit::Common::OperationResponse& response) override {
        response.toString(true, true, true);
    }
    void onStatusChanged(int) override {}
    void onEvent(const RelayKit::Common::EventData& event) override { event.toString(true, true); }
};

class RelayTcpFuzzEngine : public RelayKit::Transport::Internal::TPeer {
public:
    using TPeer::TPeer;
    void connectForFuzzing() {
        reset();
        state_ = RelayKit::Transport::Internal::PeerState::CONNECTED;
    }
};

// A small limit keeps the refused lengths within reach of the fuzzer.
constexpr int kRelayTcpFuzzLimit = 4096;

struct RelayTcpFuzzPeer {
    RelayTcpFuzzPeer() : data(&listener, 0), logger(RelayKit::Common::DebugLevel::ALL), engine(data, logger) {
        logger.setListener(&listener);
        for (int i = 0; i < 32; ++i) key[i] = static_cast<RelayKit::Common::nByte>(i);
        data.setMaxIncomingMessageSize(kRelayTcpFuzzLimit);
    }
    RelayTcpFuzzListener listener;
    RelayKit::Transport::Internal::PeerData data;
    RelayKit::Common::Logger logger;
    RelayTcpFuzzEngine engine;
    RelayKit::Common::nByte key[32];
};

RelayTcpFuzzPeer& relayTcpFuzzPeer() {
    static auto* peer = new RelayTcpFuzzPeer;
    return *peer;
}

}  // namespace

KELD_FUZZ_TARGET(relay_tcp_frames)(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 16) return 0;
    using RelayKit::Transport::Internal::TcpFrameReader;
    RelayTcpFuzzPeer& p = relayTcpFuzzPeer();
    p.engine.connectForFuzzing();
    p.data.setKey(p.key, false);
    p.data.setEncryptionAvailable(true);
    TcpFrameReader reader(kRelayTcpFuzzLimit);
    static const int pieces[8] = {1, 2, 3, 5, 7, 9, 64, 4096};
    const uint8_t pick = data[0];
    bool refused = false;
    size_t from = 1;
    for (int turn = 0; from < size; ++turn) {
        const size_t piece = static_cast<size_t>(pieces[(pick >> (turn % 6)) & 7]);
        const int length = static_cast<int>(piece < size - from ? piece : size - from);
        int offset = 0;
        while (offset < length) {
            int consumed = 0;
            const RelayKit::Common::nByte* message = nullptr;
            int messageLength = 0;
            const auto result = reader.feed(data + from + offset, length - offset, consumed, message, messageLength);
            if (consumed <= 0 && result != TcpFrameReader::MESSAGE) std::abort();
            offset += consumed;
            if (result == TcpFrameReader::REFUSED) refused = true;
            if (result != TcpFrameReader::MESSAGE) continue;
            if (refused || messageLength > kRelayTcpFuzzLimit) std::abort();
            std::vector<RelayKit::Common::nByte> copy(message, message + messageLength);
            p.engine.onReceiveData(copy.data(), messageLength, 0);
            while (p.engine.dispatchIncomingCommands()) {
            }
        }
        from += static_cast<size_t>(length);
    }
    p.engine.clearAllQueues();
    return 0;
}
