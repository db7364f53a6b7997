#include "relay/common/BaseCharString.h"

#include <cstring>

#include "relay/common/MemoryManagement.h"

namespace RelayKit::Common {

BaseCharString::~BaseCharString() { MemoryManagement::deallocate(buffer_); }

RelayString& BaseCharString::toString(RelayString& out, bool) const {
    out += toWide();
    return out;
}

void BaseCharString::setBytes(const char* bytes, unsigned int size) {
    char* fresh = static_cast<char*>(MemoryManagement::allocate(size_t{size} + 1));
    if (size) std::memcpy(fresh, bytes, size);
    fresh[size] = 0;
    MemoryManagement::deallocate(buffer_);
    buffer_ = fresh;
    size_ = size;
}

}  // namespace RelayKit::Common
