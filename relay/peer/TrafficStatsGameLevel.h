#pragma once
// The peer's game-level statistics: operations, results and events with
// their bytes, the longest listener callbacks with their codes, and the
// longest gaps between the owner's dispatch and send calls.

#include <cstdint>

#include "relay/common/RelayString.h"
#include "relay/common/ToString.h"

namespace RelayKit::Transport {

class TrafficStatsGameLevel : public Common::Base {
public:
    using ToString::toString;

    int getOperationCount() const { return operationCount_; }
    int getOperationByteCount() const { return operationBytes_; }
    int getResultCount() const { return resultCount_; }
    int getResultByteCount() const { return resultBytes_; }
    int getEventCount() const { return eventCount_; }
    int getEventByteCount() const { return eventBytes_; }
    int getLongestOpResponseCallback() const { return longestResultCallback_; }
    uint8_t getLongestOpResponseCallbackOpCode() const { return longestResultCallbackCode_; }
    int getLongestEventCallback() const { return longestEventCallback_; }
    uint8_t getLongestEventCallbackCode() const { return longestEventCallbackCode_; }
    int getLongestDeltaBetweenDispatching() const { return longestDispatchGap_; }
    int getLongestDeltaBetweenSending() const { return longestSendGap_; }
    int getDispatchIncomingCommandsCalls() const { return dispatchCalls_; }
    int getSendOutgoingCommandsCalls() const { return sendCalls_; }
    int getTimestampOfLastDispatchCall() const { return lastDispatchCall_; }
    int getTimestampOfLastSendCall() const { return lastSendCall_; }

    // "OperationByteCount: … ResultByteCount: … EventByteCount: …"
    Common::RelayString& toString(Common::RelayString& out, bool withTypes) const override;
    // "Longest delta between Send: …ms Dispatch: …ms. Longest callback
    // OnEv: code=…ms OnResp: code=…ms. Calls of Send: … Dispatch: …."
    Common::RelayString toStringVitalStats() const;

protected:
    int lastDispatchCall_ = 0;
    int lastSendCall_ = 0;
    int operationCount_ = 0;
    int operationBytes_ = 0;
    int resultCount_ = 0;
    int resultBytes_ = 0;
    int eventCount_ = 0;
    int eventBytes_ = 0;
    int longestResultCallback_ = 0;
    uint8_t longestResultCallbackCode_ = 0;
    int longestEventCallback_ = 0;
    uint8_t longestEventCallbackCode_ = 0;
    int longestDispatchGap_ = 0;
    int longestSendGap_ = 0;
    int dispatchCalls_ = 0;
    int sendCalls_ = 0;
};

namespace Internal {

class TrafficStatsGameLevelCounter : public TrafficStatsGameLevel {
public:
    void countOperation(int bytes) { ++operationCount_, operationBytes_ += bytes; }
    void countResult(int bytes) { ++resultCount_, resultBytes_ += bytes; }
    void countEvent(int bytes) { ++eventCount_, eventBytes_ += bytes; }
    // Kept with its code when longer than the longest so far.
    void updateLongestOpResponseCallback(int ms, uint8_t operationCode);
    void updateLongestEventCallback(int ms, uint8_t eventCode);
    // At the relay clock's now: the gap since the previous call (none before
    // the first) may become the longest; the call is counted.
    void dispatchIncomingCommandsCalled();
    void sendOutgoingCommandsCalled();
    // Longest callbacks, longest gaps and the call time stamps to 0; counts
    // and totals stay.
    void resetMaximumCounters();
};

}  // namespace Internal

}  // namespace RelayKit::Transport
