#pragma once
// A string as UTF-8 bytes, the form strings take on the wire.

#include "relay/common/BaseCharString.h"

namespace RelayKit::Common {

class UTF8String : public BaseCharString {
public:
    UTF8String();
    explicit UTF8String(const RelayString& text);
    // Copied as they are; the length counts what they decode to.
    explicit UTF8String(const char* utf8);
    UTF8String(const char* bytes, unsigned int size);
    UTF8String(const UTF8String& other);
    UTF8String& operator=(const UTF8String& other);

    const char* data() const override { return buffer_; }
    RelayString toWide() const override;
    unsigned int byteSize() const override { return size_; }
};

}  // namespace RelayKit::Common
