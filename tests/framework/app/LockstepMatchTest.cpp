// Two processes in lockstep: this test binary runs one side of a scripted
// battle and spawns itself for the other, each a game network over one end of
// a socket pair with the lockstep on it, the match begun by the host-info
// exchange; both must compute the same checksum after every turn. A
// control adds one synchronised draw on one side at turn 500 and must split
// the checksums from there with a sync error. Within one process, the same
// battle twice gives the same checksums.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/network/Lockstep.h"
#include "framework/app/GameApplication.h"
#include "support/FakeGameNetwork.h"
#include "support/SocketPairGameNetwork.h"
#include "tests/framework/app/GameAppTestSupport.h"
#include "tests/framework/app/LockstepBattle.h"

extern char** environ;

namespace keld {
namespace {

using test::FakeGameNetwork;
using test::LockstepBattle;

// KELD_LOCKSTEP_MATCH_TURNS sets another length.
constexpr int kMatchTurns = 2000;
// Frames the host-info exchange may take before the match begins.
constexpr int kStartFrames = 400;
constexpr int kMatchSeed = 1234;
constexpr int kControlDrawTurn = 500;
// The control runs past the sync error's confirmation and stops here.
constexpr int kControlTurns = 600;
// A frame waits at most this long for the other process's record.
constexpr int kPeerWaitMs = 10000;
const char* const kPeerEnv = "KELD_LOCKSTEP_PEER";

// Keeps no trace lines: the default log drops its oldest line from the front
// of a vector, which thousands of turns under the sanitizers make slow; the
// trace is checked by the turn loop's own tests.
struct LockstepMatchNetwork : FakeGameNetwork {
    using FakeGameNetwork::FakeGameNetwork;
    bool isLogging() override { return false; }
};

// Executes the battle's actions.
struct LockstepMatchController : ILockstepController {
    LockstepBattle* battle = nullptr;
    void executeAction(const LockstepAction& a) override { battle->execute(a.actionId, a.playerNumber, a.params); }
};

struct LockstepMatchResult {
    std::vector<int32_t> checksums;
    std::vector<float> hp;
    std::vector<int64_t> gold;
    int32_t syncError = 0;
    int32_t actions = 0;
    int32_t seed = 0;
    bool finished = false;
};

int lockstepMatchTurns() {
    const char* setting = std::getenv("KELD_LOCKSTEP_MATCH_TURNS");
    const int turns = setting ? std::atoi(setting) : 0;
    return turns >= 700 ? turns : kMatchTurns;
}

// The battle's frames, bounded: a side that waits kPeerWaitMs for a record gives up.
void runLockstepFrames(test::HeadlessGameApplication* app, LockstepBattle& battle, int socket, int turns) {
    for (int frame = 0; frame < turns * 4 && static_cast<int>(battle.checksums.size()) < turns; ++frame) {
        app->runFrame();
        if (socket >= 0 && !IGameNetwork::instance()->isInMatch()) break;
        if (lockstepWaiting && socket >= 0) {
            pollfd wait{socket, POLLIN, 0};
            if (poll(&wait, 1, kPeerWaitMs) <= 0) break;
        }
    }
}

void takeLockstepResult(LockstepMatchResult& result, LockstepBattle& battle, int turns) {
    result.finished = static_cast<int>(battle.checksums.size()) >= turns;
    result.checksums = battle.checksums;
    result.hp = battle.unitHp();
    result.gold = battle.teamGold();
    result.syncError = lockstep().hasSyncError() ? 1 : 0;
    result.actions = battle.actionsExecuted;
}

// One side of a match over the socket: the lockstep on a socket-pair network.
LockstepMatchResult runLockstepSide(int localPlayer, int socket, int extraDrawTurn, int turns) {
    LockstepMatchResult result;
    test::resetGameAppState();
    setFrameRate(30.0f);
    const std::string self = localPlayer == 1 ? "a" : "b";
    auto* net = new test::SocketPairGameNetwork(socket, self, localPlayer == 1 ? "b" : "a", localPlayer == 1 ? "Ann" : "Bo");
    IGameNetwork::setInstance(net);
    {
        Lockstep turnsOfMatch;
        setLockstep(&turnsOfMatch);
        auto* app = new test::HeadlessGameApplication();
        net->startMatch(false);
        // Paced near the frame rate while nothing arrives: the start's
        // time-out counts frames, and the other process may still be starting.
        for (int frame = 0; frame < kStartFrames && !net->isInMatch(); ++frame) {
            app->runFrame();
            pollfd wait{net->fd(), POLLIN, 0};
            poll(&wait, 1, 30);
        }
        if (net->isInMatch() && net->localPlayerNumber() == localPlayer) {
            result.seed = getRandomSeed();
            LockstepBattle battle(result.seed);
            battle.localPlayer = localPlayer;
            battle.extraDrawTurn = extraDrawTurn;
            LockstepMatchController controller;
            controller.battle = &battle;
            lockstep().setLockstepApplication(&controller);
            app->set3DLayer(&battle);
            runLockstepFrames(app, battle, socket, turns);
            takeLockstepResult(result, battle, turns);
            app->set3DLayer(nullptr);
            lockstep().setLockstepApplication(nullptr);
        }
        test::resetGameAppState();
    }
    return result;
}

// The battle without a match.
LockstepMatchResult runLockstepAlone(int turns) {
    LockstepMatchResult result;
    test::resetGameAppState();
    setFrameRate(30.0f);
    FakeGameNetwork::install(new LockstepMatchNetwork(1));
    auto* app = new test::HeadlessGameApplication();
    app->setState(GameApplication::BATTLE_STATE);
    {
        LockstepBattle battle(kMatchSeed);
        LockstepMatchController controller;
        controller.battle = &battle;
        lockstep().setLockstepApplication(&controller);
        app->set3DLayer(&battle);
        runLockstepFrames(app, battle, -1, turns);
        takeLockstepResult(result, battle, turns);
        app->set3DLayer(nullptr);
        lockstep().setLockstepApplication(nullptr);
    }
    test::resetGameAppState();
    return result;
}

// The result as bytes on the pipe: counts, then the values.
template <class T>
void lockstepMatchPut(std::string& out, const std::vector<T>& values) {
    const auto n = static_cast<int32_t>(values.size());
    out.append(reinterpret_cast<const char*>(&n), sizeof n);
    out.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

template <class T>
bool lockstepMatchGet(const std::string& in, size_t& at, std::vector<T>& values) {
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

// Runs the other side in a process of its own; its result comes back on a pipe.
class LockstepPeerProcess {
public:
    LockstepPeerProcess(int peerSocket, int extraDrawTurn, int turns) {
        int result[2];
        if (pipe2(result, O_CLOEXEC) != 0) return;
        readEnd_ = result[0];
        // Inherited by the child: duplicates without close-on-exec.
        const int childSocket = fcntl(peerSocket, F_DUPFD, 3);
        const int childResult = fcntl(result[1], F_DUPFD, 3);
        close(result[1]);
        const std::string env = std::string(kPeerEnv) + "=" + std::to_string(childSocket) + "," +
                                std::to_string(childResult) + "," + std::to_string(extraDrawTurn) + "," +
                                std::to_string(turns);
        std::vector<std::string> envs{env};
        for (char** e = environ; *e; ++e) {
            if (std::strncmp(*e, kPeerEnv, std::strlen(kPeerEnv)) != 0) envs.emplace_back(*e);
        }
        std::vector<char*> envp;
        for (std::string& e : envs) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string self = "/proc/self/exe";
        std::string filter = "--gtest_filter=LockstepPeerSide.RunsTheOtherPlayer";
        char* argv[] = {self.data(), filter.data(), nullptr};
        if (posix_spawn(&pid_, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) pid_ = -1;
        close(childSocket);
        close(childResult);
    }
    ~LockstepPeerProcess() {
        if (readEnd_ >= 0) close(readEnd_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0 && readEnd_ >= 0; }

    // The child's result; false when it sent none within the wait.
    bool finish(LockstepMatchResult& out, int& exitStatus) {
        std::string bytes;
        char buffer[65536];
        for (;;) {
            pollfd wait{readEnd_, POLLIN, 0};
            if (poll(&wait, 1, 120000) <= 0) return false;
            const ssize_t n = read(readEnd_, buffer, sizeof buffer);
            if (n < 0) return false;
            if (n == 0) break;
            bytes.append(buffer, size_t(n));
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        exitStatus = status;
        size_t at = 0;
        std::vector<int32_t> flags;
        return lockstepMatchGet(bytes, at, out.checksums) && lockstepMatchGet(bytes, at, out.hp) &&
               lockstepMatchGet(bytes, at, out.gold) && lockstepMatchGet(bytes, at, flags) && flags.size() == 4 &&
               ((out.syncError = flags[0]), (out.actions = flags[1]), (out.finished = flags[2] != 0),
                (out.seed = flags[3]), true);
    }

private:
    pid_t pid_ = -1;
    int readEnd_ = -1;
};

// The spawned side: player 2 on the inherited socket. Skipped unless spawned.
TEST(LockstepPeerSide, RunsTheOtherPlayer) {
    const char* peerSetting = std::getenv(kPeerEnv);
    if (!peerSetting) GTEST_SKIP() << "runs only as the other process of a lockstep match";
    int socket = -1, resultFd = -1, extraDraw = -1, turns = 0;
    ASSERT_EQ(std::sscanf(peerSetting, "%d,%d,%d,%d", &socket, &resultFd, &extraDraw, &turns), 4);
    const LockstepMatchResult r = runLockstepSide(2, socket, extraDraw, turns);
    std::string out;
    lockstepMatchPut(out, r.checksums);
    lockstepMatchPut(out, r.hp);
    lockstepMatchPut(out, r.gold);
    lockstepMatchPut(out, std::vector<int32_t>{r.syncError, r.actions, r.finished ? 1 : 0, r.seed});
    for (size_t done = 0; done < out.size();) {
        const ssize_t n = write(resultFd, out.data() + done, out.size() - done);
        ASSERT_GT(n, 0);
        done += size_t(n);
    }
    close(resultFd);
}

struct LockstepTwoSides {
    LockstepMatchResult ours, theirs;
    bool ok = false;
};

LockstepTwoSides runLockstepMatch(int extraDrawTurn, int turns) {
    LockstepTwoSides sides;
    int fds[2];
    if (!test::SocketPairGameNetwork::openPair(fds)) return sides;
    LockstepPeerProcess peer(fds[1], extraDrawTurn, turns);
    close(fds[1]);
    if (!peer.started()) {
        close(fds[0]);
        return sides;
    }
    // Our network owns fds[0] from here.
    sides.ours = runLockstepSide(1, fds[0], -1, turns);
    int status = 0;
    sides.ok = peer.finish(sides.theirs, status) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return sides;
}

TEST(LockstepMatch, TwoProcessesComputeTheSameTurnsFor2000Turns) {
    const int kMatchTurns = lockstepMatchTurns();
    const LockstepTwoSides m = runLockstepMatch(-1, kMatchTurns);
    ASSERT_TRUE(m.ok) << "the other process ran and reported";
    ASSERT_TRUE(m.ours.finished);
    ASSERT_TRUE(m.theirs.finished);
    ASSERT_GE(m.ours.checksums.size(), size_t(kMatchTurns));
    ASSERT_GE(m.theirs.checksums.size(), size_t(kMatchTurns));
    for (size_t t = 0; t < size_t(kMatchTurns); ++t) {
        ASSERT_EQ(m.ours.checksums[t], m.theirs.checksums[t]) << "turn " << t;
    }
    EXPECT_EQ(m.ours.syncError, 0);
    EXPECT_EQ(m.theirs.syncError, 0);
    EXPECT_EQ(m.ours.seed, m.theirs.seed) << "one seed from the host-info exchange";
    // Actions of both players ran on both sides: one every 7 turns each, less
    // those refused while the local turn led by the most it may.
    EXPECT_GT(m.ours.actions, kMatchTurns / 7);
    EXPECT_EQ(m.ours.actions, m.theirs.actions);
    // The same battle: as many units, with the same health, and the same gold.
    EXPECT_EQ(m.ours.hp, m.theirs.hp);
    EXPECT_EQ(m.ours.gold, m.theirs.gold);
}

TEST(LockstepMatch, OneExtraSynchronisedDrawSplitsTheTurnsWithASyncError) {
    const LockstepTwoSides m = runLockstepMatch(kControlDrawTurn, kControlTurns);
    ASSERT_TRUE(m.ok);
    ASSERT_GT(m.ours.checksums.size(), size_t(kControlDrawTurn));
    ASSERT_GT(m.theirs.checksums.size(), size_t(kControlDrawTurn));
    for (size_t t = 0; t + 1 < size_t(kControlDrawTurn); ++t) {
        ASSERT_EQ(m.ours.checksums[t], m.theirs.checksums[t]) << "turn " << t;
    }
    const size_t common = std::min(m.ours.checksums.size(), m.theirs.checksums.size());
    for (size_t t = size_t(kControlDrawTurn) - 1; t < common; ++t) {
        EXPECT_NE(m.ours.checksums[t], m.theirs.checksums[t]) << "turn " << t;
    }
    EXPECT_TRUE(m.ours.syncError && m.theirs.syncError);
}

TEST(LockstepMatch, TheSameBattleTwiceInOneProcessGivesTheSameTurns) {
    const LockstepMatchResult first = runLockstepAlone(600);
    const LockstepMatchResult second = runLockstepAlone(600);
    ASSERT_TRUE(first.finished);
    EXPECT_EQ(first.checksums, second.checksums);
    EXPECT_EQ(first.hp, second.hp);
    EXPECT_EQ(first.gold, second.gold);
    EXPECT_GT(first.actions, 80);
}

}  // namespace
}  // namespace keld
