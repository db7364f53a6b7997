#pragma once
// The base of the game's full-screen windows: the dark backdrop with its
// three faint bands, the close button as a "back" button in the top-right
// corner (pad B and Pause close too), a strip along the top-right edge with
// the currency header and the store button, and what an open game window
// does to the game: the battle controls hidden, three tutorial cues held,
// the battle optionally paused, the window counted and listed, and a close
// of its own when a battle starts or the level changes.
//
// The file also holds the game's window transitions, which the game's
// windows service installs as every window's default.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object/Functor.h"
#include "engine/core/object/Reference.h"
#include "engine/ui/windows/Window.h"

namespace keld {

class Button;
class Event;
class Layout;
class Sprite;
class SVWindow;

// The open game windows, oldest first, and their count.
std::vector<SVWindow*>& openGameWindows();
extern int32_t openGameWindowCount;
// The engine's open windows plus the game's: callers test it for > 0.
int32_t openWindowCount();

// The three "ray" bands directly below the window's background, and their
// removal (deferred destroy).
void buildWindowFrame(Window* window);
void removeWindowFrame(Window* window);

// The game's open and close transitions: the end values at once, the finish
// after the animator's shortest run.
void gameWindowOpenTransition(Window& window);
void gameWindowCloseTransition(Window& window);
// Makes them the transitions of every window without its own.
void installGameWindowTransitions();

// The store window the store button opens, held weakly (empty: none).
TypedReference<Window>& storeWindowInstance();

class SVWindow : public Window {
public:
    static constexpr const char* kOpenSound = "menu_button_open.wav";
    static constexpr const char* kCrystalSound = "crystal_count.wav";
    static constexpr int32_t kBackdropColor = 0x303034;
    static constexpr float kBackdropAlpha = 0.85f;
    static constexpr float kPulseCooldown = 0.3f;

    SVWindow();
    ~SVWindow() override;

    // --- Virtual operations, in slot order -------------------------------------------
    void onOpened() override;
    void onClosed() override;
    // Per frame while open (and once at open, without an event): the header
    // rewritten when the wallet or the style changed, the crystal pulse.
    virtual void onFrame(Event* event);
    void centerOnScreen(Event* event) override;
    // The strip, the content, the header and the store button in place.
    virtual void layoutFrame();
    // Closes an open window animated, with closeEvent set meanwhile.
    virtual void closeForEvent(Event* event);

    // --- Fields ------------------------------------------------------------------------
    bool firstOpen = true;
    int32_t savedVisibility = 0;
    int32_t closeEvent = -1;
    float pulseCooldown = 0.0f;
    std::vector<int32_t> tutorialCueIds;
    bool pausesGame = false;
    bool showsMenuEffect = true;
    bool currencyPulsePending = false;
    // The main pane; a subclass sets it (a child, not owned separately).
    DisplayObject* content = nullptr;
    TypedReference<Sprite> underlay;
    TypedReference<Layout> currencyHeader;
    TypedReference<Button> storeButton;
    std::string currencyStyle = "crystalCurrency";

private:
    void onStoreButton(Event* event);
    // Everything the open did to the game given back; the close's and a
    // destroyed open window's.
    void releaseOpenState();
    // True when the wallet or the style differs from what the header shows.
    bool headerStale();
    SpecificFunctor<SVWindow, Event*> frameListener() { return {this, &SVWindow::onFrame}; }

    bool listed_ = false;
    bool pauseHeld_ = false;
    bool headerWritten_ = false;
    std::string shownStyle_;
    const void* shownWallet_ = nullptr;
    std::vector<int64_t> shownAmounts_;
};

}  // namespace keld
