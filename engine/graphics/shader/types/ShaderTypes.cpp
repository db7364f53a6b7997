#include "engine/graphics/shader/types/ShaderTypes.h"

#include "engine/core/object/GlobalEvents.h"
#include "engine/graphics/objects/KdShader.h"
#include "engine/graphics/shader/types/ShaderTypeDeferredLighting.h"
#include "engine/graphics/shader/types/ShaderTypeFlat.h"
#include "engine/graphics/shader/types/ShaderTypeMega.h"

namespace keld {

ShaderStateController* shaderTypeTable[kBuiltinShaderCount] = {};

namespace {

// The instances the table points at; three of the eight places are used.
ShaderStateController* ownedTypes[kBuiltinShaderCount] = {};

void addShaderTypesListeners() {
    GlobalEvents::addEventListener(GlobalEventIds::INITIALIZE_STATICS, FunctionFunctor<>(&createShaderTypes));
    GlobalEvents::addEventListener(GlobalEventIds::RELEASE_SHADERS, FunctionFunctor<>(&releaseShaderTypes));
}

void removeShaderTypesListeners() {
    GlobalEvents::removeEventListener(GlobalEventIds::INITIALIZE_STATICS, FunctionFunctor<>(&createShaderTypes));
    GlobalEvents::removeEventListener(GlobalEventIds::RELEASE_SHADERS, FunctionFunctor<>(&releaseShaderTypes));
}

}  // namespace

INITIALIZER(addShaderTypesListeners, removeShaderTypesListeners);

ShaderStateController* shaderTypeForIndex(int index) {
    return index >= 0 && index < kBuiltinShaderCount ? shaderTypeTable[index] : nullptr;
}

void createShaderTypes() {
    if (ownedTypes[0]) return;
    auto* mega = new ShaderTypeMega();
    auto* deferred = new ShaderTypeDeferredLighting();
    auto* flat = new ShaderTypeFlat();
    ownedTypes[0] = mega;
    ownedTypes[1] = deferred;
    ownedTypes[2] = flat;
    for (int i = 0; i < kBuiltinShaderCount; ++i) shaderTypeTable[i] = mega;
    shaderTypeTable[1] = deferred;
    shaderTypeTable[5] = flat;
}

void releaseShaderTypes() {
    for (ShaderStateController*& type : ownedTypes) {
        delete type;
        type = nullptr;
    }
    for (ShaderStateController*& entry : shaderTypeTable) entry = nullptr;
    KdShader::deleteAllShaders();
}

}  // namespace keld
