#include "relay/server/RelayProgram.h"

#include <arpa/inet.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "relay/common/RelayTime.h"
#include "relay/peer/ApplicationId.h"
#include "relay/server/RelayServer.h"
#include "relay/server/StunResponder.h"

namespace RelayKit::Server {

namespace {

bool readPort(const char* text, uint16_t& port) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno || !end || *end || end == text || value < 0 || value > 65535) return false;
    port = static_cast<uint16_t>(value);
    return true;
}

bool readInt(const char* text, int low, int high, int& out) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno || !end || *end || end == text || value < low || value > high) return false;
    out = static_cast<int>(value);
    return true;
}

// Only numeric addresses are bound (no name look-up).
bool isNumericAddress(const std::string& text) {
    in6_addr any{};
    return ::inet_pton(AF_INET, text.c_str(), &any) == 1 || ::inet_pton(AF_INET6, text.c_str(), &any) == 1;
}

std::atomic<bool> signalled{false};

void onSignal(int) { signalled = true; }

void printCounters(std::FILE* out, const RelayServer& server, const StunResponder& stun) {
    const RelayServer::Counters c = server.counters();
    std::fprintf(out, "counters: datagrams %llu handled %llu messages in %llu out %llu sessions opened %llu closed %llu",
                 static_cast<unsigned long long>(c.datagrams), static_cast<unsigned long long>(c.handled),
                 static_cast<unsigned long long>(c.messagesIn), static_cast<unsigned long long>(c.messagesOut),
                 static_cast<unsigned long long>(c.sessionsOpened), static_cast<unsigned long long>(c.sessionsClosed));
    for (size_t i = 0; i < kDropReasonCount; ++i)
        if (c.drops[i])
            std::fprintf(out, " %s %llu", dropReasonName(static_cast<DropReason>(i)),
                         static_cast<unsigned long long>(c.drops[i]));
    if (stun.socket() >= 0)
        std::fprintf(out, " stun answered %llu dropped %llu", static_cast<unsigned long long>(stun.counters().answered),
                     static_cast<unsigned long long>(stun.counters().dropped));
    std::fprintf(out, "\n");
    std::fflush(out);
}

}  // namespace

const char* helpText() {
    return "usage: keld_relay [options]\n"
           "  --address A          the numeric IPv4 or IPv6 address to bind (127.0.0.1)\n"
           "  --public-address A   the address clients are told (needed with 0.0.0.0)\n"
           "  --name-port P        the name server's UDP port (5058)\n"
           "  --master-port P      region 0's master UDP port, region i on P + 10 i (5055)\n"
           "  --game-port P        the game server's UDP port (5056)\n"
           "  --tcp-name-port P    the name server's TCP port (4533)\n"
           "  --tcp-master-port P  region 0's master TCP port (4530)\n"
           "  --tcp-game-port P    the game server's TCP port (4531)\n"
           "  --no-tcp             no TCP ports\n"
           "  --stun-port P        the STUN answer's UDP port, for direct connections (3478)\n"
           "  --no-stun            no STUN answer\n"
           "  --regions LIST       region codes, comma-separated (us,usw,eu,asia)\n"
           "  --app-id ID          the only application admitted, 8-4-4-4-12 hexadecimal digits\n"
           "                       (any by default)\n"
           "  --max-peers N        sessions at most (1024)\n"
           "  --stats S            print the counters every S seconds\n"
           "  --log-level L        0 fatal .. 4 all (2)\n"
           "  --help               this text\n"
           "  --version            the version\n"
           "Port 0 takes any free port; the first line names every bound port.\n";
}

const char* versionText() { return "keld_relay 1.0\n"; }

ParseResult parseArguments(int argc, const char* const* argv, ProgramOptions& options, std::string& message) {
    RelayServerConfig& c = options.config;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") return ParseResult::Help;
        if (arg == "--version") return ParseResult::Version;
        if (arg == "--no-tcp") {
            c.tcp = false;
            continue;
        }
        if (arg == "--no-stun") {
            options.stun = false;
            continue;
        }
        if (i + 1 >= argc) {
            message = arg.rfind("--", 0) == 0 ? arg + " needs a value" : "unknown argument " + arg;
            return ParseResult::Bad;
        }
        const char* value = argv[++i];
        bool ok = true;
        if (arg == "--address") {
            c.address = value;
            ok = isNumericAddress(c.address);
        } else if (arg == "--public-address")
            c.publicAddress = value;
        else if (arg == "--name-port")
            ok = readPort(value, c.namePort);
        else if (arg == "--master-port")
            ok = readPort(value, c.masterPort);
        else if (arg == "--game-port")
            ok = readPort(value, c.gamePort);
        else if (arg == "--tcp-name-port")
            ok = readPort(value, c.tcpNamePort);
        else if (arg == "--tcp-master-port")
            ok = readPort(value, c.tcpMasterPort);
        else if (arg == "--tcp-game-port")
            ok = readPort(value, c.tcpGamePort);
        else if (arg == "--stun-port")
            ok = readPort(value, options.stunPort);
        else if (arg == "--regions") {
            c.regions.clear();
            std::stringstream list(value);
            std::string region;
            while (std::getline(list, region, ','))
                if (!region.empty()) c.regions.push_back(region);
            ok = !c.regions.empty() && c.regions.size() <= 100;
        } else if (arg == "--app-id") {
            c.appId = value;
            ok = Transport::isApplicationId(c.appId);
        }
        else if (arg == "--max-peers")
            ok = readInt(value, 1, 65000, c.maxPeers);
        else if (arg == "--stats")
            ok = readInt(value, 0, 86400, options.statsSeconds);
        else if (arg == "--log-level")
            ok = readInt(value, 0, 4, c.logLevel);
        else {
            message = "unknown option " + arg;
            return ParseResult::Bad;
        }
        if (!ok) {
            message = "bad value for " + arg + ": " + value;
            return ParseResult::Bad;
        }
    }
    // Region i's master sits 10 i above the first.
    if (c.masterPort && c.masterPort + 10 * (c.regions.size() - 1) > 65535) {
        message = "--master-port leaves no room for every region";
        return ParseResult::Bad;
    }
    if ((c.address == "0.0.0.0" || c.address == "::") && c.publicAddress.empty()) {
        message = "--address " + c.address + " needs --public-address";
        return ParseResult::Bad;
    }
    return ParseResult::Run;
}

int runRelay(int argc, const char* const* argv, std::FILE* out, std::FILE* err, const std::atomic<bool>& stop) {
    ProgramOptions options;
    std::string message;
    switch (parseArguments(argc, argv, options, message)) {
    case ParseResult::Help: std::fputs(helpText(), out); return 0;
    case ParseResult::Version: std::fputs(versionText(), out); return 0;
    case ParseResult::Bad:
        std::fprintf(err, "keld_relay: %s (--help lists the options)\n", message.c_str());
        return 2;
    case ParseResult::Run: break;
    }
    RelayServer server(options.config);
    if (!server.open(message)) {
        std::fprintf(err, "keld_relay: cannot bind %s\n", message.c_str());
        return 1;
    }
    StunResponder stun;
    if (options.stun && !stun.open(options.config.address, options.stunPort, message)) {
        std::fprintf(err, "keld_relay: cannot bind %s\n", message.c_str());
        return 1;
    }
    const RelayServer::Ports ports = server.ports();
    std::fprintf(out, "keld_relay: udp name %u", ports.name);
    for (size_t i = 0; i < ports.masters.size(); ++i)
        std::fprintf(out, " master %s %u", options.config.regions[i].c_str(), ports.masters[i]);
    std::fprintf(out, " game %u", ports.game);
    if (options.config.tcp) {
        std::fprintf(out, " tcp name %u", ports.tcpName);
        for (size_t i = 0; i < ports.tcpMasters.size(); ++i)
            std::fprintf(out, " master %s %u", options.config.regions[i].c_str(), ports.tcpMasters[i]);
        std::fprintf(out, " game %u", ports.tcpGame);
    }
    if (options.stun) std::fprintf(out, " stun %u", stun.port());
    std::fprintf(out, "\n");
    std::fflush(out);
    uint32_t lastStats = Common::getTimeMs();
    while (!stop) {
        server.serviceOnce(5);
        stun.serviceOnce(0);
        const uint32_t now = Common::getTimeMs();
        if (options.statsSeconds > 0 && now - lastStats >= static_cast<uint32_t>(options.statsSeconds) * 1000u) {
            lastStats = now;
            printCounters(out, server, stun);
        }
    }
    server.disconnectAll();
    printCounters(out, server, stun);
    return 0;
}

int relayMain(int argc, const char* const* argv) {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    return runRelay(argc, argv, stdout, stderr, signalled);
}

}  // namespace RelayKit::Server
