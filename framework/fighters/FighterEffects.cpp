#include "framework/fighters/FighterEffects.h"

#include "engine/display/DisplayObject.h"
#include "engine/particles/Effect.h"

namespace keld {

namespace {
IFighterEffects gDefaultFighterEffects;
IFighterEffects* gFighterEffects = &gDefaultFighterEffects;
}  // namespace

Effect* IFighterEffects::makeAuraEffect(float size) { return new Effect(size, 1.0f); }

void IFighterEffects::hideLabel(DisplayObject* label) {
    if (label) label->setVisible(0);
}

IFighterEffects& fighterEffects() { return *gFighterEffects; }

void setFighterEffects(IFighterEffects* effects) { gFighterEffects = effects ? effects : &gDefaultFighterEffects; }

}  // namespace keld
