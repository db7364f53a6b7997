#pragma once
// A copy of this test binary running one named test as the other side of a
// two-process test, with a pipe each way: the parent's `PeerProcess` and the
// copy's `PeerChannel`. Every wait is bounded and the copy is always reaped.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace keld::test {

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
