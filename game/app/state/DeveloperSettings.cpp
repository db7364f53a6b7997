#include "game/app/state/DeveloperSettings.h"

#include "DeveloperSettingsBuild.h"
#include "engine/app/AppConfig.h"
#include "engine/app/GameNetwork.h"
#include "engine/app/OSPlugin.h"
#include "framework/currency/GameCurrency.h"
#include "game/app/state/GameGlobals.h"

namespace keld {

bool developerSettingsBuilt() { return KELD_DEVELOPER_SETTINGS != 0; }

DeveloperSettings readDeveloperSettings(const AppConfig* config, bool built) {
    DeveloperSettings settings;
    if (!built || !config) return settings;
    settings.freePurchases = config->getBool("developerFreePurchases");
    settings.testSetUp = config->getBool("developerTestSetUp");
    return settings;
}

DeveloperSettings developerSettings() {
    OSPlugin* plugin = OSPlugin::current();
    return readDeveloperSettings(plugin ? &plugin->config() : nullptr, developerSettingsBuilt());
}

void loadDeveloperSettings() {
    const DeveloperSettings settings = developerSettings();
    GameGlobals& g = gameGlobals();
    g.developerFreePurchases = settings.freePurchases;
    g.developerTestSetUp = settings.testSetUp;
}

bool inNetworkMatch() {
    const GameGlobals& g = gameGlobals();
    if (g.networkGameMode != 0 || g.isNetworkBattle) return true;
    IGameNetwork* network = IGameNetwork::instance();
    return network && network->isInMatch();
}

bool applyFreePurchaseSwitch(bool inMatch) {
    GameGlobals& g = gameGlobals();
    // Both devices of a match must spend alike: a free purchase on one
    // would part the lockstep.
    g.testNameMode = g.developerFreePurchases && !inMatch;
    GameCurrency::freePurchases = g.testNameMode;
    return g.testNameMode;
}

}  // namespace keld
