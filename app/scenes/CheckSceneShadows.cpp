#include "app/scenes/CheckScene.h"
#include "engine/display/Layer3D.h"
#include "engine/scene/Light.h"
#include "engine/scene/model/Model.h"
#include "engine/scene/primitive/Sphere.h"

namespace keld::app {

// The sun casts shadows: the sphere and the walker onto the ground and onto
// each other. Whether they are drawn, and how, is the graphics options'
// choice (the shadows mode kept in the boot-up prefs file).
void CheckScene::addShadows() {
    if (Light* sun = sun_.get()) sun->setCastsShadows(true);
    if (Layer3D* world = world_.get()) world->setReceivesShadows(true, true);
    if (Sphere* sphere = sphere_.get()) sphere->setCastsShadows(true, false);
    if (Model* walker = walker_.get()) walker->setCastsShadows(true, true);
}

}  // namespace keld::app
