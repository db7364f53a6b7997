#pragma once
// What the transport moved in one direction: commands and bytes by kind,
// packets, and the times of the last ACK and reliable command. The engines
// update it through the counter; everyone else reads.

#include "relay/common/RelayString.h"
#include "relay/common/ToString.h"

namespace RelayKit::Transport {

namespace CommandKind {
enum : int { RELIABLE = 0, UNRELIABLE = 1, FRAGMENT = 2, CONTROL = 3, COUNT = 4 };
}

class TrafficStats : public Common::Base {
public:
    using ToString::toString;

    // 12 for the UDP engine's packet header, 0 for TCP.
    explicit TrafficStats(int packageHeaderSize) : packageHeaderSize_(packageHeaderSize) {}

    int getPackageHeaderSize() const { return packageHeaderSize_; }
    int getReliableCommandCount() const { return commandCount_[CommandKind::RELIABLE]; }
    int getUnreliableCommandCount() const { return commandCount_[CommandKind::UNRELIABLE]; }
    int getFragmentCommandCount() const { return commandCount_[CommandKind::FRAGMENT]; }
    int getControlCommandCount() const { return commandCount_[CommandKind::CONTROL]; }
    int getReliableCommandBytes() const { return commandBytes_[CommandKind::RELIABLE]; }
    int getUnreliableCommandBytes() const { return commandBytes_[CommandKind::UNRELIABLE]; }
    int getFragmentCommandBytes() const { return commandBytes_[CommandKind::FRAGMENT]; }
    int getControlCommandBytes() const { return commandBytes_[CommandKind::CONTROL]; }
    int getTotalPacketCount() const { return packetCount_; }
    int getTotalCommandsInPackets() const { return commandsInPackets_; }
    int getTimestampOfLastAck() const { return timeOfLastAck_; }
    int getTimestampOfLastReliableCommand() const { return timeOfLastReliableCommand_; }
    // Received fragment sets dropped because one of their fragments was
    // unsound or disagreed with the set.
    int getDroppedFragmentSets() const { return droppedFragmentSets_; }
    // The four byte counts.
    int getTotalCommandBytes() const;
    // The command bytes plus a header per packet.
    int getTotalPacketBytes() const;
    int getTotalCommandCount() const;

    // "TotalPacketBytes: … TotalCommandBytes: … TotalPacketCount: …
    // TotalCommandsInPackets: …"
    Common::RelayString& toString(Common::RelayString& out, bool withTypes) const override;

protected:
    int packageHeaderSize_;
    int commandCount_[CommandKind::COUNT] = {};
    int commandBytes_[CommandKind::COUNT] = {};
    int packetCount_ = 0;
    int commandsInPackets_ = 0;
    int timeOfLastAck_ = 0;
    int timeOfLastReliableCommand_ = 0;
    int droppedFragmentSets_ = 0;
};

namespace Internal {

class TrafficStatsCounter : public TrafficStats {
public:
    using TrafficStats::TrafficStats;

    // `kind` outside CommandKind is ignored.
    void countCommand(int kind, int bytes);
    void countPacket() { ++packetCount_; }
    void addCommandsInPackets(int count) { commandsInPackets_ += count; }
    void setTimestampOfLastAck(int time) { timeOfLastAck_ = time; }
    void setTimestampOfLastReliableCommand(int time) { timeOfLastReliableCommand_ = time; }
    void countDroppedFragmentSet() { ++droppedFragmentSets_; }
};

}  // namespace Internal

}  // namespace RelayKit::Transport
