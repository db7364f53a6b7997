#pragma once
// What the two-process relay tests share: our relay server's program on free
// loopback ports, and a copy of this test binary running one named test as
// the other player, with a pipe each way. Every wait is bounded and the copy
// is always reaped. Only for test_framework (the server's path comes from a
// generated header there).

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

extern char** environ;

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

// Writes all of it; false when the other end is gone.
inline bool writeAllTo(int fd, const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Whether a byte (or the end) waits on the descriptor, without blocking.
inline bool hasInput(int fd, int waitMs = 0) {
    pollfd wait{fd, POLLIN, 0};
    return poll(&wait, 1, waitMs) > 0;
}

// The copy's side: the setting its parent handed over, and the two pipe
// ends ("<setting>,<out>,<in>" in the environment variable).
struct PeerChannel {
    std::string setting;
    int out = -1;
    int in = -1;

    // False unless this process was spawned with the variable.
    bool fromEnvironment(const char* name) {
        const char* value = std::getenv(name);
        if (!value) return false;
        const std::string text = value;
        const size_t second = text.rfind(',');
        const size_t first = second == std::string::npos || second == 0 ? std::string::npos : text.rfind(',', second - 1);
        if (first == std::string::npos) return false;
        setting = text.substr(0, first);
        out = std::atoi(text.c_str() + first + 1);
        in = std::atoi(text.c_str() + second + 1);
        return out > 2 && in > 2;
    }
};

// A copy of this test binary that runs one test as the other player. The
// parent reads what the copy writes and may write to it.
class PeerProcess {
public:
    PeerProcess() = default;
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;
    ~PeerProcess() { finish(0); }

    // Runs `--gtest_filter=<test>` with `variable` set to "<setting>,<out>,<in>".
    bool start(const std::string& test, const char* variable, const std::string& setting) {
        int up[2], down[2];
        if (pipe2(up, O_CLOEXEC) != 0) return false;
        if (pipe2(down, O_CLOEXEC) != 0) {
            close(up[0]);
            close(up[1]);
            return false;
        }
        // The copy's ends without close-on-exec, above the standard three.
        const int childOut = fcntl(up[1], F_DUPFD, 3);
        const int childIn = fcntl(down[0], F_DUPFD, 3);
        close(up[1]);
        close(down[0]);
        fromPeer_ = up[0];
        toPeer_ = down[1];
        const size_t nameLength = std::strlen(variable);
        std::vector<std::string> envs{std::string(variable) + "=" + setting + "," + std::to_string(childOut) + "," +
                                      std::to_string(childIn)};
        for (char** e = environ; *e; ++e) {
            if (!(std::strncmp(*e, variable, nameLength) == 0 && (*e)[nameLength] == '=')) envs.emplace_back(*e);
        }
        std::vector<char*> envp;
        for (std::string& e : envs) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string self = "/proc/self/exe";
        std::string filter = "--gtest_filter=" + test;
        char* argv[] = {self.data(), filter.data(), nullptr};
        if (posix_spawn(&pid_, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) pid_ = -1;
        if (childOut >= 0) close(childOut);
        if (childIn >= 0) close(childIn);
        return pid_ > 0;
    }

    // Reads until the copy closes its end or `seconds` pass; what came.
    std::string readAll(int seconds) {
        std::string bytes;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        char buffer[65536];
        while (fromPeer_ >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !hasInput(fromPeer_, int(left.count()))) break;
            const ssize_t n = read(fromPeer_, buffer, sizeof buffer);
            if (n <= 0) break;
            bytes.append(buffer, size_t(n));
        }
        return bytes;
    }
    bool send(const std::string& bytes) { return toPeer_ >= 0 && writeAllTo(toPeer_, bytes); }
    int fromPeer() const { return fromPeer_; }

    // Waits up to `seconds` for the copy to exit, then stops it; whether it
    // exited by itself with status 0. Always reaps.
    bool finish(int seconds) {
        closeEnds();
        if (pid_ <= 0) return exitedWell_;
        int status = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        pid_t done = 0;
        while ((done = waitpid(pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (done == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        } else {
            exitedWell_ = done == pid_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        pid_ = -1;
        return exitedWell_;
    }

private:
    void closeEnds() {
        if (fromPeer_ >= 0) close(fromPeer_);
        if (toPeer_ >= 0) close(toPeer_);
        fromPeer_ = toPeer_ = -1;
    }

    pid_t pid_ = -1;
    int fromPeer_ = -1;
    int toPeer_ = -1;
    bool exitedWell_ = false;
};

}  // namespace keld::test
