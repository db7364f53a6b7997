#include "engine/display/InputLayerCalls.h"

namespace keld {

namespace {

InputLayerCalls& installed() {
    static InputLayerCalls calls;
    return calls;
}

}  // namespace

void setInputLayerCalls(const InputLayerCalls& calls) { installed() = calls; }

const InputLayerCalls& inputLayerCalls() { return installed(); }

}  // namespace keld
