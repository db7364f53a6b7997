#include "app/scenes/EffectsGalleryWorld.h"

#include "engine/display/Layer3D.h"
#include "framework/fighters/Game3DModel.h"

namespace keld::app {

EffectsGalleryWorld::EffectsGalleryWorld(Layer3D& world, const Vector3& heroAt) {
    world_.reset(&world);
    auto* hero = new Game3DModel("", 0);
    hero->setPositionVec(heroAt);
    world.addChild(hero);
    hero_.reset(hero);
}

Camera* EffectsGalleryWorld::camera() {
    Layer3D* world = world_.get();
    return world ? world->camera : nullptr;
}

}  // namespace keld::app
