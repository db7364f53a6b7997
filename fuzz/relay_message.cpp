// Any bytes as one received relay message, routed by a connected peer base
// that holds a fixed payload key (00 .. 1F), so encrypted responses and
// events decrypt and are read. An internal response meets a running key
// exchange. Each message makes at most one listener call; the sanitizers
// catch any read past the body or the decrypted bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/FuzzTarget.h"
#include "tests/relay/support/RecordingEngine.h"

namespace {

class RelayMessageFuzzListener : public RelayKit::Transport::TransportListener {
public:
    void debugOutput(int, const RelayKit::Common::RelayString&) override {}
    void onOperationResponse(const RelayKit::Common::OperationResponse& response) override {
        ++calls;
        response.toString(true, true, true);
    }
    void onStatusChanged(int) override { ++calls; }
    void onEvent(const RelayKit::Common::EventData& event) override {
        ++calls;
        event.toString(true, true);
    }
    int calls = 0;
};

struct RelayMessageFuzzPeer {
    RelayMessageFuzzPeer() : data(&listener, 0), logger(RelayKit::Common::DebugLevel::ALL), engine(data, logger, 0) {
        logger.setListener(&listener);
        for (int i = 0; i < 32; ++i) key[i] = static_cast<RelayKit::Common::nByte>(i);
        // A small private value keeps each exchange quick.
        RelayKit::Transport::Internal::KeyExchange::setPrivateValueSource([] {
            return std::vector<RelayKit::Common::nByte>{0x01, 0x23};
        });
        engine.setState(RelayKit::Transport::Internal::PeerState::CONNECTED);
    }
    RelayMessageFuzzListener listener;
    RelayKit::Transport::Internal::PeerData data;
    RelayKit::Common::Logger logger;
    RecordingEngine engine;
    RelayKit::Common::nByte key[32];
};

RelayMessageFuzzPeer& relayMessageFuzzPeer() {
    static auto* peer = new RelayMessageFuzzPeer;
    return *peer;
}

}  // namespace

KELD_FUZZ_TARGET(relay_message)(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    RelayMessageFuzzPeer& p = relayMessageFuzzPeer();
    p.engine.setState(RelayKit::Transport::Internal::PeerState::CONNECTED);
    p.data.setKey(p.key, false);
    p.data.setEncryptionAvailable(true);
    if (size >= 2 && (data[1] & 0x7F) == 7 && !p.engine.isKeyExchangeRunning()) p.engine.establishEncryption();
    p.engine.sent.clear();
    p.listener.calls = 0;
    p.engine.deserializeOperation(data, static_cast<int>(size));
    if (p.listener.calls > 1) std::abort();
    return 0;
}
