#include "engine/network/GameNetworkStatus.h"

#include "engine/app/GameNetwork.h"

namespace keld {

std::string GameNetworkStatus::getServiceName() const { return IGameNetwork::instance()->getServiceName(); }

int GameNetworkStatus::getRoundTripTime() const { return IGameNetwork::instance()->getRoundTripTime(); }

bool GameNetworkStatus::isInRoom() const { return IGameNetwork::instance()->isInRoom(); }

}  // namespace keld
