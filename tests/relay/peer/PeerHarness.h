#pragma once
// A TransportPeer over RecordingEngines and a listener that records every
// callback, for the peer base's tests. The harness installs the recording
// maker and restores the built-in maker, the private value source and the
// clock hooks it touched when it goes.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "relay/peer/KeyExchange.h"
#include "relay/peer/TransportPeer.h"
#include "relay/support/RecordingEngine.h"
#include "relay/support/SocketFixtures.h"

class RecordingTransportListener : public RelayKit::Transport::TransportListener {
public:
    void debugOutput(int level, const RelayKit::Common::RelayString& line) override {
        lines.emplace_back(level, std::wstring(line.data(), line.length()));
    }
    void onOperationResponse(const RelayKit::Common::OperationResponse& response) override {
        responses.push_back(response);
        ++calls;
    }
    void onStatusChanged(int statusCode) override {
        statuses.push_back(statusCode);
        ++calls;
        if (onStatus) onStatus(statusCode);
    }
    void onEvent(const RelayKit::Common::EventData& event) override {
        events.push_back(event);
        ++calls;
    }
    void onPingResponse(const RelayKit::Common::RelayString& address, unsigned int result) override {
        pings.emplace_back(std::wstring(address.data(), address.length()), result);
        pingThreads.push_back(std::this_thread::get_id());
        ++calls;
        if (onPing) onPing();
    }

    bool has(int level, const std::wstring& text) const {
        for (const auto& [l, line] : lines)
            if (l == level && line.find(text) != std::wstring::npos) return true;
        return false;
    }
    int linesAtMost(int level) const {
        int n = 0;
        for (const auto& entry : lines) n += entry.first <= level;
        return n;
    }

    std::vector<std::pair<int, std::wstring>> lines;
    std::vector<int> statuses;
    std::vector<RelayKit::Common::OperationResponse> responses;
    std::vector<RelayKit::Common::EventData> events;
    std::vector<std::pair<std::wstring, unsigned int>> pings;
    std::vector<std::thread::id> pingThreads;
    int calls = 0;
    std::function<void(int)> onStatus;
    std::function<void()> onPing;
};

class PeerHarness {
public:
    explicit PeerHarness(uint8_t protocol = 0) {
        RelayKit::Transport::TransportPeer::setEngineMaker(&RecordingEngine::make);
        RecordingEngine::askedProtocols().clear();
        peer = std::make_unique<RelayKit::Transport::TransportPeer>(&listener, protocol);
    }
    ~PeerHarness() {
        peer.reset();
        RelayKit::Transport::TransportPeer::setEngineMaker(nullptr);
        RelayKit::Transport::Internal::KeyExchange::setPrivateValueSource(nullptr);
    }
    PeerHarness(const PeerHarness&) = delete;
    PeerHarness& operator=(const PeerHarness&) = delete;

    RecordingEngine& engine() { return static_cast<RecordingEngine&>(*peer->getEngine()); }
    RelayKit::Transport::Internal::PeerData& data() { return peer->getPeerData(); }

    // Services the peer until `done` holds, at most about five seconds of
    // real time (sockets, the resolution and ping threads run for real).
    bool serviceUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            peer->service(true);
            if (done()) break;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    // Connects to the fixture and returns the init request it received
    // (empty when none came).
    std::vector<uint8_t> connectTo(UdpFixture& fixture, const char* applicationId,
                                   const RelayKit::Common::Object& custom = RelayKit::Common::Object()) {
        if (!peer->connect(RelayKit::Common::RelayString(fixture.address().c_str()),
                           RelayKit::Common::RelayString(applicationId), custom))
            return {};
        if (!serviceUntil([&] { return engine().getState() == RelayKit::Transport::Internal::PeerState::CONNECTING; }))
            return {};
        auto got = fixture.pump(2000);
        return got.empty() ? std::vector<uint8_t>() : got.front();
    }

    // Connects and answers the init request: state 3, initialised.
    bool connectAndInitialise(UdpFixture& fixture) {
        if (connectTo(fixture, "app").empty()) return false;
        fixture.sendToPeer({0xF3, 0x01});
        return serviceUntil([&] { return engine().isInitialised(); });
    }

    // Routes one message as if it had arrived.
    bool receive(const std::vector<uint8_t>& message) {
        return engine().deserializeOperation(message.data(), static_cast<int>(message.size()));
    }

    RecordingTransportListener listener;
    std::unique_ptr<RelayKit::Transport::TransportPeer> peer;
};
