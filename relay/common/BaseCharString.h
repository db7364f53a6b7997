#pragma once
// The narrow strings' common face: a zero-terminated byte buffer with a
// wide form.

#include "relay/common/RelayString.h"
#include "relay/common/ToString.h"

namespace RelayKit::Common {

class BaseCharString : public Base {
public:
    using ToString::toString;

    BaseCharString() = default;
    BaseCharString(const BaseCharString&) = delete;
    BaseCharString& operator=(const BaseCharString&) = delete;
    ~BaseCharString() override;

    // Appends the wide form.
    RelayString& toString(RelayString& out, bool withTypes) const override;

    virtual const char* data() const = 0;
    virtual operator RelayString() const { return toWide(); }
    virtual RelayString toWide() const = 0;
    virtual unsigned int byteSize() const = 0;

    // Bytes for an ANSIString, characters for a UTF8String.
    unsigned int length() const { return length_; }

protected:
    // Copies `size` bytes into a new zero-terminated buffer.
    void setBytes(const char* bytes, unsigned int size);

    char* buffer_ = nullptr;
    unsigned int size_ = 0;  // bytes without the terminator
    unsigned int length_ = 0;
};

}  // namespace RelayKit::Common
