#include "engine/core/object/ApplicationEvents.h"

namespace keld {

EventDispatcher& applicationEvents() {
    static auto* d = [] {
        auto* e = new EventDispatcher();
        e->setName("applicationEvents");
        return e;
    }();
    return *d;
}

}  // namespace keld
