#pragma once
// A value that serves as a key in the relay client's tables.

#include "relay/common/ValueObject.h"

namespace RelayKit::Common {

template <class T>
class KeyObject : public ValueObject<T> {
    static_assert(!std::is_pointer_v<T>, "keys are single values");

public:
    using ValueObject<T>::ValueObject;
    KeyObject(const KeyObject& other) : ValueObject<T>(other) {}
    using ValueObject<T>::operator=;
    KeyObject& operator=(const KeyObject& other) {
        this->assign(other);
        return *this;
    }
};

}  // namespace RelayKit::Common
