#pragma once
// The effects gallery as a battle world, so that pages show what needs one
// (torch blooms, the sun's ring): the page's camera and a stand-in hero, a
// fighter without a body at the camera's focus in the page's world. It is
// the current battle world from its construction to its destruction; it
// picks nothing, aims nothing and has no teams.

#include <set>
#include <vector>

#include "engine/core/math/MathTypes.h"
#include "engine/core/object/Reference.h"
#include "framework/fighters/BattleWorld.h"

namespace keld {
class Layer3D;
}  // namespace keld

namespace keld::app {

class EffectsGalleryWorld : public IBattleWorld {
public:
    EffectsGalleryWorld(Layer3D& world, const Vector3& heroAt);
    ~EffectsGalleryWorld() override;
    EffectsGalleryWorld(const EffectsGalleryWorld&) = delete;
    EffectsGalleryWorld& operator=(const EffectsGalleryWorld&) = delete;

    Model* groundModel() override { return nullptr; }
    Camera* camera() override;
    Game3DModel* controlledCharacter() override { return hero_.get(); }
    void setControlledCharacter(Game3DModel* fighter) override { hero_.reset(fighter); }
    DataCollection* friendlyTargets() override { return nullptr; }
    bool isAimedAttack(Game3DModel*, GameWeapon*) override { return false; }
    bool pickAlongRay(GameWeapon*, const std::vector<Game3DModel*>&, const Vector3&, const Vector3&,
                      std::vector<Game3DModel*>*) override {
        return false;
    }
    Vector3 getAimPoint(Game3DModel*) override { return {}; }
    void addPauseProofEffect(DisplayObject*) override {}
    void showShotEffect(const Vector3&, const Vector3&, float, uint32_t) override {}
    const std::set<int32_t>& battleTeams() override { return teams_; }

private:
    TypedReference<Layer3D> world_;
    TypedReference<Game3DModel> hero_;
    std::set<int32_t> teams_;
};

}  // namespace keld::app
