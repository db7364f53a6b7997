#include "relay/common/UTF8String.h"

#include <cstring>

#include "relay/common/MemoryManagement.h"
#include "relay/common/Utf8Codec.h"

namespace RelayKit::Common {

UTF8String::UTF8String() { setBytes("", 0); }

UTF8String::UTF8String(const RelayString& text) {
    const size_t size = Utf8::encodedSize(text.data(), text.length());
    auto* bytes = static_cast<unsigned char*>(MemoryManagement::allocate(size + 1));
    size_t at = 0;
    for (unsigned int i = 0; i < text.length(); ++i) at += Utf8::encodeOne(text.data()[i], bytes + at);
    bytes[at] = 0;
    buffer_ = reinterpret_cast<char*>(bytes);
    size_ = static_cast<unsigned int>(size);
    length_ = text.length();
}

UTF8String::UTF8String(const char* utf8) : UTF8String(utf8, utf8 ? static_cast<unsigned int>(std::strlen(utf8)) : 0) {}

UTF8String::UTF8String(const char* bytes, unsigned int size) {
    setBytes(bytes, bytes ? size : 0);
    length_ = static_cast<unsigned int>(
        Utf8::countCharacters(reinterpret_cast<const unsigned char*>(buffer_), size_));
}

UTF8String::UTF8String(const UTF8String& other) : BaseCharString() {
    setBytes(other.buffer_, other.size_);
    length_ = other.length_;
}

UTF8String& UTF8String::operator=(const UTF8String& other) {
    if (this != &other) {
        setBytes(other.buffer_, other.size_);
        length_ = other.length_;
    }
    return *this;
}

RelayString UTF8String::toWide() const {
    return RelayString(buffer_, size_);
}

}  // namespace RelayKit::Common
