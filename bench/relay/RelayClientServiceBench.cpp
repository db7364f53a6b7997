// The load-balancing client's service in a room of four exchanging events,
// against the bare relay connection (a test peer) on the same traffic.
// One iteration is one tick of the 30 Hz exchange: each of the four raises
// a 32-byte reliable event, every endpoint is serviced (sending), the
// server steps, every endpoint is serviced again (taking the three events
// of the others and acknowledging). Only the endpoints' service calls are
// timed; the server runs on the benchmark's thread between them, so what
// each endpoint reads is the same from tick to tick.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "relay/client/Client.h"
#include "relay/client/EventCode.h"
#include "relay/client/ParameterCode.h"
#include "tests/relay/support/RelayTestPeer.h"

namespace {

namespace RC = RelayKit::Common;
namespace LB = RelayKit::LoadBalancing;
namespace RS = RelayKit::Server;

constexpr int kServiceRoomSize = 4;
constexpr int kServiceEventBytes = 32;
constexpr RC::nByte kServiceEventCode = 1;

RS::RelayServerConfig serviceBenchConfig() {
    RS::RelayServerConfig config;
    config.namePort = config.masterPort = config.gamePort = 0;
    config.tcp = false;
    config.appId = "skarnveld";
    config.logLevel = 0;
    return config;
}

struct ServiceBenchListener : LB::Listener {
    void onCustomEvent(int, RC::nByte code, const RC::Object&) override {
        if (code == kServiceEventCode) ++received;
    }
    long received = 0;
};

// The four clients through the name server and the master into one room.
struct ClientRoom {
    explicit ClientRoom(RS::RelayServer& server) : server(server) {
        const std::string address = "127.0.0.1:" + std::to_string(server.ports().name);
        for (int i = 0; i < kServiceRoomSize; ++i) {
            clients[static_cast<size_t>(i)] = std::make_unique<LB::Client>(listeners[static_cast<size_t>(i)],
                                                                           "skarnveld", "1.0");
            const std::string name = "p" + std::to_string(i);
            clients[static_cast<size_t>(i)]->connect(LB::AuthenticationValues().setUserID(name.c_str()),
                                                     name.c_str(), address.c_str());
        }
        ready = until([&] { return all(LB::ClientState::InLobby); });
        if (!ready) return;
        LB::RoomOptions options;
        options.setMaxPlayers(kServiceRoomSize);
        ready = clients[0]->opCreateRoom("bench", options) &&
                until([&] { return clients[0]->getState() == LB::ClientState::InRoom; });
        for (int i = 1; ready && i < kServiceRoomSize; ++i)
            ready = clients[static_cast<size_t>(i)]->opJoinRoom("bench") &&
                    until([&] { return clients[static_cast<size_t>(i)]->getState() == LB::ClientState::InRoom; });
        ready = ready && until([&] { return clients[0]->getCurrentRoom().getPlayers().getSize() == kServiceRoomSize; });
    }
    bool all(int state) const {
        for (const auto& c : clients)
            if (c->getState() != state) return false;
        return true;
    }
    template <class Done>
    bool until(Done done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            server.serviceOnce(0);
            for (auto& c : clients) c->service();
        }
        return true;
    }
    void raise(size_t i, const RC::nByte* bytes) {
        clients[i]->opRaiseEvent(true, bytes, kServiceEventBytes, kServiceEventCode);
    }
    void service(size_t i) { clients[i]->service(); }
    long received() const {
        long n = 0;
        for (const auto& l : listeners) n += l.received;
        return n;
    }

    RS::RelayServer& server;
    std::array<ServiceBenchListener, kServiceRoomSize> listeners;
    std::array<std::unique_ptr<LB::Client>, kServiceRoomSize> clients;
    bool ready = false;
};

// The same room of four made by test peers, hop by hop.
struct PeerRoom {
    explicit PeerRoom(RS::RelayServer& server) : net(server) {
        for (int i = 0; i < kServiceRoomSize; ++i) {
            auto& p = peers[static_cast<size_t>(i)];
            p = std::make_unique<RelayTestPeer>(net);
            if (!p->toMaster("us", "p" + std::to_string(i))) return;
            LB::RoomOptions options;
            options.setMaxPlayers(kServiceRoomSize);
            const auto request =
                i == 0 ? LB::buildCreateRoom(RelayTestPeer::text("bench"), options, RC::Hashtable(), LB::Strings())
                       : LB::buildJoinRoom(RelayTestPeer::text("bench"), LB::RoomOptions(), RC::Hashtable(), false,
                                           false, 0, LB::Strings());
            const auto viaMaster = p->request(request);
            if (!viaMaster || viaMaster->returnCode() != 0) return;
            if (!p->toGame(RelayTestPeer::utf8(viaMaster->findParameter(LB::ParameterCode::ADDRESS)))) return;
            const auto joined = p->request(request);
            if (!joined || joined->returnCode() != 0) return;
        }
        for (size_t i = 0; i < peers.size(); ++i)
            peers[i]->eventHook = [this](const RelayTestPeer::Event& e) {
                if (e.code() == kServiceEventCode) ++received_;
            };
        ready = true;
    }
    void raise(size_t i, const RC::nByte* bytes) {
        peers[i]->peer().opRaiseEvent(true, bytes, kServiceEventBytes, kServiceEventCode);
    }
    void service(size_t i) { peers[i]->service(); }
    long received() const { return received_; }

    RelayTestNet net;
    std::array<std::unique_ptr<RelayTestPeer>, kServiceRoomSize> peers;
    long received_ = 0;
    bool ready = false;
};

template <class Room>
void runServiceTicks(benchmark::State& state) {
    RS::RelayServer server(serviceBenchConfig());
    std::string error;
    if (!server.open(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Room room(server);
    if (!room.ready) {
        state.SkipWithError("the four did not reach their room");
        return;
    }
    std::array<RC::nByte, kServiceEventBytes> bytes{};
    const long before = room.received();
    long ticks = 0;
    for (auto _ : state) {
        bytes[0] = static_cast<RC::nByte>(ticks++);
        for (size_t i = 0; i < kServiceRoomSize; ++i) room.raise(i, bytes.data());
        std::chrono::steady_clock::duration spent{};
        for (int pass = 0; pass < 2; ++pass) {
            const auto start = std::chrono::steady_clock::now();
            for (size_t i = 0; i < kServiceRoomSize; ++i) room.service(i);
            spent += std::chrono::steady_clock::now() - start;
            server.serviceOnce(0);
        }
        state.SetIterationTime(std::chrono::duration<double>(spent).count());
    }
    // Each tick every endpoint hears the other three; a tick's events that
    // come a tick late still count.
    const double expected = static_cast<double>(ticks) * kServiceRoomSize * (kServiceRoomSize - 1);
    state.counters["delivered"] = expected > 0 ? static_cast<double>(room.received() - before) / expected : 0;
    state.counters["events_per_tick"] = kServiceRoomSize * (kServiceRoomSize - 1);
}

}  // namespace

static void BM_ClientService_Relay(benchmark::State& state) { runServiceTicks<ClientRoom>(state); }
BENCHMARK(BM_ClientService_Relay)->UseManualTime()->Unit(benchmark::kMicrosecond);

static void BM_PeerService_Relay(benchmark::State& state) { runServiceTicks<PeerRoom>(state); }
BENCHMARK(BM_PeerService_Relay)->UseManualTime()->Unit(benchmark::kMicrosecond);
