#include "engine/app/Analytics.h"

#include "engine/app/ServiceInstance.h"

namespace keld {

namespace {

ServiceInstance<IAnalytics>& analyticsSlot() {
    static ServiceInstance<IAnalytics> slot;
    return slot;
}

}  // namespace

IAnalytics::IAnalytics() { className_ = "IAnalytics"; }

IAnalytics::~IAnalytics() = default;

IAnalytics* IAnalytics::getInstance() { return analyticsSlot().current(); }

void IAnalytics::setInstance(IAnalytics* analytics) { analyticsSlot().install(analytics); }

void IAnalytics::resetInstance() { analyticsSlot().reset(); }

}  // namespace keld
