#include "framework/screens/menu/GameOpeningLoadingWindow.h"

#include "engine/app/Cloud.h"
#include "engine/app/GameNetwork.h"
#include "engine/app/Store.h"
#include "engine/display/SafeAreaBounds.h"
#include "framework/achievements/GameAchievement.h"
#include "framework/app/GameApplication.h"
#include "framework/screens/menu/GameMainMenu.h"

namespace keld {

GameOpeningLoadingWindow::GameOpeningLoadingWindow() {
    className_ = "GameOpeningLoadingWindow";
    const SafeAreaBounds& bounds = safeAreaBounds();
    setSize(bounds.getWidth(), bounds.getHeight());
    waitForTap = false;
    // The background is plain black: the tips, the status and the bar are
    // the base's.
    setChildColorAlpha(kBackgroundId, 0x000000, 1.0f, width, height);
}

GameOpeningLoadingWindow::~GameOpeningLoadingWindow() = default;

void GameOpeningLoadingWindow::onLoadingShown() {
    // 1. "Starting" the store reads its counts before any purchase event.
    if (IStore* store = IStore::getInstance()) store->loadPurchaseCounts("");
    // 2.
    if (IGameNetwork* network = IGameNetwork::instance()) network->authenticate(0.0f);
    // 3.
    if (ICloud* cloud = ICloud::getInstance()) cloud->init();
    // 4.
    GameAchievement::registerTestAchievement();
    // 5.
    if (GameApplication* application = GameApplication::current()) application->setUpGame();
}

void GameOpeningLoadingWindow::finishLoading() {
    handBack([this] {
        if (KeldApplication* application = KeldApplication::current()) {
            auto* menu = new GameMainMenu();
            menu->setDestroyWhenReplaced(true);
            application->set2DLayer(menu);
            application->set3DLayer(nullptr);
        }
        // A later pass: the menu has been installed by then.
        handBack([this] { onLoadingDone(); });
    });
}

}  // namespace keld
