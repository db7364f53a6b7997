#pragma once
// The options list as a full-screen 2D layer: the scene of the options
// state, with a back button in the bottom-right corner that returns the
// application to its default state.

#include "engine/core/object/Reference.h"
#include "engine/ui/windows/UILayer2D.h"

namespace keld {

class Button;
class Event;
class GameOptionsList;

class GameOptionsScreen : public UILayer2D {
public:
    GameOptionsScreen();
    ~GameOptionsScreen() override;

    // The back button and the list, when the application installs the layer.
    void init() override;

    // --- Virtual operations, in slot order -------------------------------------
    // With null, a new default back button; else the given one replaces the
    // previous (the caller adds it). Either way it answers its clicks.
    virtual Button* createBackButton(Button* button);
    virtual void onBack(Event* event);

    // The list the screen builds; a subclass returns its own kind.
    virtual GameOptionsList* createList(float listWidth, float listHeight);

    Button* backButton() const { return backButton_.get(); }
    GameOptionsList* optionsList() const { return list_.get(); }

private:
    TypedReference<Button> backButton_;
    TypedReference<GameOptionsList> list_;
};

}  // namespace keld
