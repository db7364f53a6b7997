#pragma once
// The relay service's answer to an operation: the operation's code, a
// return code (0 is success), an optional debug message and parameters
// keyed by one-byte codes.

#include "relay/common/Dictionary.h"

namespace RelayKit::Common {

class OperationResponse {
public:
    using Parameters = Dictionary<nByte, Object>;

    OperationResponse(nByte operationCode, short returnCode);

    nByte operationCode() const { return operationCode_; }
    short returnCode() const { return returnCode_; }
    const RelayString& message() const { return message_; }
    void setMessage(const RelayString& message) { message_ = message; }
    const Parameters& parameters() const { return parameters_; }
    // A copy of the value stored for the code, or null.
    Object findParameter(nByte code) const;
    void addParameter(nByte code, const Object& value);

    // "OperationResponse - operationCode: 5, returnCode: -1", then
    // " (message)" when asked for and not empty, then the parameters.
    RelayString toString(bool withDebugMessage = false, bool withParameters = false, bool withTypes = false) const;

private:
    nByte operationCode_;
    short returnCode_;
    RelayString message_;
    Parameters parameters_;
};

}  // namespace RelayKit::Common
