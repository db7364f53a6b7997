#pragma once
// A group of toggles forming one choice: a row of tabs, a set of options.
// It keeps its members in grid order and the selected ones oldest first,
// holds the selection within a maximum, optionally keeps one selected,
// reports every change of the selection with one event (type 0, int
// "index": the member's index, -1 when it left the group), and lays its
// members out as a grid in a focus manager of its own so that keys and
// game pads move between them. The prompts of a "previous" and a "next"
// action can mark the first and last visible member.
//
// Members are held weakly: a toggle that dies leaves the member list, the
// selection and the fixed cells, with no event and no re-selection. The
// manager deletes no toggle.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object/Event.h"
#include "engine/core/object/EventDispatcher.h"
#include "engine/core/object/Reference.h"

namespace keld {

class FocusManager;
class ToggleButton;

class ToggleManager : public EventDispatcher {
public:
    // The change of the selection.
    static constexpr int SELECTION_CHANGED = 0;
    // The input-action layer of the default prev and next actions.
    static constexpr int32_t kNavigationLayer = 3;
    static constexpr const char* kDefaultPrevAction = "GenericSecondaryMenuPrev";
    static constexpr const char* kDefaultNextAction = "GenericSecondaryMenuNext";

    struct Cell {
        float column = 0.0f;
        float row = 0.0f;
    };

    // Every group of the game is (1, true): a radio group whose first
    // member is selected when added and whose selection cannot be clicked off.
    ToggleManager(int32_t maxSelected, bool selectionRequired);
    ~ToggleManager() override;

    // The object's text and ":ToggleManager".
    std::string toString() const override;

    // --- Operations --------------------------------------------------------------------------
    // The focus grid, not modal, at the front; prompts follow a change.
    void activate();
    void deactivate();
    void addToggle(ToggleButton* toggle) { insertToggle(toggle, -1); }
    void insertToggle(ToggleButton* toggle, int32_t index);
    // Selects a member that is not selected, re-selects (keepSelection) or
    // deselects one that is. False only when a muted selection was clicked.
    bool toggle(ToggleButton* toggle, bool fireChange);
    bool toggleByName(std::string_view name, bool fireChange);
    bool toggleById(int32_t id, bool fireChange);
    bool toggleAt(int32_t index, bool fireChange);
    void removeToggle(ToggleButton* toggle);
    // Forgets every member; their states stay.
    void removeAllToggles();
    // Every member off, no change event.
    void deselectAll();
    ToggleButton* getSelectedToggle();
    std::string getSelectedName();
    int32_t getSelectedId();
    int32_t firstOnIndex();
    ToggleButton* getToggleAt(int32_t index);
    int32_t getToggleCount();

    // --- Virtual operations, in slot order -------------------------------------------------
    // 0 by child index, 1 by buttonId, 2 by actionId; equal keys keep order.
    virtual void sortToggles(int32_t mode);
    virtual void rebuildFocusGrid();
    virtual void setPromptPlacement(int32_t alignH, int32_t alignV, float offsetX, float offsetY, float scale);
    virtual void useMenuMoveNavigation();
    virtual void useSecondaryMenuNavigation();
    virtual void useDefaultNavigation();
    virtual void setMoveAction(int32_t layer, const std::string& name);
    virtual void setNavigationActions(int32_t layer, const std::string& prev, const std::string& next);
    virtual void refreshPrompts();
    virtual void deactivateNavigation();
    virtual void onFocusChanged() {}
    virtual void onPromptsChanged(Event* event);
    virtual void onInputDeviceChanged(Event* event);
    // A negative index is the first index after everything.
    virtual void reserveCell(int32_t index);
    virtual void setHighlightEnabled(bool on);
    // -1 the secondary menu actions and the primary move, 3 the secondary
    // menu actions, 2 the primary move only.
    virtual void setNavigationMode(int32_t mode);
    // A member turned itself on (7) or off (8).
    virtual void onToggleEvent(Event* event);
    virtual int32_t indexOfSelected(const ToggleButton* toggle) const;
    virtual void enforceLimit();
    virtual int32_t columnOf(const ToggleButton* toggle, int32_t index) const;
    virtual int32_t rowOf(const ToggleButton* toggle, int32_t index) const;

    FocusManager* focusManager() const { return focus_; }

    // --- Fields ----------------------------------------------------------------------------
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t maxSelected = 1;
    bool selectOnAdd = true;
    bool evictOldest = true;
    bool muteSelected = true;
    bool refreshPromptsOnChange = false;
    bool focusShowsOn = true;
    bool promptsEnabled = true;
    bool mirrorLastPrompt = true;
    int32_t promptAlignH = -1, promptAlignV = -1;
    float promptOffsetX = 0.0f, promptOffsetY = 0.0f;
    float promptScale = 1.0f;
    TypedReference<ToggleButton> firstPromptTarget;
    TypedReference<ToggleButton> lastPromptTarget;
    std::string prevAction = kDefaultPrevAction;
    std::string nextAction = kDefaultNextAction;
    bool keepSelection = true;
    bool navigationActive = false;
    bool autoHighlight = true;
    std::set<int32_t> reservedCells;
    // By the member's serial id.
    std::map<int32_t, Cell> fixedCells;
    TypedReference<ToggleButton> previousSelection;

private:
    struct Member {
        TypedReference<ToggleButton> toggle;
        int32_t serial = 0;
    };

    // Drops members that died (and their selection and fixed cell).
    void dropDeadMembers();
    int32_t indexOfMember(const ToggleButton* toggle) const;
    void listenTo(ToggleButton* toggle);
    void stopListeningTo(ToggleButton* toggle);
    void removeFromSelection(int32_t position);
    void fireChange(const ToggleButton* toggle);
    // Every member's events: a press shows the group's prompts.
    void onMemberEvent(Event* event);
    void placePrompt(ToggleButton* toggle, bool mirrored, ToggleButton* first);
    bool isActionAvailable(const std::string& name) const;

    std::vector<Member> members_;
    std::vector<TypedReference<ToggleButton>> selection_;
    FocusManager* focus_ = nullptr;
    DataEvent changeEvent_{SELECTION_CHANGED};
    bool changeFiring_ = false;
    bool destroying_ = false;
    bool listeningToBindings_ = false;
};

}  // namespace keld
