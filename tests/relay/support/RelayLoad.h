#pragma once
// A load run against our relay server: peers in rooms of a few players,
// each raising a small event (its number and send time inside) to the
// others of its room at a fixed rate; every receiver checks each sender's
// numbers come once and in order and records the latency. Sizes are
// parameters: small in the tests, full size in the benchmark.

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "relay/client/ParameterCode.h"
#include "relay/common/RelayTime.h"
#include "RelayTestPeer.h"

struct RelayLoadSettings {
    int peers = 40;
    int roomSize = 4;
    int hz = 30;
    int milliseconds = 3000;
    int payloadBytes = 100;
};

struct RelayLoadResult {
    bool ready = false;  // every peer reached its room
    uint64_t sent = 0;
    uint64_t received = 0;
    uint64_t expected = 0;
    uint64_t outOfOrder = 0;
    std::vector<uint32_t> latencies;
    double seconds = 0;

    uint64_t lost() const { return expected > received ? expected - received : 0; }
    uint32_t percentile(double p) {
        if (latencies.empty()) return 0;
        std::sort(latencies.begin(), latencies.end());
        return latencies[std::min(latencies.size() - 1, static_cast<size_t>(p * static_cast<double>(latencies.size())))];
    }
};

inline RelayLoadResult runRelayLoad(RelayTestNet& net, const RelayLoadSettings& settings) {
    namespace RC = RelayKit::Common;
    namespace LB = RelayKit::LoadBalancing;
    RelayLoadResult result;
    std::vector<std::unique_ptr<RelayTestPeer>> peers;
    // Per receiver: each sender's last number.
    std::vector<std::map<int, uint32_t>> last(static_cast<size_t>(settings.peers));
    for (int i = 0; i < settings.peers; ++i) {
        peers.push_back(std::make_unique<RelayTestPeer>(net));
        RelayTestPeer& p = *peers.back();
        if (!p.toMaster("us", "load" + std::to_string(i))) return result;
        const std::string room = "load" + std::to_string(i / settings.roomSize);
        const auto request = i % settings.roomSize == 0
                                 ? LB::buildCreateRoom(RelayTestPeer::text(room), LB::RoomOptions(), RC::Hashtable(), LB::Strings())
                                 : LB::buildJoinRoom(RelayTestPeer::text(room), LB::RoomOptions(), RC::Hashtable(), false,
                                                     false, 0, LB::Strings());
        const auto viaMaster = p.request(request);
        if (!viaMaster || viaMaster->returnCode() != 0) return result;
        if (!p.toGame(RelayTestPeer::utf8(viaMaster->findParameter(LB::ParameterCode::ADDRESS)))) return result;
        const auto joined = p.request(request);
        if (!joined || joined->returnCode() != 0) return result;
        auto& mine = last[static_cast<size_t>(i)];
        p.eventHook = [&result, &mine](const RelayTestPeer::Event& e) {
            if (e.code() != 1) return;
            const RC::Object data = e.findParameter(LB::ParameterCode::EVENT_DATA);
            if (data.getSize() < 8) return;
            const auto* bytes = static_cast<const RC::nByte*>(data.getData());
            uint32_t number = 0;
            uint32_t sentAt = 0;
            std::memcpy(&number, bytes, 4);
            std::memcpy(&sentAt, bytes + 4, 4);
            const int sender = RelayTestPeer::intOf(e.findParameter(LB::ParameterCode::PLAYER_NUMBER));
            uint32_t& seen = mine[sender];
            if (number != seen + 1) ++result.outOfOrder;
            seen = number;
            ++result.received;
            result.latencies.push_back(RC::getTimeMs() - sentAt);
        };
    }
    result.ready = true;
    std::vector<RC::nByte> payload(static_cast<size_t>(std::max(8, settings.payloadBytes)));
    const auto start = std::chrono::steady_clock::now();
    const auto period = std::chrono::microseconds(1000000 / settings.hz);
    const int ticks = settings.milliseconds * settings.hz / 1000;
    const int others = settings.roomSize - 1;
    for (int tick = 1; tick <= ticks; ++tick) {
        const uint32_t number = static_cast<uint32_t>(tick);
        for (auto& p : peers) {
            const uint32_t now = RC::getTimeMs();
            std::memcpy(payload.data(), &number, 4);
            std::memcpy(payload.data() + 4, &now, 4);
            p->peer().opCustom(LB::buildRaiseEvent(RC::ValueObject<const RC::nByte*>(payload.data(),
                                                                                     static_cast<int>(payload.size())),
                                                   1, LB::RaiseEventOptions()),
                               true);
            ++result.sent;
        }
        result.expected += static_cast<uint64_t>(settings.peers) * static_cast<uint64_t>(others);
        const auto due = start + period * tick;
        do {
            net.pump();
        } while (std::chrono::steady_clock::now() < due);
    }
    net.until([&] { return result.received >= result.expected; }, 5000);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (auto& p : peers) p->eventHook = nullptr;
    return result;
}
