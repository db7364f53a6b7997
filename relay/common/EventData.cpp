#include "relay/common/EventData.h"

namespace RelayKit::Common {

EventData::EventData(nByte code, const Parameters& parameters) : code_(code), parameters_(parameters) {}

Object EventData::findParameter(nByte code) const {
    const Object* value = parameters_.lookUp(code);
    return value ? *value : Object();
}

RelayString EventData::toString(bool withParameters, bool withTypes) const {
    RelayString out(L"EventData - code: ");
    out += static_cast<unsigned int>(code_);
    if (withParameters) {
        out += L" ";
        parameters_.toString(out, withTypes);
    }
    return out;
}

}  // namespace RelayKit::Common
