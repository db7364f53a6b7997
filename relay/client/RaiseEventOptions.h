#pragma once
// How a game event is delivered: the channel, the server's event-cache
// operation, the addressing (target players, else an interest group, else
// a receiver group), the web flags and the cache slice.

#include "relay/client/WebFlags.h"
#include "relay/common/RelayVector.h"

namespace RelayKit::LoadBalancing {

class RaiseEventOptions : public Common::Base {
public:
    using ToString::toString;

    // The targets are copied; a null array gives an empty list whatever
    // the count.
    explicit RaiseEventOptions(Common::nByte channelID = 0, Common::nByte eventCaching = 0,
                               const int* targetPlayers = nullptr, short numTargetPlayers = 0,
                               Common::nByte receiverGroup = 0, Common::nByte interestGroup = 0,
                               const WebFlags& webFlags = WebFlags(), int cacheSliceIndex = 0);
    ~RaiseEventOptions() override = default;

    Common::nByte getChannelID() const { return channelID_; }
    RaiseEventOptions& setChannelID(Common::nByte channelID) {
        channelID_ = channelID;
        return *this;
    }
    Common::nByte getEventCaching() const { return eventCaching_; }
    RaiseEventOptions& setEventCaching(Common::nByte eventCaching) {
        eventCaching_ = eventCaching;
        return *this;
    }
    // Null when the list is empty.
    const int* getTargetPlayers() const { return targetPlayers_.getCArray(); }
    short getNumTargetPlayers() const { return static_cast<short>(targetPlayers_.getSize()); }
    const Common::RelayVector<int>& getTargetPlayerList() const { return targetPlayers_; }
    // Replaces the list with a copy; a null array or a count of 0 or less
    // empties it.
    RaiseEventOptions& setTargetPlayers(const int* targetPlayers, short numTargetPlayers);
    Common::nByte getReceiverGroup() const { return receiverGroup_; }
    RaiseEventOptions& setReceiverGroup(Common::nByte receiverGroup) {
        receiverGroup_ = receiverGroup;
        return *this;
    }
    Common::nByte getInterestGroup() const { return interestGroup_; }
    RaiseEventOptions& setInterestGroup(Common::nByte interestGroup) {
        interestGroup_ = interestGroup;
        return *this;
    }
    const WebFlags& getWebFlags() const { return webFlags_; }
    RaiseEventOptions& setWebFlags(const WebFlags& webFlags) {
        webFlags_ = webFlags;
        return *this;
    }
    int getCacheSliceIndex() const { return cacheSliceIndex_; }
    RaiseEventOptions& setCacheSliceIndex(int cacheSliceIndex) {
        cacheSliceIndex_ = cacheSliceIndex;
        return *this;
    }

    Common::RelayString& toString(Common::RelayString& out, bool withTypes) const override;

private:
    Common::nByte channelID_;
    Common::nByte eventCaching_;
    Common::RelayVector<int> targetPlayers_;
    Common::nByte receiverGroup_;
    Common::nByte interestGroup_;
    WebFlags webFlags_;
    int cacheSliceIndex_;
};

}  // namespace RelayKit::LoadBalancing
