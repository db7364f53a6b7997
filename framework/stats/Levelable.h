#pragma once
// Levels and experience for a behaviour: experience added (times the
// multiplier) levels the object up while it covers the next level's need,
// carrying the rest over; levels can also be set directly or through the
// total experience they take. Every level gained runs levelUp through the
// object, so derived level-ups apply.
//
// Row: Levelable<GameBehavior<Model>>.

#include <utility>

#include "framework/behaviour/GameBehavior.h"
#include "framework/stats/ILevelable.h"

namespace keld {

template <class Base>
class Levelable : public Base, public virtual ILevelable {
public:
    template <class... A>
    explicit Levelable(A&&... a) : Base(std::forward<A>(a)...) {
        constructLevelable();
    }
    ~Levelable() override = default;

    // Non-finite amounts and values are refused with a log line: they would
    // level the object straight to maxLevel.
    void addExperience(float amount) override;
    void setExperience(float value) override;
    void setTotalExperience(float value) override;
    // Called last by the three operations above.
    virtual void onExperienceChanged();
    float getExperienceToNextLevel() const override;
    float getTotalExperienceForNextLevel() const override;
    // max(0, 100 x level - 100), the product in 64 bits.
    float getExperienceForLevel(int32_t level) const override;
    // The sum of getExperienceForLevel(1 .. level); 0 below level 1.
    float getTotalExperienceForLevel(int32_t level) const override;
    // Clamped to 1 .. maxLevel; through experience it replays every level-up
    // from 1, else it sets the level and calls onLevelChanged.
    void setLevel(int32_t level, bool throughExperience) override;
    void onLevelChanged(int32_t previousLevel) override;
    void levelUp() override;

private:
    void constructLevelable();
    void levelUpWhileCovered();
};

extern template class Levelable<GameBehavior<Model>>;

}  // namespace keld
