// The options screen: its back button and its list.
#include "framework/screens/options/GameOptionsScreen.h"

#include "engine/app/KeldApplication.h"
#include "engine/core/object/Functor.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/ui/button/Button.h"
#include "framework/screens/options/GameOptionsList.h"
#include "framework/screens/options/OptionsLook.h"

namespace keld {

GameOptionsScreen::GameOptionsScreen() { className_ = "GameOptionsScreen"; }

GameOptionsScreen::~GameOptionsScreen() {
    if (Button* button = backButton_.get()) {
        button->removeEventListener(Button::CLICKED,
                                    SpecificFunctor<GameOptionsScreen, Event*>(this, &GameOptionsScreen::onBack));
    }
}

GameOptionsList* GameOptionsScreen::createList(float listWidth, float listHeight) {
    return new GameOptionsList(List::kVertical, listWidth, listHeight);
}

void GameOptionsScreen::init() {
    UILayer2D::init();
    // 1. The back button.
    createBackButton(nullptr);
    // 2. The list over the rest of the layer.
    // 10 in from the top-left corner (the stage's y points up), leaving the
    // strip along the bottom to the back button.
    GameOptionsList* list = createList(width - 20.0f, height - 70.0f);
    list->setPosition(10.0f, height - 10.0f - list->height, 0.0f);
    list->buildSections();
    addChild(list);
    list_.reset(list);
}

Button* GameOptionsScreen::createBackButton(Button* button) {
    if (Button* previous = backButton_.get()) {
        previous->removeEventListener(Button::CLICKED,
                                      SpecificFunctor<GameOptionsScreen, Event*>(this, &GameOptionsScreen::onBack));
        if (button && previous != button && previous->parent == this) destroyChild(previous);
    }
    if (!button) {
        button = new Button();
        button->setName("back");
        const OptionsPartLook look = optionsPartLook(kOptionsScreen, "back");
        const float side = look.width > 0.0f ? look.width : 40.0f;
        const float tall = look.height > 0.0f ? look.height : 40.0f;
        button->setChildColorAlpha(UIComponent::kBackgroundId, look.found ? look.rgb : 0xff0000, look.alpha, side,
                                   tall);
        button->setSize(side, tall);
        // The corner of the UI bounds, the inset in from both edges (y up).
        const SafeAreaBounds& bounds = safeAreaBounds();
        const float inset = look.found ? look.inset : 10.0f;
        button->setPosition(bounds.getWidth() - inset - side, inset, 0.0f);
        addChild(button);
    }
    button->addEventListener(Button::CLICKED,
                             SpecificFunctor<GameOptionsScreen, Event*>(this, &GameOptionsScreen::onBack));
    backButton_.reset(button);
    return button;
}

void GameOptionsScreen::onBack(Event*) {
    if (KeldApplication* application = KeldApplication::current()) {
        application->setState(KeldApplication::DEFAULT_STATE);
    }
}

}  // namespace keld
