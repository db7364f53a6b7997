#include "framework/app/GameScreens.h"

namespace keld {

namespace {

IGameScreens*& installedGameScreens() {
    static IGameScreens* installed = nullptr;
    return installed;
}

}  // namespace

IGameScreens& gameScreens() {
    static auto* const fallback = new IGameScreens();  // never destroyed
    IGameScreens* installed = installedGameScreens();
    return installed ? *installed : *fallback;
}

void setGameScreens(IGameScreens* screens) { installedGameScreens() = screens; }

}  // namespace keld
