#pragma once
// What the pause and end-of-game window tests share: the UI rig with a
// UILayer2D as the 2D layer and a TopLayer (prompts, the options window's
// stack), an application that records its state requests and can refuse
// them, a game network that records endMatch, and the pause's process-wide
// state back at its start after each test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/GameNetwork.h"
#include "engine/app/KeldApplication.h"
#include "engine/app/LockstepTurns.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/object/ApplicationEvents.h"
#include "engine/core/object/EventDispatcher.h"
#include "engine/particles/Effect.h"
#include "engine/sound/SoundManager.h"
#include "engine/ui/windows/ConfirmWindow.h"
#include "engine/ui/windows/TopLayer.h"
#include "engine/ui/windows/UILayer2D.h"
#include "engine/ui/windows/Window.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "framework/screens/pause/GamePauseWindow.h"
#include "support/UiTestSupport.h"

namespace keld::testing {

// Appends "setState N" for every request; refuses them while `refuse` is
// set, else hands them to the engine's switch.
class ScreensRigApplication : public KeldApplication {
public:
    explicit ScreensRigApplication(std::vector<std::string>* log) : log_(log) {}
    bool setState(int state) override {
        log_->push_back("setState " + std::to_string(state));
        return refuse ? false : KeldApplication::setState(state);
    }
    bool refuse = false;

private:
    std::vector<std::string>* log_;
};

// Appends "endMatch N"; the local player is number 2.
class ScreensRigNetwork : public IGameNetwork {
public:
    explicit ScreensRigNetwork(std::vector<std::string>* log) : log_(log) {}
    void endMatch(int reason) override { log_->push_back("endMatch " + std::to_string(reason)); }
    int localPlayerNumber() override { return 2; }

private:
    std::vector<std::string>* log_;
};

class ScreensRigTest : public UiTest {
protected:
    KeldApplication* makeApplication() override { return new ScreensRigApplication(&calls); }
    void SetUp() override {
        UiTest::SetUp();
        rigApp = dynamic_cast<ScreensRigApplication*>(application);
        // A UI layer in place of the rig's plain 2D layer.
        uiLayer = new UILayer2D();
        layer = uiLayer;
        application->set2DLayer(uiLayer);
        deleteDeferredObjects();
        topLayer = new TopLayer();
        // Its rotate prompt loads art on the first frames; nothing here turns.
        topLayer->rotatePromptEnabled = false;
        application->setTopLayer(topLayer);
        IGameNetwork::setInstance(new ScreensRigNetwork(&calls));
        Effect::resetGlobals();
        lockstep().resetLockstep();
        // A battle world's pause listener leaves the property behind, untyped.
        applicationEvents().removeProperty(GamePauseWindow::kPausedProperty);
    }
    void TearDown() override {
        // Windows first: an open pause window resumes as it goes.
        deleteDeferredObjects();
        lockstep().setLockstepApplication(nullptr);
        lockstep().resetLockstep();
        IGameNetwork::resetInstance();
        UiTest::TearDown();
        GamePauseWindow::pauseCount = 0;
        GamePauseWindow::instance = nullptr;
        GamePauseWindow::setDelayedShakeCallback(nullptr);
        GameBehaviorRegistry::resumeAll();
        Effect::resetGlobals();
        SoundManager::cancelDelayedSounds(-1);
        globalAnimator().endAll(true);
        applicationEvents().removeProperty(GamePauseWindow::kPausedProperty);
        Window::openWindowCount = 0;
        Window::pendingOpenCount = 0;
    }

    // The "paused" property: -1 when absent.
    static int32_t pausedProperty() {
        return applicationEvents().findProperty(GamePauseWindow::kPausedProperty)
                   ? applicationEvents().getIntProperty(GamePauseWindow::kPausedProperty)
                   : -1;
    }
    // A window of the 2D layer, opened without animation.
    template <class T, class... Args>
    T* openOnLayer(Args&&... args) {
        T* window = make<T>(std::forward<Args>(args)...);
        uiLayer->addWindow(window);
        window->open(false, -1);
        return window;
    }
    // The open confirm window of the top layer; null when none.
    ConfirmWindow* openConfirm() const {
        for (const TypedReference<Window>& entry : topLayer->getWindows()) {
            auto* confirm = dynamic_cast<ConfirmWindow*>(entry.get());
            if (confirm && confirm->isOpen()) return confirm;
        }
        return nullptr;
    }
    // That window answered.
    void answerPrompt(bool yes) {
        ConfirmWindow* confirm = openConfirm();
        ASSERT_NE(confirm, nullptr);
        if (yes) confirm->confirm();
        else confirm->cancel();
        frames().step();
    }

    std::vector<std::string> calls;
    ScreensRigApplication* rigApp = nullptr;
    UILayer2D* uiLayer = nullptr;
    TopLayer* topLayer = nullptr;
};

}  // namespace keld::testing
