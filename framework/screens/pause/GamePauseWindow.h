#pragma once
// The counted global pause and the generic pause window.
//
// Every window that stops the game calls pauseGame when it opens and
// resumeGame when it closes; only the first level pauses (effects, game
// behaviours, delayed sounds, the animations named "pause", the delayed
// camera shakes) and only the return to zero resumes, so windows nest
// freely. The pause is published as the int property "paused" (1 or 0) of
// applicationEvents(), which every pause window's constructor creates.
//
// The window shows "Resume", "Options", "Retry" and "Quit"; its look comes
// from the bundle's "pause.keld". Game thread only.

#include <cstdint>
#include <memory>

#include "engine/core/object/Reference.h"
#include "engine/ui/windows/Window.h"

namespace keld {

class Event;
class GameOptionsWindow;
class GenericFunctor;
class LabelButton;

class GamePauseWindow : public Window {
public:
    static constexpr const char* kRetryConfirmKey = "GamePauseWindow.retryConfirm";
    static constexpr const char* kQuitConfirmKey = "GamePauseWindow.quitConfirm";
    static constexpr const char* kPausedProperty = "paused";
    // The name of the animations the pause holds.
    static constexpr const char* kPauseAnimationName = "pause";
    // The reason a quit leaves the match with ('4').
    static constexpr int kQuitMatchReason = 52;

    // --- The global pause ---------------------------------------------------------
    // Nesting depth; 0 while the game runs.
    static inline int32_t pauseCount = 0;
    // The pause window constructed last; cleared by its destructor.
    static inline GamePauseWindow* instance = nullptr;
    // Whether the pause stops effects outside / inside 3D layers.
    static inline bool pause2DEffects = false;
    static inline bool pause3DEffects = true;

    static void pauseGame();
    // Leaves one level; an unbalanced resume (count 0) runs the resume steps
    // again. While the quit flag is set it only counts down.
    static void resumeGame();
    // The delayed camera shake whose pending calls on globalDelayObject() the
    // pause holds (of every event type); null: none. The callback is copied.
    static void setDelayedShakeCallback(const GenericFunctor* functor);
    static const GenericFunctor* delayedShakeCallback();

    // Builds the window (not opened): three quarters of the UI bounds.
    GamePauseWindow();
    // Releases the options window (unless quitting); an open instance
    // resumes the game once.
    ~GamePauseWindow() override;

    // --- Overrides ------------------------------------------------------------------
    void onOpened() override;
    void onClosed() override;

    // --- Virtual operations, in slot order --------------------------------------------
    // The plain window close, whatever a subclass made of close.
    virtual void closeNow(bool animated);
    virtual void onResumeClicked(Event* event);
    virtual void onRetryClicked(Event* event);
    virtual void onRetryConfirmed(Event* event);
    virtual void onQuitClicked(Event* event);
    virtual void onQuitConfirmed(Event* event);
    virtual void onOptionsClicked(Event* event);

    LabelButton* resumeButton() const { return resumeButton_.get(); }
    LabelButton* optionsButton() const { return optionsButton_.get(); }
    LabelButton* retryButton() const { return retryButton_.get(); }
    LabelButton* quitButton() const { return quitButton_.get(); }
    // Made on the first press of "Options"; the top layer's stack owns it.
    GameOptionsWindow* optionsWindow() const { return optionsWindow_.get(); }

private:
    LabelButton* makeButton(const char* text, void (GamePauseWindow::*handler)(Event*), float x, float y);

    TypedReference<LabelButton> resumeButton_;
    TypedReference<LabelButton> optionsButton_;
    TypedReference<LabelButton> retryButton_;
    TypedReference<LabelButton> quitButton_;
    // Weak: a state change may destroy the top layer, and the window with it,
    // before this window.
    TypedReference<GameOptionsWindow> optionsWindow_;
};

}  // namespace keld
