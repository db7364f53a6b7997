#pragma once
// What a relay server is started with: its address and ports, the regions
// it serves, the application it admits and its bounds. Port 0 takes any
// free port; ports() tells the bound ones.

#include <cstdint>
#include <string>
#include <vector>

namespace RelayKit::Server {

struct RelayServerConfig {
    std::string address = "127.0.0.1";
    // What clients are told to connect to; required when `address` is
    // 0.0.0.0.
    std::string publicAddress;
    uint16_t namePort = 5058;
    uint16_t masterPort = 5055;  // region i's master on masterPort + 10 i
    uint16_t gamePort = 5056;
    uint16_t tcpNamePort = 4533;
    uint16_t tcpMasterPort = 4530;
    uint16_t tcpGamePort = 4531;
    bool tcp = true;
    std::vector<std::string> regions = {"us", "usw", "eu", "asia"};
    // Empty: any application id is admitted.
    std::string appId;
    int maxPeers = 1024;
    int logLevel = 2;

    // Bounds.
    int maxMessageSize = 1048576;
    // Bytes queued to a session to be sent or acknowledged; over it the
    // session is closed.
    size_t maxBufferedBytes = 4u << 20;
    // What a UDP session may hold received but not yet handed over (its
    // commands' bytes and records): room for one message of the largest
    // size in fragments. All sessions together hold at most
    // maxHeldBytesTotal. Past either, what cannot be handed over at once is
    // dropped unacknowledged (the sender resends it) and counted.
    size_t maxHeldBytes = (1u << 20) + (256u << 10);
    size_t maxHeldBytesTotal = 64u << 20;
    uint32_t unacknowledgedLimitMs = 10000;
    uint32_t initTimeoutMs = 5000;
    uint32_t silenceTimeoutMs = 10000;
    uint32_t resendMs = 150;
    int datagramsPerStep = 256;
    int messagesPerStep = 64;
    uint32_t tokenLifetimeMs = 3600000;
    uint32_t placeHoldMs = 10000;
    uint32_t statsIntervalMs = 1000;
    uint8_t channelCount = 20;
};

}  // namespace RelayKit::Server
