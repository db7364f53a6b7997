#pragma once
// One lobby whose statistics are asked for: its name and type.

#include "relay/common/Object.h"
#include "relay/common/RelayString.h"

namespace RelayKit::LoadBalancing {

class LobbyStatsRequest : public Common::Base {
public:
    using ToString::toString;

    explicit LobbyStatsRequest(const Common::RelayString& name = Common::RelayString(), Common::nByte type = 0)
        : name_(name), type_(type) {}
    ~LobbyStatsRequest() override = default;

    const Common::RelayString& getName() const { return name_; }
    Common::nByte getType() const { return type_; }

    // "{name=L, type=2}".
    Common::RelayString& toString(Common::RelayString& out, bool withTypes) const override;

private:
    Common::RelayString name_;
    Common::nByte type_;
};

}  // namespace RelayKit::LoadBalancing
