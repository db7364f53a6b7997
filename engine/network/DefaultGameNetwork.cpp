#include "engine/network/DefaultGameNetwork.h"

#include "engine/core/object/GlobalEvents.h"
#include "engine/network/GameNetwork.h"
#include "engine/network/GameNetworkStatus.h"

namespace keld {

namespace {

class NamedDefaultGameNetwork final : public GameNetwork {
public:
    NamedDefaultGameNetwork() { className_ = "IGameNetwork"; }
};

void onDefaultGameNetworkTestInterfaces(Event*) { defaultGameNetwork(); }

void addDefaultGameNetworkListeners() {
    defaultGameNetwork();
    GlobalEvents::addEventListener(GlobalEvents::TEST_INTERFACES,
                                   FunctionFunctor<Event*>(&onDefaultGameNetworkTestInterfaces));
}

void removeDefaultGameNetworkListeners() {
    GlobalEvents::removeEventListener(GlobalEvents::TEST_INTERFACES,
                                      FunctionFunctor<Event*>(&onDefaultGameNetworkTestInterfaces));
}

INITIALIZER(addDefaultGameNetworkListeners, removeDefaultGameNetworkListeners);

}  // namespace

GameNetwork& defaultGameNetwork() {
    static GameNetwork* const network = [] {
        auto* made = new NamedDefaultGameNetwork();  // never destroyed
        IGameNetwork::setDefaultInstance(made);
        setDefaultNetworkStatus(new GameNetworkStatus());  // never destroyed
        return made;
    }();
    return *network;
}

}  // namespace keld
