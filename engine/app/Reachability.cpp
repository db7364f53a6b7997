#include "engine/app/Reachability.h"

#include "engine/app/ServiceInstance.h"
#include "engine/core/object/GlobalEvents.h"

namespace keld {

namespace {

ServiceInstance<IReachability>& reachabilitySlot() {
    static ServiceInstance<IReachability> slot;
    return slot;
}

void makeDefaultReachability() { reachabilitySlot().defaultInstance(); }

void addReachabilityListeners() {
    GlobalEvents::addEventListener(TEST_INTERFACES, FunctionFunctor<>(&makeDefaultReachability));
}

void removeReachabilityListeners() {
    GlobalEvents::removeEventListener(TEST_INTERFACES, FunctionFunctor<>(&makeDefaultReachability));
}

}  // namespace

INITIALIZER(addReachabilityListeners, removeReachabilityListeners);

IReachability::IReachability() { className_ = "IReachability"; }

IReachability::~IReachability() = default;

IReachability* IReachability::getInstance() { return reachabilitySlot().current(); }

void IReachability::setInstance(IReachability* reachability) { reachabilitySlot().install(reachability); }

void IReachability::resetInstance() { reachabilitySlot().reset(); }

}  // namespace keld
