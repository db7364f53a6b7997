#pragma once
// The focus cursor: once a frame, after the update, the top layer's cursor
// object (its software pointer) is put on the object that the active focus
// managers focus while the user navigates with keys or a game pad, gliding
// there from where it was; once the user takes the pointer again, focus is
// dropped so that nothing stays highlighted. With global navigation on the
// step only refreshes the registered managers' focus.
//
// The top layer owns the cursor object: it hands it over with
// setCursorObject and registers onPostUpdate on GlobalEvents::POST_UPDATE
// (and removes both when it goes). Without a cursor object nothing is placed.
// Game thread only.
#include "engine/core/math/MathTypes.h"

namespace keld {

class DisplayObject;
class FocusManager;

class FocusCursor {
public:
    // Added to every cursor target.
    static constexpr float kOffsetX = -5.0f;
    static constexpr float kOffsetY = 5.0f;
    // The anchor codes an object's -1 stands for at start: right, bottom.
    static constexpr int kDefaultAnchorX = 3;
    static constexpr int kDefaultAnchorY = 1;
    // Where a cursor out of sight sits.
    static constexpr float kOutOfSight = -999.0f;

    // Held weakly; null removes it.
    static void setCursorObject(DisplayObject* cursor);
    static DisplayObject* cursorObject();

    // The per-frame step.
    static void onPostUpdate();
    static void updateFocusCursor();
    // The cursor on the owner's focused object (its anchor point in the
    // cursor object's space); the system pointer follows it in navigation.
    static void placeFocusCursor(FocusManager* owner);
    // The cursor object's target for the owner's focused object; false when
    // there is none.
    static bool targetFor(FocusManager* owner, Vector2& stagePoint, Vector2& target);

    // The anchor codes an object's -1 stands for (a game chooses its own).
    static void setDefaultAnchors(int anchorX, int anchorY);
    static int defaultAnchorX();
    static int defaultAnchorY();

    // The state between frames.
    static bool cursorPlaced();
    static bool previousPointerInput();
    // Both flags cleared and the cursor object forgotten.
    static void reset();
};

}  // namespace keld
