#include "game/hud/GameTextStyles.h"

#include "engine/display/text/TextStyle.h"
#include "framework/screens/look/ScreenLook.h"

namespace keld {

void registerGameTextStyles() {
    // Registered styles stay for the process: the document is read once.
    if (findTextStyle("statPaneHeader") && findTextStyle("bigDescription")) return;
    ScreenLook::registerTextStyles("game_styles", "game_styles");
}

}  // namespace keld
