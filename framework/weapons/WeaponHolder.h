#pragma once
// What holds a weapon in hand (its wielder) and must let go of it before the
// weapon's memory is freed: ~GameWeapon tells its wielder first, so no list,
// attack or selection of the holder is left pointing at it.

namespace keld {

class GameWeapon;

class IWeaponHolder {
public:
    // Called from inside the weapon's destructor: only the GameWeapon part
    // is left, so the holder drops its pointers and calls nothing beyond it.
    virtual void onHeldWeaponFreed(GameWeapon* weapon) = 0;

protected:
    ~IWeaponHolder() = default;
};

}  // namespace keld
