#pragma once
// The effects gallery as a battle world, so that pages show what needs one
// (torch blooms, the sun's ring): the page's camera and a stand-in hero, a
// fighter without a body at the camera's focus in the page's world. It is
// the current battle world from its construction to its destruction; it
// picks nothing, aims nothing and has no teams.

#include "engine/core/math/MathTypes.h"
#include "engine/core/object/Reference.h"
#include "framework/fighters/StandInBattleWorld.h"

namespace keld {
class Layer3D;
}  // namespace keld

namespace keld::app {

class EffectsGalleryWorld : public StandInBattleWorld {
public:
    EffectsGalleryWorld(Layer3D& world, const Vector3& heroAt);

    Camera* camera() override;
    Game3DModel* controlledCharacter() override { return hero_.get(); }
    void setControlledCharacter(Game3DModel* fighter) override { hero_.reset(fighter); }

private:
    TypedReference<Layer3D> world_;
    TypedReference<Game3DModel> hero_;
};

}  // namespace keld::app
