#pragma once
// The relay server the client connects to when no other address is given:
// one process-wide setting, "localhost" (our relay program on this machine)
// unless set; a LAN game points it at the server's host.

#include "relay/common/RelayString.h"

namespace RelayKit::LoadBalancing {

Common::RelayString defaultNameServerAddress();
void setDefaultNameServerAddress(const Common::RelayString& address);

}  // namespace RelayKit::LoadBalancing
