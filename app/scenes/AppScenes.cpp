#include "app/scenes/AppScenes.h"

#include "app/scenes/BattleScene.h"
#include "app/scenes/CheckScene.h"
#include "app/scenes/CheckScreens.h"
#include "app/scenes/EffectsGallery.h"
#include "app/scenes/SkirmishScene.h"
#include "app/scenes/UnitsScene.h"
#include "platform/linux/LaunchScenes.h"

namespace keld::app {

void registerAppScenes() {
    if (linux_platform::isLaunchScene(kCheckSceneName)) return;
    linux_platform::registerLaunchScene(kCheckSceneName, "a lit 3D world: sky box, ground, sphere, walking model",
                                        &newCheckSceneApplication);
    linux_platform::registerLaunchScene(kCheckUiSceneName, "the check scene with its UI window of every widget open",
                                        &newCheckUiSceneApplication);
    linux_platform::registerLaunchScene(kCheckScreensSceneName,
                                        "the framework's screens: loading, menu, profiles, options, pause, end of game",
                                        &newCheckScreensApplication);
    linux_platform::registerLaunchScene(kBattleSceneName,
                                        "a third-person battle of stand-in fighters under the battle HUD and radar",
                                        &newBattleSceneApplication);
    registerUnitsScenes();
    linux_platform::registerLaunchScene(kSkirmishSceneName,
                                        "the castle battle of heroes, units and buildings until one heart falls",
                                        &newSkirmishSceneApplication);
    registerEffectsPages();
}

}  // namespace keld::app
