#include "game/combat/UnitAI.h"

namespace keld {

UnitAI::UnitAI(int32_t type, float p1, float p2, float p3, float p4, float p5)
    : type(type), params{p1, p2, p3, p4, p5} {
    className_ = "UnitAI";
}

UnitAI::~UnitAI() = default;

void UnitAI::update(SVModel*) {}

void UnitAI::onRemove(SVModel*) {}

}  // namespace keld
