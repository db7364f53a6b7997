#include "engine/graphics/geometry/Geometry.h"

#include <algorithm>

#include "engine/graphics/geometry/VertexAttributeArray.h"

namespace keld {

namespace {

constexpr float kFramesPerSecond = 30.0f;

VertexArrayView viewOf(const VertexAttributeArray& array, const uint8_t* data) {
    VertexArrayView view;
    view.data = data;
    view.stride = array.elementSize;
    view.elementBytes = array.elementSize;
    view.floatComponents = array.componentType() == 6 ? array.componentCount() : 0;
    return view;
}

}  // namespace

Geometry::~Geometry() = default;

bool Geometry::addAttributeArray(VertexAttributeArray* array) {
    if (!array || int(arrays_.size()) >= kMaxArrays) return false;
    arrays_.push_back(array);
    if (array->semantic == VertexAttributeArray::kPositions) positionsAreFloat = array->componentType() == 6 ? 1 : 0;
    ++changeCount;
    array->setGeometry(this);
    return true;
}

void Geometry::removeAttributeArray(VertexAttributeArray* array) {
    auto it = std::find(arrays_.begin(), arrays_.end(), array);
    if (it == arrays_.end()) return;
    arrays_.erase(it);
    ++changeCount;
    array->setGeometry(nullptr);
}

bool Geometry::hasAttributeArray(const VertexAttributeArray* array) const {
    return std::find(arrays_.begin(), arrays_.end(), array) != arrays_.end();
}

VertexAttributeArray* Geometry::findSemantic(uint8_t semantic) const {
    for (VertexAttributeArray* array : arrays_) {
        if (array->semantic == semantic) return array;
    }
    return nullptr;
}

void Geometry::prefetchArrays() const {
    for (const VertexAttributeArray* array : arrays_) __builtin_prefetch(array);
}

void Geometry::prefetchArrayData() const {
    for (const VertexAttributeArray* array : arrays_) __builtin_prefetch(array->data);
}

uint32_t Geometry::vertexCount() const {
    const VertexAttributeArray* positions = findSemantic(VertexAttributeArray::kPositions);
    if (!positions && !arrays_.empty()) positions = arrays_.front();
    return positions ? uint32_t(std::max(positions->count, 0)) : 0;
}

bool Geometry::findArray(int streamId, VertexArrayView& out) const {
    if (streamId < 0 || streamId > 254) return false;
    const VertexAttributeArray* array = findSemantic(uint8_t(streamId));
    if (!array || !array->data) return false;
    out = viewOf(*array, array->data);
    return true;
}

bool Geometry::positionsAt(float time, PositionFrames& out) {
    const VertexAttributeArray* positions = findSemantic(VertexAttributeArray::kPositions);
    if (!positions || !positions->data) return false;
    out = PositionFrames();
    if (!positions->isAnimated()) {
        out.first = viewOf(*positions, positions->data);
        return true;
    }
    VertexKeyChoice keys = positions->chooseKeys(time * kFramesPerSecond);
    if (keys.block >= positions->storedBlocks() || keys.next >= positions->storedBlocks()) keys = VertexKeyChoice();
    out.first = viewOf(*positions, positions->data + keys.block * positions->blockBytes());
    if (keys.blends) {
        out.second = viewOf(*positions, positions->data + keys.next * positions->blockBytes());
        out.blend = keys.weight;
    }
    return true;
}

}  // namespace keld
