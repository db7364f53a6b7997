#include "relay/common/OperationRequest.h"

#include <utility>

namespace RelayKit::Common {

OperationRequest::OperationRequest(nByte operationCode, const Parameters& parameters)
    : operationCode_(operationCode), parameters_(parameters) {}

OperationRequest::OperationRequest(nByte operationCode, Parameters&& parameters)
    : operationCode_(operationCode), parameters_(std::move(parameters)) {}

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
