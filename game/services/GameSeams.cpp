#include "game/services/IBattleServices.h"

#include "framework/battle/Game3DEnvironment.h"
#include "game/services/IGameEffects.h"

namespace keld {

namespace {

IGameEffects*& installedEffects() {
    static IGameEffects* current = nullptr;
    return current;
}

IBattleServices*& installedServices() {
    static IBattleServices* current = nullptr;
    return current;
}

}  // namespace

IGameEffects& gameEffects() {
    static IGameEffects fallback;
    IGameEffects* current = installedEffects();
    return current ? *current : fallback;
}

void setGameEffects(IGameEffects* effects) { installedEffects() = effects; }

IBattleServices& battleServices() {
    static IBattleServices fallback;
    IBattleServices* current = installedServices();
    return current ? *current : fallback;
}

void setBattleServices(IBattleServices* services) { installedServices() = services; }

Layer* IBattleServices::battleLayer() { return Game3DEnvironment::current(); }

}  // namespace keld
