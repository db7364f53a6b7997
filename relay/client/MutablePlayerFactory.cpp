#include "relay/client/MutablePlayerFactory.h"

namespace RelayKit::LoadBalancing::Internal {

MutablePlayerFactory::~MutablePlayerFactory() = default;

MutablePlayer* MutablePlayerFactory::create(int number, const Common::Hashtable& properties, MutableRoom* room,
                                            Client* client) {
    return new MutablePlayer(number, properties, room, client);
}

void MutablePlayerFactory::destroy(const MutablePlayer* player) { delete player; }

}  // namespace RelayKit::LoadBalancing::Internal
