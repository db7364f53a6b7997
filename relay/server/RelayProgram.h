#pragma once
// The program keld_relay: its options, its first line naming every bound
// port, its service loop and its ending on SIGINT or SIGTERM (DISCONNECT to
// every session, the counters printed, exit 0). A bad argument exits 2, a
// port that cannot be bound 1.

#include <atomic>
#include <cstdio>
#include <string>

#include "relay/server/RelayServerConfig.h"

namespace RelayKit::Server {

struct ProgramOptions {
    RelayServerConfig config;
    int statsSeconds = 0;  // counters printed every S seconds; 0 never
    // The STUN answer for the relay client's puncher (StunResponder).
    bool stun = true;
    uint16_t stunPort = 3478;
};

enum class ParseResult { Run, Help, Version, Bad };

ParseResult parseArguments(int argc, const char* const* argv, ProgramOptions& options, std::string& message);
const char* helpText();
const char* versionText();

// Runs until `stop` is set; the exit code.
int runRelay(int argc, const char* const* argv, std::FILE* out, std::FILE* err, const std::atomic<bool>& stop);
// The program: SIGINT and SIGTERM end the loop.
int relayMain(int argc, const char* const* argv);

}  // namespace RelayKit::Server
