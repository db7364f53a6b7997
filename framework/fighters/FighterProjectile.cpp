#include "framework/fighters/FighterProjectile.h"

#include <utility>

namespace keld {

namespace {
FighterProjectileFactory& factorySlot() {
    static FighterProjectileFactory factory;
    return factory;
}
}  // namespace

void setFighterProjectileFactory(FighterProjectileFactory factory) { factorySlot() = std::move(factory); }

const FighterProjectileFactory& fighterProjectileFactory() { return factorySlot(); }

}  // namespace keld
