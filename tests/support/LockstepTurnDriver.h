#pragma once
// The lockstep's per-turn order for one device without an application, so
// that several devices can play one match in one process over the loopback
// hub: each frame (on UPDATE_LATE, after the network's update and the
// re-send tick) a driver asks whether its pending turn is ready, queues its
// player's actions and chat lines from its own stream, closes the open turn
// by the turn loop's rules, writes its actions record, executes the turn and
// trims; a device that lags behind runs a second turn in the frame. Its
// controller is the seams' test double: every executed action joins the
// trace and adds a hash of its bytes to the checksum; chat bodies are kept
// by their record's sequence and written again at each re-send.
//
// runLockstepSoak plays a whole seeded match of 2 to 4 devices, one of them
// optionally leaving halfway (or one or two whose links drop), and reports
// what the devices agree on.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/FrameClock.h"
#include "engine/network/Lockstep.h"
#include "tests/support/LoopbackGameNetwork.h"

namespace keld::test {

// A loopback device whose match is begun by the test.
class LockstepSoakNetwork : public LoopbackGameNetwork {
public:
    using LoopbackGameNetwork::LoopbackGameNetwork;
    // The state right after the match began, with these others in the room.
    void beginWith(const std::vector<LockstepSoakNetwork*>& others) {
        if (!isInRoom()) enterRoom();
        for (LockstepSoakNetwork* other : others) addPlayer(other->id(), other->alias(), 50, false);
        buildNumberedRoster();
        startRequested_ = true;
        matchStarted_ = true;
    }
};

class LockstepTurnDriver : public ReferenceObject, public ILockstepController {
public:
    struct Chat {
        int sender;
        std::string body;
        bool operator==(const Chat&) const = default;
    };

    // `seed` picks the local stream; actions every (5 + player) turns, a chat
    // every `chatEvery` turns while pendingTurn < chatUntil.
    LockstepTurnDriver(IGameNetwork& network, uint64_t seed, int chatEvery, int chatUntil)
        : network_(network), lockstep(&network), stream_(seed), chatEvery_(chatEvery), chatUntil_(chatUntil) {
        trace.reserve(4096);
        checksums.reserve(4096);
        lockstep.setLockstepApplication(this);
        GlobalEvents::addEventListener(GlobalEvents::UPDATE_LATE, SpecificFunctor(this, &LockstepTurnDriver::onFrame));
        network_.addEventListener(IGameNetwork::GAME_NETWORK_DATA_RECEIVED,
                                  SpecificFunctor(this, &LockstepTurnDriver::onData));
    }
    ~LockstepTurnDriver() override {
        GlobalEvents::removeEventListener(GlobalEvents::UPDATE_LATE, SpecificFunctor(this, &LockstepTurnDriver::onFrame));
        network_.removeEventListener(IGameNetwork::GAME_NETWORK_DATA_RECEIVED,
                                     SpecificFunctor(this, &LockstepTurnDriver::onData));
        lockstep.setLockstepApplication(nullptr);
    }

    // ---- The controller ----
    void executeAction(const LockstepAction& action) override {
        trace.push_back(action);
        // 64-bit FNV-1a of the bytes: the checksum adds it modulo 2^32.
        uint64_t h = 1469598103934665603ull;
        const auto* b = reinterpret_cast<const uint8_t*>(&action);
        for (size_t i = 0; i < sizeof action; ++i) h = (h ^ b[i]) * 1099511628211ull;
        lockstep.addSyncChecksum(static_cast<int64_t>(h));
    }
    void writeMessage(int) override {
        const auto body = bodies_.find(lockstep.recordSequence());
        if (body == bodies_.end()) return;
        network_.appendToMessage(reinterpret_cast<const uint8_t*>(body->second.data()),
                                 static_cast<int32_t>(body->second.size()), false);
    }
    void receiveMessage(int sender, int, const uint8_t* bytes, int32_t length) override {
        chatsReceived.push_back({sender, std::string(reinterpret_cast<const char*>(bytes), size_t(length))});
    }
    void sendChatMessage(const std::string& text, bool reliable) override {
        if (reliable) bodies_[lockstep.nextSequence() + 1] = text;
        chatsSent.push_back(text);
        lockstep.sendActions(lockstepwire::kChat, reliable);
    }

    // ---- One frame ----
    void onFrame() {
        if (!active) return;
        for (int turnOfFrame = 1;; ++turnOfFrame) {
            bool ready = lockstep.isTurnReady();
            if (!ready) {
                network_.update();
                ready = lockstep.isTurnReady();
            }
            const bool inMatch = network_.isInMatch();
            if (!inMatch) return;
            if (ready && queueing) queueLocal();
            bool advanced = false;
            bool hold;
            if (lockstep.currentTurn() >= 1 && lockstep.confirmedTurn() < 0) {
                hold = true;
            } else if (lockstep.currentTurn() < 1 ||
                       lockstep.currentTurn() - lockstep.turnDelay() <= lockstep.pendingTurn()) {
                hold = false;
            } else {
                hold = frameCounter() % 3 == 0;
            }
            if (!hold) {
                lockstep.advanceTurn();
                advanced = true;
            }
            lockstep.sendActions(ILockstep::LOCKSTEP_ACTIONS, true);
            if (ready) {
                lockstep.doActions();
                checksums.push_back(lockstep.checksum());
                lockstep.setExtraTurnDelay(std::max(0.0f, lockstep.extraTurnDelay() - 0.05f));
            } else if (lockstep.currentTurn() >= 1 && lockstep.confirmedTurn() >= 0 && lockstep.pendingTurn() >= 2) {
                lockstep.setExtraTurnDelay(std::min(lockstep.extraTurnDelay() + 0.5f,
                                                    float(lockstep.maxTurnsAhead() - lockstep.baseTurnDelay())));
            }
            lockstep.trimConfirmedTurns();
            const bool catchUp = advanced && lockstep.currentTurn() >= 1 && turnOfFrame == 1 &&
                                 lockstep.isLaggingBehind() && lockstep.isTurnReady();
            if (!catchUp) return;
        }
    }

    Lockstep& lock() { return lockstep; }
    const Lockstep& lock() const { return lockstep; }

    bool active = true;
    // Off: no more actions or chat lines (a player about to leave).
    bool queueing = true;
    // An action every this many turns; 0: every (5 + player) turns.
    int actionEvery = 0;
    std::vector<LockstepAction> trace;
    std::vector<int32_t> checksums;
    std::vector<std::string> chatsSent;
    std::vector<Chat> chatsReceived;

private:
    void onData(Event* event) {
        if (const auto* data = dynamic_cast<const DataEvent*>(event)) lockstep.receiveActions(*data);
    }
    uint64_t draw() {
        uint64_t z = (stream_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The turn's local input: an action every (5 + player) turns, a chat
    // line every chatEvery turns.
    void queueLocal() {
        const int turn = lockstep.pendingTurn();
        const int player = network_.localPlayerNumber();
        if (turn % (actionEvery > 0 ? actionEvery : 5 + player) == 0) {
            const uint64_t r = draw();
            lockstep.queueActionWithTarget(static_cast<int>(r % 500), 0, static_cast<int>(r >> 60) % 4 + 1,
                                           float(r % 1000) / 7.0f, float((r >> 20) % 1000) * 0.25f, 0.0f, -1.5f,
                                           float(turn));
        }
        if (chatEvery_ > 0 && turn > 0 && turn % chatEvery_ == 0 && turn < chatUntil_) {
            lockstep.sendChatMessage("p" + std::to_string(player) + " t" + std::to_string(turn), true);
        }
    }

    IGameNetwork& network_;
    Lockstep lockstep;
    uint64_t stream_;
    int chatEvery_;
    int chatUntil_;
    std::map<int32_t, std::string> bodies_;
};

struct LockstepSoakResult {
    // Turns every device that stayed executed.
    int turns = 0;
    int frames = 0;
    bool agreed = false;
    bool syncError = false;
    bool matchEnded = false;
    bool chatsDelivered = false;
    int actions = 0;
    int chats = 0;
    // The turn of the leaver's leave action, or -1.
    int leaveTurn = -1;
    // With drops: each dropped device's last turn as every device that
    // stayed agreed it (-1 where they did not agree), and the turn each
    // dropped at.
    std::vector<int> lastTurns;
    std::vector<int> dropTurns;
    std::string failure;
};

// A seeded match of `devices` players over a lossy hub until every device
// that stays executed `turns` turns (or `frameLimit` frames ran). With
// `leaveAt` >= 0 the last device, acting every turn, queues its leave once
// its pending turn reaches that turn and leaves the room once every other
// device confirmed the leave turn; with `drops` (1 or 2) instead, the last
// `drops` devices, acting every turn, drop out of the room without a leave
// (what they sent still on the way): once the first one's pending turn
// reaches `leaveAt` its link to the first device fails, and it drops 0 to 9
// frames later; the second drops 0 to 3 frames after the first (both drawn
// from the seed).
inline LockstepSoakResult runLockstepSoak(int devices, int turns, uint64_t seed, int leaveAt = -1,
                                          int frameLimit = 0, int drops = 0) {
    LockstepSoakResult result;
    resetFrameClock();
    LoopbackHub hub(seed);
    hub.rates.drop = 0.10;
    hub.rates.duplicate = 0.05;
    hub.rates.delay = 0.5;
    hub.rates.maxDelayFrames = 3;
    std::vector<std::unique_ptr<LockstepSoakNetwork>> nets;
    for (int i = 0; i < devices; ++i) {
        const std::string id(1, static_cast<char>('a' + i));
        nets.push_back(std::make_unique<LockstepSoakNetwork>(hub, id, "Player " + id));
        nets.back()->enterRoom();
    }
    for (auto& net : nets) {
        std::vector<LockstepSoakNetwork*> others;
        for (auto& other : nets) {
            if (other != net) others.push_back(other.get());
        }
        net->beginWith(others);
    }
    // Chats stop well before the end, so every one can arrive.
    const int chatUntil = turns - 300;
    std::vector<std::unique_ptr<LockstepTurnDriver>> drivers;
    for (int i = 0; i < devices; ++i) {
        drivers.push_back(std::make_unique<LockstepTurnDriver>(*nets[i], seed * 31 + uint64_t(i), 97, chatUntil));
    }
    const int goers = leaveAt < 0 ? 0 : drops > 0 ? drops : 1;
    const int stay = devices - goers;
    // A leaver acts every turn: any turn the others took apart would show.
    for (int i = stay; i < devices; ++i) drivers[i]->actionEvery = 1;
    // Frames from the failed link to each drop.
    std::vector<int> dropAfter;
    for (int k = 0; k < (drops > 0 ? goers : 0); ++k) {
        dropAfter.push_back(int(seed % 10) + (k == 0 ? 0 : int(seed / 10 % 4)));
    }
    result.dropTurns.assign(dropAfter.size(), -1);
    int linkFailedAt = -1;
    const auto minTurns = [&] {
        int least = INT32_MAX;
        for (int i = 0; i < stay; ++i) least = std::min(least, static_cast<int>(drivers[i]->checksums.size()));
        return least;
    };
    const int limit = frameLimit > 0 ? frameLimit : turns * 4 + 200;
    while (minTurns() < turns && result.frames < limit) {
        if (!dropAfter.empty() && linkFailedAt < 0 && drivers[size_t(stay)]->lock().pendingTurn() >= leaveAt) {
            linkFailedAt = result.frames;
            hub.cutLinks.emplace_back(nets[size_t(stay)]->id(), nets[0]->id());
        }
        for (size_t k = 0; k < dropAfter.size() && linkFailedAt >= 0; ++k) {
            LockstepTurnDriver& dropper = *drivers[size_t(stay) + k];
            if (dropper.active && result.frames >= linkFailedAt + dropAfter[k]) {
                dropper.active = false;
                result.dropTurns[k] = dropper.lock().pendingTurn();
                hub.disconnect(*nets[size_t(stay) + k]);
            }
        }
        if (leaveAt >= 0 && drops == 0) {
            LockstepTurnDriver& leaver = *drivers.back();
            if (leaver.active && leaver.lock().pendingTurn() >= leaveAt) leaver.lock().leaveMatch();
            if (leaver.active && leaver.lock().leaveConfirmed()) {
                leaver.active = false;
                hub.disconnect(*nets.back());
            }
        }
        hub.runFrames(1);
        ++result.frames;
    }
    result.turns = minTurns();
    result.leaveTurn = leaveAt >= 0 && drops == 0 ? drivers.back()->lock().leaveTurn() : -1;
    for (size_t k = 0; k < dropAfter.size(); ++k) {
        const int number = nets[size_t(stay) + k]->localPlayerNumber();
        int agreed = -2;
        for (int i = 0; i < stay; ++i) {
            const LockstepGone* gone = drivers[size_t(i)]->lock().gonePlayer(number);
            const int last = gone && gone->agreed ? gone->lastTurn : -1;
            agreed = agreed == -2 || agreed == last ? last : -1;
        }
        result.lastTurns.push_back(agreed);
    }
    // Compared up to the turn every device that stayed reached.
    const auto traceUpTo = [](const LockstepTurnDriver& d, int n) {
        std::vector<LockstepAction> out;
        for (const LockstepAction& a : d.trace) {
            if (a.turn < n) out.push_back(a);
        }
        return out;
    };
    const int n = result.turns;
    result.agreed = n >= turns;
    if (!result.agreed) result.failure = "only " + std::to_string(n) + " turns in " + std::to_string(result.frames) + " frames";
    const std::vector<LockstepAction> reference = traceUpTo(*drivers[0], n);
    result.actions = static_cast<int>(reference.size());
    for (int i = 0; i < devices && result.agreed; ++i) {
        const LockstepTurnDriver& d = *drivers[i];
        // A leaver is compared over the turns it executed.
        const int upTo = i < stay ? n : std::min(n, static_cast<int>(d.checksums.size()));
        const std::vector<LockstepAction> own = traceUpTo(d, upTo);
        const std::vector<LockstepAction> base = traceUpTo(*drivers[0], upTo);
        if (own.size() != base.size() || std::memcmp(own.data(), base.data(), own.size() * sizeof(LockstepAction)) != 0) {
            result.agreed = false;
            result.failure = "trace of device " + std::to_string(i);
        }
        if (!std::equal(d.checksums.begin(), d.checksums.begin() + upTo, drivers[0]->checksums.begin())) {
            result.agreed = false;
            result.failure = "checksums of device " + std::to_string(i);
        }
    }
    result.chatsDelivered = true;
    for (const auto& d : drivers) result.chats += static_cast<int>(d->chatsSent.size());
    for (int i = 0; i < devices; ++i) {
        const LockstepTurnDriver& d = *drivers[i];
        if (i < stay) {
            result.syncError = result.syncError || d.lock().syncErrorTurn() >= 0;
            result.matchEnded = result.matchEnded || !nets[i]->isInMatch();
        }
        for (int j = 0; j < devices; ++j) {
            if (i == j) continue;
            const int sender = nets[j]->localPlayerNumber();
            std::vector<std::string> got;
            for (const auto& chat : drivers[i]->chatsReceived) {
                if (chat.sender == sender) got.push_back(chat.body);
            }
            const std::vector<std::string>& sent = drivers[j]->chatsSent;
            // Between devices that stayed: all of them, once, in order; with
            // a leaver: what arrived is the start of what was sent.
            const bool whole = i < stay && j < stay;
            const bool ok = whole ? got == sent
                                  : got.size() <= sent.size() && std::equal(got.begin(), got.end(), sent.begin());
            if (!ok) {
                result.chatsDelivered = false;
                result.failure = "chats from " + std::to_string(j) + " to " + std::to_string(i);
            }
        }
    }
    drivers.clear();
    nets.clear();
    resetFrameClock();
    return result;
}

}  // namespace keld::test
