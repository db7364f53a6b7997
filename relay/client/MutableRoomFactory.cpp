#include "relay/client/MutableRoomFactory.h"

namespace RelayKit::LoadBalancing::Internal {

MutableRoomFactory::~MutableRoomFactory() = default;

MutableRoom* MutableRoomFactory::create(const Common::RelayString& name, const Common::Hashtable& properties,
                                        Client* client, const Strings& propsListedInLobby, int playerTtl,
                                        int emptyRoomTtl, bool suppressRoomEvents, const Strings* plugins,
                                        bool publishUserID, const Strings& expectedUsers) {
    return new MutableRoom(name, properties, client, propsListedInLobby, playerTtl, emptyRoomTtl, suppressRoomEvents,
                           plugins, publishUserID, expectedUsers);
}

void MutableRoomFactory::destroy(const MutableRoom* room) { delete room; }

}  // namespace RelayKit::LoadBalancing::Internal
