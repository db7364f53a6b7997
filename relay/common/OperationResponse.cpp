#include "relay/common/OperationResponse.h"

namespace RelayKit::Common {

OperationResponse::OperationResponse(nByte operationCode, short returnCode)
    : operationCode_(operationCode), returnCode_(returnCode) {}

Object OperationResponse::findParameter(nByte code) const {
    const Object* value = parameters_.lookUp(code);
    return value ? *value : Object();
}

void OperationResponse::addParameter(nByte code, const Object& value) { parameters_.put(code, value); }

RelayString OperationResponse::toString(bool withDebugMessage, bool withParameters, bool withTypes) const {
    RelayString out(L"OperationResponse - operationCode: ");
    out += static_cast<unsigned int>(operationCode_);
    out += L", returnCode: ";
    out += returnCode_;
    if (withDebugMessage && message_.length()) {
        out += L" (";
        out += message_;
        out += L")";
    }
    if (withParameters) {
        out += L" ";
        parameters_.toString(out, withTypes);
    }
    return out;
}

}  // namespace RelayKit::Common
