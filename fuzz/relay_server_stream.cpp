// Any bytes as a TCP stream to our relay server's game server: a socket
// pair, one end served as a TCP session, the input written to the other in
// pieces whose sizes the first byte picks, a service step after each. The
// server's answers are read and dropped; the session stays within its
// buffer bound, and a refused frame ends it.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzTarget.h"
#include "relay/server/RelayServer.h"

KELD_FUZZ_TARGET(relay_server_stream)(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 16) return 0;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0) return 0;
    RelayKit::Server::RelayServerConfig config;
    config.logLevel = 0;
    config.regions = {"us"};
    // A small limit keeps refused lengths within the fuzzer's reach.
    config.maxMessageSize = 4096;
    RelayKit::Server::RelayServer server(config);
    sockaddr_storage from{};
    from.ss_family = AF_UNIX;
    if (!server.adoptStream(2, pair[0], from)) {
        ::close(pair[1]);
        return 0;
    }
    const size_t piece = 1 + data[0] % 97;
    size_t at = 1;
    uint8_t sink[4096];
    while (at < size) {
        const size_t take = piece < size - at ? piece : size - at;
        if (::send(pair[1], data + at, take, MSG_NOSIGNAL) <= 0) break;
        at += take;
        server.serviceOnce(-1);
        while (::recv(pair[1], sink, sizeof sink, 0) > 0) {
        }
        if (server.bufferedBytes() > config.maxBufferedBytes + 65536) std::abort();
        if (server.sessionCount() > 1) std::abort();
    }
    ::close(pair[1]);
    // What is left is read a step's budget at a time; the end follows it.
    for (int step = 0; step < 1000 && server.sessionCount() != 0; ++step) server.serviceOnce(-1);
    if (server.sessionCount() != 0) std::abort();
    return 0;
}
