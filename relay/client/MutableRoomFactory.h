#pragma once
// Makes and destroys the client's current room, so that another factory
// can supply a derived room class.

#include "relay/client/MutableRoom.h"

namespace RelayKit::LoadBalancing::Internal {

class MutableRoomFactory {
public:
    using Strings = MutableRoom::Strings;

    virtual ~MutableRoomFactory();
    virtual MutableRoom* create(const Common::RelayString& name, const Common::Hashtable& properties, Client* client,
                                const Strings& propsListedInLobby, int playerTtl, int emptyRoomTtl,
                                bool suppressRoomEvents, const Strings* plugins, bool publishUserID,
                                const Strings& expectedUsers);
    // Null is ignored.
    virtual void destroy(const MutableRoom* room);
};

}  // namespace RelayKit::LoadBalancing::Internal
