#include "relay/peer/TrafficStatsGameLevel.h"

#include "relay/common/RelayTime.h"

namespace RelayKit::Transport {

Common::RelayString& TrafficStatsGameLevel::toString(Common::RelayString& out, bool) const {
    out += L"OperationByteCount: ";
    out += operationBytes_;
    out += L" ResultByteCount: ";
    out += resultBytes_;
    out += L" EventByteCount: ";
    out += eventBytes_;
    return out;
}

Common::RelayString TrafficStatsGameLevel::toStringVitalStats() const {
    Common::RelayString out;
    out += L"Longest delta between Send: ";
    out += longestSendGap_;
    out += L"ms Dispatch: ";
    out += longestDispatchGap_;
    out += L"ms. Longest callback OnEv: ";
    out += static_cast<int>(longestEventCallbackCode_);
    out += L"=";
    out += longestEventCallback_;
    out += L"ms OnResp: ";
    out += static_cast<int>(longestResultCallbackCode_);
    out += L"=";
    out += longestResultCallback_;
    out += L"ms. Calls of Send: ";
    out += sendCalls_;
    out += L" Dispatch: ";
    out += dispatchCalls_;
    out += L".";
    return out;
}

namespace Internal {

namespace {

void timeGameLevelCall(int& lastCall, int& longestGap, int& calls) {
    const int now = static_cast<int>(Common::getTimeMs());
    if (lastCall != 0) {
        // Unsigned difference: right across the clock's wrap.
        const int gap = static_cast<int>(static_cast<uint32_t>(now) - static_cast<uint32_t>(lastCall));
        if (gap > longestGap) longestGap = gap;
    }
    ++calls;
    lastCall = now;
}

}  // namespace

void TrafficStatsGameLevelCounter::updateLongestOpResponseCallback(int ms, uint8_t operationCode) {
    if (ms > longestResultCallback_) {
        longestResultCallback_ = ms;
        longestResultCallbackCode_ = operationCode;
    }
}

void TrafficStatsGameLevelCounter::updateLongestEventCallback(int ms, uint8_t eventCode) {
    if (ms > longestEventCallback_) {
        longestEventCallback_ = ms;
        longestEventCallbackCode_ = eventCode;
    }
}

void TrafficStatsGameLevelCounter::dispatchIncomingCommandsCalled() {
    timeGameLevelCall(lastDispatchCall_, longestDispatchGap_, dispatchCalls_);
}

void TrafficStatsGameLevelCounter::sendOutgoingCommandsCalled() {
    timeGameLevelCall(lastSendCall_, longestSendGap_, sendCalls_);
}

void TrafficStatsGameLevelCounter::resetMaximumCounters() {
    longestResultCallback_ = 0;
    longestResultCallbackCode_ = 0;
    longestEventCallback_ = 0;
    longestEventCallbackCode_ = 0;
    longestDispatchGap_ = 0;
    longestSendGap_ = 0;
    lastDispatchCall_ = 0;
    lastSendCall_ = 0;
}

}  // namespace Internal

}  // namespace RelayKit::Transport
