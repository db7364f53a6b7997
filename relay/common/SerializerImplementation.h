#pragma once
// Writes typed values in the relay service's binary grammar: a type byte,
// then the value, numbers big-endian. Each value is measured exactly before
// it is written, so the buffer grows at most once a push; a value that
// cannot be written (an unknown or unregistered type, missing data, a
// string, count or custom value past its 16-bit width, entries that do not
// fit their dictionary's types) is refused whole and writes nothing.

#include "relay/common/Object.h"

namespace RelayKit::Common::Helpers {

class SerializerImplementation : public Base {
public:
    using ToString::toString;

    SerializerImplementation();
    ~SerializerImplementation() override;
    SerializerImplementation(const SerializerImplementation&) = delete;
    SerializerImplementation& operator=(const SerializerImplementation&) = delete;

    // The value with its type byte when `setType` (a null is always 0x2A).
    bool push(const Object& value, bool setType = true);
    // Room for `n` more bytes: short of it, the capacity grows by the
    // smallest power of two above n; the new room is zeroed. False when
    // out of memory or past 2^31 bytes.
    bool reserve(unsigned int n);
    // Appends n bytes last to first (a little-endian number goes out
    // big-endian). Writes nothing without the room.
    void writeReversed(const void* bytes, unsigned int n);

    const nByte* getData() const { return buffer_; }
    unsigned int getSize() const { return size_; }
    unsigned int getCapacity() const { return capacity_; }

    // The written bytes as a byte array value.
    RelayString& toString(RelayString& out, bool withTypes) const override;

private:
    nByte* buffer_ = nullptr;
    unsigned int capacity_ = 0;
    unsigned int size_ = 0;
};

}  // namespace RelayKit::Common::Helpers
