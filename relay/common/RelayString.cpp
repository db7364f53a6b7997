#include "relay/common/RelayString.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "relay/common/ANSIString.h"
#include "relay/common/MemoryManagement.h"
#include "relay/common/UTF8String.h"
#include "relay/common/Utf8Codec.h"

namespace RelayKit::Common {

namespace {

wchar_t* newBuffer(unsigned int capacity) {
    auto* b = static_cast<wchar_t*>(MemoryManagement::allocate((size_t{capacity} + 1) * sizeof(wchar_t)));
    b[0] = 0;
    return b;
}

unsigned int wideLength(const wchar_t* text) { return text ? static_cast<unsigned int>(std::wcslen(text)) : 0; }

// Numbers go through swprintf into a scratch buffer just large enough for
// the widest value of their type.
template <size_t N, class T>
struct NumberText {
    wchar_t text[N];
    unsigned int length;
    NumberText(const wchar_t* format, T value) {
        const int n = std::swprintf(text, N, format, value);
        length = n > 0 ? static_cast<unsigned int>(n) : 0;
        text[length] = 0;
    }
};

}  // namespace

RelayString::RelayString(unsigned int minCapacity) : buffer_(newBuffer(minCapacity)), capacity_(minCapacity) {}

RelayString::RelayString(const wchar_t* text) : buffer_(nullptr) {
    const unsigned int n = wideLength(text);
    buffer_ = newBuffer(n);
    capacity_ = n;
    assign(text, n);
}

RelayString::RelayString(const char* utf8) : buffer_(newBuffer(0)) { assignUtf8(utf8, utf8 ? std::strlen(utf8) : 0); }

RelayString::RelayString(const char* utf8, unsigned int size) : buffer_(newBuffer(0)) {
    assignUtf8(utf8, utf8 ? size : 0);
}

RelayString::RelayString(const RelayString& other) : buffer_(newBuffer(other.length_)), capacity_(other.length_) {
    assign(other.buffer_, other.length_);
}

RelayString::~RelayString() { MemoryManagement::deallocate(buffer_); }

void RelayString::assign(const wchar_t* text, unsigned int length) {
    if (length > capacity_) {
        // `text` may lie in the old buffer: copy before releasing it.
        wchar_t* grown = newBuffer(length);
        std::wmemcpy(grown, text, length);
        MemoryManagement::deallocate(buffer_);
        buffer_ = grown;
        capacity_ = length;
    } else {
        std::wmemmove(buffer_, text, length);
    }
    length_ = length;
    buffer_[length_] = 0;
}

void RelayString::append(const wchar_t* text, unsigned int length) {
    const unsigned int total = length_ + length;
    if (total > capacity_) {
        wchar_t* grown = newBuffer(total);  // exactly the new length: no spare room
        std::wmemcpy(grown, buffer_, length_);
        std::wmemcpy(grown + length_, text, length);
        MemoryManagement::deallocate(buffer_);
        buffer_ = grown;
        capacity_ = total;
    } else {
        std::wmemmove(buffer_ + length_, text, length);
    }
    length_ = total;
    buffer_[length_] = 0;
}

void RelayString::assignUtf8(const char* utf8, size_t size) {
    if (!utf8) {
        assign(L"", 0);
        return;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8);
    const size_t count = Utf8::countCharacters(bytes, size);
    if (count > capacity_) {
        MemoryManagement::deallocate(buffer_);
        buffer_ = newBuffer(static_cast<unsigned int>(count));
        capacity_ = static_cast<unsigned int>(count);
    }
    length_ = static_cast<unsigned int>(Utf8::decode(bytes, size, buffer_));
    buffer_[length_] = 0;
}

RelayString& RelayString::operator=(const RelayString& other) {
    if (this != &other) assign(other.buffer_, other.length_);
    return *this;
}

RelayString& RelayString::operator=(const wchar_t* text) {
    assign(text ? text : L"", wideLength(text));
    return *this;
}

RelayString& RelayString::operator=(const char* utf8) {
    assignUtf8(utf8, utf8 ? std::strlen(utf8) : 0);
    return *this;
}

#define RELAY_NUMBER_FORMS(Type, Size, Format)            \
    RelayString& RelayString::operator=(Type value) {     \
        NumberText<Size, Type> t(Format, value);          \
        assign(t.text, t.length);                         \
        return *this;                                     \
    }                                                     \
    RelayString& RelayString::operator+=(Type value) {    \
        NumberText<Size, Type> t(Format, value);          \
        append(t.text, t.length);                         \
        return *this;                                     \
    }

RELAY_NUMBER_FORMS(unsigned char, 4, L"%hhu")
RELAY_NUMBER_FORMS(short, 7, L"%hd")
RELAY_NUMBER_FORMS(unsigned short, 6, L"%hu")
RELAY_NUMBER_FORMS(int, 12, L"%d")
RELAY_NUMBER_FORMS(unsigned int, 11, L"%u")
RELAY_NUMBER_FORMS(long long, 21, L"%lld")
RELAY_NUMBER_FORMS(double, 318, L"%f")
#undef RELAY_NUMBER_FORMS

RelayString& RelayString::operator=(float value) {
    NumberText<48, double> t(L"%f", value);
    assign(t.text, t.length);
    return *this;
}

RelayString& RelayString::operator+=(float value) {
    NumberText<48, double> t(L"%f", value);
    append(t.text, t.length);
    return *this;
}

RelayString& RelayString::operator=(bool value) {
    return *this = value ? L"true" : L"false";
}

RelayString& RelayString::operator+=(bool value) { return *this += value ? L"true" : L"false"; }

RelayString& RelayString::operator+=(const RelayString& other) {
    // Appending a string to itself: `append` copies before it releases.
    append(other.buffer_, other.length_);
    return *this;
}

RelayString& RelayString::operator+=(const wchar_t* text) {
    if (text) append(text, wideLength(text));
    return *this;
}

bool RelayString::operator==(const RelayString& other) const {
    return length_ == other.length_ && std::wmemcmp(buffer_, other.buffer_, length_) == 0;
}

int RelayString::indexOf(wchar_t c, unsigned int from) const {
    for (unsigned int i = from; i < length_; ++i) {
        if (buffer_[i] == c) return static_cast<int>(i);
    }
    return -1;
}

int RelayString::indexOf(char c, unsigned int from) const {
    return indexOf(static_cast<wchar_t>(static_cast<unsigned char>(c)), from);
}

int RelayString::indexOf(const RelayString& text, unsigned int from) const {
    if (from > length_ || text.length_ > length_ - from) return -1;
    for (unsigned int i = from; i + text.length_ <= length_; ++i) {
        if (std::wmemcmp(buffer_ + i, text.buffer_, text.length_) == 0) return static_cast<int>(i);
    }
    return -1;
}

int RelayString::lastIndexOf(wchar_t c, unsigned int upTo) const {
    if (length_ == 0) return -1;
    if (upTo == UINT32_MAX) upTo = length_ - 1;
    if (upTo >= length_) return -1;
    for (unsigned int i = upTo + 1; i-- > 0;) {
        if (buffer_[i] == c) return static_cast<int>(i);
    }
    return -1;
}

int RelayString::lastIndexOf(char c, unsigned int upTo) const {
    return lastIndexOf(static_cast<wchar_t>(static_cast<unsigned char>(c)), upTo);
}

RelayString RelayString::substring(unsigned int start, unsigned int end) const {
    const unsigned int low = start < end ? start : end;
    const unsigned int high = start < end ? end : start;
    RelayString out;
    if (high <= length_) out.assign(buffer_ + low, high - low);
    return out;
}

RelayString RelayString::substring(unsigned int start) const { return substring(start, length_); }

RelayString RelayString::removeRange(unsigned int start, unsigned int count) const {
    RelayString out;
    if (start > length_ || count > length_ - start) return out;
    out.assign(buffer_, start);
    out.append(buffer_ + start + count, length_ - start - count);
    return out;
}

RelayString RelayString::replace(const RelayString& find, const RelayString& with) const {
    if (find.length_ == 0) return *this;
    RelayString out;
    unsigned int at = 0;
    for (int hit; (hit = indexOf(find, at)) >= 0;) {
        out.append(buffer_ + at, static_cast<unsigned int>(hit) - at);
        out.append(with.buffer_, with.length_);
        at = static_cast<unsigned int>(hit) + find.length_;
    }
    out.append(buffer_ + at, length_ - at);
    return out;
}

int RelayString::toInteger() const {
    // strtol rather than atoi: an out-of-range number is clamped, not undefined.
    const long value = std::strtol(toASCII().data(), nullptr, 10);
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

UTF8String RelayString::toUTF8() const { return UTF8String(*this); }

ANSIString RelayString::toASCII() const { return ANSIString(*this); }

RelayString RelayString::typeToString() const { return RelayString(L"(RelayKit::Common::RelayString)"); }

RelayString& RelayString::toString(RelayString& out, bool) const {
    out += L"\"";
    out += *this;
    out += L"\"";
    return out;
}

}  // namespace RelayKit::Common
