#pragma once
// The full-screen window shown while the application builds a screen: a
// status line, a thin progress bar and a rotating tip. It fades in, runs its
// subclass's loading work on the main thread's next tick (finishLoading),
// and leaves when the subclass reports the loading done, at once or after a
// tap. The main thread holds no GL context: the work hands GPU jobs and the
// end of loading back to the game thread through handBack.
//
// The window and its loading call share a ticket: a window destroyed while
// its call waits in the queue is never touched by it, one destroyed while
// the call runs waits for it to return, and a hand-back to a window closed
// or destroyed meanwhile does nothing. Destroy windows through destroy (as
// the display list does): a subclass deleted directly is already half gone
// when the base waits.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object/Reference.h"
#include "engine/ui/windows/Window.h"

namespace keld {

class ProgressBar;
class TextField;

class LoadingWindow : public Window {
public:
    static constexpr int32_t kTextSize = 6;
    static constexpr float kMargin = 20.0f;
    static constexpr float kStatusY = 24.0f;
    static constexpr float kBarY = 10.0f;
    static constexpr float kBarHeight = 2.0f;
    static constexpr float kFadeTime = 0.5f;

    // Sized to the screen, the three pieces made.
    LoadingWindow();
    // Waits for a loading call that runs now; a queued one is dropped.
    ~LoadingWindow() override;
    // Leaves the ticket first (waiting for a running loading call), while
    // the whole window still stands, then the object's destroy.
    void destroy(bool deferred = false) override;

    // The tips every loading window shows (empty unless the application adds
    // some) and the index of the last one shown (-1 for none yet). Game
    // thread only.
    static std::vector<std::string>& tips();
    static int32_t& lastTipIndex();

    // --- Overrides -----------------------------------------------------------------------
    // handleInput: once loading is done, a tap (1) or an action press (9)
    // closes the open window and is consumed.
    bool dispatchInput(InputEvent& event) override;
    // The window's, then the first tip, onLoadingShown, and finishLoading
    // queued for the main thread.
    void finishOpen(Event* event) override;
    // Stops the tip rotation, then the window's.
    void finishClose(Event* event) override;
    // Alpha 0 to 1 over 0.5 s, then finishOpen.
    void animateIn() override;
    // Alpha to 0 over 0.5 s, then finishClose.
    void animateOut() override;

    // --- Virtual operations, in slot order -----------------------------------------------
    virtual void onLoadingShown() {}
    // The loading work, on the main thread; empty here.
    virtual void finishLoading() {}
    // Closes the window, or with waitForTap asks for a tap.
    virtual void onLoadingDone();
    // 0 to 100.
    virtual void setProgress(float value);
    virtual void showNextTip();

    // Runs the work on the game thread while this window is alive and open;
    // callable from any thread (finishLoading's way back).
    void handBack(std::function<void()> work);

    TextField* getTipText() const { return tipText.get(); }
    TextField* getStatusText() const { return statusText.get(); }
    ProgressBar* getProgressBar() const { return progressBar.get(); }

    // --- Fields ----------------------------------------------------------------------------
    bool loadingDone = false;
    bool waitForTap = false;
    bool showTips = true;
    float tipShowTime = 3.0f;
    float tipFadeTime = 0.5f;
    TypedReference<TextField> tipText;
    TypedReference<TextField> statusText;
    TypedReference<ProgressBar> progressBar;

    struct LoadingTicket;

protected:
    // The window on the whole screen and its pieces in their places.
    void placePieces();

private:
    void onTipShown(Event* event);
    void leaveTicket();

    bool placed_ = false;

    std::shared_ptr<LoadingTicket> ticket_;
};

}  // namespace keld
