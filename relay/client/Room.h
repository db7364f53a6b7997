#pragma once
// A read-only snapshot of a room as the server describes it (the lobby's
// room list holds these), filled from room property tables: byte keys for
// the well-known entries, string keys for the game's own properties.

#include "relay/common/Hashtable.h"
#include "relay/common/RelayString.h"

namespace RelayKit::LoadBalancing {

class Room : public Common::Base {
public:
    using ToString::toString;

    Room(const Common::RelayString& name, const Common::Hashtable& properties);
    Room(const Room& other);
    ~Room() override;

    // Without custom properties.
    Common::RelayString& toString(Common::RelayString& out, bool withTypes) const override;
    virtual Room& operator=(const Room& other);
    virtual Common::nByte getPlayerCount() const { return playerCount_; }
    virtual Common::RelayString toString(bool withTypes, bool withCustomProperties) const;
    virtual bool isMutable() const { return false; }
    virtual Room& assign(const Room& other);
    // Byte keys 255 max players, 253 open, 252 player count, 244 direct
    // mode (a mistyped value reads 0 or false); string keys merged, null
    // values dropped.
    virtual void applyProperties(const Common::Hashtable& properties);
    virtual Common::RelayString& contentsToString(Common::RelayString& out, bool withTypes,
                                                  bool withCustomProperties) const;

    const Common::RelayString& getName() const { return name_; }
    Common::nByte getMaxPlayers() const { return maxPlayers_; }
    bool getIsOpen() const { return isOpen_; }
    Common::nByte getDirectMode() const { return directMode_; }
    const Common::Hashtable& getCustomProperties() const { return customProperties_; }

protected:
    Common::RelayString name_;
    Common::nByte playerCount_ = 0;
    Common::nByte maxPlayers_ = 0;
    bool isOpen_ = true;
    Common::nByte directMode_ = 0;
    Common::Hashtable customProperties_;
};

}  // namespace RelayKit::LoadBalancing
