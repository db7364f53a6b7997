#include "engine/app/GameNetwork.h"

#include "engine/app/ServiceInstance.h"
#include "engine/core/os/FrameClock.h"

namespace keld {

namespace {

ServiceInstance<IGameNetwork>& gameNetworkSlot() {
    static ServiceInstance<IGameNetwork> slot;
    return slot;
}

}  // namespace

IGameNetwork::IGameNetwork() { className_ = "IGameNetwork"; }

IGameNetwork::~IGameNetwork() = default;

IGameNetwork* IGameNetwork::instance() { return gameNetworkSlot().current(); }

void IGameNetwork::setInstance(IGameNetwork* network) { gameNetworkSlot().install(network); }

void IGameNetwork::resetInstance() { gameNetworkSlot().reset(); }

void IGameNetwork::endMatch(int reason) {
    const bool began = isInMatch();
    leaveMatch();
    // A match may have fixed the step; the rest of the game runs at its own rate.
    if (frameRateIsSet()) setFrameRate(baseFrameRate());
    DataEvent ended(began ? GAME_NETWORK_MATCH_ENDED : GAME_NETWORK_SESSION_ENDED);
    ended.setInt("reason", reason);
    dispatch(ended);
}

const std::vector<GameNetworkPlayer>& IGameNetwork::remotePlayers() {
    static const std::vector<GameNetworkPlayer> none;
    return none;
}

}  // namespace keld
