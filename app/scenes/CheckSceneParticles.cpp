#include "app/scenes/CheckScene.h"

namespace keld::app {

void CheckScene::addParticles() {}

}  // namespace keld::app
