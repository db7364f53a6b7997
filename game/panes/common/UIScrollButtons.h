#pragma once
// Pages a game-pad player through a list one item at a time with the
// shoulder buttons (LB/LT back, RB/RT forward): two image-less buttons at
// the ends of a strip showing the pad's prompts, visible only while a pad is
// connected. The owner sets the list and the page dots' toggle group right
// after construction and keeps both alive as long as these buttons.
#include "engine/display/DisplayObject.h"

namespace keld {

class Button;
class Event;
class List;
class ToggleManager;

class UIScrollButtons : public DisplayObject {
public:
    UIScrollButtons(float stripWidth, float stripHeight, float scale);
    ~UIScrollButtons() override;

    // One item forward / back; nothing at the end, without the list or the
    // toggles, or (back) with no toggle selected.
    virtual void scrollNext(Event* event);
    virtual void scrollPrevious(Event* event);
    // Shown (alpha 1) only while pad 0 is connected.
    virtual void refreshVisibility(Event* event);

    List* scrolledList = nullptr;
    ToggleManager* pageToggles = nullptr;

    Button* previousButton() const { return previous_; }
    Button* nextButton() const { return next_; }

private:
    void scrollTo(int32_t index);

    Button* previous_ = nullptr;
    Button* next_ = nullptr;
};

}  // namespace keld
