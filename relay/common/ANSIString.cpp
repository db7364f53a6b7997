#include "relay/common/ANSIString.h"

#include <cstring>

#include "relay/common/MemoryManagement.h"

namespace RelayKit::Common {

ANSIString::ANSIString() { setBytes("", 0); }

ANSIString::ANSIString(const RelayString& text) {
    auto* bytes = static_cast<char*>(MemoryManagement::allocate(size_t{text.length()} + 1));
    for (unsigned int i = 0; i < text.length(); ++i) {
        const auto c = static_cast<uint32_t>(text.data()[i]);
        bytes[i] = c < 0x80 ? static_cast<char>(c) : '?';
    }
    bytes[text.length()] = 0;
    buffer_ = bytes;
    size_ = length_ = text.length();
}

ANSIString::ANSIString(const char* text) {
    setBytes(text, text ? static_cast<unsigned int>(std::strlen(text)) : 0);
    length_ = size_;
}

ANSIString::ANSIString(const wchar_t* text) : ANSIString(RelayString(text)) {}

ANSIString::ANSIString(const ANSIString& other) : BaseCharString() {
    setBytes(other.buffer_, other.size_);
    length_ = size_;
}

ANSIString& ANSIString::operator=(const ANSIString& other) {
    if (this != &other) {
        setBytes(other.buffer_, other.size_);
        length_ = size_;
    }
    return *this;
}

RelayString ANSIString::toWide() const {
    RelayString out(size_);
    wchar_t one[2] = {0, 0};
    for (unsigned int i = 0; i < size_; ++i) {
        one[0] = static_cast<wchar_t>(static_cast<unsigned char>(buffer_[i]));
        out += one;
    }
    return out;
}

}  // namespace RelayKit::Common
