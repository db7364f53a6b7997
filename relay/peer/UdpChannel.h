#pragma once
// One reliable UDP channel: its four queues and sequence numbers, the
// ordered insertion of received commands with their duplicate and window
// checks, the counting of fragment sets and their assembly, and the choice
// of the next message to hand over. Shared by the UDP engine and our
// loopback relay server; logging and status codes stay with the caller.

#include <cstdint>
#include <deque>
#include <vector>

#include "relay/peer/UdpCommand.h"

namespace RelayKit::Transport::Internal {

class UdpChannel {
public:
    // How far past the last handed-over number a reliable command may lie,
    // and the most unreliable commands a channel holds.
    static constexpr uint32_t kReceiveWindow = 1024;

    enum class Queued {
        QUEUED,
        QUEUED_AT_LIMIT,  // queued; the queue had reached the warning limit before
        OLD_RELIABLE,     // behind the last handed-over reliable number
        OLD_UNRELIABLE,   // behind the last handed-over unreliable number
        DUPLICATE,
        OUT_OF_WINDOW,    // reliable, too far ahead: not acknowledged
        FULL,             // unreliable, the queue holds kReceiveWindow
        NOT_SEQUENCED,    // neither reliable nor unreliable
    };

    enum class Take {
        NOTHING,
        MESSAGE,
        BAD_SET,  // a fragment set that disagrees with itself was dropped whole
        MISSING,  // a set counted complete lacks a fragment
    };

    explicit UdpChannel(uint8_t number = 0) : number_(number) {}

    uint8_t number() const { return number_; }

    // Whether a received FRAGMENT's numbers are sound before it is queued:
    // its number below its count, a total of 1 to `maxTotal` bytes, a count
    // of 1 to the total, the set's numbers within 32 bits, its bytes inside
    // the total.
    static bool fragmentAcceptable(const UdpCommand& fragment, uint32_t maxTotal);

    // Inserts in sequence order after the checks; `warningLimit` is the
    // queue length at which QUEUED_AT_LIMIT is answered. A queued FRAGMENT
    // updates its set's missing count.
    Queued queueIncoming(const UdpCommand& command, uint32_t warningLimit);
    // A reliable FRAGMENT that failed fragmentAcceptable keeps its number
    // as a mark, so that its set is dropped whole when the channel reaches
    // it instead of waiting for it forever.
    Queued queueRefusedFragment(const UdpCommand& fragment);

    // The next message in dispatch order (unreliable before reliable):
    // its bytes into `message`, with `dispatchBytes` the size it counts.
    // `backlogLimit` > 0 drops the oldest unreliable commands beyond it.
    // `hasPayload` false: a command without payload was handed over.
    Take takeNext(int backlogLimit, std::vector<uint8_t>& message, int& dispatchBytes, bool& hasPayload);

    // What a received command weighs while it waits: its bytes and its
    // record.
    static size_t weight(const UdpCommand& command) { return command.payload.size() + sizeof(UdpCommand); }
    // The weight of every received command still waiting on this channel.
    size_t heldBytes() const { return held_; }
    // Whether a received command would be handed over at once: the next
    // reliable number, or an unreliable one whose reliable number is met.
    bool deliverableNow(const UdpCommand& command) const;

    bool empty() const {
        return incomingReliable.empty() && incomingUnreliable.empty() && outgoingReliable.empty() &&
               outgoingUnreliable.empty();
    }
    void clear();

    std::deque<UdpCommand> incomingReliable;    // ascending reliableSequenceNumber
    std::deque<UdpCommand> incomingUnreliable;  // ascending unreliableSequenceNumber
    std::deque<UdpCommand> outgoingReliable;    // queueing order
    std::deque<UdpCommand> outgoingUnreliable;
    uint32_t incomingReliableSequenceNumber = 0;
    uint32_t incomingUnreliableSequenceNumber = 0;
    uint32_t outgoingReliableSequenceNumber = 0;
    uint32_t outgoingUnreliableSequenceNumber = 0;

private:
    // The queued reliable command of `number`, or null.
    UdpCommand* findReliable(uint32_t number);
    void countFragment(const UdpCommand& fragment);
    Take assemble(std::vector<uint8_t>& message, int& dispatchBytes);
    // Drops every queued command of numbers first .. last and moves past them.
    void dropSet(uint32_t first, uint32_t last);
    void popReliable();
    void popUnreliable();

    uint8_t number_;
    size_t held_ = 0;
};

}  // namespace RelayKit::Transport::Internal
