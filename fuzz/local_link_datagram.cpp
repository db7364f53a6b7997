// Bytes from the local network, read by a nearby session twice: as one UDP
// datagram (an announcement or a data datagram) and as a TCP stream cut into
// frames at a point the first byte picks. An announcement that is taken
// must be exactly what its fields encode to (nothing loose in it, so no
// peer is made from a malformed one); data and frames stay within their
// bounds, and a stream with an impossible length is broken for good.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/FuzzTarget.h"
#include "platform/linux/gameservice/LocalLinkWire.h"

namespace {

namespace wire = keld::linux_platform::link_wire;

void checkDatagram(const uint8_t* data, size_t size) {
    wire::Datagram datagram;
    if (!wire::decodeDatagram(data, size, datagram)) return;
    if (size > wire::kMaxDatagram) std::abort();
    if (datagram.type == wire::kAnnouncement) {
        const std::vector<uint8_t> again = wire::encodeAnnouncement(datagram.announcement);
        if (again.size() != size || std::memcmp(again.data(), data, size) != 0) std::abort();
        if (!wire::isValidPeerId(datagram.announcement.peerId)) std::abort();
    } else if (datagram.type == wire::kData) {
        if (datagram.payloadLength > wire::kMaxUnreliablePayload) std::abort();
        if (datagram.payloadLength && (datagram.payload < data || datagram.payload + datagram.payloadLength > data + size))
            std::abort();
        if (!wire::isValidPeerId(datagram.peerId)) std::abort();
    } else {
        std::abort();
    }
}

void checkStream(const uint8_t* data, size_t size) {
    const size_t cut = size == 0 ? 0 : 1 + data[0] % 64;
    wire::FrameReader reader;
    size_t frames = 0;
    for (size_t at = 0; at < size; at += cut) {
        const size_t n = std::min(cut, size - at);
        const bool ok = reader.feed(data + at, n);
        if (!ok && !reader.broken()) std::abort();
        wire::FrameReader::Frame frame;
        while (reader.next(frame)) {
            ++frames;
            if (frame.body.size() + 1 > wire::kMaxFrameLength) std::abort();
            if (frame.type == wire::kHello) {
                wire::Hello hello;
                if (wire::decodeHello(frame.body.data(), frame.body.size(), hello) && !wire::isValidPeerId(hello.peerId))
                    std::abort();
            }
        }
        if (reader.broken()) {
            // Nothing more comes out of a broken stream.
            if (reader.feed(data, size) || reader.next(frame)) std::abort();
            break;
        }
    }
    // Each frame takes at least five bytes.
    if (frames * 5 > size) std::abort();
}

}  // namespace

KELD_FUZZ_TARGET(local_link_datagram)(const uint8_t* data, size_t size) {
    if (size > (1u << 18)) return 0;
    checkDatagram(data, size);
    checkStream(data, size);
    return 0;
}
