#pragma once
// A game network for tests that also plays the matched half of the lockstep:
// a roster of remote players, match events queued by the test and delivered
// by update() (288 with its seed, then 289; 291; 293; any other), and the
// per-turn actions records (kind 6795) of the remote players, either made up
// by a script (a peer on time, silent, stalling after a turn, running ahead,
// or delivering turn t at frame f) or read from a SOCK_SEQPACKET socket
// whose other end is another FakeGameNetwork, in this process or another.
// Received records arrive as GAME_NETWORK_DATA_RECEIVED events, which the
// application hands to receiveActions. Every record read is bounds-checked:
// a malformed one is refused and counted, never read past.
//
// Install with install(): the network becomes the current one (owned by the
// seam) and the lockstep (unset again when the network is deleted). Scripted
// peers read the engine's frame counter (frameCounter()), which the turn loop
// counts once per turn. By default update() and tick() run only when called;
// followFrameEvents() makes them run on the engine's UPDATE (19) and
// UPDATE_END (25) events as well, as a platform network does.

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/GameNetwork.h"
#include "engine/app/LockstepTurns.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/FrameClock.h"

namespace keld::test {

static_assert(std::endian::native == std::endian::little, "turn records are little-endian in memory");

// How a scripted remote player sends its turn records.
struct FakePeerScript {
    enum class Mode { OnTime, Silent, Schedule };
    Mode mode = Mode::OnTime;
    // OnTime: the peer's complete turns trail this device's closed ones by this many.
    int lagTurns = 0;
    // OnTime: the peer reports its turns this many ahead of this device.
    int turnsAhead = 0;
    // OnTime: completes no turn after this one (−1: never stalls) ...
    int stallAfterTurn = -1;
    // ... until this frame, from which it is on time again (0: never).
    uint32_t resumeFrame = 0;
    // Schedule: {turn, frame}: turn complete from that frame on.
    std::vector<std::pair<int, uint32_t>> deliveries;
    // From this executed turn on the peer reports a checksum one higher than
    // this device's (−1: always the same).
    int wrongChecksumFromTurn = -1;
    // The peer's own actions; turn, actionId and params are the script's,
    // the player number is the peer's.
    std::vector<LockstepAction> actions;

    // In step with this device: every closed turn complete, `lagTurns` behind.
    static FakePeerScript onTime(int lagTurns = 0) {
        FakePeerScript s;
        s.lagTurns = lagTurns;
        return s;
    }
    static FakePeerScript silent() {
        FakePeerScript s;
        s.mode = Mode::Silent;
        return s;
    }
    static FakePeerScript stallAfter(int turn, uint32_t resumeFrame = 0) {
        FakePeerScript s;
        s.stallAfterTurn = turn;
        s.resumeFrame = resumeFrame;
        return s;
    }
    static FakePeerScript ahead(int turns) {
        FakePeerScript s;
        s.turnsAhead = turns;
        return s;
    }
    static FakePeerScript deliverTurnsAt(std::vector<std::pair<int, uint32_t>> turnAtFrame) {
        FakePeerScript s;
        s.mode = Mode::Schedule;
        s.deliveries = std::move(turnAtFrame);
        return s;
    }
    FakePeerScript& withAction(int turn, int actionId, float p0 = 0.0f, float p1 = 0.0f) {
        LockstepAction a;
        a.turn = turn;
        a.actionId = static_cast<uint16_t>(actionId);
        a.params[0] = p0;
        a.params[1] = p1;
        actions.push_back(a);
        return *this;
    }
    FakePeerScript& withWrongChecksumFrom(int turn) {
        wrongChecksumFromTurn = turn;
        return *this;
    }
};

class FakeGameNetwork : public IGameNetwork, public ILockstep {
public:
    // The largest message sent or read (the network's large-message limit).
    static constexpr int kMessageLimit = 89088;
    static constexpr int kHeaderBytes = 28;
    // A desync ends the match once every device is this many turns past it.
    static constexpr int kSyncConfirmMargin = 10;
    static constexpr int REASON_DESYNC = 2250;
    static constexpr int REASON_DESYNC_EARLY = 2251;

    explicit FakeGameNetwork(int localPlayerNumber = 1) : localNumber_(localPlayerNumber) {
        className_ = "FakeGameNetwork";
        inbox_.resize(kMessageLimit + 1);
    }
    ~FakeGameNetwork() override {
        followFrameEvents(false);
        if (&lockstep() == static_cast<ILockstep*>(this)) setLockstep(nullptr);
        for (Link& link : links_) closeLink(link);
    }

    // The current network (owned by the seam from now on) and the lockstep;
    // the controller bound to the lockstep it replaces stays bound (the
    // application binds its controller once, when it is made).
    static FakeGameNetwork* install(FakeGameNetwork* network) {
        ILockstepController* bound = lockstep().lockstepApplication();
        IGameNetwork::setInstance(network);
        setLockstep(network);
        if (bound && !network->lockstepApplication()) network->setLockstepApplication(bound);
        return network;
    }
    // A connected pair of message sockets for two fakes (non-blocking, close-on-exec).
    static bool openSocketPair(int fds[2]) {
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) != 0) return false;
        return true;
    }

    // update() on every UPDATE (19) and tick() on every UPDATE_END (25) of
    // the global bus while on.
    void followFrameEvents(bool on) {
        if (on == followsFrameEvents_) return;
        followsFrameEvents_ = on;
        const SpecificFunctor onUpdate(this, &FakeGameNetwork::updateFromFrame);
        const SpecificFunctor onUpdateEnd(this, &FakeGameNetwork::tickFromFrame);
        if (on) {
            GlobalEvents::addEventListener(GlobalEvents::UPDATE, onUpdate);
            GlobalEvents::addEventListener(GlobalEvents::UPDATE_END, onUpdateEnd);
        } else {
            GlobalEvents::removeEventListener(GlobalEvents::UPDATE, onUpdate);
            GlobalEvents::removeEventListener(GlobalEvents::UPDATE_END, onUpdateEnd);
        }
    }

    // ---- The roster ----

    void addScriptedPeer(int number, const std::string& name, FakePeerScript script = FakePeerScript::onTime()) {
        addLink(number, name, -1).script = std::move(script);
    }
    // The socket is owned from now on; what arrives on it comes from `number`.
    void addSocketPeer(int number, const std::string& name, int fd) { addLink(number, name, fd); }
    void setScript(int number, FakePeerScript script) {
        if (Link* link = findLink(number)) link->script = std::move(script);
    }

    // ---- Events delivered by the next update() ----

    // 288 after seeding the synchronised stream and resetting the lockstep, then 289.
    void queueMatchBegin(int32_t seed) {
        auto e = std::make_unique<DataEvent>(GAME_NETWORK_MATCH_BEGAN);
        e->setInt("seed", seed);
        queued_.push_back(std::move(e));
    }
    // 291 with the reason; the match is over.
    void queueMatchEnd(int reason) {
        auto e = std::make_unique<DataEvent>(GAME_NETWORK_MATCH_ENDED);
        e->setInt("reason", reason);
        queued_.push_back(std::move(e));
    }
    // 293 with the player's name, id and number; the player leaves the roster and the lockstep.
    void queuePlayerLeft(int number) {
        auto e = std::make_unique<DataEvent>(GAME_NETWORK_PLAYER_LEFT);
        e->setInt("playerNumber", number);
        queued_.push_back(std::move(e));
    }
    void queueEvent(std::unique_ptr<DataEvent> event) { queued_.push_back(std::move(event)); }

    // ---- IGameNetwork ----

    bool isInMatch() override { return inMatch_; }
    int localPlayerNumber() override { return localNumber_; }
    const std::vector<GameNetworkPlayer>& remotePlayers() override { return remotes_; }
    void update() override {
        ++updateCalls_;
        while (!queued_.empty()) {
            std::unique_ptr<DataEvent> event = std::move(queued_.front());
            queued_.pop_front();
            deliverQueued(*event);
        }
        for (Link& link : links_) {
            if (link.fd >= 0) drainSocket(link);
        }
        if (!inMatch_) return;
        for (Link& link : links_) {
            if (link.fd < 0 && !link.closed) sendScriptedRecord(link);
        }
    }
    void tick() override { ++tickCalls_; }
    void endMatch(int reason) override {
        endMatchReasons_.push_back(reason);
        IGameNetwork::endMatch(reason);
    }
    void acceptInvite() override { ++acceptInviteCalls_; }

    // ---- The matched half of the lockstep ----

    void resetLockstep() override {
        ILockstep::resetLockstep();
        turnChecksums_.clear();
        peers_.clear();
        for (const GameNetworkPlayer& p : remotes_) peers_.push_back(PeerState{p.playerNumber});
    }
    int confirmedTurn() override {
        int turn = latestTurn_ - 1;
        for (const PeerState& p : peers_) turn = std::min(turn, p.lastTurn);
        return turn;
    }
    bool doActions() override {
        if (!ILockstep::doActions()) return false;
        turnChecksums_.push_back(checksum());
        return true;
    }
    void trimConfirmedTurns() override {
        int limit = pendingTurn_ - 1;
        for (const PeerState& p : peers_) limit = std::min(limit, p.confirmedTurn);
        dropTurnsThrough(limit);
    }
    bool isLaggingBehind() override {
        if (peers_.empty()) return false;
        int slowest = peers_.front().executedTurn;
        for (const PeerState& p : peers_) slowest = std::min(slowest, p.executedTurn);
        return slowest > 0 && static_cast<int>(static_cast<float>(maxTurnsAhead_) * 0.5f) + pendingTurn_ - 1 < slowest;
    }
    // Kind 6795 only: the local player's held actions with the header, to
    // every socket peer. Nothing outside a match.
    void sendActions(int kind, bool) override {
        if (!inMatch_ || kind != LOCKSTEP_ACTIONS) return;
        writeActionsRecord(outbox_, localNumber_, localActions());
        ++sentMessages_;
        for (Link& link : links_) {
            if (link.fd < 0) continue;
            // A full socket drops the record: the next turn's repeats every held action.
            const ssize_t n = send(link.fd, outbox_.data(), outbox_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) peerLost(link);
        }
    }
    void receiveActions(const DataEvent& event) override {
        const auto* data = static_cast<const uint8_t*>(event.getPointer("data"));
        const int32_t size = event.getInt("dataSize");
        const int sender = event.getInt("playerNumber");
        if (!data || size < 4 || size > kMessageLimit) {
            ++refusedRecords_;
            return;
        }
        int32_t offset = 0;
        bool lastWasAck = false;
        while (size - offset >= 4) {
            const int32_t kind = readInt(data + offset);
            lastWasAck = kind == kLockstepAck;
            if (lastWasAck) {
                // Acknowledgements belong to reliable records, which this fake never sends.
                if (size - offset < kAckBytes) ++refusedRecords_;
                offset += kAckBytes;
                continue;
            }
            if (kind == LOCKSTEP_ACTIONS) readBlocks(data, offset + 4, size, sender);
            else ++refusedRecords_;  // controller records are not part of this fake
            break;
        }
        if (!lastWasAck) checkSyncErrorEnd();
    }

    // ---- What the test reads ----

    // The checksum after each executed turn since the last reset.
    const std::vector<int32_t>& turnChecksums() const { return turnChecksums_; }
    // The last actions record sent (or built while no socket was connected).
    const std::vector<uint8_t>& lastSentMessage() const { return outbox_; }
    int sentMessages() const { return sentMessages_; }
    int refusedRecords() const { return refusedRecords_; }
    int updateCalls() const { return updateCalls_; }
    int tickCalls() const { return tickCalls_; }
    int acceptInviteCalls() const { return acceptInviteCalls_; }
    const std::vector<int>& endMatchReasons() const { return endMatchReasons_; }
    // The lockstep's view of a remote player; −2 for one it does not know.
    int peerLastTurn(int number) const { return peerField(number, &PeerState::lastTurn); }
    int peerConfirmedTurn(int number) const { return peerField(number, &PeerState::confirmedTurn); }
    int peerExecutedTurn(int number) const { return peerField(number, &PeerState::executedTurn); }
    // Whether a confirmed desync ends the match (on by default).
    void setEndMatchOnSyncError(bool on) { endOnSyncError_ = on; }
    // Appends an actions record from `sender` holding `actions` (their turns
    // and ids as given), with the given header fields; for tests that write
    // records by hand.
    static void writeRecord(std::vector<uint8_t>& out, int sender, int executedTurn, int completeTurn,
                            int confirmed, int32_t checksumValue, const std::vector<LockstepAction>& actions) {
        out.clear();
        appendInt(out, LOCKSTEP_ACTIONS);
        const int32_t header[7] = {sender, static_cast<int32_t>(actions.size()), executedTurn, completeTurn,
                                   confirmed, executedTurn, checksumValue};
        for (int32_t v : header) appendInt(out, v);
        for (const LockstepAction& a : actions) appendBytes(out, &a, sizeof a);
    }

protected:
    bool lockstepInMatch() override { return inMatch_; }
    int lockstepLocalPlayer() override { return localNumber_; }
    void leaveMatch() override { inMatch_ = false; }

private:
    static constexpr int kLockstepAck = 6797;
    static constexpr int kAckBytes = 16;

    struct Link {
        int number = 0;
        int fd = -1;
        bool closed = false;  // a socket peer whose socket is gone
        FakePeerScript script;
    };
    struct PeerState {
        int number = 0;
        int lastTurn = -1;
        int confirmedTurn = -1;
        int executedTurn = -1;
    };

    void updateFromFrame() { update(); }
    void tickFromFrame() { tick(); }

    Link& addLink(int number, const std::string& name, int fd) {
        GameNetworkPlayer player;
        player.playerId = "p" + std::to_string(number);
        player.displayName = name;
        player.playerNumber = static_cast<uint8_t>(number);
        remotes_.push_back(player);
        links_.push_back(Link{number, fd, false, {}});
        return links_.back();
    }
    Link* findLink(int number) {
        for (Link& link : links_) {
            if (link.number == number) return &link;
        }
        return nullptr;
    }
    PeerState* findPeer(int number) {
        for (PeerState& p : peers_) {
            if (p.number == number) return &p;
        }
        return nullptr;
    }
    int peerField(int number, int PeerState::*field) const {
        for (const PeerState& p : peers_) {
            if (p.number == number) return p.*field;
        }
        return -2;
    }
    static void closeLink(Link& link) {
        if (link.fd >= 0) close(link.fd);
        link.fd = -1;
    }
    void peerLost(Link& link) {
        closeLink(link);
        link.closed = true;
        if (inMatch_) queuePlayerLeft(link.number);
    }

    void deliverQueued(DataEvent& event) {
        if (event.type == GAME_NETWORK_MATCH_BEGAN) {
            inMatch_ = true;
            seedRandom(event.getInt("seed"));
            resetLockstep();
            dispatch(event);
            DataEvent late(GAME_NETWORK_MATCH_BEGAN_LATE);
            dispatch(late);
            return;
        }
        if (event.type == GAME_NETWORK_MATCH_ENDED) {
            inMatch_ = false;
            if (frameRateIsSet()) setFrameRate(baseFrameRate());
        }
        if (event.type == GAME_NETWORK_PLAYER_LEFT) {
            const int number = event.getInt("playerNumber");
            auto gone = std::find_if(remotes_.begin(), remotes_.end(),
                                     [&](const GameNetworkPlayer& p) { return p.playerNumber == number; });
            if (gone == remotes_.end()) return;
            event.setString("name", gone->displayName);
            event.setString("playerId", gone->playerId);
            remotes_.erase(gone);
            peers_.erase(std::remove_if(peers_.begin(), peers_.end(), [&](const PeerState& p) { return p.number == number; }),
                         peers_.end());
            if (Link* link = findLink(number)) {
                closeLink(*link);
                link->closed = true;
            }
        }
        dispatch(event);
    }

    void deliverData(int sender, int32_t size) {
        DataEvent received(GAME_NETWORK_DATA_RECEIVED);
        received.setString("playerId", "p" + std::to_string(sender));
        received.setPointer("data", inbox_.data());
        received.setInt("dataSize", size);
        received.setInt("playerNumber", sender);
        dispatch(received);
    }

    void drainSocket(Link& link) {
        for (;;) {
            // MSG_TRUNC answers the message's real length, so one too long is seen and refused.
            const ssize_t n = recv(link.fd, inbox_.data(), inbox_.size(), MSG_DONTWAIT | MSG_TRUNC);
            if (n < 0) {
                if (errno == EINTR) continue;
                if (errno != EAGAIN && errno != EWOULDBLOCK) peerLost(link);
                return;
            }
            if (n == 0) {
                peerLost(link);
                return;
            }
            if (n > kMessageLimit) {
                ++refusedRecords_;
                continue;
            }
            if (inMatch_) deliverData(link.number, static_cast<int32_t>(n));
        }
    }

    void sendScriptedRecord(const Link& link) {
        const FakePeerScript& s = link.script;
        const uint32_t frame = frameCounter();
        int complete = -1;
        int executed = -1;
        switch (s.mode) {
            case FakePeerScript::Mode::Silent:
                return;
            case FakePeerScript::Mode::OnTime: {
                complete = latestTurn_ - 1 - s.lagTurns + s.turnsAhead;
                executed = std::min(pendingTurn_ - 1 + s.turnsAhead, complete);
                const bool stalled = s.stallAfterTurn >= 0 && (s.resumeFrame == 0 || frame < s.resumeFrame);
                if (stalled) {
                    complete = std::min(complete, s.stallAfterTurn);
                    executed = std::min(executed, s.stallAfterTurn);
                }
                break;
            }
            case FakePeerScript::Mode::Schedule:
                for (const auto& [turn, at] : s.deliveries) {
                    if (at <= frame) complete = std::max(complete, turn);
                }
                executed = std::min(complete, pendingTurn_ - 1);
                break;
        }
        if (complete < 0) return;
        // A peer in step has the same checksum for a turn both executed.
        const int held = static_cast<int>(history_.size());
        const int index = executed - pendingTurn_ + held;
        int32_t sum = index >= 0 && index < held ? history_[index] : 0;
        if (s.wrongChecksumFromTurn >= 0 && executed >= s.wrongChecksumFromTurn) sum += 1;
        std::vector<LockstepAction> actions;
        for (LockstepAction a : s.actions) {
            if (a.turn > complete || a.turn < pendingTurn_) continue;
            a.playerNumber = static_cast<uint16_t>(link.number);
            a.intParam = link.number;
            actions.push_back(a);
        }
        std::vector<uint8_t> record;
        writeRecord(record, link.number, executed, complete, std::min(complete, latestTurn_ - 1), sum, actions);
        std::memcpy(inbox_.data(), record.data(), record.size());
        deliverData(link.number, static_cast<int32_t>(record.size()));
    }

    // The local player's actions of the closed held turns, oldest first.
    std::vector<LockstepAction> localActions() {
        std::vector<LockstepAction> out;
        for (int turn = oldestHeldTurn(); turn < latestTurn_; ++turn) {
            for (const LockstepAction& a : *heldTurn(turn)) {
                if (a.playerNumber == localNumber_) out.push_back(a);
            }
        }
        return out;
    }

    void writeActionsRecord(std::vector<uint8_t>& out, int sender, const std::vector<LockstepAction>& actions) {
        out.clear();
        appendInt(out, LOCKSTEP_ACTIONS);
        if (latestTurn_ < 1) return;  // nothing closed yet: the bare kind
        const size_t header = out.size();
        const int32_t fields[7] = {sender, 0, pendingTurn_ - 1, latestTurn_ - 1, confirmedTurn(), pendingTurn_ - 1,
                                   history_.empty() ? 0 : history_.back()};
        for (int32_t v : fields) appendInt(out, v);
        int32_t count = 0;
        for (const LockstepAction& a : actions) {
            if (out.size() + sizeof a > static_cast<size_t>(kMessageLimit)) {
                lockstepLog(">> overflow sending actions for turn %d", a.turn);
                writeInt(out, header + 12, a.turn - 1);
                break;
            }
            lockstepLog(">> player %d: send action %d for turn %d (latest turn = %d)", sender, a.actionId, a.turn,
                        latestTurn_ - 1);
            appendBytes(out, &a, sizeof a);
            ++count;
        }
        writeInt(out, header + 4, count);
    }

    void readBlocks(const uint8_t* data, int32_t offset, int32_t size, int sender) {
        while (offset < size) {
            if (size - offset < kHeaderBytes) {
                ++refusedRecords_;  // a cut header
                return;
            }
            int32_t h[7];
            for (int i = 0; i < 7; ++i) h[i] = readInt(data + offset + 4 * i);
            const int32_t count = h[1];
            const int32_t room = (size - offset - kHeaderBytes) / static_cast<int32_t>(sizeof(LockstepAction));
            if (count < 0 || count > room) {
                // The count does not match the data: nothing of the block is
                // trusted, and nothing after it can be found.
                ++refusedRecords_;
                return;
            }
            const uint8_t* actions = data + offset + kHeaderBytes;
            offset += kHeaderBytes + count * static_cast<int32_t>(sizeof(LockstepAction));
            PeerState* peer = findPeer(h[0]);
            // A player's actions are taken only from that player.
            if (!peer || h[0] != sender) continue;
            peer->confirmedTurn = std::max(peer->confirmedTurn, h[4]);
            peer->executedTurn = std::max(peer->executedTurn, h[5]);
            if (h[3] <= peer->lastTurn) continue;
            const int complete = std::min(h[3], latestTurn_);
            for (int32_t i = 0; i < count; ++i) {
                LockstepAction a;
                std::memcpy(&a, actions + i * sizeof(LockstepAction), sizeof a);
                const bool fresh = a.playerNumber == h[0] && a.turn > peer->lastTurn && a.turn <= complete &&
                                   a.turn >= pendingTurn_;
                lockstepLog(fresh ? ">> added action %d from player %d for turn %d (latest player turn = %d)"
                                  : ">> got action %d from player %d for turn %d (latest player turn = %d)",
                            a.actionId, a.playerNumber, a.turn, complete);
                if (fresh) insertInPlayerOrder(*heldTurn(a.turn), a);
            }
            peer->lastTurn = std::max(peer->lastTurn, complete);
            compareChecksum(h[2], h[6]);
        }
    }

    void compareChecksum(int turn, int32_t theirs) {
        if (syncErrorTurn_ >= 0 || turn >= pendingTurn_) return;
        const int held = static_cast<int>(history_.size());
        const int index = turn - pendingTurn_ + held;
        if (index < 0) return;  // left the history
        if (history_[index] != theirs) syncErrorTurn_ = turn;
    }

    void checkSyncErrorEnd() {
        if (syncErrorTurn_ < 0 || !endOnSyncError_ || !inMatch_) return;
        int reached = latestTurn_ - 1;
        for (const PeerState& p : peers_) reached = std::min({reached, p.lastTurn, p.confirmedTurn});
        if (syncErrorTurn_ >= reached - kSyncConfirmMargin) return;
        endMatch(syncErrorTurn_ >= kFirstSyncErrorTurn ? REASON_DESYNC : REASON_DESYNC_EARLY);
    }

    static int32_t readInt(const uint8_t* at) {
        int32_t v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    static void appendBytes(std::vector<uint8_t>& out, const void* bytes, size_t n) {
        const auto* b = static_cast<const uint8_t*>(bytes);
        out.insert(out.end(), b, b + n);
    }
    static void appendInt(std::vector<uint8_t>& out, int32_t v) { appendBytes(out, &v, sizeof v); }
    static void writeInt(std::vector<uint8_t>& out, size_t at, int32_t v) { std::memcpy(out.data() + at, &v, sizeof v); }

    int localNumber_;
    bool inMatch_ = false;
    bool endOnSyncError_ = true;
    bool followsFrameEvents_ = false;
    std::vector<GameNetworkPlayer> remotes_;
    std::vector<Link> links_;
    std::vector<PeerState> peers_;
    std::deque<std::unique_ptr<DataEvent>> queued_;
    std::vector<uint8_t> inbox_;
    std::vector<uint8_t> outbox_;
    std::vector<int32_t> turnChecksums_;
    std::vector<int> endMatchReasons_;
    int sentMessages_ = 0;
    int refusedRecords_ = 0;
    int updateCalls_ = 0;
    int tickCalls_ = 0;
    int acceptInviteCalls_ = 0;
};

}  // namespace keld::test
