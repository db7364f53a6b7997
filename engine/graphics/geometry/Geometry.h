#pragma once
// The attribute arrays one mesh draws with, in the order they were added,
// and a change counter that tells render records when their attribute
// layout must be rebuilt. The arrays are not owned: their creator deletes
// them; each keeps a weak link back to the geometry that lists it. The
// renderer's batch writer reads a geometry as a VertexSource.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/object/Reference.h"
#include "engine/graphics/providers/VertexSource.h"

namespace keld {

class VertexAttributeArray;

class Geometry : public ReferenceObject, public VertexSource {
public:
    // A signed byte counts the arrays.
    static constexpr int kMaxArrays = 127;

    Geometry() = default;
    // Frees the list only; the arrays' owner links are nulled.
    ~Geometry() override;
    Geometry(const Geometry&) = delete;
    Geometry& operator=(const Geometry&) = delete;

    // Lists the array (no duplicate check) and links it here; an array of
    // positions decides positionsAreFloat. False when 127 arrays are listed.
    bool addAttributeArray(VertexAttributeArray* array);
    // Unlists the array; nothing when it is not listed.
    void removeAttributeArray(VertexAttributeArray* array);
    bool hasAttributeArray(const VertexAttributeArray* array) const;
    // The first listed array of a semantic, or null.
    VertexAttributeArray* findSemantic(uint8_t semantic) const;
    int arrayCount() const { return int(arrays_.size()); }
    VertexAttributeArray* array(int index) const { return arrays_[size_t(index)]; }

    // --- VertexSource (semantics are stream ids) ---------------------------
    uint32_t vertexCount() const override;
    bool findArray(int streamId, VertexArrayView& out) const override;
    // Positions at `time` seconds of a vertex animation (30 frames a second).
    bool positionsAt(float time, PositionFrames& out) override;

    // Loads ahead of a batch write, one hop at a time: the list of arrays,
    // then (once the list is in) the arrays, then (once they are in) the
    // first line of each array's data. Each step reads only what the one
    // before loaded.
    void prefetchArrayList() const { __builtin_prefetch(arrays_.data()); }
    void prefetchArrays() const;
    void prefetchArrayData() const;

    int32_t changeCount = 0;
    uint8_t cullBackFaces = 0;
    uint8_t positionsAreFloat = 0;

private:
    std::vector<VertexAttributeArray*> arrays_;
};

}  // namespace keld
