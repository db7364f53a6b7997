// List row buttons with their action buttons.
#include "engine/ui/button/ListLabelButton.h"

#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/layout/Layout.h"

namespace keld {

ListLabelButton::ListLabelButton() {
    className_ = "ListLabelButton";
    auto* actions = new Layout(0, 0.0f, 0.0f);
    actions->direction = 1;
    actions->spacing = 5.0f;
    actions->alignment = Layout::kAlignCentre;
    actions->skipInvisible = 1;
    actionLayout_.reset(actions);
    addChild(actions);
    for (int32_t i = 0; i < kActionCount; ++i) {
        auto* action = new Button();
        action->setChildColorAlpha(kBackgroundId, 0x00FF00, 1.0f, 0.0f, 0.0f);
        action->addEventListenerForAll(SpecificFunctor<DisplayObject, Event*>(this, &DisplayObject::onEvent));
        actions->addChild(action);
        actionButtons_[i].reset(action);
        // Reachable by id, though a child of the layout.
        childrenById[i].reset(action);
    }
    // Children first: a touch on an action does not press the row.
    childrenFirst = true;
    if (TextField* text = label()) text->setAlign(2, -1);
    labelOffsetX = 10.0f;
}

ListLabelButton::~ListLabelButton() {
    if (Layout* actions = actionLayout_.get()) actions->destroyAllChildren();
}

Button* ListLabelButton::actionButton(int32_t index) const {
    return index >= 0 && index < kActionCount ? actionButtons_[index].get() : nullptr;
}

void ListLabelButton::layout() {
    LabelButton::layout();
    Layout* actions = actionLayout_.get();
    if (!actions) return;
    actions->arrange();
    actions->setPosition(width - actions->width + actionOffsetX, (height - actions->height) * 0.5f + actionOffsetY,
                         actions->z);
}

void ListLabelButton::onEvent(Event* event) {
    LabelButton::onEvent(event);
    if (!event || event->type != CLICKED) return;
    for (int32_t i = 0; i < kActionCount; ++i) {
        Button* action = actionButtons_[i].get();
        if (action && event->target == static_cast<EventDispatcher*>(action)) {
            dispatchEvent(ACTION0_CLICKED + i);
            return;
        }
    }
}

}  // namespace keld
