#include "relay/common/LogFormatOptions.h"

#include "relay/common/RelayString.h"

namespace RelayKit::Common {

RelayString& LogFormatOptions::toString(RelayString& out, bool) const {
    out += L"{addTime: ";
    out += addTime_;
    out += L", addLevel: ";
    out += addLevel_;
    out += L", addFile: ";
    out += addFile_;
    out += L", addFunction: ";
    out += addFunction_;
    out += L", addLine: ";
    out += addLine_;
    out += L"}";
    return out;
}

}  // namespace RelayKit::Common
