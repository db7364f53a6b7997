#include "engine/files/KeldReadFile.h"

#include <cstdint>

#include <new>

#include "engine/files/ReadHandle.h"

namespace keld {

KeldReadFile::KeldReadFile() { failed = true; }

KeldReadFile::KeldReadFile(const std::string& name, int32_t location) {
    failed = true;
    if (!name.empty()) open(name, location);
}

KeldReadFile::~KeldReadFile() = default;

void KeldReadFile::reset() {
    path.clear();
    failed = true;
    length = 0;
    allocatedSize = 0;
    bytes = nullptr;
    cursor = nullptr;
    detached = false;
}

void KeldReadFile::close() {
    buffer_.reset();
    reset();
}

bool KeldReadFile::open(const std::string& name, int32_t location) {
    close();
    std::unique_ptr<IKeldReadFileHandle> handle(KeldReadFileHandle::open(name, location));
    // The trailing zero byte must fit the int32 allocated size.
    if (handle && handle->isOpen() && handle->size >= 0 && handle->size < INT32_MAX) {
        int32_t n = handle->size;
        buffer_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(n) + 1]);
        if (buffer_ && handle->read(buffer_.get(), n) == n) {
            buffer_[n] = 0;
            path = name;
            bytes = buffer_.get();
            length = n;
            allocatedSize = n + 1;
            cursor = bytes;
            failed = false;
            return true;
        }
        buffer_.reset();
    }
    reset();
    return false;
}

uint8_t* KeldReadFile::detachBuffer() {
    detached = true;
    return buffer_.release();
}

}  // namespace keld
