#pragma once
// The analytics service's seam: one current instance (a do-nothing default;
// no service is linked into this program) to which the game reports named
// usage events with text parameters.

#include <string>

#include "engine/core/object/EventDispatcher.h"

namespace keld {

class IAnalytics : public EventDispatcher {
public:
    IAnalytics();
    ~IAnalytics() override;

    // The installed instance, or the default one (made on first use and
    // never destroyed).
    static IAnalytics* getInstance();
    // Resets to the default, then installs the instance (owned from now on;
    // null or the default leave the default current).
    static void setInstance(IAnalytics* analytics);
    // Deletes the installed instance unless it is the default; the default
    // becomes current.
    static void resetInstance();
    // The default instance, made on first use and never destroyed.
    static IAnalytics* getDefault();

    // An event without parameters.
    virtual void logNamedEvent(const std::string& name) {}
    // An event with up to six parameter name and value pairs; pairs the
    // caller does not need are empty texts.
    virtual void logEvent(const std::string& name, const std::string& key1 = {}, const std::string& value1 = {},
                          const std::string& key2 = {}, const std::string& value2 = {},
                          const std::string& key3 = {}, const std::string& value3 = {},
                          const std::string& key4 = {}, const std::string& value4 = {},
                          const std::string& key5 = {}, const std::string& value5 = {},
                          const std::string& key6 = {}, const std::string& value6 = {}) {}
    // Slots a back end may fill; nothing calls them.
    virtual void spareEventHook1() {}
    virtual void spareEventHook2() {}
};

}  // namespace keld
