#include "engine/app/Analytics.h"

#include "engine/app/ServiceInstance.h"
#include "engine/core/object/GlobalEvents.h"

namespace keld {

namespace {

ServiceInstance<IAnalytics>& analyticsSlot() {
    static ServiceInstance<IAnalytics> slot;
    return slot;
}

void testAnalyticsInterface() { IAnalytics::getDefault(); }

void addAnalyticsListeners() {
    IAnalytics::getDefault();
    GlobalEvents::addEventListener(GlobalEvents::TEST_INTERFACES, FunctionFunctor<>(&testAnalyticsInterface));
}

void removeAnalyticsListeners() {
    GlobalEvents::removeEventListener(GlobalEvents::TEST_INTERFACES, FunctionFunctor<>(&testAnalyticsInterface));
}

INITIALIZER(addAnalyticsListeners, removeAnalyticsListeners);

}  // namespace

IAnalytics::IAnalytics() { className_ = "IAnalytics"; }

IAnalytics::~IAnalytics() = default;

IAnalytics* IAnalytics::getInstance() { return analyticsSlot().current(); }

IAnalytics* IAnalytics::getDefault() { return analyticsSlot().defaultInstance(); }

void IAnalytics::setInstance(IAnalytics* analytics) { analyticsSlot().install(analytics); }

void IAnalytics::resetInstance() { analyticsSlot().reset(); }

}  // namespace keld
