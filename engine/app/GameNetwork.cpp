#include "engine/app/GameNetwork.h"

#include <cmath>

#include "engine/app/Device.h"
#include "engine/core/os/FrameClock.h"
#include "engine/localisation/Labels.h"

namespace keld {

namespace {

// The installed network (owned) and the default one (never destroyed).
struct GameNetworkSlot {
    IGameNetwork* installed = nullptr;
    IGameNetwork* chosenDefault = nullptr;

    IGameNetwork* fallback() {
        if (chosenDefault) return chosenDefault;
        static auto* const own = new IGameNetwork();  // never destroyed
        return own;
    }
    IGameNetwork* current() { return installed ? installed : fallback(); }
    void install(IGameNetwork* network) {
        if (network && network == installed) return;
        reset();
        if (network && network != fallback()) installed = network;
    }
    void reset() {
        IGameNetwork* previous = installed;
        installed = nullptr;
        delete previous;
    }
};

GameNetworkSlot& gameNetworkSlot() {
    static GameNetworkSlot slot;
    return slot;
}

}  // namespace

IGameNetwork::IGameNetwork() { className_ = "IGameNetwork"; }

IGameNetwork::~IGameNetwork() = default;

IGameNetwork* IGameNetwork::instance() { return gameNetworkSlot().current(); }

void IGameNetwork::setInstance(IGameNetwork* network) { gameNetworkSlot().install(network); }

void IGameNetwork::resetInstance() { gameNetworkSlot().reset(); }

void IGameNetwork::setDefaultInstance(IGameNetwork* network) {
    GameNetworkSlot& slot = gameNetworkSlot();
    // The default is never destroyed: an installed one that becomes it is no
    // longer owned.
    if (network && network == slot.installed) slot.installed = nullptr;
    slot.chosenDefault = network;
}

int32_t IGameNetwork::encodeMatchGroup(int group, float variant) {
    // In double and rounded: 0.9f × 100000 is 89999.998 in float, which
    // truncation would make 89999 on one device and 90000 on another.
    return static_cast<int32_t>(std::lround(static_cast<double>(group) + 100000.0 + static_cast<double>(variant) * 100000.0));
}

std::string IGameNetwork::getPlatformLabel() { return getLabel(1003); }

std::string IGameNetwork::getLocalPlayerAlias() {
    const Device* device = Device::instance();
    return device ? device->deviceName : std::string();
}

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

const std::map<std::string, std::string>& IGameNetwork::friends() {
    static const std::map<std::string, std::string> none;
    return none;
}

}  // namespace keld
