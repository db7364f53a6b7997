#include "engine/app/Cloud.h"

#include "engine/app/ServiceInstance.h"

namespace keld {

namespace {

ServiceInstance<ICloud>& cloudSlot() {
    static ServiceInstance<ICloud> slot;
    return slot;
}

}  // namespace

ICloud::ICloud() { className_ = "ICloud"; }

ICloud::~ICloud() = default;

ICloud* ICloud::getDefault() { return cloudSlot().defaultInstance(); }

ICloud* ICloud::getInstance() { return cloudSlot().current(); }

void ICloud::setInstance(ICloud* cloud) { cloudSlot().install(cloud); }

void ICloud::resetInstance() { cloudSlot().reset(); }

}  // namespace keld
