#pragma once
// The relay client's wide string: 32-bit characters (UTF-32), pooled
// memory, and a buffer grown only to the exact length appending needs.

#include <cstddef>
#include <cstdint>

#include "relay/common/ToString.h"

static_assert(sizeof(wchar_t) == 4, "relay strings hold UTF-32 characters");

namespace RelayKit::Common {

class UTF8String;
class ANSIString;

class RelayString : public ToString {
public:
    using ToString::toString;

    explicit RelayString(unsigned int minCapacity = 0);
    RelayString(const wchar_t* text);  // null: empty
    RelayString(const char* utf8);     // null: empty
    // Exactly `size` bytes of UTF-8, zero bytes included.
    RelayString(const char* utf8, unsigned int size);
    RelayString(const RelayString& other);
    ~RelayString() override;

    RelayString& operator=(const RelayString& other);
    RelayString& operator=(const wchar_t* text);
    RelayString& operator=(const char* utf8);
    RelayString& operator=(unsigned char value);
    RelayString& operator=(short value);
    RelayString& operator=(unsigned short value);
    RelayString& operator=(int value);
    RelayString& operator=(unsigned int value);
    RelayString& operator=(long long value);
    RelayString& operator=(long value) { return *this = static_cast<long long>(value); }
    RelayString& operator=(float value);
    RelayString& operator=(double value);
    RelayString& operator=(bool value);

    RelayString& operator+=(const RelayString& other);
    RelayString& operator+=(const wchar_t* text);
    RelayString& operator+=(unsigned char value);
    RelayString& operator+=(short value);
    RelayString& operator+=(unsigned short value);
    RelayString& operator+=(int value);
    RelayString& operator+=(unsigned int value);
    RelayString& operator+=(long long value);
    RelayString& operator+=(long value) { return *this += static_cast<long long>(value); }
    RelayString& operator+=(float value);
    RelayString& operator+=(double value);
    RelayString& operator+=(bool value);

    template <class T>
    RelayString operator+(const T& value) const {
        RelayString out(*this);
        out += value;
        return out;
    }

    bool operator==(const RelayString& other) const;
    bool operator!=(const RelayString& other) const { return !(*this == other); }

    const wchar_t* data() const { return buffer_; }
    unsigned int length() const { return length_; }
    unsigned int capacity() const { return capacity_; }
    // 0 out of range.
    wchar_t charAt(unsigned int index) const { return index < length_ ? buffer_[index] : 0; }

    // -1 when `from` is not below the length or nothing is found.
    int indexOf(wchar_t c, unsigned int from = 0) const;
    int indexOf(char c, unsigned int from = 0) const;  // the byte's code point
    int indexOf(const RelayString& text, unsigned int from = 0) const;
    // Searches back from `upTo` (default: the last character); -1 when
    // `upTo` is not below the length.
    int lastIndexOf(wchar_t c, unsigned int upTo = UINT32_MAX) const;
    int lastIndexOf(char c, unsigned int upTo = UINT32_MAX) const;

    // The characters from the smaller to the larger index, the larger
    // excluded; empty when the larger index exceeds the length.
    RelayString substring(unsigned int start, unsigned int end) const;
    RelayString substring(unsigned int start) const;
    // Without `count` characters from `start`; empty when fewer follow it.
    RelayString removeRange(unsigned int start, unsigned int count) const;
    // Each occurrence of `find`, left to right without overlap, replaced;
    // an empty `find` replaces nothing.
    RelayString replace(const RelayString& find, const RelayString& with) const;
    // The decimal integer at the start (0 when there is none).
    int toInteger() const;

    UTF8String toUTF8() const;
    ANSIString toASCII() const;

    RelayString typeToString() const override;
    // The text in double quotation marks.
    RelayString& toString(RelayString& out, bool withTypes) const override;

private:
    void assign(const wchar_t* text, unsigned int length);
    void append(const wchar_t* text, unsigned int length);
    void assignUtf8(const char* utf8, size_t size);

    wchar_t* buffer_;
    unsigned int capacity_ = 0;
    unsigned int length_ = 0;
};

}  // namespace RelayKit::Common
