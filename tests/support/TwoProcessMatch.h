#pragma once
// A lockstep match between this test binary and a copy of it: each side a
// game network over one end of a socket pair with a lockstep on it. The
// parent runs player 1 and spawns the copy (through PeerProcess) to run one
// named test as player 2; the copy sends its result back on the pipe. Both
// sides' results come out: checksums, snapshot bytes and free numbers.
//
//   TwoProcessMatch::Sides m = TwoProcessMatch::run("Peer.Side", kVar, "setting", runSide);
//   // in Peer.Side: if (!TwoProcessMatch::serve(kVar, runSide)) GTEST_SKIP();
//
// A side is a function (local player, socket, setting) -> MatchResult; it
// owns the socket. startMatch and runTurns drive a side's application.

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/KeldApplication.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/Lockstep.h"
#include "engine/network/Lockstep.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/SocketPairGameNetwork.h"

namespace keld::test {

// A match's size: fighters per team and turns.
struct MatchSize {
    int perTeam = 0;
    int turns = 0;
};

// The size an environment setting "<per team>,<turns>" asks for (at least 2
// a team and minTurns turns), else the default.
inline MatchSize matchSizeFromEnv(const char* name, MatchSize fallback, int minTurns) {
    if (const char* setting = std::getenv(name)) {
        MatchSize asked;
        if (std::sscanf(setting, "%d,%d", &asked.perTeam, &asked.turns) == 2 && asked.perTeam >= 2 &&
            asked.turns >= minTurns) {
            return asked;
        }
    }
    return fallback;
}

// Lines as one text, each ended by a newline (a side's report carries
// lists of lines as snapshots), and back.
inline std::string joinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}
inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// What one side reports.
struct MatchResult {
    std::vector<int32_t> checksums;
    // Whole records of state at chosen turns, as bytes.
    std::vector<std::string> snapshots;
    std::vector<float> floats;
    std::vector<int64_t> numbers;
    int32_t syncError = 0;
    int32_t actions = 0;
    int32_t seed = 0;
    bool finished = false;
    // Why the frames stopped (a TwoProcessMatch::Stop) and how many ran.
    int32_t stop = 0;
    int32_t frames = 0;
};

// A lockstep that keeps the checksum after each executed turn, and no lines.
class KeptChecksumsLockstep : public Lockstep {
public:
    bool isLogging() override { return false; }
    bool doActions() override {
        if (!Lockstep::doActions()) return false;
        checksums.push_back(checksum());
        return true;
    }
    // What a side reports of its turns once its frames stopped: finished when
    // `turnsRun` and the checksums both reached `turns`, the first `turns`
    // checksums, and whether the turns reported a sync error.
    void report(MatchResult& result, int turnsRun, int turns) const {
        result.finished = turnsRun >= turns && int(checksums.size()) >= turns;
        result.checksums.assign(checksums.begin(), checksums.begin() + std::min(checksums.size(), size_t(std::max(turns, 0))));
        result.syncError = hasSyncError() ? 1 : 0;
    }
    std::vector<int32_t> checksums;
};

// Pauses a frame loop at random between frames, as a loaded machine does: a
// yield on about one frame in three, a sleep of up to 12 ms on one in eight
// and a stall of 0.15 s on one in 300, drawn from a seed (its own stream:
// the game's streams are not touched). The turns must not change with it.
// Off without a seed.
class FramePauses {
public:
    // The seed the loops of this process and of its copies take (0: off).
    static constexpr const char* kSeedVariable = "KELD_MATCH_PAUSE_SEED";

    explicit FramePauses(uint64_t seed = 0) : state_(seed), on_(seed != 0) {}
    // From the variable, mixed with `salt` so each player pauses apart.
    static FramePauses fromEnvironment(int salt) {
        const char* value = std::getenv(kSeedVariable);
        const uint64_t seed = value ? std::strtoull(value, nullptr, 10) : 0;
        return FramePauses(seed == 0 ? 0 : seed * 1000003u + uint64_t(salt));
    }
    // Sets the variable (0 clears it) for the loops started from now on.
    static void setSeed(uint64_t seed) {
        if (seed == 0) {
            unsetenv(kSeedVariable);
        } else {
            setenv(kSeedVariable, std::to_string(seed).c_str(), 1);
        }
    }

    bool on() const { return on_; }
    void pause() {
        if (!on()) return;
        const uint64_t r = next();
        if (r % 300 == 0) {
            usleep(150000);
        } else if (r % 8 == 1) {
            usleep(useconds_t((r >> 32) % 12000));
        } else if (r % 3 == 2) {
            sched_yield();
        }
    }

private:
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint64_t state_;
    bool on_;
};

class TwoProcessMatch {
public:
    using Side = std::function<MatchResult(int localPlayer, int socket, const std::string& setting)>;

    struct Sides {
        MatchResult ours, theirs;
        // The copy ran, reported and exited well.
        bool ok = false;
    };

    // Frames the host-info exchange may take before the match begins.
    static constexpr int kStartFrames = 400;
    // A frame waits at most this long for the other process's record.
    static constexpr int kPeerWaitMs = 10000;

    // Spawns `peerTest` as player 2 with `setting`, runs player 1 here.
    static Sides run(const std::string& peerTest, const char* variable, const std::string& setting, const Side& side) {
        Sides sides;
        int fds[2];
        if (!SocketPairGameNetwork::openPair(fds)) return sides;
        // The copy's socket without close-on-exec; its number goes first.
        const int childSocket = fcntl(fds[1], F_DUPFD, 3);
        close(fds[1]);
        PeerProcess peer;
        const bool started = childSocket >= 0 && peer.start(peerTest, variable, std::to_string(childSocket) + ";" + setting);
        if (childSocket >= 0) close(childSocket);
        if (!started) {
            close(fds[0]);
            return sides;
        }
        sides.ours = side(1, fds[0], setting);
        const std::string bytes = peer.readAll(120);
        const bool exited = peer.finish(30);
        size_t at = 0;
        sides.ok = decode(bytes, at, sides.theirs) && exited;
        return sides;
    }

    // A side of a match of several processes: its player number and a
    // socket to each other player (sockets[q - 1] for player q; -1 for its
    // own); it owns the sockets.
    using MeshSide = std::function<MatchResult(int localPlayer, const std::vector<int>& sockets,
                                               const std::string& setting)>;
    struct MeshSides {
        // results[p - 1]: player p's.
        std::vector<MatchResult> results;
        // Every copy ran, reported and exited well.
        bool ok = false;
    };

    // `players` (2 to 4) processes, a socket pair between each two: player 1
    // here, each other player a copy running `peerTest` with `setting`.
    static MeshSides runMesh(int players, const std::string& peerTest, const char* variable,
                             const std::string& setting, const MeshSide& side) {
        MeshSides sides;
        if (players < 2 || players > 4) return sides;
        // ends[p][q]: player p's end of its pair with player q.
        int ends[4][4];
        for (auto& row : ends) {
            for (int& fd : row) fd = -1;
        }
        bool opened = true;
        for (int p = 0; p < players; ++p) {
            for (int q = p + 1; q < players; ++q) {
                int fds[2];
                if (!SocketPairGameNetwork::openPair(fds)) {
                    opened = false;
                    continue;
                }
                ends[p][q] = fds[0];
                ends[q][p] = fds[1];
            }
        }
        PeerProcess peers[3];
        bool started = opened;
        for (int p = 1; p < players && started; ++p) {
            // The copy's ends without close-on-exec, only while it starts: the
            // next copy must not inherit them.
            std::string list;
            std::vector<int> dups;
            for (int q = 0; q < players; ++q) {
                const int fd = q == p ? -1 : fcntl(ends[p][q], F_DUPFD, 3);
                if (q != p) dups.push_back(fd);
                if (q != p && fd < 0) started = false;
                list += (q > 0 ? "," : "") + std::to_string(fd);
            }
            if (started) started = peers[p - 1].start(peerTest, variable, std::to_string(p + 1) + ";" + list + ";" + setting);
            for (int fd : dups) {
                if (fd >= 0) close(fd);
            }
        }
        for (int p = 1; p < players; ++p) {
            for (int q = 0; q < players; ++q) {
                if (ends[p][q] >= 0) close(ends[p][q]);
            }
        }
        std::vector<int> own(size_t(players), -1);
        for (int q = 1; q < players; ++q) own[size_t(q)] = ends[0][q];
        if (!started) {
            for (int fd : own) {
                if (fd >= 0) close(fd);
            }
            return sides;
        }
        sides.results.resize(size_t(players));
        sides.results[0] = side(1, own, setting);
        sides.ok = true;
        for (int p = 1; p < players; ++p) {
            const std::string bytes = peers[p - 1].readAll(120);
            const bool exited = peers[p - 1].finish(30);
            size_t at = 0;
            sides.ok = decode(bytes, at, sides.results[size_t(p)]) && exited && sides.ok;
        }
        return sides;
    }

    // In a copy: runs the side runMesh asked for and reports; false when this
    // process was not spawned for it.
    static bool serveMesh(const char* variable, const MeshSide& side) {
        PeerChannel channel;
        if (!channel.fromEnvironment(variable)) return false;
        const size_t first = channel.setting.find(';');
        const size_t second = first == std::string::npos ? first : channel.setting.find(';', first + 1);
        if (second == std::string::npos) return false;
        const int player = std::atoi(channel.setting.c_str());
        std::vector<int> sockets;
        for (size_t at = first + 1; at < second;) {
            sockets.push_back(std::atoi(channel.setting.c_str() + at));
            const size_t comma = channel.setting.find(',', at);
            at = comma == std::string::npos || comma > second ? second : comma + 1;
        }
        const MatchResult result = side(player, sockets, channel.setting.substr(second + 1));
        writeAllTo(channel.out, encode(result));
        close(channel.out);
        close(channel.in);
        return true;
    }

    // The same with a fork of this process as player 2 (for a binary that
    // cannot run one named test, such as a benchmark).
    static Sides runForked(const std::string& setting, const Side& side) {
        Sides sides;
        int fds[2], result[2];
        if (!SocketPairGameNetwork::openPair(fds)) return sides;
        if (pipe2(result, O_CLOEXEC) != 0) {
            close(fds[0]);
            close(fds[1]);
            return sides;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            close(result[0]);
            const bool written = writeAllTo(result[1], encode(side(2, fds[1], setting)));
            _exit(written ? 0 : 1);
        }
        close(fds[1]);
        close(result[1]);
        if (pid < 0) {
            close(fds[0]);
            close(result[0]);
            return sides;
        }
        sides.ours = side(1, fds[0], setting);
        std::string bytes;
        char buffer[65536];
        while (hasInput(result[0], 120000)) {
            const ssize_t n = read(result[0], buffer, sizeof buffer);
            if (n <= 0) break;
            bytes.append(buffer, size_t(n));
        }
        close(result[0]);
        int status = 0;
        pid_t done = 0;
        for (int wait = 0; wait < 2000 && (done = waitpid(pid, &status, WNOHANG)) == 0; ++wait) usleep(5000);
        if (done == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            status = -1;
        }
        size_t at = 0;
        sides.ok = decode(bytes, at, sides.theirs) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        return sides;
    }

    // In the copy: runs the side as player 2 and reports; false when this
    // process was not spawned for it.
    static bool serve(const char* variable, const Side& side) {
        PeerChannel channel;
        if (!channel.fromEnvironment(variable)) return false;
        const size_t cut = channel.setting.find(';');
        const int socket = std::atoi(channel.setting.substr(0, cut).c_str());
        const std::string setting = cut == std::string::npos ? std::string() : channel.setting.substr(cut + 1);
        const MatchResult result = side(2, socket, setting);
        writeAllTo(channel.out, encode(result));
        close(channel.out);
        close(channel.in);
        return true;
    }

    // Runs frames, paced while nothing arrives (the start's time-out counts
    // frames and the other process may still be starting), until the match
    // begins; whether it began with this side as `localPlayer`.
    static bool startMatch(KeldApplication& app, SocketPairGameNetwork& net, int localPlayer) {
        net.startMatch(false);
        // Once the other side spoke the rest is counted in frames: no pacing.
        bool heard = false;
        for (int frame = 0; frame < kStartFrames && !net.isInMatch(); ++frame) {
            app.runFrame();
            if (!heard) heard = hasInput(net.fd(), 30);
        }
        return net.isInMatch() && net.localPlayerNumber() == localPlayer;
    }

    // Frames until `done` (at most 4 per wanted turn, not counting frames
    // spent waiting for the other side, which load alone can multiply; a
    // hundred times as many in all as a guard against a hang); a side that waits
    // kPeerWaitMs for the other's record, waits on one that closed its end or
    // loses the match stops. Every
    // waiting frame drains the match's connection buffer by a frame step, as
    // the paced game does once a frame time: unpaced here, the second and
    // later waiting frames in a row each last a frame time at least, or a
    // busy machine, whose other side answers every frame without the turn,
    // would empty the buffer in a fraction of its time. Between frames the
    // loop pauses as FramePauses says.
    // Why runFrames stopped.
    enum Stop : int32_t { kDone = 0, kFrameLimit = 1, kMatchEnded = 2, kPeerClosed = 3, kPeerSilent = 4 };
    // Returns the Stop; `frames` (when given) counts the frames run.
    static int32_t runFrames(KeldApplication& app, int socket, int turns, const std::function<bool()>& done,
                             int32_t* frames = nullptr) {
        FramePauses pauses = FramePauses::fromEnvironment(IGameNetwork::instance()->localPlayerNumber());
        int waitingRun = 0;
        int32_t ran = 0;
        int32_t counted = 0;
        int32_t stop = kFrameLimit;
        for (; counted < turns * 4 && ran < turns * 400; ++ran) {
            if (done()) {
                stop = kDone;
                break;
            }
            const auto start = std::chrono::steady_clock::now();
            app.runFrame();
            pauses.pause();
            if (socket < 0 || !lockstepWaiting) ++counted;
            if (socket < 0) continue;
            if (!IGameNetwork::instance()->isInMatch()) {
                stop = kMatchEnded;
                break;
            }
            if (!lockstepWaiting) {
                waitingRun = 0;
                continue;
            }
            // Nothing more comes from a side that closed its end.
            const auto* pair = dynamic_cast<const SocketPairGameNetwork*>(IGameNetwork::instance());
            if (pair && pair->peerGone()) {
                stop = kPeerClosed;
                break;
            }
            if (++waitingRun > 1) {
                std::this_thread::sleep_until(start + std::chrono::duration<double>(frameStep()));
            }
            if (!hasInput(socket, kPeerWaitMs)) {
                stop = kPeerSilent;
                break;
            }
        }
        if (stop == kFrameLimit && done()) stop = kDone;
        if (frames) *frames = ran;
        return stop;
    }

    // The result as bytes: counts, then the values.
    static std::string encode(const MatchResult& r) {
        std::string out;
        put(out, r.checksums);
        put(out, r.floats);
        put(out, r.numbers);
        put(out, std::vector<int32_t>{r.syncError, r.actions, r.seed, r.finished ? 1 : 0, r.stop, r.frames,
                                      int32_t(r.snapshots.size())});
        for (const std::string& s : r.snapshots) put(out, std::vector<char>(s.begin(), s.end()));
        return out;
    }
    static bool decode(const std::string& in, size_t& at, MatchResult& r) {
        std::vector<int32_t> flags;
        if (!get(in, at, r.checksums) || !get(in, at, r.floats) || !get(in, at, r.numbers) || !get(in, at, flags) ||
            flags.size() != 7 || flags[6] < 0) {
            return false;
        }
        r.syncError = flags[0];
        r.actions = flags[1];
        r.seed = flags[2];
        r.finished = flags[3] != 0;
        r.stop = flags[4];
        r.frames = flags[5];
        r.snapshots.clear();
        for (int32_t i = 0; i < flags[6]; ++i) {
            std::vector<char> bytes;
            if (!get(in, at, bytes)) return false;
            r.snapshots.emplace_back(bytes.begin(), bytes.end());
        }
        return at == in.size();
    }

private:
    template <class T>
    static void put(std::string& out, const std::vector<T>& values) {
        const auto n = static_cast<int32_t>(values.size());
        out.append(reinterpret_cast<const char*>(&n), sizeof n);
        out.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
    }
    template <class T>
    static bool get(const std::string& in, size_t& at, std::vector<T>& values) {
        int32_t n = 0;
        if (in.size() - at < sizeof n) return false;
        std::memcpy(&n, in.data() + at, sizeof n);
        at += sizeof n;
        if (n < 0 || (in.size() - at) / sizeof(T) < size_t(n)) return false;
        values.resize(size_t(n));
        if (n > 0) std::memcpy(values.data(), in.data() + at, size_t(n) * sizeof(T));
        at += size_t(n) * sizeof(T);
        return true;
    }
};

}  // namespace keld::test
