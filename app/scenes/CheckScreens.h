#pragma once
// The program's screens run: the framework's application with its screens
// installed (opening loading window, main menu, profile chooser, options),
// the bundle's music for the menu and the battle, and two remappable
// actions ("Jump" and "Move"). The battle state shows a stand-in layer
// holding the pause window: P opens it, E opens the end-of-game window.
// Every change a person would see is logged as a line beginning
// "screens: ", so a script's run can be read back.

#include <string>
#include <vector>

#include "engine/core/object/Reference.h"
#include "framework/app/GameApplication.h"

namespace keld {
class GameEndGameWindow;
class UILayer2D;
}  // namespace keld

namespace keld::app {

inline constexpr const char* kCheckScreensSceneName = "check-screens";

// What the run shows, read once a frame; a change is logged.
struct CheckScreensView {
    int state = 0;
    bool loadingOpen = false;
    bool menuShown = false;
    bool chooserOpen = false;
    std::string greeting;
    bool optionsOpen = false;
    std::string tab;
    bool mappingsOpen = false;
    bool capturePromptOpen = false;
    // What the key-mapping window's Jump row reads ("a glyph" while it shows
    // the binding's key cap alone), and the key bound.
    std::string jumpRow;
    std::string jumpKey;
    int music = -1;
    bool pauseOpen = false;
    int endStep = -1;
};

class CheckScreensApplication : public GameApplication {
public:
    static constexpr int kEndNextState = -100;

    CheckScreensApplication();
    ~CheckScreensApplication() override;

    // The framework's screens, then the battle's stand-in layer.
    void applyPendingState() override;
    // The frame, new scene layers joined to the main pass, the battle's
    // keys, the log of what changed.
    void update() override;

    // The view as the frame leaves it now.
    CheckScreensView readView() const;
    UILayer2D* battleLayer() const { return battle_.get(); }
    GameEndGameWindow* endWindow() const { return end_.get(); }
    // The battle's keys: P pauses, E ends the game.
    void openPause();
    void openEndOfGame();

private:
    void logChanges(const CheckScreensView& now);
    // The layout's findings, logged when they change ("screens: layout: ").
    void logLayout();

    TypedReference<UILayer2D> battle_;
    TypedReference<GameEndGameWindow> end_;
    CheckScreensView last_;
    bool logged_ = false;
    std::vector<std::string> layoutProblems_;
};

// Jump on SPACE and pad A, Move on W, S, A, D and the d-pad, both
// remappable; every other action kept but no longer remappable.
void setUpCheckScreensActions();

KeldApplication* newCheckScreensApplication();

}  // namespace keld::app
