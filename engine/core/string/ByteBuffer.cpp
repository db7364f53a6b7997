#include "engine/core/string/ByteBuffer.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "engine/core/string/Base64.h"

namespace keld {

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      length_(std::exchange(other.length_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        length_ = std::exchange(other.length_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

void ByteBuffer::release() {
    std::free(data_);
    data_ = nullptr;
    length_ = 0;
    capacity_ = 0;
}

bool ByteBuffer::reserve(int32_t n) {
    if (capacity_ >= n) return true;
    auto* grown = static_cast<uint8_t*>(std::malloc(size_t(n)));
    if (!grown) return false;
    if (length_ > 0) std::memcpy(grown, data_, size_t(length_));
    std::free(data_);
    data_ = grown;
    capacity_ = n;
    return true;
}

bool ByteBuffer::append(const void* bytes, int32_t n) {
    if (n < 0 || n > std::numeric_limits<int32_t>::max() - length_) return false;
    if (n == 0) return true;
    if (capacity_ < length_ + n && !reserve(length_ + n)) return false;
    std::memcpy(data_ + length_, bytes, size_t(n));
    length_ += n;
    return true;
}

bool ByteBuffer::appendString(std::string_view text) {
    if (text.size() >= size_t(std::numeric_limits<int32_t>::max())) return false;
    const int32_t n = int32_t(text.size()) + 1;
    if (n > std::numeric_limits<int32_t>::max() - length_) return false;
    if (capacity_ < length_ + n && !reserve(length_ + n)) return false;
    if (!text.empty()) std::memcpy(data_ + length_, text.data(), text.size());
    data_[length_ + n - 1] = 0;
    length_ += n;
    return true;
}

std::string ByteBuffer::toBase64() const {
    if (!data_ || length_ <= 0) return {};
    return base64Encode(data_, size_t(length_));
}

}  // namespace keld
