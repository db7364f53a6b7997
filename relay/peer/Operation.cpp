#include "relay/peer/Operation.h"

#include "relay/common/RelayString.h"

namespace RelayKit::Transport::Internal {

Common::RelayString& Operation::toString(Common::RelayString& out, bool withTypes) const {
    (void)withTypes;
    out += L"{Operation. Size=";
    out += size();
    out += L"}";
    return out;
}

}  // namespace RelayKit::Transport::Internal
