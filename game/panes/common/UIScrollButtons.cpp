#include "game/panes/common/UIScrollButtons.h"

#include <string>

#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/input/GamePad.h"
#include "engine/input/actions/InputAction.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/button/ToggleManager.h"
#include "engine/ui/lists/List.h"

namespace keld {

namespace {
namespace scrollbuttons {

// The shoulder buttons' legacy codes: LB, LT, RB, RT.
constexpr int kLeftBumper = 4, kLeftTrigger = 5, kRightBumper = 6, kRightTrigger = 7;
constexpr int32_t kPromptCentre = 6;
constexpr uint8_t kPromptVariant = 1;

using Handler = void (UIScrollButtons::*)(Event*);

SpecificFunctor<UIScrollButtons, Event*> listener(UIScrollButtons* owner, Handler handler) {
    return {owner, handler};
}

Button* shoulderButton(UIScrollButtons* owner, int primary, int secondary, Handler onClick, float x, float y,
                       float scale) {
    auto* button = new Button();
    button->setPromptPlacement(kPromptCentre, kPromptCentre, 0.0f, 0.0f, 1.0f);
    button->setInputActionWithVariant(legacyInputName(primary), kPromptVariant);
    button->addInputAction(legacyInputName(secondary));
    button->addEventListener(Button::CLICKED, listener(owner, onClick));
    button->setPosition(x, y, 0.0f);
    button->setScale(scale, scale, scale);
    owner->addChild(button);
    return button;
}

}  // namespace scrollbuttons
}  // namespace

UIScrollButtons::UIScrollButtons(float stripWidth, float stripHeight, float scale) {
    className_ = "UIScrollButtons";
    width = stripWidth;
    height = stripHeight;
    previous_ = scrollbuttons::shoulderButton(this, scrollbuttons::kLeftBumper, scrollbuttons::kLeftTrigger,
                                              &UIScrollButtons::scrollPrevious, 0.0f, stripHeight * 0.5f, scale);
    next_ = scrollbuttons::shoulderButton(this, scrollbuttons::kRightBumper, scrollbuttons::kRightTrigger,
                                          &UIScrollButtons::scrollNext, stripWidth, stripHeight * 0.5f, scale);
    refreshVisibility(nullptr);
    EventDispatcher& pad = IGamePad::current()->events;
    pad.addEventListener(GAME_PAD_CONNECTED, scrollbuttons::listener(this, &UIScrollButtons::refreshVisibility));
    pad.addEventListener(GAME_PAD_DISCONNECTED, scrollbuttons::listener(this, &UIScrollButtons::refreshVisibility));
}

UIScrollButtons::~UIScrollButtons() {
    EventDispatcher& pad = IGamePad::current()->events;
    pad.removeEventListener(GAME_PAD_CONNECTED, scrollbuttons::listener(this, &UIScrollButtons::refreshVisibility));
    pad.removeEventListener(GAME_PAD_DISCONNECTED,
                            scrollbuttons::listener(this, &UIScrollButtons::refreshVisibility));
}

void UIScrollButtons::scrollTo(int32_t index) {
    pageToggles->toggleAt(index, false);
    scrolledList->scrollToItemIndex(index, -1, scrolledList->pageScrollDuration, 0.0f, 0.0f);
    // A paging list's owner follows the page through its paged event.
    if (!scrolledList->pagingEnabled) return;
    DataEvent paged(List::PAGED);
    paged.setInt("index", index);
    scrolledList->dispatch(paged);
}

void UIScrollButtons::scrollNext(Event*) {
    if (!scrolledList || !pageToggles) return;
    const int32_t index = pageToggles->firstOnIndex() + 1;
    if (index >= pageToggles->getToggleCount()) return;
    scrollTo(index);
}

void UIScrollButtons::scrollPrevious(Event*) {
    if (!scrolledList || !pageToggles) return;
    const int32_t selected = pageToggles->firstOnIndex();
    if (selected <= 0) return;
    scrollTo(selected - 1);
}

void UIScrollButtons::refreshVisibility(Event*) { alpha = IGamePad::current()->isConnected(0) ? 1.0f : 0.0f; }

}  // namespace keld
