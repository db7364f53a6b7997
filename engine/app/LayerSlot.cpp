// A layer lets go of its application slot when it is deleted.
#include "engine/app/LayerSlot.h"

#include "engine/app/KeldApplication.h"

namespace keld {

LayerSlot::~LayerSlot() {
    if (KeldApplication* app = KeldApplication::current()) app->forgetLayer(this);
}

}  // namespace keld
