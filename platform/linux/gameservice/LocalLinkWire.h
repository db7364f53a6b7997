#pragma once
// The bytes LocalLink puts on the wire. Everything read comes from other
// machines, so every field is bounded and checked before it is used; a
// datagram or frame that breaks a rule is dropped whole.
//
// Datagram: "KLL1", a type byte, then
//   announcement (1): session, peer, name (each a length byte and bytes),
//     flags (bit 0: takes connections), the peer's UDP and TCP ports (big
//     endian), nothing after;
//   data (2): session, peer, then the payload (at most kMaxUnreliablePayload).
// TCP frame: a big-endian 32-bit length of what follows (type byte and
// body), the type, the body:
//   hello (1): session, peer, name, the sender's UDP port; nothing after;
//   accept (2), decline (3): no body;
//   data (4): the message, at most kMaxMessage bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace keld::linux_platform::link_wire {

inline constexpr size_t kMaxSessionIdLength = 64;
inline constexpr size_t kMaxPeerIdLength = 32;
inline constexpr size_t kMaxNameLength = 96;
inline constexpr size_t kMaxUnreliablePayload = 960;
inline constexpr size_t kMaxMessage = 89088;
inline constexpr size_t kMaxDatagram = 1400;
// Type byte and body of the largest frame.
inline constexpr size_t kMaxFrameLength = 1 + kMaxMessage;

enum DatagramType : uint8_t { kAnnouncement = 1, kData = 2 };
enum FrameType : uint8_t { kHello = 1, kAccept = 2, kDecline = 3, kMessage = 4 };

struct Announcement {
    std::string sessionId;
    std::string peerId;
    std::string name;
    bool takesConnections = false;
    uint16_t udpPort = 0;
    uint16_t tcpPort = 0;
};

struct Hello {
    std::string sessionId;
    std::string peerId;
    std::string name;
    uint16_t udpPort = 0;
};

struct Datagram {
    uint8_t type = 0;
    Announcement announcement;  // type kAnnouncement
    // type kData: sender and payload (pointing into the read bytes).
    std::string sessionId;
    std::string peerId;
    const uint8_t* payload = nullptr;
    size_t payloadLength = 0;
};

// A peer id is 1 to kMaxPeerIdLength printable ASCII characters, no spaces.
bool isValidPeerId(const std::string& id);

// Empty when a field is too long (or an id not valid).
std::vector<uint8_t> encodeAnnouncement(const Announcement& announcement);
std::vector<uint8_t> encodeData(const std::string& sessionId, const std::string& peerId, const uint8_t* payload,
                                size_t length);
bool decodeDatagram(const uint8_t* bytes, size_t length, Datagram& out);

// Appends one frame; false (nothing appended) when the body is too long.
bool appendFrame(std::vector<uint8_t>& out, FrameType type, const uint8_t* body, size_t length);
std::vector<uint8_t> encodeHello(const Hello& hello);
bool decodeHello(const uint8_t* body, size_t length, Hello& out);

// Cuts a TCP byte stream into frames.
class FrameReader {
public:
    struct Frame {
        uint8_t type = 0;
        std::vector<uint8_t> body;
    };

    // Takes more bytes. False once the stream is broken (a length of zero or
    // past kMaxFrameLength); nothing more is read from then on.
    bool feed(const uint8_t* bytes, size_t length);
    // The next whole frame, if one is there.
    bool next(Frame& frame);
    bool broken() const { return broken_; }
    size_t buffered() const { return buffer_.size() - offset_; }

private:
    bool checkHeader();

    std::vector<uint8_t> buffer_;
    size_t offset_ = 0;
    bool broken_ = false;
};

}  // namespace keld::linux_platform::link_wire
