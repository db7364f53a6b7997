#pragma once
// A string as single ASCII bytes: socket addresses and number parsing.
// Characters above 0x7F become '?'; widening gives each byte its own value.

#include "relay/common/BaseCharString.h"

namespace RelayKit::Common {

class ANSIString : public BaseCharString {
public:
    ANSIString();
    explicit ANSIString(const RelayString& text);
    explicit ANSIString(const char* text);
    explicit ANSIString(const wchar_t* text);
    ANSIString(const ANSIString& other);
    ANSIString& operator=(const ANSIString& other);

    const char* data() const override { return buffer_; }
    RelayString toWide() const override;
    unsigned int byteSize() const override { return size_; }
};

}  // namespace RelayKit::Common
