#pragma once
// One participant of the room the client is in, as the server describes
// it: number, name, user id, inactive flag and the game's string-keyed
// properties (never holding a null value).

#include "relay/common/Hashtable.h"
#include "relay/common/RelayString.h"

namespace RelayKit::LoadBalancing {

class MutableRoom;

class Player : public Common::Base {
public:
    using ToString::toString;

    Player(int number, const Common::Hashtable& properties, MutableRoom* room = nullptr);
    // Inactive flag false, then assign.
    Player(const Player& other);
    ~Player() override;

    // Without custom properties.
    Common::RelayString& toString(Common::RelayString& out, bool withTypes) const override;
    virtual Player& operator=(const Player& other);
    virtual Common::RelayString toString(bool withTypes, bool withCustomProperties) const;
    virtual bool isMutable() const { return false; }
    // Number, name, user id, properties and room; the inactive flag stays.
    virtual Player& assign(const Player& other);
    virtual void setRoom(MutableRoom* room) { room_ = room; }
    virtual void setIsInactive(bool isInactive) { isInactive_ = isInactive; }
    // Byte keys 255 name, 254 inactive, 253 user id (mistyped: empty or
    // false); string keys merged, null values dropped.
    virtual void applyProperties(const Common::Hashtable& properties);
    virtual Common::RelayString& contentsToString(Common::RelayString& out, bool withTypes,
                                                  bool withCustomProperties) const;

    int getNumber() const { return number_; }
    const Common::RelayString& getName() const { return name_; }
    const Common::RelayString& getUserID() const { return userID_; }
    const Common::Hashtable& getCustomProperties() const { return customProperties_; }
    MutableRoom* getRoom() const { return room_; }
    bool getIsInactive() const { return isInactive_; }
    bool isMasterClient() const;

protected:
    int number_;
    Common::RelayString name_;
    Common::RelayString userID_;
    Common::Hashtable customProperties_;
    MutableRoom* room_;
    bool isInactive_ = false;
};

// Merges the string-keyed entries of `update` into `into`, then drops the
// entries that hold null: a property set to null disappears.
void mergeCustomProperties(Common::Hashtable& into, const Common::Hashtable& update);

}  // namespace RelayKit::LoadBalancing
