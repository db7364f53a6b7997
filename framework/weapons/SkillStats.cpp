#include "framework/weapons/SkillStats.h"

#include <utility>

#include "engine/core/animation/DelayObject.h"

namespace keld {

template <class Base>
void SkillStats<Base>::constructSkillStats() {
    active = 0;
    effectFlag = 0;
    manualEnd = 0;
    constexpr float big = 999999.0f;
    for (auto [name, field] : {std::pair<const char*, float*>{"chance", &chance},
                               {"duration", &duration},
                               {"minHeal", &minHeal},
                               {"maxHeal", &maxHeal},
                               {"effectPercent", &effectPercent},
                               {"effectAmount", &effectAmount}}) {
        this->registerStat(name, field, -big, big, 0.0f);
    }
}

template <class Base>
void SkillStats<Base>::onActivate() {}

template <class Base>
void SkillStats<Base>::onDeactivate() {}

template <class Base>
bool SkillStats<Base>::activate() {
    if (active) return false;
    active = 1;
    this->onActivate();
    if (manualEnd) return true;
    if (duration != 0.0f) {
        delayCall(SpecificFunctor(this, &SkillStats::deactivate), nullptr, duration);
    } else {
        this->deactivate();
    }
    return true;
}

template <class Base>
void SkillStats<Base>::deactivate() {
    active = 0;
    this->onDeactivate();
    globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &SkillStats::deactivate));
}

template <class Base>
void SkillStats<Base>::cancelActivation() {
    active = 0;
    globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &SkillStats::deactivate));
}

template <class Base>
float SkillStats<Base>::getActiveTimeLeft() const {
    if (!active || duration == 0.0f) return 0.0f;
    return globalDelayObject().delayTimeLeft(SpecificFunctor(const_cast<SkillStats*>(this), &SkillStats::deactivate));
}

template class SkillStats<WeaponStats<GameBehavior<EventDispatcher>>>;

}  // namespace keld
