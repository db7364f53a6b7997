#include "engine/network/RelaySettings.h"

#include "RelayApplicationId.h"
#include "relay/peer/ApplicationId.h"

namespace keld {

std::string relayApplicationId() { return KELD_RELAY_APP_ID; }

bool isRelayApplicationId(const std::string& text) { return RelayKit::Transport::isApplicationId(text); }

}  // namespace keld
