#include "relay/client/RaiseEventOptions.h"

namespace RelayKit::LoadBalancing {

RaiseEventOptions::RaiseEventOptions(Common::nByte channelID, Common::nByte eventCaching, const int* targetPlayers,
                                     short numTargetPlayers, Common::nByte receiverGroup, Common::nByte interestGroup,
                                     const WebFlags& webFlags, int cacheSliceIndex)
    : channelID_(channelID),
      eventCaching_(eventCaching),
      receiverGroup_(receiverGroup),
      interestGroup_(interestGroup),
      webFlags_(webFlags),
      cacheSliceIndex_(cacheSliceIndex) {
    setTargetPlayers(targetPlayers, numTargetPlayers);
}

RaiseEventOptions& RaiseEventOptions::setTargetPlayers(const int* targetPlayers, short numTargetPlayers) {
    targetPlayers_.removeAllElements();
    // A count with no array behind it is a caller's slip: nothing to read.
    if (!targetPlayers || numTargetPlayers <= 0) return *this;
    targetPlayers_.ensureCapacity(static_cast<unsigned int>(numTargetPlayers));
    for (short i = 0; i < numTargetPlayers; ++i) targetPlayers_.append(targetPlayers[i]);
    return *this;
}

Common::RelayString& RaiseEventOptions::toString(Common::RelayString& out, bool withTypes) const {
    out += L"{channelID=";
    out += static_cast<unsigned int>(channelID_);
    out += L", eventCaching=";
    out += static_cast<unsigned int>(eventCaching_);
    out += L", targetPlayers=";
    targetPlayers_.toString(out, withTypes);
    out += L", receiverGroup=";
    out += static_cast<unsigned int>(receiverGroup_);
    out += L", interestGroup=";
    out += static_cast<unsigned int>(interestGroup_);
    out += L", webFlags=";
    webFlags_.toString(out, withTypes);
    out += L", cacheSliceIndex=";
    out += cacheSliceIndex_;
    out += L"}";
    return out;
}

}  // namespace RelayKit::LoadBalancing
