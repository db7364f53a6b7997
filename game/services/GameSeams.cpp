#include "game/services/IBattleServices.h"

#include "framework/battle/Game3DEnvironment.h"
#include "game/services/IBattleHud.h"
#include "game/services/IBattleState.h"
#include "game/services/IGameEffects.h"
#include "game/services/IGameWindows.h"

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

IGameWindows*& installedWindows() {
    static IGameWindows* current = nullptr;
    return current;
}

IBattleState*& installedBattleState() {
    static IBattleState* current = nullptr;
    return current;
}

IBattleHud*& installedBattleHud() {
    static IBattleHud* current = nullptr;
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

IGameWindows& gameWindows() {
    static IGameWindows fallback;
    IGameWindows* current = installedWindows();
    return current ? *current : fallback;
}

void setGameWindows(IGameWindows* windows) { installedWindows() = windows; }

IBattleState& battleState() {
    static IBattleState fallback;
    IBattleState* current = installedBattleState();
    return current ? *current : fallback;
}

void setBattleState(IBattleState* state) { installedBattleState() = state; }

IBattleHud& battleHud() {
    static IBattleHud fallback;
    IBattleHud* current = installedBattleHud();
    return current ? *current : fallback;
}

void setBattleHud(IBattleHud* hud) { installedBattleHud() = hud; }

Layer* IBattleServices::battleLayer() { return Game3DEnvironment::current(); }

}  // namespace keld
