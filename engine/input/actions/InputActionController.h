#pragma once
// Turns each frame's raw device records into action records. The controller
// keeps a stack of action layers (bottom first; each entry a layer id and the
// object that acquired it), tests every device record against the stacked
// layers' actions from the top down, substitutes or appends action records,
// flushes the actions code queued, drives the game-pad mouse mode (a virtual
// pointer moved and clicked by actions) and releases held actions whose
// binding a newly stacked layer takes over.
//
// One instance, made on first use (or on TEST_INTERFACES) and never deleted;
// making it joins it to the frame's translation step, the pointer's mode
// changes, findInputAction and the display list's layer managers. Game
// thread only.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object/EventDispatcher.h"
#include "engine/input/actions/InputAction.h"

namespace keld {

class ActionLayer;
struct InputEvent;

// Dispatched on the controller: the mouse mode was entered while a toggle was
// pending, and the mouse mode was left.
inline constexpr int MOUSE_MODE_ENTERED = 727;
inline constexpr int MOUSE_MODE_LEFT = 728;

// The owner of the base layer's entry: no object.
const void* baseLayerOwner();

// Set while the mouse-mode toggle action asked for the mouse mode and the
// pointer has not taken over yet.
bool mouseModeTogglePending();
void setMouseModeTogglePending(bool on);

// The actions of the stacked layers, top entry first, each layer's actions in
// registration order; entries whose layer has no record are passed over.
class StackedActionIterator {
public:
    StackedActionIterator() = default;
    // The next action; null at the end. `skipLayer` passes over that layer id.
    InputAction* next(int skipLayer = INT32_MIN);

private:
    friend class InputActionController;
    const class InputActionController* controller_ = nullptr;
    // Into the controller's walk list.
    size_t position_ = 0;
};

class InputActionController : public EventDispatcher {
public:
    // Frame array size: raw and action records together.
    static constexpr int kFrameCapacity = 256;

    struct StackEntry {
        int32_t layer = 0;
        const void* owner = nullptr;
        bool operator==(const StackEntry&) const = default;
    };

    struct QueuedAction {
        std::string name;
        int32_t type = 0;
        float x = 0.0f;
        float y = 0.0f;
    };

    // The instance, made and joined on first use.
    static InputActionController* instance();
    // The instance when made, else null.
    static InputActionController* existing();

    // Clears the stack, the queue and the mouse mode and puts every field back
    // to its start value (tests and a restart of the game's input).
    void reset();

    // --- Slot table -----------------------------------------------------------
    // On: saves the six match/capture flags and clears them; a suspend while
    // suspended changes nothing. Off: restores the saved flags.
    virtual void setSuspended(bool suspended);
    // Pushes the base entry on an empty stack, else replaces the bottom entry
    // (remembering its layer in previousBaseLayer); false when the bottom
    // entry already is this layer.
    virtual bool setBaseLayer(int layer);
    virtual bool hasKeyOrPadBinding(const InputAction& action) const;
    // Refused on an empty stack and for a registered layer that is not
    // acquirable. The entry (layer, owner) moves to `position` (0 bottom;
    // negative or past the top: just below the mouse-mode entries on top).
    virtual bool acquireLayer(int layer, const void* owner, int position);
    // Removes every (layer, owner) entry; false when there was none.
    virtual bool releaseLayer(int layer, const void* owner);
    virtual bool isTopLayer(int layer, const void* owner) const;
    // The first action of that name in the stacked layers, top first.
    virtual InputAction* findAction(std::string_view name) const;
    virtual void restorePreviousBaseLayer();
    // A press then a release of the action.
    virtual void queueClick(std::string_view name);
    virtual void queueAction(std::string_view name, int type, bool switchToPad, float x, float y);
    // Queued actions become records at `count` while the frame has room; the
    // queue is emptied. A name that names no action is dropped with a log line.
    virtual void flushQueuedActions(InputEvent* events, int& count);
    StackedActionIterator beginActionIteration() const;
    // Counts the stack's changes: with actionLayerRegistryGeneration(), what
    // a copy of the walk's order is good for.
    uint32_t stackVersion() const { return stackVersion_; }
    // The frame matcher: both passes over the frame's records.
    virtual void processFrameEvents(InputEvent* events, int& count);
    virtual void emitPointerAction(InputEvent& event, InputAction& action, InputEvent* events, int& count,
                                   StackedActionIterator& iterator);
    virtual void emitKeyAction(InputEvent& event, InputAction& action, InputEvent* events, int& count);
    virtual void emitPadAction(InputEvent& event, InputAction& action, InputEvent* events, int& count);
    virtual void fillPointerActionEvent(InputEvent& record, InputAction& action, int type, int index, float x,
                                        float y, float deltaX, float deltaY);
    virtual void fillKeyActionEvent(InputEvent& record, InputAction& action, int type);
    virtual void fillPadActionEvent(InputEvent& record, InputAction& action, int type, int button, float x,
                                    float y);
    virtual void fillQueuedActionEvent(InputEvent& record, InputAction& action, int type, float x, float y);
    virtual void fillLegacyPadEvent(InputEvent& record, int button, int type, float x, float y);
    // Every held action that a stacked layer's action above it takes over is
    // released (an up record into the next frame) and the taker suppressed.
    virtual void resolveConflicts();

    // --- Further operations ----------------------------------------------------
    // The pointer's mode turned on / off.
    void enterMouseMode();
    void exitMouseMode();
    void enableLegacyPadEvents(bool on = true) { legacyPadEvents = on ? 1 : 0; }
    // Game-pad events are to count from the controller's current game pad
    // only. The game turns it on; no pad filter reads the flag yet.
    void setSinglePad() { singlePad = 1; }
    // The layer's key name or display name (key name from the id, empty
    // display name, for a layer without a record).
    std::string getLayerName(int layer, bool keyForm) const;

    const std::vector<StackEntry>& stack() const { return stack_; }
    int queuedCount() const { return queued_; }
    // Action records the last frame dropped because the frame was full.
    int droppedLastFrame() const { return dropped_; }

    std::string mouseModeMoveName = "GenericMouseModeMove";
    std::string mouseModeClickName = "GenericMouseModeClick";
    std::string mouseModeEnableName = "GenericMouseModeEnable";
    uint8_t mouseMode = 1;
    uint8_t mouseLayerAcquired = 0;
    uint8_t legacyPadEvents = 0;
    uint8_t singlePad = 0;
    uint8_t matchPad = 1;
    uint8_t capturePad = 1;
    uint8_t matchKeys = 1;
    uint8_t captureKeys = 1;
    uint8_t matchPointer = 1;
    uint8_t capturePointer = 1;
    std::array<uint8_t, 6> savedFlags{1, 1, 1, 1, 1, 1};
    float cursorSpeed = 0.0f;
    int32_t previousBaseLayer = -1;

private:
    friend class StackedActionIterator;
    InputActionController();
    ~InputActionController() override;

    // Conflicts resolved, then every button's prompt refreshed.
    void stackChanged();
    // One stacked action: the walk lists them top entry first.
    struct WalkEntry {
        InputAction* action = nullptr;
        // The stack entry's layer id.
        int32_t layer = 0;
    };
    // The stacked actions in walk order, made again after a change of the
    // stack, of the registry or of a layer's actions.
    const std::vector<WalkEntry>& stackWalk() const;
    // The first walk entry bound to each key and pad button, and the entries
    // with a pointer binding, read from the bindings once per frame (and
    // again when the walk is made again): a record looks its code up instead
    // of asking every stacked action.
    void buildCodeTables(const std::vector<WalkEntry>& walk);
    // The first walk entry bound to the key or pad button; walk.size() when none.
    size_t firstKeyEntry(const std::vector<WalkEntry>& walk, int key) const;
    size_t firstPadEntry(const std::vector<WalkEntry>& walk, int button) const;
    // The next free record of the frame, counted; null (and the drop counted)
    // when the frame is full.
    InputEvent* appendRecord(InputEvent* events, int& count);
    void matchRecord(InputEvent& event, InputEvent* events, int& count);
    void secondPass(InputEvent* events, int& count);
    void releaseMouseActions();
    // Each action held by its direction keys reads them again: a change whose
    // record never came (a full frame, a lost focus) becomes a record.
    void refreshKeyDirections(InputEvent* events, int& count);

    std::vector<StackEntry> stack_;
    // Counts the stack's changes.
    uint32_t stackVersion_ = 0;
    // The matcher walks it for every record: flat, and made only on change.
    mutable std::vector<WalkEntry> walk_;
    mutable uint32_t walkStackVersion_ = ~uint32_t{0};
    mutable uint32_t walkRegistryGeneration_ = 0;
    // Counts the walk's remakes: the code tables follow it.
    mutable uint32_t walkBuilds_ = 0;
    // walkBuilds_ when the tables were made; cleared at each frame's start.
    uint32_t tablesWalkBuild_ = 0;
    bool tablesValid_ = false;
    // Per key code / pad button, the first bound walk entry (-1 none).
    std::vector<int32_t> firstByKey_;
    std::vector<int32_t> firstByPad_;
    // Walk entries, ascending, whose pad binding is asked at the record:
    // the mouse-mode click lets go of the pad while navigation hides the
    // cursor, which a record earlier in the same frame may change.
    std::vector<int32_t> livePadEntries_;
    // Walk entries with a pointer binding, outside the mouse mode's layer.
    std::vector<int32_t> pointerEntries_;
    // Walk entries of directional actions with direction keys.
    std::vector<int32_t> keyDirectionEntries_;
    // Records in use at the front; the rest keep their strings' storage.
    std::vector<QueuedAction> queue_;
    int queued_ = 0;
    bool suspended_ = false;
    int dropped_ = 0;
};

}  // namespace keld
