// The relay connection's operations over the built-in UDP engine to the
// scripted UDP responder on loopback: each message arrives whole, in order
// on its channel, with the command type and reliability its operation asks
// for. The relay clock stands still, so nothing is resent or pinged and
// what arrives is exactly what the operations queued.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "relay/client/Peer.h"
#include "relay/support/RelayFakeClock.h"
#include "relay/support/UdpResponder.h"

namespace relay_peer_over_udp {

namespace RC = RelayKit::Common;
namespace LB = RelayKit::LoadBalancing;
using RC::nByte;
using Bytes = std::vector<nByte>;

class QuietListener : public RelayKit::Transport::TransportListener {
public:
    void debugOutput(int, const RC::RelayString&) override {}
    void onOperationResponse(const RC::OperationResponse&) override {}
    void onStatusChanged(int) override {}
    void onEvent(const RC::EventData&) override {}
};

// One message as it crossed the wire: its channel, the type and reliable
// bit of its command(s), how many commands carried it and its bytes.
struct WireMessage {
    nByte channel;
    nByte commandType;
    bool reliable;
    int commands;
    Bytes bytes;
    bool operator==(const WireMessage& o) const {
        return channel == o.channel && commandType == o.commandType && reliable == o.reliable &&
               commands == o.commands && bytes == o.bytes;
    }
};

void PrintTo(const WireMessage& m, std::ostream* out) {
    *out << "{channel " << int(m.channel) << ", type " << int(m.commandType) << (m.reliable ? ", reliable" : "")
         << ", " << m.commands << " command(s), " << m.bytes.size() << " bytes:";
    for (size_t i = 0; i < m.bytes.size() && i < 24; ++i) *out << ' ' << std::hex << int(m.bytes[i]) << std::dec;
    *out << (m.bytes.size() > 24 ? " ...}" : "}");
}

// The send commands of one channel in arrival order, a fragment set joined
// into its message.
std::vector<WireMessage> arrivedOn(const std::vector<UdpResponder::UdpCommand>& commands, nByte channel) {
    std::vector<WireMessage> out;
    for (const auto& c : commands) {
        if (c.channelId != channel || c.commandType < 6 || c.commandType > 8) continue;
        if (c.commandType == 8 && c.fragmentNumber > 0 && !out.empty() && out.back().commandType == 8) {
            out.back().reliable = out.back().reliable && c.isReliable();
            ++out.back().commands;
            out.back().bytes.insert(out.back().bytes.end(), c.payload.begin(), c.payload.end());
            continue;
        }
        out.push_back({channel, c.commandType, c.isReliable(), 1, c.payload});
    }
    return out;
}

std::vector<Bytes> takenOn(const UdpResponder& responder, nByte channel) {
    std::vector<Bytes> out;
    for (const auto& [ch, bytes] : responder.messages)
        if (ch == channel) out.push_back(bytes);
    return out;
}

// Services the peer and the responder until `done`; false after ten
// seconds of real time.
bool serviceUntil(LB::Peer& peer, UdpResponder& responder, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        peer.service(true);
        responder.pump();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

TEST(RelayPeerOverUdp, OperationsArriveWithTheirCommandTypeChannelAndBytes) {
    RelayFakeClock clock(1000);
    QuietListener listener;
    UdpResponder responder;
    LB::Peer peer(&listener, 0);
    ASSERT_TRUE(peer.connect(RC::RelayString(responder.address().c_str()), RC::RelayString(L"app")));
    ASSERT_TRUE(serviceUntil(peer, responder, [&] { return peer.getEngine()->isInitialised(); }));
    responder.commands.clear();
    responder.messages.clear();

    const nByte small[3] = {1, 2, 3};
    Bytes large(1500);
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<nByte>(i * 7 + 1);

    ASSERT_TRUE(peer.opJoinLobby());
    ASSERT_TRUE(peer.opRaiseEvent(false, small, 3, 1, LB::RaiseEventOptions(3)));
    // A cache-slice operation goes reliably even when asked otherwise.
    ASSERT_TRUE(peer.opRaiseEvent(false, RC::Object(), 1, LB::RaiseEventOptions(2, 11).setCacheSliceIndex(7)));
    ASSERT_TRUE(peer.opRaiseEvent(true, large.data(), static_cast<int>(large.size()), 1));
    ASSERT_TRUE(peer.opRaiseEvent(false, small, 3, 2, LB::RaiseEventOptions(3)));
    ASSERT_TRUE(peer.opLeaveLobby());
    ASSERT_TRUE(serviceUntil(peer, responder, [&] { return responder.messages.size() >= 6; }));

    const Bytes joinLobby = {0xF3, 0x02, 0xE5, 0x00, 0x00};
    const Bytes leaveLobby = {0xF3, 0x02, 0xE4, 0x00, 0x00};
    const Bytes smallEvent1 = {0xF3, 0x02, 0xFD, 0x00, 0x02, 0xF5, 0x78, 0x00, 0x00,
                               0x00, 0x03, 0x01, 0x02, 0x03, 0xF4, 0x62, 0x01};
    Bytes smallEvent2 = smallEvent1;
    smallEvent2.back() = 0x02;
    const Bytes sliceEvent = {0xF3, 0x02, 0xFD, 0x00, 0x02, 0xF7, 0x62, 0x0B, 0xCD, 0x69, 0x00, 0x00, 0x00, 0x07};
    Bytes largeEvent = {0xF3, 0x02, 0xFD, 0x00, 0x02, 0xF5, 0x78, 0x00, 0x00, 0x05, 0xDC};
    largeEvent.insert(largeEvent.end(), large.begin(), large.end());
    largeEvent.insert(largeEvent.end(), {0xF4, 0x62, 0x01});

    const std::vector<WireMessage> channel0 = {{0, 6, true, 1, joinLobby},
                                               {0, 8, true, 2, largeEvent},
                                               {0, 6, true, 1, leaveLobby}};
    const std::vector<WireMessage> channel2 = {{2, 6, true, 1, sliceEvent}};
    const std::vector<WireMessage> channel3 = {{3, 7, false, 1, smallEvent1}, {3, 7, false, 1, smallEvent2}};
    EXPECT_EQ(arrivedOn(responder.commands, 0), channel0);
    EXPECT_EQ(arrivedOn(responder.commands, 2), channel2);
    EXPECT_EQ(arrivedOn(responder.commands, 3), channel3);
    for (nByte other : {1, 4, 19}) EXPECT_TRUE(arrivedOn(responder.commands, other).empty()) << int(other);

    // The responder's channels hand the messages over in sequence order.
    EXPECT_EQ(responder.messages.size(), 6u);
    EXPECT_EQ(takenOn(responder, 0), (std::vector<Bytes>{joinLobby, largeEvent, leaveLobby}));
    EXPECT_EQ(takenOn(responder, 2), (std::vector<Bytes>{sliceEvent}));
    EXPECT_EQ(takenOn(responder, 3), (std::vector<Bytes>{smallEvent1, smallEvent2}));

    peer.disconnect();
    EXPECT_TRUE(serviceUntil(peer, responder, [&] { return responder.disconnected; }));
}

}  // namespace relay_peer_over_udp
