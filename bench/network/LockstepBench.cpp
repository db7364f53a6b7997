// One lockstep turn of a loopback pair: each device queues an action, closes
// its open turn and writes its actions record (its held actions) into its
// network's message, which is flushed to the other; the other reads it,
// adds the turn's checksum and executes the turn. The flat loop writes,
// copies and reads back the same bytes with the same sums: the least any
// turn can do, so the ratio is the lockstep's own cost. The soak plays a
// 4-device match of 10,000 turns over the lossy hub, one device leaving at
// turn 5,000; its counters are the checks of the soak test.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/os/FrameClock.h"
#include "tests/support/LockstepProbe.h"
#include "tests/support/LockstepTurnDriver.h"

namespace {

using keld::ILockstep;
using keld::LockstepAction;

uint64_t lockstepBenchHash(const LockstepAction& action) {
    uint64_t h = 1469598103934665603ull;
    const auto* b = reinterpret_cast<const uint8_t*>(&action);
    for (size_t i = 0; i < sizeof action; ++i) h = (h ^ b[i]) * 1099511628211ull;
    return h;
}

struct LockstepBenchController : keld::ILockstepController {
    keld::ILockstep* lock = nullptr;
    void executeAction(const LockstepAction& action) override {
        lock->addSyncChecksum(static_cast<int64_t>(lockstepBenchHash(action)));
    }
};

struct LockstepBenchSide {
    LockstepBenchSide(int local, int other) : net(local, {other}), lock(&net) {
        controller.lock = &lock;
        lock.setLockstepApplication(&controller);
        wire.reserve(4096);
    }
    ~LockstepBenchSide() { lock.setLockstepApplication(nullptr); }
    void send() {
        lock.queueAction(5, 0, 1.0f, 2.0f);
        lock.advanceTurn();
        lock.sendActions(ILockstep::LOCKSTEP_ACTIONS, true);
        // The flush: the message leaves as it stands.
        wire.assign(net.messageBytes(), net.messageBytes() + net.messageLength());
        net.clearMessage();
    }
    void takeFrom(const LockstepBenchSide& other) {
        lock.receiveRecords(other.wire.data(), static_cast<int32_t>(other.wire.size()), other.net.local());
        lock.addSyncChecksum(lock.pendingTurn());
        lock.doActions();
        lock.trimConfirmedTurns();
    }
    keld::test::LockstepProbeNetwork net;
    keld::Lockstep lock;
    LockstepBenchController controller;
    std::vector<uint8_t> wire;
};

void BM_LockstepTurn_Keld(benchmark::State& state) {
    keld::resetFrameClock();
    LockstepBenchSide a(1, 2), b(2, 1);
    for (int i = 0; i < 4; ++i) {
        a.send();
        b.send();
    }
    for (auto _ : state) {
        a.send();
        b.send();
        a.takeFrom(b);
        b.takeFrom(a);
    }
    benchmark::DoNotOptimize(a.lock.checksum());
    if (a.lock.checksum() != b.lock.checksum()) state.SkipWithError("the two devices drifted apart");
    state.counters["record_bytes"] = static_cast<double>(a.wire.size());
    state.SetItemsProcessed(state.iterations());
    keld::resetFrameClock();
}
BENCHMARK(BM_LockstepTurn_Keld);

// The same bytes per turn and direction: the kind and head, four actions (as the pair holds),
// copied across and read back into the same checksum.
void BM_LockstepTurn_FlatLoop(benchmark::State& state) {
    constexpr size_t kRecord = 4 + 28 + 4 * sizeof(LockstepAction);
    std::vector<uint8_t> out[2], in[2];
    std::vector<LockstepAction> held[2];
    uint32_t sums[2] = {};
    for (int side = 0; side < 2; ++side) {
        out[side].resize(kRecord);
        in[side].resize(kRecord);
        for (int i = 0; i < 4; ++i) {
            LockstepAction a;
            a.turn = i;
            a.playerNumber = static_cast<uint16_t>(side + 1);
            a.actionId = 5;
            held[side].push_back(a);
        }
    }
    int32_t turn = 4;
    for (auto _ : state) {
        for (int side = 0; side < 2; ++side) {
            held[side].erase(held[side].begin());
            LockstepAction a;
            a.turn = turn;
            a.playerNumber = static_cast<uint16_t>(side + 1);
            a.actionId = 5;
            a.params[0] = 1.0f;
            a.params[1] = 2.0f;
            held[side].push_back(a);
            const int32_t head[8] = {6795, side + 1, 4, turn - 1, turn, turn - 1, turn - 1, static_cast<int32_t>(sums[side])};
            std::memcpy(out[side].data(), head, sizeof head);
            std::memcpy(out[side].data() + sizeof head, held[side].data(), 4 * sizeof(LockstepAction));
        }
        for (int side = 0; side < 2; ++side) {
            std::memcpy(in[1 - side].data(), out[side].data(), kRecord);
            LockstepAction a;
            std::memcpy(&a, in[1 - side].data() + 32 + 3 * sizeof a, sizeof a);
            sums[1 - side] += static_cast<uint32_t>(turn) + static_cast<uint32_t>(lockstepBenchHash(a));
        }
        ++turn;
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(sums);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LockstepTurn_FlatLoop);

void BM_LockstepSoak(benchmark::State& state) {
    keld::test::LockstepSoakResult r;
    for (auto _ : state) r = keld::test::runLockstepSoak(4, 10000, 73, 5000);
    if (!r.agreed || r.syncError || r.matchEnded || !r.chatsDelivered) state.SkipWithError(r.failure.c_str());
    state.counters["turns"] = r.turns;
    state.counters["frames"] = r.frames;
    state.counters["actions"] = r.actions;
    state.counters["chats"] = r.chats;
    state.counters["agreed"] = r.agreed ? 1 : 0;
    state.counters["turns_per_second"] = benchmark::Counter(static_cast<double>(r.turns) * state.iterations(),
                                                            benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LockstepSoak)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
