#pragma once
// The application frame on the game-and-render thread: the state machine, the
// three layer slots (top, 2D scene, 3D scene) and the frame phases. The game's
// application derives from it; the platform plug-in creates it through the
// boot-up object and runs its frames.

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/os/Clock.h"
#include "engine/core/object/EventDispatcher.h"

namespace keld {

class ApplicationBootUpInterface;
class LayerSlot;
struct InputEvent;

// The process-wide quit flag. Once set, the frame loop ends, preloads do
// nothing and the save store refuses to write.
void requestQuit();
bool isQuitRequested();
// Clears it for a new run (tests).
void clearQuitRequest();

class KeldApplication : public EventDispatcher {
public:
    static constexpr int NO_STATE = -4000;
    static constexpr int DEFAULT_STATE = -100;

    // Becomes the current application; on the device's first session (the
    // save store held no "firstSession" entry yet, now stored) the first-start
    // flag is set.
    KeldApplication();
    // Fires APPLICATION_DESTROYING (6), releases the layers, fires
    // RELEASE_RESOURCES (8) and UNLOAD_TEXTURES (9), runs the renderer's
    // shutdown hook, stops being current, then fires APPLICATION_DESTROYED (7).
    ~KeldApplication() override;

    // The current application; null before it exists and after it is gone.
    static KeldApplication* current();

    // --- Boot-up object -------------------------------------------------
    static ApplicationBootUpInterface* bootUpInterface();
    // The application does not own it; it stays for the life of the process.
    static void setBootUpInterface(ApplicationBootUpInterface* bootUp);
    // Dispatches BROADCAST_CREATE_AND_SET_APPLICATION_BOOTUP_INTERFACE (49)
    // when no boot-up object is set, and stops the program with a help text
    // when there still is none.
    static void ensureBootUpInterface();
    // The text ensureBootUpInterface logs before it stops.
    static const char* bootUpHelpText();

    // --- States ---------------------------------------------------------
    int getState() const { return current_; }
    int getPendingState() const { return pending_; }
    int getPreviousState() const { return previous_; }
    // Requests a state change. Refused (false) while the top layer is in a
    // transition or holds an open blocking window, while the 2D layer is in a
    // transition or while the 3D layer is in a transition or busy. Otherwise
    // the state becomes pending, the top layer hides its messages (a top layer
    // is created when there is none), the layers start their leaving
    // transitions, and the state is applied when they have ended (at once when
    // none runs).
    virtual bool setState(int state);
    // Makes the pending state current (the old one becomes the previous one),
    // clears the request, creates a top layer when there is none and starts
    // the layers' entering transitions. A game's override calls it last.
    virtual void applyPendingState();
    // The layer's transition ended; applies the pending state once no layer is
    // in a transition and no blocking window is open.
    void onLayerTransitionDone(LayerSlot* layer);
    bool isLayerInTransition(const LayerSlot* layer) const;
    // Seconds spent in the current state (sum of frame steps).
    double stateTime() const { return stateTime_; }

    // --- Layers ---------------------------------------------------------
    LayerSlot* topLayer() const { return top_.layer; }
    LayerSlot* sceneLayer2D() const { return layer2D_.layer; }
    LayerSlot* sceneLayer3D() const { return layer3D_.layer; }
    // Installs a layer in a slot: the previous one is released when it asks
    // for it, the application hears the new one's events and init() runs on it.
    void setTopLayer(LayerSlot* layer);
    void set2DLayer(LayerSlot* layer);
    void set3DLayer(LayerSlot* layer);
    // Replaces both scene layers, then onSceneSet() on the new 2D and 3D layer.
    void setScene(LayerSlot* layer2D, LayerSlot* layer3D);
    // The layer is being deleted: every slot that holds it is emptied, with
    // nothing asked of the layer (only its LayerSlot part is left).
    void forgetLayer(const LayerSlot* layer);
    void setTopLayerBlockingWindow(void* window);
    bool isTopLayerBlocking() const;
    // A top layer in a transition or blocking, or a scene layer busy.
    bool isUiBusy() const;
    // Makes the top layer when the application needs one and has none; the
    // engine's own answer is none.
    virtual LayerSlot* createTopLayer() { return nullptr; }

    // --- Frame phases (game thread) -------------------------------------
    // The input phase: swaps the input arrays, fires INPUT_BEGIN (16), routes
    // every record not yet consumed and the completed gestures' records, fires
    // INPUT_END (17); the input services join it through InputHooks.h.
    virtual void processInput();
    // Offers a record to the route-before-layers hook, then to the top layer, then (unless consumed, blocked or a
    // layer is busy) to the 2D and the 3D layer: the top and 2D layers with
    // their objects on top first, the 3D layer without. True when consumed.
    virtual bool routeInputEvent(InputEvent& event);
    // Whether the routed records are fed to the gesture listeners (on at
    // start). Off, the listeners are still updated each frame and what they
    // completed is still routed.
    bool gesturesEnabled() const { return gesturesEnabled_; }
    void setGesturesEnabled(bool enabled) { gesturesEnabled_ = enabled; }
    // Computes the frame's step.
    virtual void tick();
    // Counts the frame, fires UPDATE (19), UPDATE_ANIMATIONS (20) and
    // UPDATE_LATE (21), updates the top layer and, unless it blocks, fires
    // UPDATE_SCENE (22, followed by 23 and the queued ids) and updates the 2D
    // and 3D layers.
    virtual void update();
    // Deletes the objects released for deferred deletion; nothing after an
    // update that closed the frame itself (closeFrameInUpdate).
    virtual void runDeferredDeletes();
    // Fires FRAME (18), POST_UPDATE (24) and UPDATE_END (25); nothing after an
    // update that closed the frame itself.
    virtual void postUpdate();
    // Fires DRAW_BEGIN (26), runs the pre-draw hook, then either runs the
    // renderer's draw hook or has the layers fill their queues and empty
    // them again (nothing draws them) and fires DRAW_END (27).
    virtual void draw();
    // The layers fill their render queues: the 3D and 2D layers (unless the
    // top layer blocks), then the top layer.
    void fillLayerQueues();
    // Each layer's step after the draw (its queues emptied), in the same
    // order; run on every draw path.
    void afterLayersRendered();
    // The whole frame in order: input, tick, update, deferred deletes, post
    // update, draw.
    void runFrame();

    // --- Lifecycle ------------------------------------------------------
    // Fires SUSPEND (30), marks the application suspended and has the save
    // store write what is pending; a second call while suspended does nothing.
    virtual void suspend();
    // Fires RESUME (31), restarts the suspend stopwatch, clears the mark and
    // lets the save store write again; nothing when not suspended.
    virtual void resume();
    bool isSuspended() const { return suspended_; }
    const Stopwatch& suspendStopwatch() const { return suspendStopwatch_; }
    // Hooks the platform calls; empty in the engine.
    virtual void afterSuspend() {}
    virtual void onFocusLost() {}
    virtual void onFocusLostLate() {}
    virtual void onFocusGained() {}
    virtual void onFocusGainedLate() {}
    virtual void onGamePadChanged() {}
    virtual void onOrientationChanged(int orientation) {}
    virtual void onRemoteNotification() {}
    // Called on quit before the application is deleted (the plug-in then has
    // the save store write what is left); empty in the engine.
    virtual void willQuit();

    // Bit 0 of the platform's supported orientations; bit 1 or 2.
    static bool supportsPortrait();
    static bool supportsLandscape();
    // Asks the platform to turn to portrait when it is supported, else to
    // landscape.
    static void requestSupportedOrientation();

    // Never returns normally. With abort, stops through fatalAssert; without,
    // logs the reason and ends the process with an error.
    [[noreturn]] static void inputResetLoop(bool abort);

    // --- Fonts ---------------------------------------------------------
    // selectLanguageFonts: each font the language names becomes the current
    // default font of its slot (the tables are in LanguageFonts).
    static void applyLanguageFonts(int language);

    void onLayerEvent(Event* event);

    // Set by the constructor on the device's first session.
    bool isFirstStart() const { return firstStart_; }
    void clearFirstStart() { firstStart_ = false; }

protected:
    // An update that ran the closing phases itself (24, 25 and the deferred
    // deletions, as the lockstep turns do per turn) marks the frame: the
    // frame's runDeferredDeletes and postUpdate then do nothing, once.
    void closeFrameInUpdate() { frameClosedInUpdate_ = true; }

private:
    struct Slot {
        LayerSlot* layer = nullptr;
        bool inTransition = false;
    };
    void install(Slot& slot, LayerSlot* layer);
    void ensureTopLayer();
    bool anyLayerInTransition() const;
    Slot* slotOf(const LayerSlot* layer);

    int current_ = 0;
    int pending_ = NO_STATE;
    int previous_ = NO_STATE;
    double stateTime_ = 0.0;
    Slot top_;
    Slot layer2D_;
    Slot layer3D_;
    bool suspended_ = false;
    bool gesturesEnabled_ = true;
    bool firstStart_ = false;
    bool frameClosedInUpdate_ = false;
    Stopwatch suspendStopwatch_;
};

}  // namespace keld
