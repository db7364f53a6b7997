#pragma once
// Helpers of the GameApplication tests: a recording double of the framework
// screens, a layer whose update counts itself (the battle stand-in: the
// behaviour registry's pass and three synchronised draws), a window that
// records its opens, and the reset of the process-wide state an application
// run leaves behind.

#include <memory>
#include <string>
#include <vector>

#include "engine/app/GameNetwork.h"
#include "engine/app/KeldApplication.h"
#include "engine/app/LayerSlot.h"
#include "engine/app/LockstepTurns.h"
#include "engine/app/Networking.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/Lockstep.h"
#include "engine/ui/windows/Window.h"
#include "framework/app/GameApplication.h"
#include "framework/app/GameScreens.h"
#include "framework/behaviour/GameBehaviorRegistry.h"

namespace keld::test {

// A layer whose answers the test sets; its update can run a hook.
struct GameAppLayer : LayerSlot {
    std::string name;
    int updates = 0;
    bool blocking = false;
    bool drawsThree = false;
    void (*onUpdate)(GameAppLayer&) = nullptr;
    void* blockingWindow = nullptr;

    explicit GameAppLayer(std::string n = "") : name(std::move(n)) {}
    bool hasOpenBlockingWindow() const override { return blocking; }
    void setBlockingWindow(void* window) override { blockingWindow = window; }
    void update() override {
        ++updates;
        if (drawsThree) {
            GameBehaviorRegistry::updateAll();
            for (int i = 0; i < 3; ++i) randomInt(0, 99);
        }
        if (onUpdate) onUpdate(*this);
    }
};

// A window whose opens are recorded ("open 1 -1").
struct GameAppWindow : Window {
    std::vector<std::string> opens;
    void open(bool animated, int32_t mode) override {
        opens.push_back("open " + std::to_string(animated ? 1 : 0) + " " + std::to_string(mode));
    }
};

// Records what the application asks of the screens; the layers and windows
// it hands out stay owned by the double.
class RecordingGameScreens : public IGameScreens {
public:
    std::vector<std::string> calls;
    GameAppLayer options{"options"};
    GameAppLayer mainMenu{"mainMenu"};
    GameAppWindow* loading = nullptr;  // made on first ask
    GameAppWindow* pause = nullptr;    // set by the test

    ~RecordingGameScreens() override {
        if (loading) loading->destroy();
    }
    LayerSlot* createOptionsScreen() override {
        calls.push_back("options");
        return &options;
    }
    LayerSlot* createMainMenu() override {
        calls.push_back("mainMenu");
        return &mainMenu;
    }
    Window* createOpeningLoadingWindow() override {
        calls.push_back("openingLoading");
        if (!loading) loading = new GameAppWindow();
        return loading;
    }
    Window* pauseWindow() override {
        calls.push_back("pauseWindow");
        return pause;
    }
};

// Installs the screens double for its life.
struct GameScreensScope {
    explicit GameScreensScope(IGameScreens* screens) { setGameScreens(screens); }
    ~GameScreensScope() { setGameScreens(nullptr); }
};

// The framework's application without a top layer of its own: states change
// at once (a TopLayer would play its screen transition first).
class HeadlessGameApplication : public GameApplication {
public:
    LayerSlot* createTopLayer() override { return nullptr; }
};

// The process-wide state a GameApplication run touches, back to the start.
inline void resetGameAppState() {
    delete KeldApplication::current();
    clearQuitRequest();
    resetFrameClock();
    globalDelayObject().cancelAll();
    IGameNetwork::resetInstance();
    INetworking::resetInstance();
    setLockstep(nullptr);
    lockstepWaiting = false;
    GameBehaviorRegistry::resumeAll();
    GameBehaviorRegistry::setUpdateCount(0);
    GameApplication::menuMusic.clear();
    GameApplication::battleMusic.clear();
    GameApplication::stateMusic.clear();
    GameApplication::storeAppId = 0;
    deleteDeferredObjects();
}

}  // namespace keld::test
