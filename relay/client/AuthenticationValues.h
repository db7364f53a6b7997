#pragma once
// Who the user is: the custom authentication type (255: none), its
// parameters and data, the token the server hands out and the user id.
// The text form never shows the parameters, the data or the token.

#include "relay/common/Object.h"
#include "relay/common/RelayVector.h"

namespace RelayKit::LoadBalancing {

class AuthenticationValues : public Common::Base {
public:
    using ToString::toString;

    static constexpr Common::nByte NONE = 255;  // no custom authentication

    AuthenticationValues() = default;
    ~AuthenticationValues() override = default;

    Common::nByte getType() const { return type_; }
    AuthenticationValues& setType(Common::nByte type) {
        type_ = type;
        return *this;
    }
    const Common::RelayString& getParameters() const { return parameters_; }
    AuthenticationValues& setParameters(const Common::RelayString& parameters) {
        parameters_ = parameters;
        return *this;
    }
    const Common::RelayVector<Common::nByte>& getData() const { return data_; }
    AuthenticationValues& setData(const Common::RelayVector<Common::nByte>& data) {
        data_ = data;
        return *this;
    }
    const Common::RelayString& getToken() const { return token_; }
    AuthenticationValues& setToken(const Common::RelayString& token) {
        token_ = token;
        return *this;
    }
    const Common::RelayString& getUserID() const { return userID_; }
    AuthenticationValues& setUserID(const Common::RelayString& userID) {
        userID_ = userID;
        return *this;
    }

    // "{type *** *** *** userID}": parameters, data and token masked.
    Common::RelayString& toString(Common::RelayString& out, bool withTypes) const override;

    // What a secret is written as, whatever its content and length.
    static constexpr const wchar_t* MASK = L"***";

private:
    Common::nByte type_ = NONE;
    Common::RelayString parameters_;
    Common::RelayVector<Common::nByte> data_{0, 1};
    Common::RelayString token_;
    Common::RelayString userID_;
};

}  // namespace RelayKit::LoadBalancing
