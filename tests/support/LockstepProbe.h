#pragma once
// A begun match on a real GameNetwork message buffer for the lockstep's
// tests: the roster, the local number and the match flag are the test's,
// endMatch is recorded (and announces 291 at once), and the outgoing message
// can be read and emptied. Also writers of the lockstep's records, and a
// controller that records what it executes and receives and writes a chat
// body per reliable sequence.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/object/Event.h"
#include "engine/network/GameNetwork.h"
#include "engine/network/Lockstep.h"
#include "engine/network/LockstepRecords.h"

namespace keld::test {

class LockstepProbeNetwork : public GameNetwork {
public:
    explicit LockstepProbeNetwork(int local = 1, std::initializer_list<int> others = {2}) : local_(local) {
        matchStarted_ = true;
        for (int n : others) addRemote(n);
    }
    void addRemote(int number) {
        GameNetworkPlayer p;
        p.playerId = "p" + std::to_string(number);
        p.playerNumber = static_cast<uint8_t>(number);
        remotes_.push_back(p);
    }
    bool isInMatch() override { return inMatch; }
    int localPlayerNumber() override { return local_; }
    int local() const { return local_; }
    const std::vector<GameNetworkPlayer>& remotePlayers() override { return remotes_; }
    bool hasDepartedPlayerNumber(int number) override {
        return std::find(departed.begin(), departed.end(), number) != departed.end();
    }
    void endMatch(int reason) override {
        ends.push_back(reason);
        inMatch = false;
        DataEvent ended(GAME_NETWORK_MATCH_ENDED);
        ended.setInt("reason", reason);
        dispatch(ended);
    }
    // 293 for the player, as the network announces one who left.
    void announceLeft(int number) {
        departed.push_back(number);
        DataEvent left(GAME_NETWORK_PLAYER_LEFT);
        left.setInt("playerNumber", number);
        dispatch(left);
    }
    std::vector<uint8_t> message() const { return {messageBytes(), messageBytes() + outgoingLength_}; }
    // The message as sent; the buffer is empty afterwards.
    std::vector<uint8_t> take() {
        std::vector<uint8_t> out = message();
        clearMessage();
        return out;
    }
    // Empties the outgoing message, as a flush does, sending nothing.
    void clearMessage() {
        outgoingLength_ = 0;
        messageReliable_ = false;
    }

    bool inMatch = true;
    std::vector<int> ends;
    std::vector<int> departed;

private:
    int local_;
    std::vector<GameNetworkPlayer> remotes_;
};

// A match whose players have ids: this device's and the others', each
// found by number.
class RosterProbeNetwork : public LockstepProbeNetwork {
public:
    RosterProbeNetwork(int local, const std::string& localId) : LockstepProbeNetwork(local, {}) {
        self.playerId = localId;
        self.playerNumber = uint8_t(local);
    }
    void addRosterPlayer(int number, const std::string& id) {
        GameNetworkPlayer p;
        p.playerId = id;
        p.playerNumber = uint8_t(number);
        others.push_back(p);
    }
    GameNetworkPlayer* findPlayerByNumber(int number, bool) override {
        if (number == self.playerNumber) return &self;
        for (GameNetworkPlayer& p : others) {
            if (p.playerNumber == number) return &p;
        }
        return nullptr;
    }
    const std::vector<GameNetworkPlayer>& remotePlayers() override { return others; }
    GameNetworkPlayer self;
    std::vector<GameNetworkPlayer> others;
};

// Executed actions in order; received records; a chat body per reliable
// sequence, written again at each re-send.
struct LockstepProbeController : ILockstepController {
    explicit LockstepProbeController(Lockstep* lockstep = nullptr) : lockstep(lockstep) {}
    void executeAction(const LockstepAction& action) override { executed.push_back(action); }
    void writeMessage(int kind) override {
        const int32_t sequence = lockstep ? lockstep->recordSequence() : 0;
        sequencesWritten.push_back(sequence);
        const std::string& body = bodies[sequence];
        lockstep->network()->appendToMessage(reinterpret_cast<const uint8_t*>(body.data()),
                                             static_cast<int32_t>(body.size()), false);
    }
    void receiveMessage(int sender, int kind, const uint8_t* bytes, int32_t length) override {
        received.push_back({sender, kind, std::string(reinterpret_cast<const char*>(bytes), size_t(length))});
    }
    // A reliable chat: the body is kept under the sequence the record gets.
    void chat(const std::string& body) {
        bodies[lockstep->nextSequence() + 1] = body;
        lockstep->sendActions(lockstepwire::kChat, true);
    }
    struct Received {
        int sender;
        int kind;
        std::string body;
        bool operator==(const Received&) const = default;
    };
    Lockstep* lockstep;
    std::vector<LockstepAction> executed;
    std::vector<int32_t> sequencesWritten;
    std::map<int32_t, std::string> bodies;
    std::vector<Received> received;
};

inline void lockstepPut(std::vector<uint8_t>& out, int32_t v) {
    uint8_t b[4];
    lockstepwire::writeInt(b, v);
    out.insert(out.end(), b, b + 4);
}

// A character action as a player queues it: the int parameter is the acting
// character's unit number.
inline LockstepAction characterAction(int id, int player, int32_t unit, float p0 = 0.0f, float p1 = 0.0f,
                                      float p2 = 0.0f, float p3 = 0.0f, float p4 = 0.0f) {
    LockstepAction a;
    a.actionId = uint16_t(id);
    a.playerNumber = uint16_t(player);
    a.intParam = unit;
    a.params[0] = p0;
    a.params[1] = p1;
    a.params[2] = p2;
    a.params[3] = p3;
    a.params[4] = p4;
    return a;
}

inline LockstepAction lockstepAction(int turn, int player, int id, float p0 = 0.0f) {
    LockstepAction a;
    a.turn = turn;
    a.playerNumber = static_cast<uint16_t>(player);
    a.actionId = static_cast<uint16_t>(id);
    a.intParam = player;
    a.params[0] = p0;
    return a;
}

// One block: player, count, executed, complete, confirmed, executed, checksum, actions.
inline void lockstepBlock(std::vector<uint8_t>& out, int player, int executed, int complete, int confirmed,
                          int32_t checksum, const std::vector<LockstepAction>& actions, int count = -2) {
    for (int32_t v : {player, count == -2 ? static_cast<int32_t>(actions.size()) : count, executed, complete, confirmed,
                      executed, checksum}) {
        lockstepPut(out, v);
    }
    for (const LockstepAction& a : actions) {
        const auto* b = reinterpret_cast<const uint8_t*>(&a);
        out.insert(out.end(), b, b + sizeof a);
    }
}

inline std::vector<uint8_t> lockstepActionsRecord(int player, int executed, int complete, int confirmed,
                                                  int32_t checksum, const std::vector<LockstepAction>& actions = {}) {
    std::vector<uint8_t> out;
    lockstepPut(out, lockstepwire::kActions);
    lockstepBlock(out, player, executed, complete, confirmed, checksum, actions);
    return out;
}

// A gone record: each pair a gone player and the sender's last turn of it;
// `count` -2 writes the pairs' number.
inline void lockstepGone(std::vector<uint8_t>& out, int sender, const std::vector<std::pair<int, int>>& gone,
                         int32_t count = -2) {
    for (int32_t v : {lockstepwire::kGone, sender, count == -2 ? static_cast<int32_t>(gone.size()) : count}) {
        lockstepPut(out, v);
    }
    for (const auto& [player, turn] : gone) {
        lockstepPut(out, player);
        lockstepPut(out, turn);
    }
}

inline void lockstepAck(std::vector<uint8_t>& out, int acking, int sequence, int sender) {
    for (int32_t v : {lockstepwire::kAck, acking, sequence, sender}) lockstepPut(out, v);
}

// A reliable controller record; `length` -2 writes the body's.
inline void lockstepReliable(std::vector<uint8_t>& out, int kind, int sender, int sequence, const std::string& body,
                             int32_t length = -2) {
    for (int32_t v : {kind, sender, sequence, 1, length == -2 ? static_cast<int32_t>(body.size()) : length}) {
        lockstepPut(out, v);
    }
    out.insert(out.end(), body.begin(), body.end());
}

}  // namespace keld::test
