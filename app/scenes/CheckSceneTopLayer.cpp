// The check scene's top layer: the application makes a TopLayer when the
// frame needs one, the scene starts behind a loading window (its loading
// work is empty) and the key N asks for the next state, which the top
// layer's fade covers and uncovers.
#include "app/scenes/CheckScene.h"
#include "engine/core/os/Log.h"
#include "engine/input/KeyState.h"
#include "engine/ui/windows/LoadingWindow.h"
#include "engine/ui/windows/TopLayer.h"

namespace keld::app {

namespace {

// The scene is built when the window opens; the loading left is empty and
// its end goes straight back to the game thread.
class CheckSceneLoadingWindow final : public LoadingWindow {
public:
    CheckSceneLoadingWindow() {
        setProgress(kCheckSceneBuiltProgress);
        // Shown once: gone with its close.
        destroyOnClose = 1;
    }
    void finishLoading() override {
        handBack([this] {
            logMessage("check scene: loading done");
            setProgress(100.0f);
            onLoadingDone();
        });
    }

private:
    static constexpr float kCheckSceneBuiltProgress = 50.0f;
};

bool gCheckSceneStartsLoading = false;
// N asks for the next state.
constexpr int kCheckSceneNextStateKey = kKeyA + ('N' - 'A');

}  // namespace

void setCheckSceneStartsLoading(bool on) { gCheckSceneStartsLoading = on; }
bool checkSceneStartsLoading() { return gCheckSceneStartsLoading; }

LayerSlot* CheckScene::createTopLayer() {
    auto* top = new TopLayer();
    top->setDestroyWhenReplaced(true);
    // Scenes made in-process change state at once, as their pictures expect.
    if (!gCheckSceneStartsLoading) top->transitionType = TopLayer::TRANSITION_NONE;
    return top;
}

TopLayer* CheckScene::topLayerUi() const { return dynamic_cast<TopLayer*>(topLayer()); }

void CheckScene::addLoadingWindow() {
    if (loadingShown_) return;
    loadingShown_ = true;
    if (!gCheckSceneStartsLoading) return;
    Window* loading = new CheckSceneLoadingWindow();
    setTopLayerBlockingWindow(loading);
}

void CheckScene::answerStateKey() {
    for (const int32_t key : readKeys().pressedKeys) {
        if (key == kCheckSceneNextStateKey) requestNextState();
    }
}

bool CheckScene::requestNextState() {
    const int next = getState() + 1;
    const bool accepted = setState(next);
    logMessage("check scene: state %d %s", next, accepted ? "requested" : "refused");
    return accepted;
}

}  // namespace keld::app
