#pragma once
// One entry of a focus manager: a grid cell and the thing focused there,
// a display object or a nested focus manager, both held weakly. An entry
// whose target died has neither and counts as dead until its manager prunes
// it. Entries report on themselves what their target tells: a click on the
// object (ACTIVATED) and a focus change inside a nested manager
// (SUB_FOCUS_CHANGED); their manager listens.
//
// The helpers below answer a neutral value (null, false, zero) for a dead
// entry. The geometric ones are in stage coordinates.

#include <cstdint>

#include "engine/core/math/MathTypes.h"
#include "engine/core/object/EventDispatcher.h"
#include "engine/core/object/Reference.h"

namespace keld {

class DisplayObject;
class FocusManager;

class FocusManagerItem : public EventDispatcher {
public:
    // On the entry itself, without data.
    static constexpr int ACTIVATED = 0;
    static constexpr int SUB_FOCUS_CHANGED = 1;
    // A DataEvent with float "x" and "y": a spatial move asked of the manager.
    static constexpr int MOVE_REQUEST = 2;
    // The object's click feedback (buttons send it, toggles turned on too).
    static constexpr int OBJECT_CLICKED = 3022;

    // Exactly one of object and subManager; listens to it at once.
    FocusManagerItem(DisplayObject* object, FocusManager* subManager, int32_t column, int32_t row);
    ~FocusManagerItem() override;

    // Stops listening to the target.
    void detach();
    bool isDead() const { return !object && !subManager; }

    // The manager's list.
    FocusManagerItem* prev = nullptr;
    FocusManagerItem* next = nullptr;
    int32_t column = 0;
    int32_t row = 0;
    TypedReference<DisplayObject> object;
    TypedReference<FocusManager> subManager;
    // With global navigation on: a confirm stops at the object and does not
    // reach into the object's own manager.
    uint8_t noDescend = 0;
    uint8_t stale = 0;
    // The first entry of its manager's list at its cell (dead ones count);
    // kept by the manager's cell index.
    uint8_t firstAtCell = 0;

private:
    void onObjectClicked(Event* event);
    void onSubFocusChanged(Event* event);
    void onSubEdgeReached(Event* event);
};

// The manager the entry leads into: the object's own manager (lists, panes
// and layouts have one) or the nested manager.
FocusManager* ownManager(const FocusManagerItem* item);
// Follows ownManager through the current entries downwards; the deepest
// manager reached, or null without an own manager.
FocusManager* deepestManager(const FocusManagerItem* item);
// The object's parent; for a nested manager its root, else the container
// of its first entry that has one.
DisplayObject* container(const FocusManagerItem* item);
// An object that takes input (and, when it owns a manager, that manager has
// a focusable entry), or a nested manager with a focusable entry. Objects
// being destroyed are not focusable.
bool isFocusableItem(const FocusManagerItem* item, bool lenient);
// Whether any live entry of the manager is focusable.
bool hasFocusableItem(const FocusManager* manager, bool lenient);

// The stage point of the object's zero point (its lower-left corner); for a
// nested manager of its root, or of its first focusable entry.
Vector2 position(const FocusManagerItem* item);
// The box (x, y, width, height) in stage coordinates, found the same way.
struct FocusBounds {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
};
FocusBounds bounds(const FocusManagerItem* item);
// Where navigation starts from the entry: the top centre of the focused
// object down its nested chain, lowered by 1 % of its height (at most one
// unit). False when there is no such object or it takes no input.
bool anchorPoint(const FocusManagerItem* item, Vector2& out);

}  // namespace keld
