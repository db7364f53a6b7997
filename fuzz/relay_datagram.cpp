// Any bytes as datagrams from the relay server: the input is cut into
// datagrams by 2-byte big-endian length prefixes, and each goes through the
// receive of a UDP engine in state 3 without a socket, followed by its
// dispatch until nothing is left. The first byte picks the form: bit 0 a
// CRC (the field is inserted behind the header and filled in), else plain;
// bit 1 every log line formatted (costly), else those of level 3 and below.
// Bytes 8-11 are set to the engine's challenge so the parser is reached. No
// message handed over may exceed the limit, and the relay pool must not
// keep growing.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/FuzzTarget.h"
#include "relay/common/MemoryPoolManager.h"
#include "relay/peer/UdpPeer.h"
#include "relay/peer/UdpWire.h"

namespace {

class RelayDatagramFuzzListener : public RelayKit::Transport::TransportListener {
public:
    void debugOutput(int, const RelayKit::Common::RelayString&) override {}
    void onOperationResponse(const RelayKit::Common::OperationResponse& response) override {
        response.toString(true, true, true);
    }
    void onStatusChanged(int) override {}
    void onEvent(const RelayKit::Common::EventData& event) override { event.toString(true, true); }
};

// A small limit keeps the refused fragment totals within reach.
constexpr int kRelayDatagramFuzzLimit = 8192;

class RelayDatagramFuzzEngine : public RelayKit::Transport::Internal::UdpPeer {
public:
    using UdpPeer::UdpPeer;
    void connectForFuzzing() {
        reset();
        state_ = RelayKit::Transport::Internal::PeerState::CONNECTED;
    }
    bool deserializeOperation(const RelayKit::Common::nByte* bytes, int length) override {
        if (length > data_.getMaxIncomingMessageSize()) std::abort();
        return UdpPeer::deserializeOperation(bytes, length);
    }
};

struct RelayDatagramFuzzPeer {
    RelayDatagramFuzzPeer() : data(&listener, 0), logger(RelayKit::Common::DebugLevel::ALL), engine(data, logger) {
        logger.setListener(&listener);
        data.setMaxIncomingMessageSize(kRelayDatagramFuzzLimit);
    }
    RelayDatagramFuzzListener listener;
    RelayKit::Transport::Internal::PeerData data;
    RelayKit::Common::Logger logger;
    RelayDatagramFuzzEngine engine;
};

RelayDatagramFuzzPeer& relayDatagramFuzzPeer() {
    static auto* peer = new RelayDatagramFuzzPeer;
    return *peer;
}

}  // namespace

KELD_FUZZ_TARGET(relay_datagram)(const uint8_t* data, size_t size) {
    namespace W = RelayKit::Transport::Internal::UdpWire;
    if (size < 1 || size > 1 << 16) return 0;
    RelayDatagramFuzzPeer& p = relayDatagramFuzzPeer();
    p.engine.connectForFuzzing();
    const bool crc = (data[0] & 1) != 0;
    p.logger.setDebugLevel((data[0] & 2) ? RelayKit::Common::DebugLevel::ALL : RelayKit::Common::DebugLevel::INFO);
    size_t from = 1;
    std::vector<uint8_t> datagram;
    while (from + 2 <= size) {
        size_t length = (static_cast<size_t>(data[from]) << 8) | data[from + 1];
        from += 2;
        if (length > size - from) length = size - from;
        datagram.assign(data + from, data + from + length);
        from += length;
        if (datagram.size() >= static_cast<size_t>(W::HEADER_SIZE)) {
            W::writeUint32(datagram.data() + 8, p.engine.getChallenge());
            if (crc) {
                datagram.insert(datagram.begin() + W::HEADER_SIZE, 4, 0);
                datagram[2] = W::FLAGS_CRC;
                W::sealCrc(datagram.data(), static_cast<int>(datagram.size()));
            }
        }
        if (datagram.size() > static_cast<size_t>(W::MTU)) datagram.resize(W::MTU);
        p.engine.onReceiveData(datagram.data(), static_cast<int>(datagram.size()), 0);
        while (p.engine.dispatchIncomingCommands()) {
        }
    }
    // Everything a run left is dropped with the next reset; what the relay
    // pool holds meanwhile stays bounded.
    if (RelayKit::Common::MemoryManagement::Internal::MemoryPoolManager::instance().liveBlockCount() > 100000) std::abort();
    return 0;
}
