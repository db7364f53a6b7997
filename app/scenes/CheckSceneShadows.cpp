#include "app/scenes/CheckScene.h"

namespace keld::app {

void CheckScene::addShadows() {}

}  // namespace keld::app
