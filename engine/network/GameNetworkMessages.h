#pragma once
// The bytes of the game network's messages: the 12-byte header every message
// starts with and the layouts behind it, all little-endian whatever the host.
// Writers fill a buffer the caller sized; readers take the received length and
// never look past it, answering false (or a drop reason) for a message too
// short for its layout. Shared by the network, the fuzz target and the
// benchmark.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace keld {

struct GameNetworkMessageHeader {
    static constexpr uint16_t MESSAGE_KIND_ROSTER = 0xFC19;
    static constexpr uint16_t MESSAGE_KIND_PING = 0xFC1A;
    static constexpr uint16_t MESSAGE_KIND_PING_REPORT = 0xFC1B;
    static constexpr uint16_t MESSAGE_KIND_START = 0xFC1C;
    static constexpr uint16_t MESSAGE_KIND_GAME_DATA = 0xFFFF;
    // Kinds below this are host infos carrying the sender's host score.
    static constexpr uint16_t kFirstControlKind = 0x8000;

    // Per kind; for game data the payload length.
    uint32_t length = 0;
    // Negative: unsequenced.
    int32_t sequence = 0;
    // Bytes between the header and the payload (game data, host info).
    uint16_t extraLength = 0;
    uint16_t kind = 0;
};

// Why receiveMessage dropped a message.
enum class GameNetworkDrop : int {
    // Shorter than its layout's fixed part.
    TooShort,
    // The extra header or custom data runs past the received bytes.
    ExtraPastData,
    // The declared length disagrees with the bytes (game data), or roster
    // entries that are not whole.
    LengthMismatch,
    // Sequenced game data not newer than the sender's last.
    StaleSequence,
    // From a player who left the match.
    DepartedSender,
    // A kind this phase does not take.
    WrongPhase,
    // A roster (or a host info's entries) where only a nearby host may send one.
    RosterNotFromHost,
    Count
};

namespace gamemessage {

inline constexpr size_t kHeaderSize = 12;
inline constexpr size_t kTextField = 32;
inline constexpr size_t kRosterEntrySize = 2 * kTextField;
// Header, start time, alias: where a host info's custom data begins.
inline constexpr size_t kHostInfoFixedSize = 48;
inline constexpr size_t kPingAliasField = 64;
inline constexpr size_t kPingSize = kHeaderSize + kPingAliasField;
// A larger extraLength is refused before anything is read.
inline constexpr uint16_t kMaxExtraLength = 65530;

inline void putU16(uint8_t* out, uint16_t value) {
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
}
inline void putU32(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}
inline uint16_t getU16(const uint8_t* in) { return static_cast<uint16_t>(in[0] | (in[1] << 8)); }
inline uint32_t getU32(const uint8_t* in) {
    return static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) | (static_cast<uint32_t>(in[2]) << 16) |
           (static_cast<uint32_t>(in[3]) << 24);
}

inline void writeHeader(uint8_t* out, const GameNetworkMessageHeader& header) {
    putU32(out, header.length);
    putU32(out + 4, static_cast<uint32_t>(header.sequence));
    putU16(out + 8, header.extraLength);
    putU16(out + 10, header.kind);
}

inline void writeHeader(uint8_t* out, uint32_t length, int32_t sequence, uint16_t extraLength, uint16_t kind) {
    writeHeader(out, GameNetworkMessageHeader{length, sequence, extraLength, kind});
}

// False for fewer than 12 bytes.
inline bool readHeader(const uint8_t* bytes, size_t length, GameNetworkMessageHeader& out) {
    if (!bytes || length < kHeaderSize) return false;
    out.length = getU32(bytes);
    out.sequence = static_cast<int32_t>(getU32(bytes + 4));
    out.extraLength = getU16(bytes + 8);
    out.kind = getU16(bytes + 10);
    return true;
}

// Zeroes the field, then copies at most fieldSize - 1 bytes of the text: a
// terminating zero always follows.
inline void writeText(uint8_t* field, size_t fieldSize, std::string_view text) {
    std::memset(field, 0, fieldSize);
    std::memcpy(field, text.data(), std::min(text.size(), fieldSize - 1));
}

// The text up to its first zero, and never more than fieldSize - 1 bytes,
// whether a zero follows or not.
inline std::string readText(const uint8_t* field, size_t fieldSize) {
    const size_t limit = fieldSize - 1;
    const void* zero = std::memchr(field, 0, limit);
    const size_t n = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - field) : limit;
    return std::string(reinterpret_cast<const char*>(field), n);
}

inline void writeRosterEntry(uint8_t* out, std::string_view id, std::string_view alias) {
    writeText(out, kTextField, id);
    writeText(out + kTextField, kTextField, alias);
}

inline void readRosterEntry(const uint8_t* entry, std::string& id, std::string& alias) {
    id = readText(entry, kTextField);
    alias = readText(entry + kTextField, kTextField);
}

// A host info's bytes before its roster entries.
inline size_t hostInfoSize(size_t customLength) { return kHostInfoFixedSize + customLength; }

// Header, start time, alias (already cut to its characters) and custom data;
// the caller appends roster entries behind. A score below 1 sends group -1.
inline void writeHostInfo(uint8_t* out, int32_t group, uint16_t hostScore, int32_t startTime, std::string_view alias,
                          const uint8_t* custom, uint16_t customLength) {
    const uint32_t length = hostScore < 1 ? 0xFFFFFFFFu : static_cast<uint32_t>(group);
    writeHeader(out, length, -1, customLength, hostScore);
    putU32(out + 12, static_cast<uint32_t>(startTime));
    writeText(out + 16, kTextField, alias);
    if (customLength > 0) std::memcpy(out + kHostInfoFixedSize, custom, customLength);
}

inline void writeRosterHeader(uint8_t* out) {
    writeHeader(out, 0xFFFFFFFFu, -1, 0, GameNetworkMessageHeader::MESSAGE_KIND_ROSTER);
}

inline void writePing(uint8_t* out, uint32_t index, uint32_t frame, std::string_view alias) {
    writeHeader(out, index, static_cast<int32_t>(frame), 0, GameNetworkMessageHeader::MESSAGE_KIND_PING);
    writeText(out + kHeaderSize, kPingAliasField, alias);
}

inline void writePingReport(uint8_t* out, uint32_t received, uint32_t frame, uint16_t lowest) {
    writeHeader(out, received, static_cast<int32_t>(frame), lowest, GameNetworkMessageHeader::MESSAGE_KIND_PING_REPORT);
}

inline void writeStart(uint8_t* out) { writeHeader(out, 0, 0, 0, GameNetworkMessageHeader::MESSAGE_KIND_START); }

// A host info's start time and alias; false when the message is shorter
// than its fixed part and custom data.
struct HostInfoView {
    int32_t startTime = 0;
    std::string alias;
    const uint8_t* custom = nullptr;
    size_t customLength = 0;
    // Where the roster entries begin.
    size_t entriesOffset = 0;
};

inline bool readHostInfo(const uint8_t* bytes, size_t length, const GameNetworkMessageHeader& header,
                         HostInfoView& out) {
    if (length < hostInfoSize(header.extraLength)) return false;
    out.startTime = static_cast<int32_t>(getU32(bytes + 12));
    out.alias = readText(bytes + 16, kTextField);
    out.custom = bytes + kHostInfoFixedSize;
    out.customLength = header.extraLength;
    out.entriesOffset = hostInfoSize(header.extraLength);
    return true;
}

// The ping's alias; false for a message shorter than a ping.
inline bool readPingAlias(const uint8_t* bytes, size_t length, std::string& alias) {
    if (length < kPingSize) return false;
    alias = readText(bytes + kHeaderSize, kPingAliasField);
    return true;
}

}  // namespace gamemessage
}  // namespace keld
