#include "engine/files/KeldReadFile.h"

#include <memory>

#include "engine/files/ReadHandle.h"

namespace keld {

KeldReadFile::KeldReadFile() { failed = true; }

KeldReadFile::KeldReadFile(const std::string& name, int32_t location) {
    failed = true;
    if (!name.empty()) open(name, location);
}

KeldReadFile::~KeldReadFile() { freeBuffer(); }

void KeldReadFile::freeBuffer() {
    if (!detached) delete[] bytes;
    bytes = nullptr;
}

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
    freeBuffer();
    reset();
}

bool KeldReadFile::open(const std::string& name, int32_t location) {
    close();
    std::unique_ptr<IKeldReadFileHandle> handle(KeldReadFileHandle::open(name, location));
    if (handle && handle->isOpen() && handle->size >= 0) {
        int32_t n = handle->size;
        auto* buffer = new uint8_t[static_cast<size_t>(n) + 1];
        if (handle->read(buffer, n) == n) {
            buffer[n] = 0;
            path = name;
            bytes = buffer;
            length = n;
            allocatedSize = n + 1;
            cursor = bytes;
            failed = false;
            return true;
        }
        delete[] buffer;
    }
    reset();
    return false;
}

uint8_t* KeldReadFile::detachBuffer() {
    detached = true;
    return const_cast<uint8_t*>(bytes);
}

}  // namespace keld
