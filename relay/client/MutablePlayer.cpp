#include "relay/client/MutablePlayer.h"

#include "relay/client/Client.h"
#include "relay/client/PropertyKey.h"

namespace RelayKit::LoadBalancing {

using namespace Common;

MutablePlayer::MutablePlayer(int number, const Hashtable& properties, MutableRoom* room, Client* client)
    : Player(number, properties, room), client_(client) {}

MutablePlayer::MutablePlayer(const MutablePlayer& other) : Player(other), client_(other.client_) {}

MutablePlayer::~MutablePlayer() = default;

Player& MutablePlayer::assign(const Player& other) {
    Player::assign(other);
    if (this != &other && other.isMutable()) client_ = static_cast<const MutablePlayer&>(other).client_;
    return *this;
}

MutablePlayer& MutablePlayer::operator=(const MutablePlayer& other) {
    assign(other);
    return *this;
}

void MutablePlayer::setName(const RelayString& name, const WebFlags& webFlags) {
    if (name == name_) return;
    name_ = name;
    if (!client_) return;
    Hashtable table;
    table.put(nByte{PropertyKey::Player::NAME}, name_);
    client_->opSetPlayerProperties(number_, table, Hashtable(), WebFlags(webFlags));
}

}  // namespace RelayKit::LoadBalancing
