#pragma once
// A list row button: a label button with a left-aligned label and, at its
// right edge, a row of three small action buttons (parts 0, 1 and 2). A
// click on action button n fires event 3 + n on the row; the children get
// input before the row, so a touch on an action button does not press it.

#include <cstdint>

#include "engine/ui/button/LabelButton.h"

namespace keld {

class Layout;

class ListLabelButton : public LabelButton {
public:
    // Fired on the row, no data.
    static constexpr int ACTION0_CLICKED = 3;
    static constexpr int ACTION1_CLICKED = 4;
    static constexpr int ACTION2_CLICKED = 5;
    static constexpr int32_t kActionCount = 3;

    ListLabelButton();
    // Deletes the action buttons, then the label button.
    ~ListLabelButton() override;

    // The label button's layout; the actions arranged and placed at the
    // right edge, centred vertically.
    void layout() override;
    // A click of an action button is re-fired on the row.
    void onEvent(Event* event) override;

    Layout* actionLayout() const { return actionLayout_.get(); }
    Button* actionButton(int32_t index) const;

    float actionOffsetX = 0.0f;
    float actionOffsetY = 0.0f;

private:
    TypedReference<Layout> actionLayout_;
    TypedReference<Button> actionButtons_[kActionCount];
};

}  // namespace keld
