#pragma once
// An event the relay service sends: its code and parameters keyed by
// one-byte codes.

#include "relay/common/Dictionary.h"

namespace RelayKit::Common {

class EventData {
public:
    using Parameters = Dictionary<nByte, Object>;

    explicit EventData(nByte code, const Parameters& parameters = Parameters());

    nByte code() const { return code_; }
    const Parameters& parameters() const { return parameters_; }
    // A copy of the value stored for the code, or null.
    Object findParameter(nByte code) const;

    // "EventData - code: 3", then the parameters when asked for.
    RelayString toString(bool withParameters = false, bool withTypes = false) const;

private:
    nByte code_;
    Parameters parameters_;
};

}  // namespace RelayKit::Common
