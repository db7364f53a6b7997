#pragma once
// An operation the client asks of the relay service: its code and its
// parameters keyed by one-byte codes.

#include "relay/common/Dictionary.h"

namespace RelayKit::Common {

class OperationRequest {
public:
    using Parameters = Dictionary<nByte, Object>;

    explicit OperationRequest(nByte operationCode, const Parameters& parameters = Parameters());
    // Takes the parameters: a built table is not copied again.
    OperationRequest(nByte operationCode, Parameters&& parameters);

    nByte operationCode() const { return operationCode_; }
    const Parameters& parameters() const { return parameters_; }

    // "OperationRequest - operationCode: 7", then " {1=(int)2}" when the
    // parameters are asked for.
    RelayString toString(bool withParameters = false, bool withTypes = false) const;

private:
    nByte operationCode_;
    Parameters parameters_;
};

}  // namespace RelayKit::Common
