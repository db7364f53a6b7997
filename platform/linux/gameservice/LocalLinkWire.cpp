#include "platform/linux/gameservice/LocalLinkWire.h"

#include <cstring>

namespace keld::linux_platform::link_wire {

namespace {

constexpr uint8_t kMagic[4] = {'K', 'L', 'L', '1'};
constexpr uint8_t kTakesConnections = 1;

bool putText(std::vector<uint8_t>& out, const std::string& text, size_t maxLength) {
    if (text.size() > maxLength) return false;
    out.push_back(static_cast<uint8_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    return true;
}

void putPort(std::vector<uint8_t>& out, uint16_t port) {
    out.push_back(static_cast<uint8_t>(port >> 8));
    out.push_back(static_cast<uint8_t>(port & 0xff));
}

// Reads fields in order; any read past the end marks the whole read failed.
class Cursor {
public:
    Cursor(const uint8_t* bytes, size_t length) : bytes_(bytes), length_(length) {}

    bool text(std::string& out, size_t maxLength) {
        if (failed_ || at_ >= length_) return fail();
        const size_t size = bytes_[at_];
        if (size > maxLength || length_ - at_ - 1 < size) return fail();
        out.assign(reinterpret_cast<const char*>(bytes_ + at_ + 1), size);
        at_ += 1 + size;
        return true;
    }
    bool byte(uint8_t& out) {
        if (failed_ || at_ >= length_) return fail();
        out = bytes_[at_++];
        return true;
    }
    bool port(uint16_t& out) {
        uint8_t high = 0;
        uint8_t low = 0;
        if (!byte(high) || !byte(low)) return false;
        out = static_cast<uint16_t>(high << 8 | low);
        return true;
    }
    size_t at() const { return at_; }
    size_t left() const { return failed_ ? 0 : length_ - at_; }
    bool ok() const { return !failed_; }

private:
    bool fail() {
        failed_ = true;
        return false;
    }

    const uint8_t* bytes_;
    size_t length_;
    size_t at_ = 0;
    bool failed_ = false;
};

}  // namespace

bool isValidPeerId(const std::string& id) {
    if (id.empty() || id.size() > kMaxPeerIdLength) return false;
    for (char c : id) {
        if (c <= ' ' || c > '~') return false;
    }
    return true;
}

std::vector<uint8_t> encodeAnnouncement(const Announcement& announcement) {
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    out.push_back(kAnnouncement);
    if (!isValidPeerId(announcement.peerId) || !putText(out, announcement.sessionId, kMaxSessionIdLength) ||
        !putText(out, announcement.peerId, kMaxPeerIdLength) || !putText(out, announcement.name, kMaxNameLength)) {
        return {};
    }
    out.push_back(announcement.takesConnections ? kTakesConnections : 0);
    putPort(out, announcement.udpPort);
    putPort(out, announcement.tcpPort);
    return out;
}

std::vector<uint8_t> encodeData(const std::string& sessionId, const std::string& peerId, const uint8_t* payload,
                                size_t length) {
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    out.push_back(kData);
    if (length > kMaxUnreliablePayload || !isValidPeerId(peerId) || !putText(out, sessionId, kMaxSessionIdLength) ||
        !putText(out, peerId, kMaxPeerIdLength)) {
        return {};
    }
    if (length != 0) out.insert(out.end(), payload, payload + length);
    return out;
}

bool decodeDatagram(const uint8_t* bytes, size_t length, Datagram& out) {
    if (bytes == nullptr || length < 5 || length > kMaxDatagram || std::memcmp(bytes, kMagic, 4) != 0) return false;
    Cursor cursor(bytes + 5, length - 5);
    out.type = bytes[4];
    if (out.type == kAnnouncement) {
        Announcement& a = out.announcement;
        uint8_t flags = 0;
        if (!cursor.text(a.sessionId, kMaxSessionIdLength) || !cursor.text(a.peerId, kMaxPeerIdLength) ||
            !cursor.text(a.name, kMaxNameLength) || !cursor.byte(flags) || !cursor.port(a.udpPort) ||
            !cursor.port(a.tcpPort)) {
            return false;
        }
        a.takesConnections = (flags & kTakesConnections) != 0;
        return cursor.left() == 0 && (flags & ~kTakesConnections) == 0 && isValidPeerId(a.peerId) && a.udpPort != 0 &&
               a.tcpPort != 0;
    }
    if (out.type == kData) {
        if (!cursor.text(out.sessionId, kMaxSessionIdLength) || !cursor.text(out.peerId, kMaxPeerIdLength)) return false;
        out.payloadLength = cursor.left();
        out.payload = bytes + 5 + cursor.at();
        return out.payloadLength <= kMaxUnreliablePayload && isValidPeerId(out.peerId);
    }
    return false;
}

bool appendFrame(std::vector<uint8_t>& out, FrameType type, const uint8_t* body, size_t length) {
    if (length + 1 > kMaxFrameLength) return false;
    const auto total = static_cast<uint32_t>(length + 1);
    const uint8_t header[5] = {static_cast<uint8_t>(total >> 24), static_cast<uint8_t>(total >> 16),
                               static_cast<uint8_t>(total >> 8), static_cast<uint8_t>(total), type};
    out.insert(out.end(), header, header + 5);
    if (length != 0) out.insert(out.end(), body, body + length);
    return true;
}

std::vector<uint8_t> encodeHello(const Hello& hello) {
    std::vector<uint8_t> out;
    if (!isValidPeerId(hello.peerId) || !putText(out, hello.sessionId, kMaxSessionIdLength) ||
        !putText(out, hello.peerId, kMaxPeerIdLength) || !putText(out, hello.name, kMaxNameLength)) {
        return {};
    }
    putPort(out, hello.udpPort);
    return out;
}

bool decodeHello(const uint8_t* body, size_t length, Hello& out) {
    Cursor cursor(body, length);
    return cursor.text(out.sessionId, kMaxSessionIdLength) && cursor.text(out.peerId, kMaxPeerIdLength) &&
           cursor.text(out.name, kMaxNameLength) && cursor.port(out.udpPort) && cursor.left() == 0 &&
           isValidPeerId(out.peerId) && out.udpPort != 0;
}

bool FrameReader::feed(const uint8_t* bytes, size_t length) {
    if (broken_) return false;
    // Drop what was read before growing, so a long stream stays small.
    if (offset_ != 0 && offset_ == buffer_.size()) {
        buffer_.clear();
        offset_ = 0;
    } else if (offset_ > (64u << 10) && offset_ * 2 > buffer_.size()) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(offset_));
        offset_ = 0;
    }
    if (length != 0) buffer_.insert(buffer_.end(), bytes, bytes + length);
    return checkHeader();
}

bool FrameReader::checkHeader() {
    if (buffered() < 4) return true;
    const uint8_t* p = buffer_.data() + offset_;
    const uint32_t total = uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
    if (total == 0 || total > kMaxFrameLength) {
        broken_ = true;
        buffer_.clear();
        offset_ = 0;
        return false;
    }
    return true;
}

bool FrameReader::next(Frame& frame) {
    if (broken_ || buffered() < 4) return false;
    const uint8_t* p = buffer_.data() + offset_;
    const uint32_t total = uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
    if (buffered() - 4 < total) return false;
    frame.type = p[4];
    frame.body.assign(p + 5, p + 4 + total);
    offset_ += 4 + total;
    checkHeader();
    return true;
}

}  // namespace keld::linux_platform::link_wire
