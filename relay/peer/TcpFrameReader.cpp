#include "relay/peer/TcpFrameReader.h"

#include <algorithm>
#include <cstring>

namespace RelayKit::Transport::Internal {

namespace {

// Beyond this a finished body's buffer is given back rather than kept.
constexpr size_t kKeptBodyCapacity = 65536;

}  // namespace

TcpFrameReader::TcpFrameReader(int maxMessageSize, int pingSize)
    : maxMessageSize_(maxMessageSize), pingSize_(pingSize) {}

void TcpFrameReader::reset() {
    headHave_ = 0;
    inBody_ = false;
    refused_ = false;
    bodyHave_ = 0;
    bodyWant_ = 0;
    body_.clear();
    body_.shrink_to_fit();
}

TcpFrameReader::Result TcpFrameReader::feed(const Common::nByte* data, int length, int& consumed,
                                            const Common::nByte*& message, int& messageLength) {
    consumed = 0;
    message = nullptr;
    messageLength = 0;
    if (refused_) {
        consumed = length;
        return REFUSED;
    }
    while (consumed < length) {
        if (inBody_) {
            // The body grows with the bytes that came, never to the claimed
            // length at once: a length alone pins no memory.
            const int take = std::min(bodyWant_ - bodyHave_, length - consumed);
            body_.insert(body_.end(), data + consumed, data + consumed + take);
            bodyHave_ += take;
            consumed += take;
            if (bodyHave_ < bodyWant_) continue;
            inBody_ = false;
            message = body_.data();
            messageLength = bodyHave_;
            // The buffer stays valid until the next feed, which shrinks it.
            return MESSAGE;
        }
        if (body_.capacity() > kKeptBodyCapacity) {
            body_.clear();
            body_.shrink_to_fit();
        }
        const Common::nByte first = headHave_ > 0 ? head_[0] : data[consumed];
        const int need = first == PING_MAGIC ? pingSize_ : HEADER_SIZE;
        const int take = std::min(need - headHave_, length - consumed);
        std::memcpy(head_ + headHave_, data + consumed, static_cast<size_t>(take));
        headHave_ += take;
        consumed += take;
        if (head_[0] == PING_MAGIC) {
            if (headHave_ < pingSize_) continue;
            headHave_ = 0;
            message = head_;
            messageLength = pingSize_;
            return MESSAGE;
        }
        if (headHave_ < HEADER_SIZE) continue;
        headHave_ = 0;
        const uint32_t frameLength = (static_cast<uint32_t>(head_[1]) << 24) | (static_cast<uint32_t>(head_[2]) << 16) |
                                     (static_cast<uint32_t>(head_[3]) << 8) | head_[4];
        if (frameLength < HEADER_SIZE ||
            frameLength - HEADER_SIZE > static_cast<uint32_t>(std::max(maxMessageSize_, 0))) {
            refused_ = true;
            consumed = length;
            return REFUSED;
        }
        const int bodyLength = static_cast<int>(frameLength - HEADER_SIZE);
        if (length - consumed >= bodyLength) {
            // The whole body is in this feed: hand it over in place.
            message = data + consumed;
            messageLength = bodyLength;
            consumed += bodyLength;
            return MESSAGE;
        }
        body_.clear();
        bodyWant_ = bodyLength;
        bodyHave_ = 0;
        inBody_ = true;
    }
    return NEED_MORE;
}

}  // namespace RelayKit::Transport::Internal
