#pragma once
// Cuts a TCP byte stream into what the peers exchange: framed messages
// (a 7-byte header carrying the frame length, header included) and the
// unframed pings, recognised by their first byte 0xF0. Bytes are fed as the
// socket gives them; partial headers and bodies are kept between feeds.
// A frame length below the header or above the message limit leaves the
// stream unreadable: the reader refuses it and everything after it. A body
// held across feeds grows with the bytes received.

#include <cstdint>
#include <vector>

#include "relay/common/Object.h"

namespace RelayKit::Transport::Internal {

class TcpFrameReader {
public:
    enum Result : int { NEED_MORE = 0, MESSAGE = 1, REFUSED = 2 };
    static constexpr int HEADER_SIZE = 7;
    static constexpr Common::nByte FRAME_MAGIC = 0xFB;
    static constexpr Common::nByte PING_MAGIC = 0xF0;
    // What a ping weighs in each direction.
    static constexpr int PING_ANSWER_SIZE = 9;
    static constexpr int PING_REQUEST_SIZE = 5;

    // `pingSize`: 9 on the client (answers), 5 on the server (requests).
    explicit TcpFrameReader(int maxMessageSize, int pingSize = PING_ANSWER_SIZE);

    // Consumes bytes up to the end of the next whole message. MESSAGE:
    // `message` (without the frame header; a ping whole) stays valid until
    // the next feed. NEED_MORE: all of `data` consumed. REFUSED: a bad
    // length, now or earlier; nothing more is handed over until `reset`.
    Result feed(const Common::nByte* data, int length, int& consumed, const Common::nByte*& message,
                int& messageLength);
    void reset();
    void setMaxMessageSize(int bytes) { maxMessageSize_ = bytes; }
    bool isRefused() const { return refused_; }
    // Bytes held for a frame in progress (0 between frames).
    size_t heldCapacity() const { return body_.capacity(); }

private:
    int maxMessageSize_;
    int pingSize_;
    Common::nByte head_[PING_ANSWER_SIZE > HEADER_SIZE ? PING_ANSWER_SIZE : HEADER_SIZE] = {};
    int headHave_ = 0;
    bool inBody_ = false;
    bool refused_ = false;
    std::vector<Common::nByte> body_;
    int bodyHave_ = 0;
    int bodyWant_ = 0;
};

}  // namespace RelayKit::Transport::Internal
