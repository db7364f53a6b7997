#pragma once
// Makes and destroys the client's local player, so that another factory
// can supply a derived player class.

#include "relay/client/MutablePlayer.h"

namespace RelayKit::LoadBalancing::Internal {

class MutablePlayerFactory {
public:
    virtual ~MutablePlayerFactory();
    virtual MutablePlayer* create(int number, const Common::Hashtable& properties, MutableRoom* room,
                                  Client* client);
    // Null is ignored.
    virtual void destroy(const MutablePlayer* player);
};

}  // namespace RelayKit::LoadBalancing::Internal
