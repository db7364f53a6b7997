#include "engine/core/string/FileBuffer.h"

#include <cstring>
#include <new>
#include <utility>

namespace keld {

FileBuffer FileBuffer::allocate(std::size_t size) {
    FileBuffer buffer;
    if (size > kMaxSize) return buffer;
    // kMaxSize + 1 cannot overflow size_t, so the terminating zero always fits.
    buffer.bytes_.reset(new (std::nothrow) std::uint8_t[size + 1]());
    if (buffer.bytes_) buffer.size_ = size;
    return buffer;
}

FileBuffer FileBuffer::copyOf(const void* bytes, std::size_t size) {
    FileBuffer buffer = allocate(size);
    if (buffer.bytes_ && size > 0) std::memcpy(buffer.bytes_.get(), bytes, size);
    return buffer;
}

FileBuffer::FileBuffer(FileBuffer&& other) noexcept
    : bytes_(std::move(other.bytes_)), size_(std::exchange(other.size_, 0)) {}

FileBuffer& FileBuffer::operator=(FileBuffer&& other) noexcept {
    if (this != &other) {
        bytes_ = std::move(other.bytes_);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void FileBuffer::truncate(std::size_t size) {
    if (!bytes_ || size >= size_) return;
    size_ = size;
    bytes_[size_] = 0;
}

std::unique_ptr<std::uint8_t[]> FileBuffer::release() {
    size_ = 0;
    return std::move(bytes_);
}

void FileBuffer::reset() {
    bytes_.reset();
    size_ = 0;
}

}  // namespace keld
