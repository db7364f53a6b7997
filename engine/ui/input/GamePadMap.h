#pragma once
// The game-pad map: a row for each of the pad buttons A, B, X, Y, LB, LT,
// RB and RT, each the button's glyph and the name of the action that button
// triggers now, top stacked layer first. Shown only while pad 0 is
// connected; follows the bindings and the layer stack; its owner can hide
// rows and exclude actions.
//
// Rows are placed with the map's width of the previous pass, so a change
// may take two relayouts to settle.
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/core/object/Reference.h"
#include "engine/display/DisplayObject.h"

namespace keld {

class Event;
class InputAction;
class Layout;
class TextField;

class GamePadMap : public DisplayObject {
public:
    static constexpr int32_t kRowCount = 8;

    // Rows, layout, the connection state, then the three listeners.
    explicit GamePadMap(const std::string& fontOrStyle);
    ~GamePadMap() override;

    // --- Operations, in table order -----------------------------------------------------------
    virtual void hideShoulderButtons();
    virtual void hideTriggers();
    // A button without a row is ignored.
    virtual void hideButtonRow(int32_t button);
    virtual void excludeAction(const std::string& name);
    virtual void relayout();
    virtual void onActionsChanged(Event* event);
    virtual void onPadConnectionChanged(Event* event);

    // --- Fields ------------------------------------------------------------------------------------
    float cellWidth = 40.0f;
    float cellHeight = 40.0f;
    std::set<std::string> excludedActions;
    float gap = 5.0f;
    DisplayObject* container = nullptr;
    // By pad button index (A 0 ... RT 7).
    std::array<TextField*, kRowCount> labels{};
    std::array<Layout*, kRowCount> rows{};

private:
    // What a row's arrangement reads of its two items; a row whose items
    // measure as they did is not arranged again.
    struct RowMeasure {
        float values[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
        bool operator==(const RowMeasure&) const = default;
    };

    void hideRow(int32_t button);
    RowMeasure measureRow(int32_t button);
    // The stacked actions top first, copied from the controller's walk again
    // only when the stack or the registry changed.
    const std::vector<InputAction*>& stackedActions();
    std::vector<InputAction*> stacked_;
    uint32_t stackedVersion_ = 0;
    uint32_t stackedGeneration_ = 0;
    bool stackedValid_ = false;
    std::array<RowMeasure, kRowCount> arrangedMeasures_{};
    // The pad whose connection events we hear; it may be replaced and
    // deleted before we are.
    Reference listenedPad_;
};

}  // namespace keld
