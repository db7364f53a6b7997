#pragma once
// The equipment item a weapon belongs to, as the weapon reads it. The
// game's equipment implements it; the item owns its weapons.

#include <cstdint>

namespace keld {

class IWeaponItem {
public:
    virtual ~IWeaponItem() = default;
    // The item's weapon family code; -1 when none.
    virtual int32_t weaponFamily() const = 0;
    virtual bool isTwoHanded() const = 0;
};

}  // namespace keld
