#pragma once
// What the two-process relay tests share: our relay server's program on free
// loopback ports (the copy of this test binary as the other player is
// PeerProcess.h's). Every wait is bounded. Only for test_framework (the
// server's path comes from a generated header there).

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "RelayProgramPath.h"
#include "engine/network/RelaySettings.h"
#include "support/PeerProcess.h"


namespace keld::test {

// keld_relay on free loopback ports; its name server's port from its first line.
class RelayServerProcess {
public:
    RelayServerProcess() {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        const std::string appId = relayApplicationId();
        // No STUN answer: its fixed port would collide with another copy's.
        std::vector<std::string> args = {KELD_RELAY_PROGRAM, "--address", "127.0.0.1", "--name-port", "0",
                                         "--master-port", "0", "--game-port", "0", "--no-tcp", "--no-stun",
                                         "--app-id", appId, "--log-level", "0"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, KELD_RELAY_PROGRAM, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        std::string line;
        char c = 0;
        pollfd wait{out[0], POLLIN, 0};
        while (pid_ > 0 && line.size() < 4096 && poll(&wait, 1, 10000) > 0 && read(out[0], &c, 1) == 1 && c != '\n') {
            line.push_back(c);
        }
        close(out[0]);
        unsigned port = 0;
        // Further ports may follow on the line.
        if (std::sscanf(line.c_str(), "keld_relay: udp name %u", &port) == 1 && port > 0 && port < 65536) {
            namePort_ = static_cast<uint16_t>(port);
        }
    }
    ~RelayServerProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    RelayServerProcess(const RelayServerProcess&) = delete;
    RelayServerProcess& operator=(const RelayServerProcess&) = delete;
    // 0 when the server did not start.
    uint16_t namePort() const { return namePort_; }

private:
    pid_t pid_ = -1;
    uint16_t namePort_ = 0;
};

}  // namespace keld::test
