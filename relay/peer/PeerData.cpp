#include "relay/peer/PeerData.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>

#include "relay/common/RelayTime.h"

namespace RelayKit::Transport::Internal {

namespace {

Common::nByte processClientIdByte(uint8_t selector) {
    static const Common::nByte byte = selector ? 5 : 3;
    return byte;
}

}  // namespace

PeerData::PeerData(TransportListener* listener, uint8_t clientIdSelector)
    : listener_(listener), clientIdSelector_(clientIdSelector) {
    // Client version 4.1.12.0 in bytes 5 and 6.
    const Common::nByte head[] = {0xF3, 0x00, 0x01, 0x06, processClientIdByte(clientIdSelector), 0x41, 0x0C, 0x00, 0x00};
    std::copy(std::begin(head), std::end(head), initBytes_.begin());
}

PeerData::~PeerData() { clearKey(); }

void PeerData::setKey(const Common::nByte* key, bool fromExchange) {
    std::memcpy(key_.data(), key, KEY_SIZE);
    hasKey_ = true;
    keyFromExchange_ = fromExchange;
}

void PeerData::clearKey() {
    OPENSSL_cleanse(key_.data(), key_.size());
    hasKey_ = false;
    keyFromExchange_ = false;
    encryptionAvailable_ = false;
}

void PeerData::restartStopwatch() {
    stopwatchAccumulated_ = 0;
    stopwatchStart_ = Common::getTimeMs();
    stopwatchRunning_ = true;
}

uint32_t PeerData::stopwatchElapsedMs() const {
    return stopwatchAccumulated_ + (stopwatchRunning_ ? Common::getTimeMs() - stopwatchStart_ : 0);
}

void PeerData::setInitApplicationId(const char* ascii, int length) {
    Common::nByte* id = initBytes_.data() + APPLICATION_ID_OFFSET;
    std::memset(id, 0, APPLICATION_ID_LENGTH);
    std::memcpy(id, ascii, static_cast<size_t>(std::clamp(length, 0, APPLICATION_ID_LENGTH)));
}

void PeerData::setInitIPv6(bool ipv6) {
    if (ipv6)
        initBytes_[5] |= 0x80;
    else
        initBytes_[5] &= 0x7F;
}

}  // namespace RelayKit::Transport::Internal
