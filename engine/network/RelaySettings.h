#pragma once
// The relay service's settings of this build: the application id the
// client authenticates with (CMake KELD_RELAY_APP_ID, five groups of 8, 4,
// 4, 4 and 12 hexadecimal digits). The name server's address is the relay
// client's own setting (defaultNameServerAddress).

#include <string>

namespace keld {

std::string relayApplicationId();
// Whether the text has the id's shape.
bool isRelayApplicationId(const std::string& text);

}  // namespace keld
