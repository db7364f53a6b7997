#pragma once
// Developer settings: two keys of config_app.json that only a developer build
// (KELD_DEVELOPER_SETTINGS, on in debug and test builds) reads. In any other
// build both read false, whatever the file says.
//   "developerFreePurchases": every cost affordable and spending free, never in
//     a match (the game-wide testNameMode and GameCurrency::freePurchases);
//   "developerTestSetUp": a new profile gets the test set-up.
// Game thread only.

namespace keld {

class AppConfig;

struct DeveloperSettings {
    bool freePurchases = false;
    bool testSetUp = false;
};

// Whether this build reads the settings.
bool developerSettingsBuilt();
// The reader itself, with the build switch as an argument: both false when
// the switch is off or there is no config.
DeveloperSettings readDeveloperSettings(const AppConfig* config, bool built);
// This build's settings from the current platform plug-in's config_app.json.
DeveloperSettings developerSettings();

// Copies developerSettings() into the game-wide state; run at start-up,
// before the first profile load.
void loadDeveloperSettings();
// Whether a network match is on: the game-wide battle flags or the network.
bool inNetworkMatch();
// testNameMode = the free-purchase setting outside a match, and
// GameCurrency::freePurchases follows it. Every profile load and every match
// start run it; returns testNameMode.
bool applyFreePurchaseSwitch(bool inMatch);
inline bool applyFreePurchaseSwitch() { return applyFreePurchaseSwitch(inNetworkMatch()); }

}  // namespace keld
