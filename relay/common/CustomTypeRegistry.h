#pragma once
// The table of custom value types (type code 'c'), indexed by the custom
// type code. This system registers none: every entry stays empty, so each
// lookup logs and yields nothing, and a custom value reads as null.

#include <cstddef>

#include "relay/common/RelayString.h"

namespace RelayKit::Common {

class CustomTypeHandler {
public:
    virtual ~CustomTypeHandler() = default;
    virtual size_t instanceSize() const = 0;
    virtual void* createArray(size_t count) const = 0;
    virtual void deleteArray(void* array) const = 0;
    virtual void copy(const void* from, void* to) const = 0;
    virtual bool compare(const void* a, const void* b) const = 0;
    // With no buffer: the bytes it would write.
    virtual size_t serialize(const void* instance, unsigned char* buffer) const = 0;
    virtual bool deserialize(const unsigned char* bytes, size_t size, void* instance) const = 0;
    virtual RelayString typeToString() const = 0;
    virtual RelayString& toString(const void* instance, RelayString& out, bool withTypes) const = 0;
};

class CustomTypeRegistry {
public:
    static constexpr int kEntries = 256;

    static CustomTypeRegistry& instance();

    // Whether the entry is filled; logs at level 1 when it is not.
    bool checkType(unsigned char code) const;

    size_t instanceSize(unsigned char code) const;
    void* createArray(unsigned char code, size_t count) const;
    void deleteArray(unsigned char code, void* array) const;
    bool copy(unsigned char code, const void* from, void* to) const;
    bool compare(unsigned char code, const void* a, const void* b) const;
    size_t serialize(unsigned char code, const void* instance, unsigned char* buffer) const;
    bool deserialize(unsigned char code, const unsigned char* bytes, size_t size, void* instance) const;
    const CustomTypeHandler* handler(unsigned char code) const;

private:
    const CustomTypeHandler* handlers_[kEntries] = {};
};

}  // namespace RelayKit::Common
