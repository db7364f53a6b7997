#include "relay/client/Player.h"

#include "relay/client/MutableRoom.h"
#include "relay/client/PropertyKey.h"
#include "relay/common/HashtableFilters.h"
#include "relay/common/ValueObject.h"

namespace RelayKit::LoadBalancing {

using namespace Common;

void mergeCustomProperties(Hashtable& into, const Hashtable& update) {
    bool anyNull = false;
    for (unsigned int i = 0; i < update.getSize(); ++i) {
        if (update.keys()[i].getType() != TypeCode::STRING) continue;
        into.put(update.keys()[i], update[i]);
        anyNull = anyNull || update[i].getType() == TypeCode::EG_NULL;
    }
    if (anyNull) into = dropNullValues(into);
}

Player::Player(int number, const Hashtable& properties, MutableRoom* room) : number_(number), room_(room) {
    Player::applyProperties(properties);
}

Player::Player(const Player& other) : Base(), number_(other.number_), room_(other.room_) { Player::assign(other); }

Player::~Player() = default;

RelayString& Player::toString(RelayString& out, bool withTypes) const {
    out += number_;
    out += L"={";
    contentsToString(out, withTypes, false);
    return out += L"}";
}

Player& Player::operator=(const Player& other) { return assign(other); }

RelayString Player::toString(bool withTypes, bool withCustomProperties) const {
    RelayString out;
    out += number_;
    out += L"={";
    contentsToString(out, withTypes, withCustomProperties);
    return out += L"}";
}

Player& Player::assign(const Player& other) {
    if (this == &other) return *this;
    number_ = other.number_;
    name_ = other.name_;
    userID_ = other.userID_;
    customProperties_ = other.customProperties_;
    room_ = other.room_;
    return *this;
}

void Player::applyProperties(const Hashtable& properties) {
    if (const Object* v = properties.lookUp(nByte{PropertyKey::Player::NAME}))
        name_ = ValueObject<RelayString>(v).getValueCopy();
    if (const Object* v = properties.lookUp(nByte{PropertyKey::Player::IS_INACTIVE}))
        isInactive_ = ValueObject<bool>(v).getValueCopy();
    if (const Object* v = properties.lookUp(nByte{PropertyKey::Player::USER_ID}))
        userID_ = ValueObject<RelayString>(v).getValueCopy();
    mergeCustomProperties(customProperties_, properties);
}

RelayString& Player::contentsToString(RelayString& out, bool withTypes, bool withCustomProperties) const {
    out += L"num: ";
    out += number_;
    out += L" name: ";
    out += name_;
    out += L" userID: ";
    out += userID_;
    if (withCustomProperties && customProperties_.getSize()) {
        out += L" props: ";
        customProperties_.toString(out, withTypes);
    }
    return out;
}

bool Player::isMasterClient() const { return room_ && number_ == room_->getMasterClient(); }

}  // namespace RelayKit::LoadBalancing
