#pragma once
// A tutorial cue: a pulsing arrow, a pointer that slides in one or two
// directions, or a turning glow beside one element of the interface or at a
// point, with an optional caption. A cue can dim the rest of the screen,
// keep a notification up while it lives, pause the game, lock every
// button's input but one, and end after a time or on a tap.
//
// Every cue is registered under its cue id (one id per tutorial step) in a
// class-wide registry that does not own it; the game mostly works through
// the registry: is a step's cue up, dismiss a step's cues, hold their timers
// while a window is open. Game thread only.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/math/Vector.h"
#include "engine/core/object/Reference.h"
#include "engine/display/DisplayObject.h"

namespace keld {

class Button;
class Event;
class EventDispatcher;
class Sprite;
class TextField;

class GameTutorialCue : public DisplayObject {
public:
    // On applicationEvents(), without data, when a registry call dismissed
    // at least one cue (at the call, even when the dismissal is delayed).
    static constexpr int TUTORIAL_CUES_DISMISSED = 12798;

    static constexpr int32_t kArrow = 0;
    static constexpr int32_t kGlow = 7;

    // --- Class-wide look (the game sets them at start) --------------------------------------
    static inline bool pulseEnabled = true;
    static inline int32_t glowColor = 0xFFFFFF;
    static inline int32_t arrowColor = 0xFFFFFF;
    static inline int32_t pointerColor = 0xFFFFFF;
    static inline float glowAlpha = 0.75f;
    static inline float arrowAlpha = 0.75f;
    static inline float pointerAlpha = 0.75f;
    static inline float pulseTime = 0.5f;
    static std::string& glowTexture();
    static std::string& pointerTexture();
    static std::string& arrowTexture();

    // By cue id, ascending; each list in creation order. Not owning.
    using Registry = std::map<int32_t, std::vector<GameTutorialCue*>>;
    static Registry& cues();

    // Beside the target: anchors 2 left, 3 right, 6 centre (horizontal) and
    // 0 below, 1 above, 6 centre (vertical); with useGlobal the target's
    // point in the layer's space, less the safe area's corner.
    GameTutorialCue(int32_t cueId, int32_t kind, DisplayObject* target, int32_t horizontalAnchor,
                    int32_t verticalAnchor, bool useGlobal, float offsetX, float offsetY);
    // At a point.
    GameTutorialCue(int32_t cueId, int32_t kind, float x, float y);
    // Leaves the registry; a pause or input lock the cue still holds is
    // undone, so a cue torn down undismissed does not leave the game stuck.
    ~GameTutorialCue() override;

    // --- Registry ------------------------------------------------------------------------------
    // Every cue of the id; false, and nothing else, when the id has none.
    static bool dismissCue(int32_t cueId, bool force, float delay);
    static bool isCueActive(int32_t cueId);
    // Holds (resumes) the delayed calls of the id's cues; animations run on.
    static bool suspendCues(int32_t cueId);
    static bool resumeCues(int32_t cueId);
    static bool dismissAllCues(bool force);

    // --- Virtual operations, in slot order ------------------------------------------------------
    virtual void onReady();
    // A click on the dispatcher, or anywhere on the screen when it is null.
    virtual void listenForClick(EventDispatcher* dispatcher, bool dismissesAll);
    virtual void stopListening();
    // alpha -1 is 0.6, colour -1 black.
    virtual void showDimmer(bool bringTargetToFront, float dimAlpha, int32_t rgb, float delay);
    virtual void setText(const std::string& text, const std::string& style);
    virtual void showMessage(const std::string& text, int32_t kind);
    virtual void reshowMessage();
    virtual void pauseGame();
    // The button (may be null) stays usable while the lock is on.
    virtual void lockInputTo(Button* button);
    virtual void dismissAfter(float seconds);
    // Minimum display time: a dismissal waits for it.
    virtual void holdFor(float seconds);
    virtual void slide();
    virtual void dismiss();
    virtual void onClicked(Event* event);

    Sprite* image() const { return image_.get(); }
    TextField* label() const { return label_.get(); }
    Sprite* dimmer() const { return dimmer_.get(); }
    EventDispatcher* clickSource() const { return clickSource_.get(); }

    // --- Fields ------------------------------------------------------------------------------------
    bool ready = true;
    bool dismissPending = false;
    bool pausesGame = false;
    bool locksInput = false;
    bool clickDismissesAll = false;
    Vector2 basePosition;
    int32_t directionIndex = 0;
    std::vector<Vector2> slideDirections;
    TypedReference<Button> lockedButton;
    int32_t cueKind = 0;
    int32_t cueId = 0;
    DisplayObject* targetObject = nullptr;
    float slideTime = 1.5f;
    float slideDistance = 40.0f;
    float fadeTime = 0.25f;
    int32_t messageKind = 0;
    std::string messageText;

private:
    void build();
    void unregister();
    void releaseLock();

    TypedReference<Sprite> image_;
    TypedReference<EventDispatcher> clickSource_;
    TypedReference<Sprite> dimmer_;
    TypedReference<TextField> label_;
};

}  // namespace keld
