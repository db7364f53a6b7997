#pragma once
// The battle button of one ability: the weapon button restyled for the
// ability pane, a dark translucent square behind the icon, the cooldown as
// a shade over the face, the name to the left with a line under it and the
// mana cost to the right.
//
// Its colours in the framework's names: idleColor (ready) 0x000000,
// readyColor (the duration runs) 0x7FA67C, cooldownColor 0xC2646F.

#include "engine/core/object/Reference.h"
#include "framework/hud/Game3DWeaponButton.h"

namespace keld {

class SVAbility;
class Sprite;
class TextField;

class SVAbilityButton : public Game3DWeaponButton {
public:
    explicit SVAbilityButton(SVAbility* ability);
    ~SVAbilityButton() override;

    // The face and the icon take the colour; when ready the icon shows its
    // own colours.
    void tint(int32_t rgb) override;

    // The ability's cost modifiers again, then its mana cost on the label.
    virtual void refreshCost();

    SVAbility* ability() const;
    TextField* nameLabel() const { return nameLabel_.get(); }
    TextField* manaLabel() const { return manaLabel_.get(); }
    Sprite* underlay() const { return underlay_.get(); }

private:
    TypedReference<TextField> nameLabel_;
    TypedReference<TextField> manaLabel_;
    TypedReference<Sprite> underlay_;
};

}  // namespace keld
