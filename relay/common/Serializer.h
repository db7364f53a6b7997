#pragma once
// The writer of typed values that the peer hands operation parameters to.

#include "relay/common/SerializerImplementation.h"

namespace RelayKit::Common {

class Serializer : public Base {
public:
    using ToString::toString;

    Serializer() = default;
    Serializer(const Serializer&) = delete;
    Serializer& operator=(const Serializer&) = delete;

    bool push(const Object& value, bool setType = true) { return impl_.push(value, setType); }
    bool reserve(unsigned int n) { return impl_.reserve(n); }
    void writeReversed(const void* bytes, unsigned int n) { impl_.writeReversed(bytes, n); }
    const nByte* getData() const { return impl_.getData(); }
    unsigned int getSize() const { return impl_.getSize(); }
    unsigned int getCapacity() const { return impl_.getCapacity(); }

    RelayString& toString(RelayString& out, bool withTypes) const override { return impl_.toString(out, withTypes); }

    Helpers::SerializerImplementation& implementation() { return impl_; }

private:
    Helpers::SerializerImplementation impl_;
};

}  // namespace RelayKit::Common
