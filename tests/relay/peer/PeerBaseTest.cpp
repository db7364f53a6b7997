// The peer front end and base over a recording engine: connect and the init
// request, the refusals of opCustom, the round-trip filter, send failures,
// reported states, the statistics text, engine making and lifetime, and the
// region ping results.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "relay/common/ValueObject.h"
#include "relay/peer/PeerHarness.h"
#include "relay/support/RelayFakeClock.h"

using RelayKit::Common::nByte;
using RelayKit::Common::OperationRequest;
using RelayKit::Common::RelayString;
using RelayKit::Common::ValueObject;
using RelayKit::Transport::TransportPeer;
namespace PS = RelayKit::Transport::Internal::PeerState;
namespace SC = RelayKit::Transport::StatusCode;

namespace {

std::wstring peerText(const RelayString& s) { return std::wstring(s.data(), s.length()); }

}  // namespace

TEST(PeerConnect, RefusesBadAddressesAndSecondConnects) {
    UdpFixture fixture(false, UdpFixture::SILENT);
    PeerHarness h;
    EXPECT_FALSE(h.peer->connect(RelayString(L""), RelayString(L"app")));
    EXPECT_TRUE(h.listener.has(1, L"failed: invalid parameters"));
    ASSERT_TRUE(h.connectAndInitialise(fixture));
    EXPECT_EQ(h.listener.statuses, std::vector<int>{SC::CONNECTED});
    EXPECT_EQ(h.engine().serverTimeRequests, 1) << "the init response asks for the server time";
    EXPECT_FALSE(h.peer->connect(RelayString(fixture.address().c_str()), RelayString(L"app")));
    EXPECT_TRUE(h.listener.has(1, L"failed: Peer is already connected!"));
    EXPECT_EQ(h.engine().getState(), PS::CONNECTED);
}

TEST(PeerConnect, InitBytesCarryTheApplicationIdAndTheAddressFamily) {
    const std::vector<nByte> head = {0xF3, 0x00, 0x01, 0x06, 0x03, 0x41, 0x0C, 0x00, 0x00};
    const std::string id36 = "0123456789abcdef0123456789ABCDEFwxyz";
    struct Case {
        const char* name;
        bool ipv6;
        const char* id;
        std::string expectedId;  // bytes 9-40, zero-filled
        nByte byte5;
    } const cases[] = {
        {"empty id", false, "", "Lite", 0x41},
        {"36 characters", false, id36.c_str(), id36.substr(0, 32), 0x41},
        {"over ::1", true, "app", "app", 0xC1},
    };
    for (const Case& c : cases) {
        UdpFixture fixture(c.ipv6, UdpFixture::SILENT);
        PeerHarness h;
        const std::vector<uint8_t> init = h.connectTo(fixture, c.id);
        ASSERT_EQ(init.size(), 41u) << c.name;
        std::vector<nByte> expected = head;
        expected[5] = c.byte5;
        expected.insert(expected.end(), c.expectedId.begin(), c.expectedId.end());
        expected.resize(41, 0);
        EXPECT_EQ(init, expected) << c.name;
        EXPECT_EQ(h.engine().getInitValues().ipv6, c.ipv6) << c.name;
    }
}

TEST(PeerConnect, AShorterIdLeavesNothingOfAnEarlierOne) {
    UdpFixture fixture(false, UdpFixture::SILENT);
    PeerHarness h;
    ASSERT_EQ(h.connectTo(fixture, "a-long-application-identifier").size(), 41u);
    h.peer->disconnect();
    const std::vector<uint8_t> init = h.connectTo(fixture, "ab");
    ASSERT_EQ(init.size(), 41u);
    EXPECT_EQ(init[9], 'a');
    EXPECT_EQ(init[10], 'b');
    EXPECT_EQ(std::vector<uint8_t>(init.begin() + 11, init.end()), std::vector<uint8_t>(30, 0));
}

TEST(PeerConnect, CustomInitDataSendsTheTextRequest) {
    UdpFixture fixture(false, UdpFixture::SILENT);
    PeerHarness h;
    const std::vector<uint8_t> init = h.connectTo(fixture, "app", ValueObject<int>(7));
    const std::string head = "POST /?init=&app=app&clientversion=4.1.12.0&protocol=GpBinaryV16&sid=3 HTTP/1.1\r\nHost: " +
                             fixture.address() + "\r\nContent-Length: 5\r\n\r\n";
    std::vector<uint8_t> expected(head.begin(), head.end());
    for (uint8_t b : {0x69, 0x00, 0x00, 0x00, 0x07}) expected.push_back(b);
    EXPECT_EQ(init, expected);
}

TEST(PeerConnect, CustomInitDataTheEncodingCannotWriteIsRefusedAtConnect) {
    PeerHarness h;
    EXPECT_FALSE(h.peer->connect(RelayString(L"127.0.0.1:9"), RelayString(L"app"),
                                 RelayKit::Common::Object(nullptr, RelayKit::Common::TypeCode::CUSTOM, 90, 0, true)));
    EXPECT_TRUE(h.listener.has(1, L"failed due to a data type, not supported by protocol"));
    EXPECT_EQ(h.engine().getState(), PS::DISCONNECTED);
}

TEST(PeerOperations, RefusalsInTheirOrder) {
    PeerHarness h;
    const OperationRequest request(1);
    struct Case {
        const char* name;
        int state;
        bool encrypt;
        nByte channel;
        const wchar_t* line;
    } const cases[] = {
        {"encrypted before a key, disconnected", PS::DISCONNECTED, true, 0,
         L"failed - exchange keys first to enable encryption!"},
        {"channel 20", PS::CONNECTED, false, 20, L"failed - channelId 20 is out of channel-count bounds 0-19)"},
        {"not connected", PS::CONNECTING, false, 0, L"failed - call Connect() first!"},
        {"not connected, channel 20", PS::DISCONNECTED, false, 20, L"failed - call Connect() first!"},
    };
    for (const Case& c : cases) {
        h.listener.lines.clear();
        h.engine().setState(c.state);
        EXPECT_FALSE(h.peer->opCustom(request, true, c.channel, c.encrypt)) << c.name;
        EXPECT_TRUE(h.listener.has(1, c.line)) << c.name;
        EXPECT_EQ(h.listener.linesAtMost(1), 1) << c.name << ": only the first refusal is logged";
    }
    EXPECT_TRUE(h.engine().sent.empty());
    h.engine().setState(PS::CONNECTED);
    EXPECT_TRUE(h.peer->opCustom(request, true, 19));
}

TEST(PeerRoundTrip, FiltersSamplesAndIgnoresNegativeOnes) {
    PeerHarness h;
    struct Step {
        int sample;
        int roundTrip;
        int variance;
    } const steps[] = {{100, 275, 43}, {-5, 275, 43}, {200, 266, 48}, {266, 266, 36}};
    EXPECT_EQ(h.peer->getRoundTripTime(), 300);
    EXPECT_EQ(h.engine().getRoundTripTimeVariance(), 0);
    for (const Step& s : steps) {
        h.engine().updateRoundTripTimeAndVariance(s.sample);
        EXPECT_EQ(h.engine().getRoundTripTime(), s.roundTrip) << s.sample;
        EXPECT_EQ(h.engine().getRoundTripTimeVariance(), s.variance) << s.sample;
    }
}

TEST(PeerSendFailures, StatusesByStateAndError) {
    struct Case {
        const char* name;
        int state;
        int error;
        std::vector<int> statuses;
        int stateAfter;
    } const cases[] = {
        {"540 connected", PS::CONNECTED, 540, {SC::CONNECTION_BROKEN, SC::DISCONNECTED}, PS::DISCONNECTED},
        {"534 connected", PS::CONNECTED, 534, {SC::CONNECTION_BROKEN, SC::DISCONNECTED}, PS::DISCONNECTED},
        {"7 connected", PS::CONNECTED, 7, {SC::SEND_ERROR}, PS::CONNECTED},
        {"540 while connecting", PS::CONNECTING, 540, {SC::CONNECT_FAILED, SC::DISCONNECTED}, PS::DISCONNECTED},
        {"7 while connecting", PS::CONNECTING, 7, {SC::CONNECT_FAILED, SC::DISCONNECTED}, PS::DISCONNECTED},
        {"no error", PS::CONNECTED, 0, {}, PS::CONNECTED},
    };
    for (const Case& c : cases) {
        PeerHarness h;
        h.engine().setState(c.state);
        h.engine().onSendCompleted(c.error);
        EXPECT_EQ(h.listener.statuses, c.statuses) << c.name;
        EXPECT_EQ(h.engine().getState(), c.stateAfter) << c.name;
    }
}

TEST(PeerState, ReportedStatesAndServerTime) {
    RelayFakeClock clock(5000);
    PeerHarness h;
    struct Case {
        int state;
        bool initialised;
        int reported;
    } const cases[] = {
        {PS::DISCONNECTED, false, 0}, {PS::CONNECTING, false, 1}, {PS::CONNECTED, false, 2},
        {PS::CONNECTED, true, 3},     {PS::DISCONNECTING, true, 4}, {PS::LOST, false, 4},
    };
    for (const Case& c : cases) {
        h.engine().setState(c.state);
        if (c.initialised && !h.engine().isInitialised()) h.engine().initCallback();
        EXPECT_EQ(h.peer->getPeerState(), c.reported) << c.state;
    }
    h.engine().reset();
    EXPECT_EQ(h.peer->getServerTime(), 0);
    h.engine().setServerTime(-4000);
    EXPECT_EQ(h.peer->getServerTime(), 1000);
    h.engine().reset();
    EXPECT_EQ(h.peer->getServerTime(), 0) << "a new connection measures again";
}

TEST(PeerState, ServerTimeWhileDisconnectedIsRefused) {
    PeerHarness h;
    for (int state : {PS::DISCONNECTED, PS::DISCONNECTING}) {
        h.listener.statuses.clear();
        h.engine().setState(state);
        h.peer->fetchServerTimestamp();
        EXPECT_EQ(h.listener.statuses, std::vector<int>{SC::SEND_ERROR}) << state;
    }
    EXPECT_TRUE(h.listener.has(2, L"called in a disconnected state. The relay client can't fetch the servertime while "
                                  L"disconnected and will ignore this call. Please repeat it, when you are connected."));
    EXPECT_TRUE(h.listener.has(2, L"fetchServerTimestamp"));
    EXPECT_EQ(h.engine().serverTimeRequests, 0);
}

TEST(PeerStatistics, VitalStatsBeforeAndAfterReset) {
    RelayFakeClock clock(7000);
    PeerHarness h;
    EXPECT_EQ(peerText(h.peer->vitalStatsToString(false)),
              L"Rtt(variance): 300(0). Ms since last receive: 7000. Stats elapsed: 0sec. Longest delta between Send: "
              L"0ms Dispatch: 0ms. Longest callback OnEv: 0=0ms OnResp: 0=0ms. Calls of Send: 0 Dispatch: 0.");
    const std::wstring all = peerText(h.peer->vitalStatsToString(true));
    EXPECT_NE(all.find(L"Incoming: TotalPacketBytes: 0"), std::wstring::npos) << all;
    EXPECT_NE(all.find(L". Outgoing: TotalPacketBytes: 0"), std::wstring::npos) << all;

    // Nothing is counted before the stopwatch first runs.
    h.receive({0xF3, 0x04, 0x01, 0x00, 0x00});
    h.receive({0xF3, 0x03, 0x01, 0x00, 0x00, 0x2A, 0x00, 0x00});
    EXPECT_EQ(h.engine().getGameLevelStats().getEventCount(), 0);
    EXPECT_EQ(h.engine().getGameLevelStats().getResultCount(), 0);

    h.peer->resetTrafficStats();
    clock.step(2500);
    EXPECT_NE(peerText(h.peer->vitalStatsToString(false)).find(L"Stats elapsed: 2sec. "), std::wstring::npos);
    EXPECT_EQ(h.engine().getIncomingStats().getPackageHeaderSize(), 12);
    // Results and events are counted only while the stopwatch runs.
    h.receive({0xF3, 0x04, 0x01, 0x00, 0x00});
    h.receive({0xF3, 0x03, 0x01, 0x00, 0x00, 0x2A, 0x00, 0x00});
    EXPECT_EQ(h.engine().getGameLevelStats().getEventCount(), 1);
    EXPECT_EQ(h.engine().getGameLevelStats().getResultCount(), 1);
}

TEST(PeerEngines, UnknownProtocolFallsBackToUdpAndKeepsItsEngine) {
    UdpFixture fixture(false, UdpFixture::SILENT);
    PeerHarness h(7);
    EXPECT_EQ(RecordingEngine::askedProtocols(), std::vector<uint8_t>{0});
    EXPECT_TRUE(h.listener.has(1, L"TransportPeer: Unknown ConnectionProtocol: 7. Falling back to UDP."));
    const auto* first = h.peer->getEngine().get();
    ASSERT_FALSE(h.connectTo(fixture, "app").empty());
    EXPECT_EQ(h.peer->getEngine().get(), first);
    EXPECT_EQ(RecordingEngine::askedProtocols().size(), 1u);
    h.peer->setConnectionProtocol(1);
    h.peer->disconnect();
    EXPECT_FALSE(h.peer->connect(RelayString(L""), RelayString(L"app")));
    EXPECT_EQ(RecordingEngine::askedProtocols(), (std::vector<uint8_t>{0, 1}));
}

TEST(PeerEngines, TheBuiltInUdpEngineRefusesOperationsBeforeConnecting) {
    RecordingTransportListener listener;
    TransportPeer::setEngineMaker(nullptr);
    TransportPeer peer(&listener, 0);
    ASSERT_NE(peer.getEngine(), nullptr);
    EXPECT_EQ(peer.getEngine()->getConnectionProtocol(), 0);
    EXPECT_FALSE(peer.opCustom(OperationRequest(1), true));
    EXPECT_EQ(peer.getPeerState(), 0);
    peer.service();
}

TEST(PeerEngines, AListenerReconnectingFromInsideServiceKeepsTheEngineAlive) {
    // Nothing listens: the init datagram is refused and the engine reports
    // 1039 and 1025 from inside service.
    UdpFixture closed(false, UdpFixture::CLOSED);
    UdpFixture other(false, UdpFixture::SILENT);
    PeerHarness h;
    bool reconnected = false;
    h.listener.onStatus = [&](int status) {
        if (status != SC::DISCONNECTED || reconnected) return;
        reconnected = true;
        h.peer->setConnectionProtocol(1);  // the engine is replaced
        h.peer->connect(RelayString(other.address().c_str()), RelayString(L"app"));
    };
    ASSERT_TRUE(h.peer->connect(RelayString(closed.address().c_str()), RelayString(L"app")));
    ASSERT_TRUE(h.serviceUntil([&] { return reconnected; }));
    EXPECT_EQ(RecordingEngine::askedProtocols(), (std::vector<uint8_t>{0, 1}));
    EXPECT_TRUE(h.serviceUntil([&] { return h.engine().getState() == PS::CONNECTING; }));
}

TEST(PeerPing, ResultsArriveInOrderOnTheServicingThread) {
    UdpFixture fixture(false, UdpFixture::ECHO);
    fixture.startThread();
    PeerHarness h;
    int nested = 0;
    bool lockHeld = false;
    h.listener.onPing = [&] {
        // A listener may service the peer from here: the ping lock must be
        // free (taking it again would hang). A ping thread holds it only
        // for an append, so a lock still taken after 200 ms is this thread's.
        bool taken = false;
        for (int i = 0; i < 200 && !taken; ++i) {
            taken = RelayKit::Transport::Internal::pingLock().try_lock();
            if (!taken) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!taken) {
            lockHeld = true;
            return;
        }
        RelayKit::Transport::Internal::pingLock().unlock();
        ++nested;
        h.peer->service(true);
    };
    ASSERT_TRUE(h.peer->pingServer(RelayString(fixture.address().c_str()), 3));
    ASSERT_TRUE(h.serviceUntil([&] { return h.listener.pings.size() >= 3; }));
    EXPECT_EQ(h.listener.pings.size(), 3u);
    EXPECT_FALSE(lockHeld) << "results are reported with the ping lock released";
    EXPECT_EQ(nested, 3);
    const std::string address = fixture.address();
    for (size_t i = 0; i < h.listener.pings.size(); ++i) {
        EXPECT_EQ(h.listener.pings[i].first, std::wstring(address.begin(), address.end()));
        EXPECT_EQ(h.listener.pingThreads[i], std::this_thread::get_id());
    }
}
