#include "relay/common/CustomTypeRegistry.h"

#include "relay/common/Logger.h"

namespace RelayKit::Common {

CustomTypeRegistry& CustomTypeRegistry::instance() {
    static CustomTypeRegistry* const registry = new CustomTypeRegistry;
    return *registry;
}

bool CustomTypeRegistry::checkType(unsigned char code) const {
    if (handlers_[code]) return true;
    RELAY_LOG(defaultLogger(), DebugLevel::ERRORS, L"Custom type %d is not registered!", static_cast<int>(code));
    return false;
}

const CustomTypeHandler* CustomTypeRegistry::handler(unsigned char code) const {
    return checkType(code) ? handlers_[code] : nullptr;
}

size_t CustomTypeRegistry::instanceSize(unsigned char code) const {
    const CustomTypeHandler* h = handler(code);
    return h ? h->instanceSize() : 0;
}

void* CustomTypeRegistry::createArray(unsigned char code, size_t count) const {
    const CustomTypeHandler* h = handler(code);
    return h ? h->createArray(count) : nullptr;
}

void CustomTypeRegistry::deleteArray(unsigned char code, void* array) const {
    if (const CustomTypeHandler* h = handler(code)) h->deleteArray(array);
}

bool CustomTypeRegistry::copy(unsigned char code, const void* from, void* to) const {
    const CustomTypeHandler* h = handler(code);
    if (!h) return false;
    h->copy(from, to);
    return true;
}

bool CustomTypeRegistry::compare(unsigned char code, const void* a, const void* b) const {
    const CustomTypeHandler* h = handler(code);
    return h && h->compare(a, b);
}

size_t CustomTypeRegistry::serialize(unsigned char code, const void* instance, unsigned char* buffer) const {
    const CustomTypeHandler* h = handler(code);
    return h ? h->serialize(instance, buffer) : 0;
}

bool CustomTypeRegistry::deserialize(unsigned char code, const unsigned char* bytes, size_t size,
                                     void* instance) const {
    const CustomTypeHandler* h = handler(code);
    return h && h->deserialize(bytes, size, instance);
}

}  // namespace RelayKit::Common
