#include "relay/common/OperationRequest.h"

namespace RelayKit::Common {

OperationRequest::OperationRequest(nByte operationCode, const Parameters& parameters)
    : operationCode_(operationCode), parameters_(parameters) {}

RelayString OperationRequest::toString(bool withParameters, bool withTypes) const {
    RelayString out(L"OperationRequest - operationCode: ");
    out += static_cast<unsigned int>(operationCode_);
    if (withParameters) {
        out += L" ";
        parameters_.toString(out, withTypes);
    }
    return out;
}

}  // namespace RelayKit::Common
