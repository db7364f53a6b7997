#include "relay/peer/UdpWire.h"

#include <zlib.h>

#include <cstring>

namespace RelayKit::Transport::Internal::UdpWire {

uint32_t readUint32(const uint8_t* bytes) {
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
}

void writeUint32(uint8_t* bytes, uint32_t value) {
    bytes[0] = static_cast<uint8_t>(value >> 24);
    bytes[1] = static_cast<uint8_t>(value >> 16);
    bytes[2] = static_cast<uint8_t>(value >> 8);
    bytes[3] = static_cast<uint8_t>(value);
}

uint32_t crc(const uint8_t* bytes, int length) {
    // zlib's CRC-32 inverts before and after; the wire's register starts
    // at 0xFFFFFFFF and is never inverted, which is zlib's value inverted.
    const uLong value = ::crc32(0L, length > 0 ? bytes : Z_NULL, length > 0 ? static_cast<uInt>(length) : 0);
    return static_cast<uint32_t>(value) ^ 0xFFFFFFFFu;
}

void writeHeader(uint8_t* datagram, const DatagramHeader& header) {
    datagram[0] = static_cast<uint8_t>(header.peerId >> 8);
    datagram[1] = static_cast<uint8_t>(header.peerId);
    datagram[2] = header.flags;
    datagram[3] = header.commandCount;
    writeUint32(datagram + 4, header.sentTime);
    writeUint32(datagram + 8, header.challenge);
}

bool readHeader(const uint8_t* datagram, int length, DatagramHeader& header) {
    if (length < HEADER_SIZE) return false;
    header.peerId = static_cast<uint16_t>((datagram[0] << 8) | datagram[1]);
    header.flags = datagram[2];
    header.commandCount = datagram[3];
    header.sentTime = readUint32(datagram + 4);
    header.challenge = readUint32(datagram + 8);
    header.crc = 0;
    if (header.flags == FLAGS_CRC) {
        if (length < HEADER_SIZE_WITH_CRC) return false;
        header.crc = readUint32(datagram + CRC_OFFSET);
    }
    return true;
}

void sealCrc(uint8_t* datagram, int length) {
    writeUint32(datagram + CRC_OFFSET, 0);
    writeUint32(datagram + CRC_OFFSET, crc(datagram, length));
}

bool checkCrc(uint8_t* datagram, int length, uint32_t& incoming, uint32_t& local) {
    incoming = readUint32(datagram + CRC_OFFSET);
    writeUint32(datagram + CRC_OFFSET, 0);
    local = crc(datagram, length);
    return incoming == local;
}

int fixedSize(uint8_t type) {
    switch (type) {
    case CommandType::ACK:
        return 20;
    case CommandType::VERIFYCONNECT:
        return 14;
    case CommandType::SEND_UNRELIABLE:
        return 16;
    case CommandType::FRAGMENT:
        return 32;
    default:
        return COMMAND_HEADER_SIZE;
    }
}

int wireSize(const UdpCommand& command) {
    const int payload = static_cast<int>(command.payload.size());
    switch (command.commandType) {
    case CommandType::ACK:
        return 20;
    case CommandType::CONNECT:
    case CommandType::VERIFYCONNECT:
        return COMMAND_HEADER_SIZE + CONNECT_DATA_SIZE;
    case CommandType::SEND_RELIABLE:
        return COMMAND_HEADER_SIZE + payload;
    case CommandType::SEND_UNRELIABLE:
        return 16 + payload;
    case CommandType::FRAGMENT:
        return 32 + payload;
    default:
        return COMMAND_HEADER_SIZE;
    }
}

void writeCommand(const UdpCommand& command, uint8_t* out) {
    const int size = wireSize(command);
    out[0] = command.commandType;
    out[1] = command.channelId;
    out[2] = command.commandFlags;
    out[3] = command.detail;
    writeUint32(out + 4, static_cast<uint32_t>(size));
    writeUint32(out + 8, command.reliableSequenceNumber);
    uint8_t* body = out + COMMAND_HEADER_SIZE;
    const uint8_t* payload = command.payload.data();
    const size_t payloadSize = command.payload.size();
    switch (command.commandType) {
    case CommandType::ACK:
        writeUint32(body, command.ackReceivedReliableSequenceNumber);
        writeUint32(body + 4, command.ackReceivedSentTime);
        break;
    case CommandType::CONNECT:
    case CommandType::VERIFYCONNECT:
        // A VERIFYCONNECT of ours (the loopback server's) carries the
        // peerId in its payload's first two bytes.
        std::memset(body, 0, CONNECT_DATA_SIZE);
        if (payloadSize) std::memcpy(body, payload, payloadSize < CONNECT_DATA_SIZE ? payloadSize : CONNECT_DATA_SIZE);
        break;
    case CommandType::SEND_RELIABLE:
        if (payloadSize) std::memcpy(body, payload, payloadSize);
        break;
    case CommandType::SEND_UNRELIABLE:
        writeUint32(body, command.unreliableSequenceNumber);
        if (payloadSize) std::memcpy(body + 4, payload, payloadSize);
        break;
    case CommandType::FRAGMENT:
        writeUint32(body, command.startSequenceNumber);
        writeUint32(body + 4, command.fragmentCount);
        writeUint32(body + 8, command.fragmentNumber);
        writeUint32(body + 12, command.totalLength);
        writeUint32(body + 16, command.fragmentOffset);
        if (payloadSize) std::memcpy(body + 20, payload, payloadSize);
        break;
    default:
        break;
    }
}

void appendCommand(const UdpCommand& command, std::vector<uint8_t>& out) {
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(wireSize(command)));
    writeCommand(command, out.data() + at);
}

int parseCommand(const uint8_t* bytes, int left, UdpCommand& command, uint16_t& peerId) {
    if (left < COMMAND_HEADER_SIZE) return 0;
    command = UdpCommand();
    command.commandType = bytes[0];
    command.channelId = bytes[1];
    command.commandFlags = bytes[2];
    command.detail = bytes[3];
    command.commandLength = readUint32(bytes + 4);
    command.reliableSequenceNumber = readUint32(bytes + 8);
    const uint8_t type = command.commandType;
    const bool sized = type == CommandType::ACK || type == CommandType::VERIFYCONNECT ||
                       type == CommandType::SEND_RELIABLE || type == CommandType::SEND_UNRELIABLE ||
                       type == CommandType::FRAGMENT;
    if (!sized) return COMMAND_HEADER_SIZE;
    if (command.commandLength < static_cast<uint32_t>(fixedSize(type)) || command.commandLength > static_cast<uint32_t>(left))
        return 0;
    const int length = static_cast<int>(command.commandLength);
    const uint8_t* body = bytes + COMMAND_HEADER_SIZE;
    int payloadAt = length;
    switch (type) {
    case CommandType::ACK:
        command.ackReceivedReliableSequenceNumber = readUint32(body);
        command.ackReceivedSentTime = readUint32(body + 4);
        break;
    case CommandType::VERIFYCONNECT:
        peerId = static_cast<uint16_t>((body[0] << 8) | body[1]);
        break;
    case CommandType::SEND_RELIABLE:
        payloadAt = COMMAND_HEADER_SIZE;
        break;
    case CommandType::SEND_UNRELIABLE:
        command.unreliableSequenceNumber = readUint32(body);
        payloadAt = 16;
        break;
    case CommandType::FRAGMENT:
        command.startSequenceNumber = readUint32(body);
        command.fragmentCount = readUint32(body + 4);
        command.fragmentNumber = readUint32(body + 8);
        command.totalLength = readUint32(body + 12);
        command.fragmentOffset = readUint32(body + 16);
        command.fragmentsRemaining = command.fragmentCount;
        payloadAt = 32;
        break;
    default:
        break;
    }
    if (payloadAt < length) command.payload.assign(bytes + payloadAt, bytes + length);
    return length;
}

void writeConnectData(uint8_t* out, uint8_t channelCount) {
    std::memset(out, 0, CONNECT_DATA_SIZE);
    writeUint32(out, static_cast<uint32_t>(MTU));
    writeUint32(out + 4, 32768);
    writeUint32(out + 8, channelCount);
    writeUint32(out + 20, 0x0202);
    writeUint32(out + 24, 0x88);
    writeUint32(out + 28, 0x13);
}

UdpCommand makeCommand(uint8_t type, uint8_t flags, uint8_t channelId, const uint8_t* payload, int length) {
    UdpCommand command;
    command.commandType = type;
    command.commandFlags = flags;
    command.channelId = channelId;
    if (payload && length > 0) command.payload.assign(payload, payload + length);
    command.commandLength = static_cast<uint32_t>(wireSize(command));
    return command;
}

UdpCommand makeAck(const UdpCommand& acknowledged, uint32_t datagramSentTime) {
    UdpCommand ack = makeCommand(CommandType::ACK, CommandFlags::UNRELIABLE, acknowledged.channelId);
    ack.ackReceivedReliableSequenceNumber = acknowledged.reliableSequenceNumber;
    ack.ackReceivedSentTime = datagramSentTime;
    return ack;
}

}  // namespace RelayKit::Transport::Internal::UdpWire
