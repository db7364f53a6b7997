#include "engine/display/DisplayObject.h"
#include "game/equipment/Equipment.h"

namespace keld {

DisplayObject* Equipment::createModel(Object* wearer) { return nullptr; }

}  // namespace keld
