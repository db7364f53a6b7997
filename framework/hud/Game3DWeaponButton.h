#pragma once
// The weapon button of a lockstep battle: every request (use, reload,
// upgrade, selection) is queued as a lockstep action for the user's unit and
// executes in a later turn on every peer; the button never changes the
// weapon itself. Shows the upgrade button while the user's skill points
// cover the next level.

#include "framework/hud/GameWeaponButton.h"

namespace keld {

class Game3DModel;

class Game3DWeaponButton : public GameWeaponButton {
public:
    // Lockstep action ids; each carries the user's unit number, and all but
    // the deselection the weapon's type id as the first float.
    static constexpr int kUseAction = 105;
    static constexpr int kReloadAction = 106;
    static constexpr int kUpgradeAction = 107;
    static constexpr int kSelectAction = 108;
    static constexpr int kDeselectAction = 109;

    Game3DWeaponButton(GameWeapon* weapon, bool grouped);

    virtual Object* getUser() const { return userObject(); }

    void onUpgradeClicked(Event* event) override;
    void onReloadClicked(Event* event) override;
    void onWeaponSelected(GameWeapon* weapon) override;
    void useWeapon() override;
    void onWeaponFrame(Event* event) override;

private:
    Game3DModel* userModel() const;
    void queue(int actionId, const GameWeapon* weapon);
};

}  // namespace keld
