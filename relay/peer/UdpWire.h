#pragma once
// The reliable UDP wire format, without peer state: the datagram header
// (with or without its CRC), the 12-byte command header, every command
// type's body and the 32-byte connect data. Shared by the UDP engine and
// our loopback relay server. Numbers are big-endian.

#include <cstdint>
#include <vector>

#include "relay/peer/UdpCommand.h"

namespace RelayKit::Transport::Internal::UdpWire {

constexpr int MTU = 1200;
constexpr int FRAGMENT_PAYLOAD = MTU - 49;
constexpr int HEADER_SIZE = 12;
constexpr int HEADER_SIZE_WITH_CRC = 16;
constexpr int CRC_OFFSET = 12;
constexpr int COMMAND_HEADER_SIZE = 12;
constexpr int CONNECT_DATA_SIZE = 32;
constexpr uint8_t FLAGS_PLAIN = 0x00;
constexpr uint8_t FLAGS_ENCRYPTED = 0x01;
constexpr uint8_t FLAGS_CRC = 0xCC;
constexpr uint8_t INTERNAL_CHANNEL = 255;
constexpr uint16_t NO_PEER_ID = 0xFFFF;

namespace CommandType {
enum : uint8_t {
    ACK = 1,
    CONNECT = 2,
    VERIFYCONNECT = 3,
    DISCONNECT = 4,
    PING = 5,
    SEND_RELIABLE = 6,
    SEND_UNRELIABLE = 7,
    FRAGMENT = 8,
    SERVER_TIME = 12,
};
}

namespace CommandFlags {
enum : uint8_t { UNRELIABLE = 0, RELIABLE = 1, UNSEQUENCED = 2 };
}

struct DatagramHeader {
    uint16_t peerId = NO_PEER_ID;
    uint8_t flags = FLAGS_PLAIN;
    uint8_t commandCount = 0;
    uint32_t sentTime = 0;
    uint32_t challenge = 0;
    uint32_t crc = 0;  // read only with FLAGS_CRC
};

uint32_t readUint32(const uint8_t* bytes);
void writeUint32(uint8_t* bytes, uint32_t value);

// The reflected CRC-32 of 0xEDB88320 with no final inversion; 0xFFFFFFFF
// for no bytes.
uint32_t crc(const uint8_t* bytes, int length);

// The header's 12 bytes (the CRC field is the sealer's).
void writeHeader(uint8_t* datagram, const DatagramHeader& header);
// False when shorter than its header (16 bytes with FLAGS_CRC).
bool readHeader(const uint8_t* datagram, int length, DatagramHeader& header);
// Zeroes the CRC field, computes the CRC over `length` bytes and stores it.
void sealCrc(uint8_t* datagram, int length);
// Zeroes the CRC field in place (as the check needs) and compares; the two
// values for the log line.
bool checkCrc(uint8_t* datagram, int length, uint32_t& incoming, uint32_t& local);

// The smallest commandLength a received command of `type` may give; 12 for
// types whose body is never read.
int fixedSize(uint8_t type);
// The command's size on the wire, header included.
int wireSize(const UdpCommand& command);
// Writes wireSize(command) bytes.
void writeCommand(const UdpCommand& command, uint8_t* out);
// Appends the wire form.
void appendCommand(const UdpCommand& command, std::vector<uint8_t>& out);
// Reads one received command from `left` bytes: the bytes it occupies, or 0
// when it does not fit (its commandLength below its type's size or past
// the bytes left). A VERIFYCONNECT's peerId lands in `peerId`, a FRAGMENT's
// fragmentsRemaining is its fragmentCount.
int parseCommand(const uint8_t* bytes, int left, UdpCommand& command, uint16_t& peerId);

// The CONNECT body announcing `channelCount` user channels.
void writeConnectData(uint8_t* out, uint8_t channelCount);

// Commands made with their size set.
UdpCommand makeCommand(uint8_t type, uint8_t flags, uint8_t channelId, const uint8_t* payload = nullptr,
                       int length = 0);
UdpCommand makeAck(const UdpCommand& acknowledged, uint32_t datagramSentTime);

}  // namespace RelayKit::Transport::Internal::UdpWire
