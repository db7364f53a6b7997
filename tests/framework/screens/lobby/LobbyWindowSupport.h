#pragma once
// What the lobby window's tests share: the screens' UI rig with a scripted
// network installed before the window is made, the top layer's alerts and
// notifications recorded, the window in the UI layer, and readers for its
// rows, status line and buttons. Timers run on the global delay object,
// advanced by the test (the fake clock).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/button/LabelButton.h"
#include "engine/ui/lists/List.h"
#include "framework/screens/lobby/GameMultiplayerWindow.h"
#include "framework/screens/pause/ScreensRigSupport.h"
#include "support/ScriptedGameNetwork.h"
#include "support/ServiceDoubles.h"

namespace keld::testing {

class LobbyWindowTest : public ScreensRigTest {
protected:
    void SetUp() override {
        ScreensRigTest::SetUp();
        network = new ScriptedGameNetwork();
        IGameNetwork::setInstance(network);
        previousTop_ = topLayerInterface();
        setTopLayerInterface(&recorder);
    }
    void TearDown() override {
        if (window) {
            if (window->isOpen()) window->close(false);
            uiLayer->destroyWindow(window);
            window = nullptr;
        }
        deleteDeferredObjects();
        setTopLayerInterface(previousTop_);
        ScreensRigTest::TearDown();
    }

    GameMultiplayerWindow* makeWindow() {
        window = new GameMultiplayerWindow();
        // The timers' tests count exact seconds; the jitter has its own.
        window->retryJitterSeconds = 0.0f;
        uiLayer->addWindow(window);
        return window;
    }
    // Made and opened without animation.
    GameMultiplayerWindow* openWindow() {
        if (!window) makeWindow();
        window->open(false, -1);
        return window;
    }
    // Opened, then automatching (state 9) after Start.
    void openAutomatching() {
        openWindow();
        window->onStart();
        ASSERT_EQ(window->getState(), GameMultiplayerWindow::kStateAutomatching);
    }
    // The queued events delivered.
    void deliver() { network->update(); }
    void advance(float seconds) { globalDelayObject().advance(seconds); }

    std::string status() const { return window->statusText->getText(); }
    std::vector<std::string> rows() const {
        std::vector<std::string> texts;
        for (DisplayObject* item : window->rowList->items) {
            auto* row = dynamic_cast<LabelButton*>(item);
            texts.push_back(row ? row->getText() : "?");
        }
        return texts;
    }
    LobbyRowButton* rowAt(size_t index) const {
        return index < window->rowList->items.size() ? dynamic_cast<LobbyRowButton*>(window->rowList->items[index])
                                                     : nullptr;
    }
    // The row's action button; null without one.
    LobbyRowButton* actionOf(size_t index) const {
        LobbyRowButton* row = rowAt(index);
        if (!row) return nullptr;
        for (int32_t i = 0; i < row->getNumChildren(); ++i) {
            if (auto* button = dynamic_cast<LobbyRowButton*>(row->getChildAt(i))) return button;
        }
        return nullptr;
    }
    // Whether either automatch timer is pending.
    bool timersArmed() const {
        return globalDelayObject().hasDelayedCall(SpecificFunctor<GameMultiplayerWindow>(
                   window, &GameMultiplayerWindow::onAutomatchTimeout)) ||
               globalDelayObject().hasDelayedCall(
                   SpecificFunctor<GameMultiplayerWindow>(window, &GameMultiplayerWindow::retryAutomatch));
    }
    static bool shown(const DisplayObject* object) { return object && object->visibilityCounter >= 1; }
    // The recorded top-layer lines that start with the word ("alert ", "message ").
    std::vector<std::string> recorded(const std::string& word) const {
        std::vector<std::string> found;
        for (const std::string& call : recorder.calls) {
            if (call.compare(0, word.size(), word) == 0) found.push_back(call.substr(word.size()));
        }
        return found;
    }
    int listenedLobbyEvents() const {
        int count = 0;
        for (int id : GameMultiplayerWindow::kLobbyEvents) count += network->listens(id) ? 1 : 0;
        return count;
    }

    ScriptedGameNetwork* network = nullptr;
    test::RecordingTopLayer recorder;
    GameMultiplayerWindow* window = nullptr;

private:
    ITopLayer* previousTop_ = nullptr;
};

}  // namespace keld::testing
