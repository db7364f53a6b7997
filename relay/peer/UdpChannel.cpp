#include "relay/peer/UdpChannel.h"

#include <algorithm>
#include <cstring>

#include "relay/peer/UdpWire.h"

namespace RelayKit::Transport::Internal {

namespace {

bool udpByReliable(const UdpCommand& command, uint32_t number) { return command.reliableSequenceNumber < number; }
bool udpByUnreliable(const UdpCommand& command, uint32_t number) { return command.unreliableSequenceNumber < number; }

}  // namespace

bool UdpChannel::fragmentAcceptable(const UdpCommand& fragment, uint32_t maxTotal) {
    const uint64_t total = fragment.totalLength;
    const uint64_t count = fragment.fragmentCount;
    if (total < 1 || total > maxTotal) return false;
    if (count < 1 || count > total) return false;
    if (fragment.fragmentNumber >= count) return false;
    if (static_cast<uint64_t>(fragment.startSequenceNumber) + count - 1 > 0xFFFFFFFFull) return false;
    return fragment.fragmentOffset < total && fragment.fragmentOffset + fragment.payload.size() <= total;
}

bool UdpChannel::deliverableNow(const UdpCommand& command) const {
    if (command.commandFlags == UdpWire::CommandFlags::UNRELIABLE)
        return command.reliableSequenceNumber == incomingReliableSequenceNumber;
    return command.reliableSequenceNumber == incomingReliableSequenceNumber + 1;
}

void UdpChannel::popReliable() {
    held_ -= std::min(held_, weight(incomingReliable.front()));
    incomingReliable.pop_front();
}

void UdpChannel::popUnreliable() {
    held_ -= std::min(held_, weight(incomingUnreliable.front()));
    incomingUnreliable.pop_front();
}

UdpCommand* UdpChannel::findReliable(uint32_t number) {
    auto at = std::lower_bound(incomingReliable.begin(), incomingReliable.end(), number, udpByReliable);
    return at != incomingReliable.end() && at->reliableSequenceNumber == number ? &*at : nullptr;
}

UdpChannel::Queued UdpChannel::queueIncoming(const UdpCommand& command, uint32_t warningLimit) {
    if (command.commandFlags == UdpWire::CommandFlags::UNRELIABLE) {
        if (command.reliableSequenceNumber < incomingReliableSequenceNumber) return Queued::OLD_RELIABLE;
        if (command.unreliableSequenceNumber <= incomingUnreliableSequenceNumber) return Queued::OLD_UNRELIABLE;
        auto at = std::lower_bound(incomingUnreliable.begin(), incomingUnreliable.end(),
                                   command.unreliableSequenceNumber, udpByUnreliable);
        if (at != incomingUnreliable.end() && at->unreliableSequenceNumber == command.unreliableSequenceNumber)
            return Queued::DUPLICATE;
        if (incomingUnreliable.size() >= kReceiveWindow) return Queued::FULL;
        const bool atLimit = incomingUnreliable.size() == warningLimit;
        incomingUnreliable.insert(at, command);
        held_ += weight(command);
        return atLimit ? Queued::QUEUED_AT_LIMIT : Queued::QUEUED;
    }
    if (command.commandFlags != UdpWire::CommandFlags::RELIABLE) return Queued::NOT_SEQUENCED;
    const uint32_t number = command.reliableSequenceNumber;
    if (number < incomingReliableSequenceNumber) return Queued::OLD_RELIABLE;
    if (number - incomingReliableSequenceNumber > kReceiveWindow) return Queued::OUT_OF_WINDOW;
    auto at = std::lower_bound(incomingReliable.begin(), incomingReliable.end(), number, udpByReliable);
    if (at != incomingReliable.end() && at->reliableSequenceNumber == number) return Queued::DUPLICATE;
    const bool atLimit = incomingReliable.size() == warningLimit;
    incomingReliable.insert(at, command);
    held_ += weight(command);
    if (command.commandType == UdpWire::CommandType::FRAGMENT) countFragment(command);
    return atLimit ? Queued::QUEUED_AT_LIMIT : Queued::QUEUED;
}

UdpChannel::Queued UdpChannel::queueRefusedFragment(const UdpCommand& fragment) {
    UdpCommand mark;
    mark.commandFlags = UdpWire::CommandFlags::RELIABLE;
    mark.commandType = UdpWire::CommandType::FRAGMENT;
    mark.channelId = fragment.channelId;
    mark.reliableSequenceNumber = fragment.reliableSequenceNumber;
    mark.startSequenceNumber = fragment.reliableSequenceNumber;
    mark.fragmentCount = 0;  // no set of its own
    const Queued queued = queueIncoming(mark, 0xFFFFFFFFu);
    if (queued != Queued::QUEUED && queued != Queued::QUEUED_AT_LIMIT) return queued;
    // A set already counting on this number is complete enough to be judged.
    const uint32_t number = mark.reliableSequenceNumber;
    auto at = std::lower_bound(incomingReliable.begin(), incomingReliable.end(), number, udpByReliable);
    while (at != incomingReliable.begin()) {
        --at;
        if (at->commandType != UdpWire::CommandType::FRAGMENT || at->fragmentCount == 0 ||
            at->reliableSequenceNumber != at->startSequenceNumber)
            continue;
        if (number - at->startSequenceNumber < at->fragmentCount) at->fragmentsRemaining = 0;
        break;
    }
    return queued;
}

void UdpChannel::countFragment(const UdpCommand& fragment) {
    const uint32_t start = fragment.startSequenceNumber;
    if (fragment.reliableSequenceNumber == start) {
        UdpCommand* first = findReliable(start);
        // The others of its set that came before it; the queue is bounded
        // by the window, so it is walked rather than the set's numbers.
        const uint32_t last = start + (fragment.fragmentCount - 1);
        uint32_t present = 0;
        bool marked = false;
        auto at = std::upper_bound(incomingReliable.begin(), incomingReliable.end(), start,
                                   [](uint32_t n, const UdpCommand& c) { return n < c.reliableSequenceNumber; });
        for (; at != incomingReliable.end() && at->reliableSequenceNumber <= last; ++at) {
            ++present;
            if (at->commandType == UdpWire::CommandType::FRAGMENT && at->fragmentCount == 0) marked = true;
        }
        const uint32_t missing = fragment.fragmentCount - 1;
        first->fragmentsRemaining = marked || present >= missing ? 0 : missing - present;
        return;
    }
    UdpCommand* first = findReliable(start);
    if (first && first->fragmentsRemaining > 0) --first->fragmentsRemaining;
}

void UdpChannel::dropSet(uint32_t first, uint32_t last) {
    while (!incomingReliable.empty() && incomingReliable.front().reliableSequenceNumber <= last &&
           incomingReliable.front().reliableSequenceNumber >= first)
        popReliable();
    incomingReliableSequenceNumber = last;
}

UdpChannel::Take UdpChannel::assemble(std::vector<uint8_t>& message, int& dispatchBytes) {
    const UdpCommand& first = incomingReliable.front();
    const uint32_t start = first.startSequenceNumber;
    const uint32_t count = first.fragmentCount;
    const uint32_t total = first.totalLength;
    const uint32_t last = start + (count - 1);
    // Any entry of the set's numbers that disagrees with it (a refused
    // fragment's mark among them) drops the set, present or not.
    for (size_t i = 0; i < incomingReliable.size() && incomingReliable[i].reliableSequenceNumber <= last; ++i) {
        const UdpCommand& fragment = incomingReliable[i];
        if (fragment.commandType != UdpWire::CommandType::FRAGMENT || fragment.startSequenceNumber != start ||
            fragment.fragmentCount != count || fragment.totalLength != total) {
            dropSet(start, last);
            return Take::BAD_SET;
        }
    }
    // The set's fragments are the queue's first `count` entries when all
    // are there (the queue is ordered and holds no duplicates).
    if (incomingReliable.size() < count) return Take::MISSING;
    for (uint32_t i = 0; i < count; ++i)
        if (incomingReliable[i].reliableSequenceNumber != start + i) return Take::MISSING;
    message.assign(total, 0);
    for (uint32_t i = 0; i < count; ++i) {
        const UdpCommand& fragment = incomingReliable.front();
        // Checked on arrival against this same total.
        if (!fragment.payload.empty())
            std::memcpy(message.data() + fragment.fragmentOffset, fragment.payload.data(), fragment.payload.size());
        popReliable();
    }
    incomingReliableSequenceNumber = last;
    dispatchBytes = static_cast<int>(total + 12 * count);
    return Take::MESSAGE;
}

UdpChannel::Take UdpChannel::takeNext(int backlogLimit, std::vector<uint8_t>& message, int& dispatchBytes,
                                      bool& hasPayload) {
    if (backlogLimit > 0) {
        while (incomingUnreliable.size() > static_cast<size_t>(backlogLimit)) popUnreliable();
    }
    while (!incomingUnreliable.empty()) {
        UdpCommand& command = incomingUnreliable.front();
        if (command.unreliableSequenceNumber < incomingUnreliableSequenceNumber ||
            command.reliableSequenceNumber < incomingReliableSequenceNumber) {
            popUnreliable();
            continue;
        }
        if (command.reliableSequenceNumber != incomingReliableSequenceNumber) break;  // not yet needed
        incomingUnreliableSequenceNumber = command.unreliableSequenceNumber;
        dispatchBytes = static_cast<int>(command.commandLength);
        hasPayload = !command.payload.empty();
        held_ -= std::min(held_, weight(command));
        message = std::move(command.payload);
        incomingUnreliable.pop_front();
        return Take::MESSAGE;
    }
    while (!incomingReliable.empty()) {
        UdpCommand& command = incomingReliable.front();
        if (command.reliableSequenceNumber <= incomingReliableSequenceNumber) {
            popReliable();
            continue;
        }
        if (command.reliableSequenceNumber != incomingReliableSequenceNumber + 1) return Take::NOTHING;
        if (command.commandType == UdpWire::CommandType::FRAGMENT) {
            if (command.fragmentCount == 0) {
                // A refused fragment's mark.
                dropSet(command.reliableSequenceNumber, command.reliableSequenceNumber);
                return Take::BAD_SET;
            }
            // A set can only start at its first fragment: one led by
            // another can never complete and would hold the channel.
            if (command.reliableSequenceNumber != command.startSequenceNumber) {
                dropSet(command.reliableSequenceNumber, command.reliableSequenceNumber);
                return Take::BAD_SET;
            }
            if (command.fragmentsRemaining > 0) return Take::NOTHING;
            hasPayload = true;
            return assemble(message, dispatchBytes);
        }
        incomingReliableSequenceNumber = command.reliableSequenceNumber;
        dispatchBytes = static_cast<int>(command.commandLength);
        hasPayload = !command.payload.empty();
        held_ -= std::min(held_, weight(command));
        message = std::move(command.payload);
        incomingReliable.pop_front();
        return Take::MESSAGE;
    }
    return Take::NOTHING;
}

void UdpChannel::clear() {
    held_ = 0;
    incomingReliable.clear();
    incomingUnreliable.clear();
    outgoingReliable.clear();
    outgoingUnreliable.clear();
}

}  // namespace RelayKit::Transport::Internal
