#include "engine/graphics/queues/VertexAppend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/graphics/providers/VertexSource.h"

namespace keld {

namespace {

constexpr float kVertexAppendIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

int8_t packComponent(float n) {
    const float v = (n * 255.0f - 1.0f) * 0.5f;
    // Held in range (NaN as -128) before the conversion, which is then defined.
    const float held = v >= 127.0f ? 127.0f : (v > -128.0f ? v : -128.0f);
    return static_cast<int8_t>(held);
}

float unpackComponent(int8_t b) { return (float(b) * 2.0f + 1.0f) / 255.0f; }

// The matrix that turns normals: the inverse-transpose of the upper 3 x 3
// (the cofactors over the determinant), row-major.
void normalMatrix(const float* m, float out[9]) {
    const float a = m[0], b = m[4], c = m[8];
    const float d = m[1], e = m[5], f = m[9];
    const float g = m[2], h = m[6], i = m[10];
    float cof[9] = {e * i - f * h, f * g - d * i, d * h - e * g, c * h - b * i, a * i - c * g,
                    b * g - a * h, b * f - c * e, c * d - a * f, a * e - b * d};
    const float det = a * cof[0] + b * cof[1] + c * cof[2];
    const float scale = det != 0.0f ? 1.0f / det : 1.0f;
    for (int k = 0; k < 9; ++k) out[k] = cof[k] * scale;
}

uint32_t rotateAndPack(const float nm[9], float x, float y, float z) {
    float rx = nm[0] * x + nm[1] * y + nm[2] * z;
    float ry = nm[3] * x + nm[4] * y + nm[5] * z;
    float rz = nm[6] * x + nm[7] * y + nm[8] * z;
    const float length = std::sqrt(rx * rx + ry * ry + rz * rz);
    if (length > 0.0f) {
        const float inverse = 1.0f / length;
        rx *= inverse;
        ry *= inverse;
        rz *= inverse;
    }
    return packNormal(rx, ry, rz);
}

// One frame's positions: two or three floats a vertex (z = 0 for two).
template <int Components>
inline void loadPosition(const uint8_t* p, float out[3]) {
    std::memcpy(out, p, Components * sizeof(float));
    if constexpr (Components == 2) out[2] = 0.0f;
}

template <int Components, bool Blend, bool Transform>
void writePositionsAs(const PositionFrames& frames, uint32_t n, const float* m, uint8_t* cursor) {
    const uint8_t* a = frames.first.data;
    const uint8_t* b = frames.second.data;
    const uint32_t strideA = frames.first.stride;
    const uint32_t strideB = frames.second.stride;
    const float t = frames.blend;
    // Locals: the writes through the byte cursor could alias the matrix.
    float w[12] = {};
    if constexpr (Transform) {
        for (int k = 0; k < 3; ++k) {
            w[k] = m[k];
            w[3 + k] = m[4 + k];
            w[6 + k] = m[8 + k];
            w[9 + k] = m[12 + k];
        }
    }
    for (uint32_t v = 0; v < n; ++v) {
        float p[3];
        loadPosition<Components>(a + size_t(v) * strideA, p);
        if constexpr (Blend) {
            float q[3];
            loadPosition<Components>(b + size_t(v) * strideB, q);
            for (int k = 0; k < 3; ++k) p[k] += (q[k] - p[k]) * t;
        }
        float out[3];
        if constexpr (Transform) {
            out[0] = w[0] * p[0] + w[3] * p[1] + w[6] * p[2] + w[9];
            out[1] = w[1] * p[0] + w[4] * p[1] + w[7] * p[2] + w[10];
            out[2] = w[2] * p[0] + w[5] * p[1] + w[8] * p[2] + w[11];
        } else {
            std::memcpy(out, p, sizeof out);
        }
        std::memcpy(cursor + size_t(v) * 12, out, sizeof out);
    }
}

template <int Components>
void writePositionsWith(const PositionFrames& frames, uint32_t n, const float* m, uint8_t* cursor) {
    const bool blend = frames.second.data && frames.blend != 0.0f;
    if (blend && m) writePositionsAs<Components, true, true>(frames, n, m, cursor);
    else if (blend) writePositionsAs<Components, true, false>(frames, n, m, cursor);
    else if (m) writePositionsAs<Components, false, true>(frames, n, m, cursor);
    else writePositionsAs<Components, false, false>(frames, n, m, cursor);
}

void writePositions(const PositionFrames& frames, uint32_t n, const VertexAppendContext& context, uint8_t* cursor) {
    const float* m = context.worldSpace || !context.worldMatrix ? nullptr : context.worldMatrix;
    const bool twoD = frames.first.floatComponents == 2 && (!frames.second.data || frames.second.floatComponents == 2);
    if (twoD) writePositionsWith<2>(frames, n, m, cursor);
    else writePositionsWith<3>(frames, n, m, cursor);
}

void writeDirections(const VertexArrayView& view, uint32_t n, const float matrix[9], uint8_t* cursor) {
    float nm[9];  // a local copy: the byte cursor could alias the caller's
    std::memcpy(nm, matrix, sizeof nm);
    if (view.floatComponents >= 3) {
        for (uint32_t v = 0; v < n; ++v) {
            float d[3];
            std::memcpy(d, view.data + size_t(v) * view.stride, sizeof d);
            const uint32_t packed = rotateAndPack(nm, d[0], d[1], d[2]);
            std::memcpy(cursor + size_t(v) * 4, &packed, 4);
        }
        return;
    }
    for (uint32_t v = 0; v < n; ++v) {
        int8_t b[3];
        std::memcpy(b, view.data + size_t(v) * view.stride, sizeof b);
        const uint32_t packed = rotateAndPack(nm, unpackComponent(b[0]), unpackComponent(b[1]), unpackComponent(b[2]));
        std::memcpy(cursor + size_t(v) * 4, &packed, 4);
    }
}

void fillRepeated(uint8_t* cursor, uint32_t n, uint32_t value) {
    for (uint32_t v = 0; v < n; ++v) std::memcpy(cursor + size_t(v) * 4, &value, 4);
}

}  // namespace

uint32_t packNormal(float x, float y, float z) {
    const uint8_t bytes[4] = {uint8_t(packComponent(x)), uint8_t(packComponent(y)), uint8_t(packComponent(z)), 0};
    uint32_t packed;
    std::memcpy(&packed, bytes, 4);
    return packed;
}

uint32_t appendVertices(VertexSource& geometry, VertexStream* streams, int streamCount,
                        const VertexAppendContext& context) {
    const uint32_t n = geometry.vertexCount();
    // The normal matrix only for programs that read directions.
    float nm[9];
    bool haveNormalMatrix = false;
    auto normals = [&]() -> const float* {
        if (!haveNormalMatrix) {
            normalMatrix(context.worldSpace || !context.worldMatrix ? kVertexAppendIdentity : context.worldMatrix, nm);
            haveNormalMatrix = true;
        }
        return nm;
    };
    for (int s = 0; s < streamCount; ++s) {
        VertexStream& stream = streams[s];
        if (!stream.cursor) continue;
        VertexArrayView view;
        switch (stream.id) {
            case kStreamPosition: {
                PositionFrames frames;
                if (geometry.positionsAt(context.animationTime, frames) && frames.first.data) {
                    writePositions(frames, n, context, stream.cursor);
                } else {
                    std::memset(stream.cursor, 0, size_t(n) * 12);
                }
                stream.cursor += size_t(n) * 12;
                break;
            }
            case kStreamNormal:
            case kStreamTangent:
            case kStreamBinormal:
                if (geometry.findArray(stream.id, view) && view.data) {
                    writeDirections(view, n, normals(), stream.cursor);
                } else if (stream.id == kStreamNormal) {
                    fillRepeated(stream.cursor, n, rotateAndPack(normals(), 0.0f, 1.0f, 0.0f));
                } else {
                    std::memset(stream.cursor, 0, size_t(n) * 4);
                }
                stream.cursor += size_t(n) * 4;
                break;
            case kStreamColor: {
                const bool found = geometry.findArray(kStreamColor, view) && view.data;
                if (found && !context.tinted && view.stride == 4) {
                    std::memcpy(stream.cursor, view.data, size_t(n) * 4);
                } else if (found && context.tinted) {
                    const uint8_t* tint = context.tint;
                    for (uint32_t v = 0; v < n; ++v) {
                        const uint8_t* c = view.data + size_t(v) * view.stride;
                        uint8_t* out = stream.cursor + size_t(v) * 4;
                        for (int k = 0; k < 4; ++k) out[k] = uint8_t((uint32_t(c[k]) * tint[k]) >> 8);
                    }
                } else if (found) {
                    for (uint32_t v = 0; v < n; ++v) {
                        std::memcpy(stream.cursor + size_t(v) * 4, view.data + size_t(v) * view.stride, 4);
                    }
                } else {
                    const uint32_t rgba = context.materialColor;
                    const uint8_t bytes[4] = {uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8),
                                              uint8_t(rgba)};
                    uint32_t value;
                    std::memcpy(&value, bytes, 4);
                    fillRepeated(stream.cursor, n, value);
                }
                stream.cursor += size_t(n) * 4;
                break;
            }
            default: {
                const uint32_t bytes = stream.bytesPerVertex;
                const bool found = geometry.findArray(stream.id, view) && view.data;
                if (found && view.stride == bytes && view.elementBytes >= bytes) {
                    std::memcpy(stream.cursor, view.data, size_t(n) * bytes);  // packed alike: one copy
                } else if (found) {
                    const uint32_t copied = std::min(bytes, view.elementBytes);
                    for (uint32_t v = 0; v < n; ++v) {
                        uint8_t* out = stream.cursor + size_t(v) * bytes;
                        std::memcpy(out, view.data + size_t(v) * view.stride, copied);
                        if (copied < bytes) std::memset(out + copied, 0, bytes - copied);
                    }
                } else {
                    std::memset(stream.cursor, 0, size_t(n) * bytes);
                }
                stream.cursor += size_t(n) * bytes;
                break;
            }
        }
    }
    return n;
}

bool spriteQuadStreams(const VertexStream* streams, int streamCount) {
    for (int s = 0; s < streamCount; ++s) {
        const VertexStream& stream = streams[s];
        const bool known = (stream.id == kStreamPosition && stream.bytesPerVertex == 12) ||
                           (stream.id == kStreamColor && stream.bytesPerVertex == 4) ||
                           (stream.id == kStreamDiffuseUv && stream.bytesPerVertex == 8);
        if (!known) return false;
    }
    return true;
}

void appendSpriteQuads(const SpriteQuad* quads, uint32_t count, VertexStream* streams, int streamCount,
                       VertexBatch& batch) {
    for (int s = 0; s < streamCount; ++s) {
        VertexStream& stream = streams[s];
        uint8_t* out = stream.cursor;
        if (!out) continue;
        switch (stream.id) {
            case kStreamPosition:
                for (uint32_t q = 0; q < count; ++q) {
                    const SpriteQuad& quad = quads[q];
                    const float xs[4] = {0.0f, 0.0f, quad.width, quad.width};
                    const float ys[4] = {quad.height, 0.0f, quad.height, 0.0f};
                    float p[12];
                    for (int v = 0; v < 4; ++v) {
                        for (int k = 0; k < 3; ++k)
                            p[v * 3 + k] = quad.axisX[k] * xs[v] + quad.axisY[k] * ys[v] + quad.origin[k];
                    }
                    std::memcpy(out + size_t(q) * 48, p, sizeof p);
                }
                break;
            case kStreamColor:
                for (uint32_t q = 0; q < count; ++q) {
                    const uint32_t rgba = quads[q].color;
                    const uint8_t bytes[4] = {uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8),
                                              uint8_t(rgba)};
                    uint32_t value;
                    std::memcpy(&value, bytes, 4);
                    fillRepeated(out + size_t(q) * 16, 4, value);
                }
                break;
            case kStreamDiffuseUv:
                for (uint32_t q = 0; q < count; ++q) {
                    const SpriteQuad& quad = quads[q];
                    const float uv[8] = {quad.left, quad.top, quad.left, quad.bottom,
                                         quad.right, quad.top, quad.right, quad.bottom};
                    std::memcpy(out + size_t(q) * 32, uv, sizeof uv);
                }
                break;
            default:
                break;
        }
        stream.cursor = out + size_t(count) * 4 * stream.bytesPerVertex;
    }
    uint8_t* cursor = batch.indexCursor;
    uint32_t base = batch.vertexBase;
    for (uint32_t q = 0; q < count; ++q, base += 4) {
        uint16_t indices[6];
        for (int k = 0; k < 6; ++k) indices[k] = uint16_t(kSpriteQuadIndices[k] + base);
        std::memcpy(cursor, indices, sizeof indices);
        cursor += sizeof indices;
    }
    batch.indexCursor = cursor;
    batch.vertexBase = base;
}

void appendIndices(VertexBatch& batch, const uint16_t* indices, uint32_t triangleCount, bool flip) {
    const uint32_t base = batch.vertexBase;
    uint8_t* cursor = batch.indexCursor;
    for (uint32_t t = 0; t < triangleCount; ++t) {
        const uint16_t* tri = indices + size_t(t) * 3;
        uint16_t out[3];
        if (flip) {
            out[0] = uint16_t(tri[2] + base);
            out[1] = uint16_t(tri[1] + base);
            out[2] = uint16_t(tri[0] + base);
        } else {
            out[0] = uint16_t(tri[0] + base);
            out[1] = uint16_t(tri[1] + base);
            out[2] = uint16_t(tri[2] + base);
        }
        std::memcpy(cursor, out, sizeof out);
        cursor += sizeof out;
    }
    batch.indexCursor = cursor;
}

}  // namespace keld
