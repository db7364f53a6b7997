#pragma once
// The weapon a 3D fighter uses: its phase hooks drive the fighter's attack
// stages (each announced by a lockstep trace line), it picks the attack
// animation among numbered variants, keeps the fighter's table of active
// timed skills, hits everything in an area at a point, and in an online
// match against another player's team holds a player's effects back by the
// lockstep action delay, so that the opponent sees them in time.

#include <string>
#include <vector>

#include "framework/weapons/GameWeapon.h"

namespace keld {

class Game3DModel;

class Game3DWeapon : public GameWeapon {
public:
    explicit Game3DWeapon(GameWeapon* templ = nullptr);
    ~Game3DWeapon() override;

    // --- Own fields, in order ----------------------------------------------
    // The attack animation of the current use.
    std::string chosenAnimation;
    // The owner when it is a fighter; reads null once the fighter is gone.
    TypedReference<Game3DModel> fighter;

    // --- Overrides, in slot order --------------------------------------------
    bool activate() override;
    void deactivate() override;
    void fire() override;
    // Another kind of owner leaves fighter as it is.
    void setOwner(Object* object) override;
    // The candidates' members within "aoe" of the point, walked from a kept
    // list; false when "aoe" is not above 0 or nothing was hit.
    bool hitArea(DataCollection* candidates, float x, float y, float z) override;
    GameWeapon* newWeapon(GameWeapon* templ) override;
    void onStartDelay() override;
    void onStart() override;
    void onEffect() override;
    void onFinish() override;

    // --- Own operations, in slot order ---------------------------------------
    // A strike of the fighters in an arc (degrees) in front; pass count 0
    // strikes only the best one. A damage type of 0 becomes 8.
    virtual void setConeStrike(float arc, float passCount);
    virtual void onAnimationChosen(const std::string& name) {}

protected:
    bool sharesShotCopies() const override;

private:
    void chooseAnimation();
    // Erases the fighter's active-skill entry when it is this weapon.
    void forgetActiveSkill(Game3DModel* f);
    // The lockstep delay in seconds for this use (0 for none).
    float lockstepDelay() const;
    // hitArea's member list, kept between calls (a nested call makes its own).
    std::vector<Game3DModel*> areaScratch_;
    int32_t areaDepth_ = 0;
    // The extra effect delays while a lockstep delay raises them.
    std::vector<float> keptExtraDelays_;
};

}  // namespace keld
