#pragma once
// The reader of typed values over a received message: the peer reads its
// frame fields with popByte and popShort and each value with popObject.

#include "relay/common/DeSerializerImplementation.h"

namespace RelayKit::Common {

class DeSerializer : public Base {
public:
    using ToString::toString;

    // The bytes are not copied: they outlive the reader.
    DeSerializer(const nByte* data, unsigned int size) : impl_(data, size), size_(data ? size : 0) {}

    bool pop(Object& value) { return impl_.pop(value); }
    nByte popByte() { return impl_.popByte(); }
    short popShort() { return impl_.popShort(); }
    Object popByteObject() { return impl_.popByteObject(); }
    bool popType(nByte type, Object& value) { return impl_.popType(type, value); }
    bool popObject(Object& value) { return impl_.popObject(value); }
    bool popArray(Object& value) { return impl_.popArray(value); }
    bool popObjectArray(Object& value) { return impl_.popObjectArray(value); }

    unsigned int getSize() const { return size_; }
    int getPosition() const { return impl_.getPosition(); }
    unsigned int bytesLeft() const { return impl_.bytesLeft(); }

    RelayString& toString(RelayString& out, bool withTypes) const override { return impl_.toString(out, withTypes); }

    Helpers::DeSerializerImplementation& implementation() { return impl_; }

private:
    Helpers::DeSerializerImplementation impl_;
    unsigned int size_;
};

}  // namespace RelayKit::Common
