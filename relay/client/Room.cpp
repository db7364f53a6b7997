#include "relay/client/Room.h"

#include "relay/client/Player.h"
#include "relay/client/PropertyKey.h"
#include "relay/common/ValueObject.h"

namespace RelayKit::LoadBalancing {

using namespace Common;

Room::Room(const RelayString& name, const Hashtable& properties) : name_(name) { Room::applyProperties(properties); }

Room::Room(const Room& other) : Base() { Room::assign(other); }

Room::~Room() = default;

RelayString& Room::toString(RelayString& out, bool withTypes) const {
    out += name_;
    out += L"={";
    contentsToString(out, withTypes, false);
    return out += L"}";
}

Room& Room::operator=(const Room& other) { return assign(other); }

RelayString Room::toString(bool withTypes, bool withCustomProperties) const {
    RelayString out;
    out += name_;
    out += L"={";
    Room::contentsToString(out, withTypes, withCustomProperties);
    return out += L"}";
}

Room& Room::assign(const Room& other) {
    if (this == &other) return *this;
    name_ = other.name_;
    playerCount_ = other.playerCount_;
    maxPlayers_ = other.maxPlayers_;
    isOpen_ = other.isOpen_;
    directMode_ = other.directMode_;
    customProperties_ = other.customProperties_;
    return *this;
}

void Room::applyProperties(const Hashtable& properties) {
    // One pass over the keys: a table holds each key once.
    for (unsigned int i = 0; i < properties.getSize(); ++i) {
        const Object& key = properties.keys()[i];
        if (key.getType() != TypeCode::BYTE || key.getDimensions() != 0) continue;
        const Object& value = properties[i];
        switch (*static_cast<const nByte*>(key.getData())) {
            case PropertyKey::Room::MAX_PLAYERS: maxPlayers_ = ValueObject<nByte>(value).getValueCopy(); break;
            case PropertyKey::Room::IS_OPEN: isOpen_ = ValueObject<bool>(value).getValueCopy(); break;
            case PropertyKey::Room::PLAYER_COUNT: playerCount_ = ValueObject<nByte>(value).getValueCopy(); break;
            case PropertyKey::Room::DIRECT_MODE: directMode_ = ValueObject<nByte>(value).getValueCopy(); break;
            default: break;
        }
    }
    mergeCustomProperties(customProperties_, properties);
}

RelayString& Room::contentsToString(RelayString& out, bool withTypes, bool withCustomProperties) const {
    out += name_;
    out += L" pl: ";
    out += playerCount_;
    out += L" max: ";
    out += maxPlayers_;
    out += L" open: ";
    out += isOpen_;
    out += L" direct: ";
    out += directMode_;
    if (withCustomProperties && customProperties_.getSize()) {
        out += L" props:";
        customProperties_.toString(out, withTypes);
    }
    return out;
}

}  // namespace RelayKit::LoadBalancing
