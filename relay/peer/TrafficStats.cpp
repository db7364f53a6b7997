#include "relay/peer/TrafficStats.h"

namespace RelayKit::Transport {

int TrafficStats::getTotalCommandBytes() const {
    int total = 0;
    for (int bytes : commandBytes_) total += bytes;
    return total;
}

int TrafficStats::getTotalPacketBytes() const { return getTotalCommandBytes() + packetCount_ * packageHeaderSize_; }

int TrafficStats::getTotalCommandCount() const {
    int total = 0;
    for (int count : commandCount_) total += count;
    return total;
}

Common::RelayString& TrafficStats::toString(Common::RelayString& out, bool) const {
    out += L"TotalPacketBytes: ";
    out += getTotalPacketBytes();
    out += L" TotalCommandBytes: ";
    out += getTotalCommandBytes();
    out += L" TotalPacketCount: ";
    out += packetCount_;
    out += L" TotalCommandsInPackets: ";
    out += commandsInPackets_;
    return out;
}

namespace Internal {

void TrafficStatsCounter::countCommand(int kind, int bytes) {
    if (kind < 0 || kind >= CommandKind::COUNT) return;
    ++commandCount_[kind];
    commandBytes_[kind] += bytes;
}

}  // namespace Internal

}  // namespace RelayKit::Transport
