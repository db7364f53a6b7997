// The program keld_relay: its options and exit codes run in-process; the
// first line naming the ports a hop then uses, and SIGTERM ending it with 0,
// from the built program in a process of its own.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "RelayProgramPath.h"
#include "relay/server/RelayProgram.h"
#include "relay/server/ServerFixture.h"
#include "relay/support/SocketFixtures.h"

namespace relay_program {

using namespace relay_server_fixture;

// An id of the build setting's form.
constexpr const char* kProgramAppId = "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9";

struct ProgramRun {
    int code = -1;
    std::string out;
    std::string err;
};

std::string readAll(std::FILE* f) {
    std::rewind(f);
    std::string text;
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    return text;
}

// Runs the program to its end (a set stop flag ends the loop at once).
ProgramRun runToEnd(std::vector<const char*> args) {
    args.insert(args.begin(), "keld_relay");
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    std::atomic<bool> stop{true};
    ProgramRun run;
    run.code = RS::runRelay(static_cast<int>(args.size()), args.data(), out, err, stop);
    run.out = readAll(out);
    run.err = readAll(err);
    std::fclose(out);
    std::fclose(err);
    return run;
}

TEST(RelayProgram, ArgumentsAndExitCodes) {
    const ProgramRun help = runToEnd({"--help"});
    EXPECT_EQ(help.code, 0);
    for (const char* option : {"--address", "--public-address", "--name-port", "--master-port", "--game-port",
                               "--tcp-name-port", "--tcp-master-port", "--tcp-game-port", "--no-tcp", "--stun-port", "--no-stun", "--regions",
                               "--app-id", "--max-peers", "--stats", "--log-level", "--help", "--version"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    struct Case {
        std::vector<const char*> args;
        int code;
    };
    const Case cases[] = {
        {{"--version"}, 0},
        {{"--master-port", "abc"}, 2},
        {{"--master-port", "70000"}, 2},
        {{"--address", "0.0.0.0"}, 2},
        // Malformed addresses and application ids are bad arguments, not a
        // failed bind or a server that admits nobody.
        {{"--address", "999.1.1.1"}, 2},
        {{"--address", "localhost"}, 2},
        {{"--address", ""}, 2},
        {{"--app-id", "nothex"}, 2},
        {{"--app-id", "6f3b2c1e-9a47-4d85-b2e0-51c7a8d94f2"}, 2},
        {{"--app-id", "6f3b2c1e-9a47-4d85-b2e0-51c7a8d94f26-"}, 2},
        {{"--app-id", "6f3b2c1e9a47-4d85-b2e0-51c7a8d94f26x"}, 2},
        {{"--app-id", "6g3b2c1e-9a47-4d85-b2e0-51c7a8d94f26"}, 2},
        {{"--name-port", "0", "--master-port", "0", "--game-port", "0", "--no-tcp", "--no-stun", "--address",
          "127.0.0.1", "--app-id", "6F3B2C1E-9a47-4d85-b2e0-51c7a8d94f26"},
         0},
        {{"--log-level", "5"}, 2},
        {{"--bogus"}, 2},
        {{"--game-port"}, 2},
        {{"--stun-port", "65536"}, 2},
        {{"--stun-port"}, 2},
        {{"--name-port", "0", "--master-port", "0", "--game-port", "0", "--no-tcp", "--stun-port", "0"}, 0},
        {{"--name-port", "0", "--master-port", "0", "--game-port", "0", "--tcp-name-port", "0", "--tcp-master-port",
          "0", "--tcp-game-port", "0", "--no-stun"},
         0},
    };
    for (const Case& c : cases) {
        const ProgramRun run = runToEnd(c.args);
        EXPECT_EQ(run.code, c.code) << c.args.front() << " " << (c.args.size() > 1 ? c.args[1] : "");
        EXPECT_EQ(run.err.empty(), c.code != 2) << run.err;
        if (c.code == 2) EXPECT_EQ(run.err.rfind("keld_relay: ", 0), 0u) << run.err;
    }
}

// Numeric IPv6 addresses are arguments too (bound only where the machine
// has IPv6, so only parsed here).
TEST(RelayProgram, AnIpv6AddressIsAGoodArgument) {
    for (const char* address : {"::1", "::", "fe80::1"}) {
        const char* argv[] = {"keld_relay", "--address", address, "--public-address", "10.0.0.1"};
        RS::ProgramOptions options;
        std::string message;
        EXPECT_EQ(RS::parseArguments(5, argv, options, message), RS::ParseResult::Run) << address << message;
    }
}

TEST(RelayProgram, PortInUseExitsOneNamingIt) {
    UdpFixture taken;
    const std::string port = std::to_string(taken.port());
    for (const char* option : {"--name-port", "--stun-port"}) {
        std::vector<const char*> args = {"--name-port", "0", "--master-port", "0", "--game-port", "0", "--no-tcp",
                                         "--stun-port", "0"};
        for (size_t i = 0; i + 1 < args.size(); ++i)
            if (std::string(args[i]) == option) args[i + 1] = port.c_str();
        const ProgramRun run = runToEnd(args);
        EXPECT_EQ(run.code, 1) << option;
        EXPECT_NE(run.err.find(port), std::string::npos) << run.err;
    }
}

// The first line lists the STUN port last, in the style of the others,
// and leaves it out with --no-stun.
TEST(RelayProgram, FirstLineNamesTheStunPort) {
    const ProgramRun with = runToEnd({"--name-port", "0", "--master-port", "0", "--game-port", "0", "--no-tcp",
                                      "--regions", "us", "--stun-port", "0"});
    unsigned name = 0, master = 0, game = 0, stun = 0;
    ASSERT_EQ(std::sscanf(with.out.c_str(), "keld_relay: udp name %u master us %u game %u stun %u", &name, &master,
                          &game, &stun),
              4)
        << with.out;
    EXPECT_NE(stun, 0u);
    EXPECT_NE(with.out.find(" stun answered 0 dropped 0"), std::string::npos) << with.out;
    const ProgramRun without = runToEnd({"--name-port", "0", "--master-port", "0", "--game-port", "0", "--no-tcp",
                                         "--regions", "us", "--no-stun"});
    EXPECT_EQ(without.code, 0);
    EXPECT_EQ(without.out.find("stun"), std::string::npos) << without.out;
}

// The first line's ports serve a hop; SIGTERM ends the program with 0
// after its counters.
TEST(RelayProgram, PrintedPortsServeAHopAndSigtermEndsIt) {
    // Spawned, not forked: a fork of this many-threaded test process could
    // hang on a lock another thread held.
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    const char* args[] = {KELD_RELAY_PROGRAM, "--name-port", "0", "--master-port", "0", "--game-port", "0",
                          "--tcp-name-port", "0", "--tcp-master-port", "0", "--tcp-game-port", "0",
                          "--stun-port", "0", "--regions", "us", "--app-id", kProgramAppId, nullptr};
    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, KELD_RELAY_PROGRAM, &actions, nullptr, const_cast<char**>(args), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    std::FILE* out = ::fdopen(pipeFds[0], "r");
    // Whatever fails below, the program does not outlive the test and the
    // pipe is closed.
    struct Reap {
        pid_t pid;
        std::FILE* out;
        ~Reap() {
            if (pid > 0 && ::kill(pid, SIGKILL) == 0) ::waitpid(pid, nullptr, 0);
            if (out) std::fclose(out);
        }
    } reap{spawned == 0 ? child : -1, out};
    ASSERT_EQ(spawned, 0);
    pollfd ready{pipeFds[0], POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 20000), 1) << "no first line";
    char line[512] = {};
    ASSERT_TRUE(std::fgets(line, sizeof line, out));
    unsigned name = 0, master = 0, game = 0;
    unsigned tcpName = 0, tcpMaster = 0, tcpGame = 0, stun = 0;
    ASSERT_EQ(std::sscanf(line, "keld_relay: udp name %u master us %u game %u tcp name %u master us %u game %u stun %u",
                          &name, &master, &game, &tcpName, &tcpMaster, &tcpGame, &stun),
              7)
        << line;
    EXPECT_NE(tcpGame, 0u);

    // The STUN port answers a binding request with the asker's address.
    {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(static_cast<uint16_t>(stun));
        const uint8_t request[20] = {0, 1, 0, 0, 0x21, 0x12, 0xA4, 0x42, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2};
        ASSERT_EQ(::sendto(fd, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 20);
        pollfd entry{fd, POLLIN, 0};
        ASSERT_EQ(::poll(&entry, 1, 5000), 1);
        uint8_t reply[64] = {};
        const ssize_t got = ::recv(fd, reply, sizeof reply, 0);
        ::close(fd);
        ASSERT_GE(got, 20);
        EXPECT_EQ(reply[0], 1);
        EXPECT_EQ(reply[1], 1);
        EXPECT_EQ(std::memcmp(reply + 8, request + 8, 12), 0);
    }

    // A hop against the program's ports: name server, master, a room.
    RS::RelayServerConfig unused = freePorts();
    RS::RelayServer idle(unused);
    RelayTestNet net(idle, true);
    RelayTestPeer p(net, 0, kProgramAppId);
    ASSERT_TRUE(p.open("127.0.0.1:" + std::to_string(name)));
    ASSERT_EQ(p.keys(), 1048);
    const auto auth = p.request(LB::buildAuthenticate(RelayTestPeer::text(kProgramAppId), RelayTestPeer::text("1.0"),
                                                      LB::AuthenticationValues(), false, RelayTestPeer::text("us")),
                                true);
    ASSERT_TRUE(auth && auth->returnCode() == 0);
    EXPECT_EQ(RelayTestPeer::utf8(auth->findParameter(LB::ParameterCode::ADDRESS)),
              "127.0.0.1:" + std::to_string(master));
    p.token = RelayTestPeer::utf8(auth->findParameter(LB::ParameterCode::TOKEN));
    p.close();
    ASSERT_TRUE(p.authenticateAt("127.0.0.1:" + std::to_string(master)));

    ::kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    reap.pid = -1;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string rest;
    while (std::fgets(line, sizeof line, out)) rest += line;
    EXPECT_NE(rest.find("counters:"), std::string::npos);
    // Told of the end.
    EXPECT_TRUE(net.until([&] { return p.hasStatus(1043); }, 2000));
}

}  // namespace relay_program
