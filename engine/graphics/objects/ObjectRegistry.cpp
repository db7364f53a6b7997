#include "engine/graphics/objects/ObjectRegistry.h"

#include <cstdlib>

namespace keld {

void registryExhausted(const char* className) {
    KELD_LOG_ERROR("more than 65535 live %s objects: their 16-bit ids are used up", className);
    fatalAssert(false);
    std::abort();
}

}  // namespace keld
