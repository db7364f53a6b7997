#pragma once
// The topmost UI layer of the application: the screen transitions that
// cover the display while the state changes and uncover it afterwards, the
// blocking window that holds the 2D and 3D layers still while it is open,
// the network ping readout, the prompt that asks the player to turn the
// device, a busy indicator, the pointer marker (the software cursor the focus
// cursor places) and the text-input windows. The application makes it
// through KeldApplication::createTopLayer; while it is the application's top
// layer the engine's top-layer helpers reach it (setTopLayerInterface).
//
// The sources: TopLayer.cpp (life, the frame's answers, the update, the
// rotate prompt, the busy indicator, the pointer marker, text input),
// TopLayerTransitions.cpp (the transitions).

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/object/Functor.h"
#include "engine/core/object/Reference.h"
#include "engine/ui/windows/UILayer2D.h"

namespace keld {

class Event;
class TextField;

class TopLayer : public UILayer2D {
public:
    // transitionType values.
    static constexpr int32_t TRANSITION_FADE = 10000;
    static constexpr int32_t TRANSITION_BARS = 10001;
    static constexpr int32_t TRANSITION_CIRCLE = 10002;
    static constexpr int32_t TRANSITION_NONE = 10003;
    // The generated texture of the circle transition and its size in texels.
    static constexpr const char* kCircleMaskTexture = "ui_reverse_circle_mask";
    static constexpr float kCircleMaskSize = 256.0f;
    static constexpr const char* kRotatePromptName = "orientationPrompt";
    static constexpr const char* kPingTextName = "pingText";
    // The longest text a text-input window takes when none is given.
    static constexpr int32_t kDefaultTextInputLength = 256;

    TopLayer();
    // The busy indicator released, the listeners removed, the helpers'
    // interface handed back; the blocking window goes with the window list.
    ~TopLayer() override;

    // --- The frame's answers ------------------------------------------------------------------
    // A blocking window is held and open.
    bool hasOpenBlockingWindow() const override;
    // The frame hands a Window* as void*. The window held already changes
    // nothing; another one replaces it (the old one released at the end of
    // the frame); null only releases.
    void setBlockingWindow(void* window) override;
    // hideAllLayerMessages; negative is 0.25 s.
    void hideMessages(float seconds) override;
    // Installs the helpers' interface.
    void onActivated() override;
    // The transitions (TopLayerTransitions.cpp): true while one runs.
    bool onStateChangeRequested() override;
    bool onStateEntered() override;
    // The ping readout, the orientation, the circle's background fill.
    void update() override;

    // --- Virtual operations, in slot order -----------------------------------------------------
    virtual void updatePointerMarker(Event* event);
    virtual bool isWrongOrientation() const;
    // Null while the prompt is shown.
    virtual Window* showRotatePrompt();
    virtual void onRotatePromptConfirmed(Event* event) {}
    // Asks for a supported orientation.
    virtual void onRotatePromptCancelled(Event* event);
    virtual void hideRotatePrompt();
    // Made on the first request with `create`; null before that.
    virtual DisplayObject* getBusyIndicator(bool create);
    // A new text-input window on this layer on every call, destroyed once
    // closed, opened; the functor hears its 81293 (TEXT_ACCEPTED). A maximum
    // below 1 is kDefaultTextInputLength.
    virtual Window* showTextInput(const std::string& prompt, const GenericFunctor& onTextEntered,
                                  const std::string& textStyle, int32_t maxLength);
    virtual DisplayObject* createBusyIndicator();
    virtual DisplayObject* createPointerMarker();
    virtual void onPointerMarkerCreated(DisplayObject* marker) {}

    // --- Reads -------------------------------------------------------------------------------
    Window* getBlockingWindow() const { return blockingWindow.get(); }
    TextField* getPingText() const { return pingText.get(); }
    DisplayObject* getTransitionContainer() const { return transitionContainer.get(); }
    DisplayObject* getPointerMarker() const { return pointerMarker.get(); }

    // --- Fields --------------------------------------------------------------------------------
    TypedReference<DisplayObject> busyIndicator;
    bool rotatePromptShown = false;
    TypedReference<DisplayObject> pointerMarker;
    TypedReference<TextField> pingText;
    TypedReference<Window> blockingWindow;
    TypedReference<DisplayObject> transitionContainer;
    bool showPing = true;
    int32_t transitionType = TRANSITION_FADE;
    int32_t transitionColor = 0x000000;
    bool rotatePromptEnabled = true;

protected:
    // Each ends with finishTransition when it runs; -1 for the kinds that
    // report no transition.
    float transitionOutPieces();
    float transitionInPieces();
    // The end of a transition of T seconds: event 0 and navigation back
    // after T + dt.
    void finishTransition(float seconds);
    // The circle's background fades and goes once the circle has gone.
    void followCircle();

    // The circle of the running circle transition and its background.
    TypedReference<DisplayObject> circlePiece_;
    TypedReference<DisplayObject> circleBackground_;

private:
    class HelperInterface;
    void updatePingText();
    void updateOrientation();

    std::unique_ptr<HelperInterface> helpers_;
    // The last round trip shown and its colour: the text is set only when
    // they change.
    int32_t shownRoundTrip_ = -1;
    std::string pingLabel_, pingSeparator_;
};

}  // namespace keld
