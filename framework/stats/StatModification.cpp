#include "framework/stats/StatModification.h"

#include "engine/core/os/UniqueId.h"

namespace keld {

StatModification::StatModification() : id(nextUniqueId()) { className_ = "StatModification"; }

StatModification::~StatModification() {
    if (Object* linked = linkedObject.get()) linked->removePropertyListenersOf(this);
}

void StatModification::linkedValueChanged(float) { dispatchEvent(LINKED_VALUE_CHANGED, this); }

void StatModification::linkedObjectDeleted(int32_t) {
    linkedObject.reset();
    dispatchEvent(LINKED_OBJECT_DELETED, this);
}

void StatModification::destroy(bool deferred) {
    removeAllEventListeners();
    EventDispatcher::destroy(deferred);
}

}  // namespace keld
