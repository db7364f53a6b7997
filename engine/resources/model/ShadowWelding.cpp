#include "engine/resources/model/ShadowWelding.h"

#include <cstddef>
#include <unordered_map>

namespace keld {

namespace {

uint64_t positionKey(const int16_t* p) {
    return uint64_t(uint16_t(p[0])) | (uint64_t(uint16_t(p[1])) << 16) | (uint64_t(uint16_t(p[2])) << 32);
}

void start(int32_t vertexCount, WeldedVertices& out) {
    out.weldedOf.assign(std::size_t(vertexCount > 0 ? vertexCount : 0), 0);
    out.firstSource.clear();
}

}  // namespace

void weldPositions(const int16_t* positions, int32_t vertexCount, WeldedVertices& out) {
    start(vertexCount, out);
    std::unordered_map<uint64_t, uint32_t> seen;
    seen.reserve(std::size_t(out.weldedOf.size()));
    for (int32_t v = 0; v < vertexCount; ++v) {
        const auto [it, added] = seen.try_emplace(positionKey(positions + 3 * v), uint32_t(out.firstSource.size()));
        if (added) out.firstSource.push_back(v);
        out.weldedOf[std::size_t(v)] = it->second;
    }
}

void weldPositionsLinear(const int16_t* positions, int32_t vertexCount, WeldedVertices& out) {
    start(vertexCount, out);
    for (int32_t v = 0; v < vertexCount; ++v) {
        const int16_t* p = positions + 3 * v;
        std::size_t w = 0;
        for (; w < out.firstSource.size(); ++w) {
            const int16_t* q = positions + 3 * out.firstSource[w];
            if (p[0] == q[0] && p[1] == q[1] && p[2] == q[2]) break;
        }
        if (w == out.firstSource.size()) out.firstSource.push_back(v);
        out.weldedOf[std::size_t(v)] = uint32_t(w);
    }
}

}  // namespace keld
