#include "engine/graphics/renderer/ScreenshotScaler.h"

#include <algorithm>
#include <cstring>

namespace keld {

namespace {

// Sums stay below 255 x n <= 2^24 and the divisor n <= kMaxLine, for which
// (sum * (2^40 / n + 1)) >> 40 is exactly sum / n rounded down.
constexpr int kShift = 40;

inline uint8_t divide(uint64_t sum, uint64_t reciprocal) { return uint8_t((sum * reciprocal) >> kShift); }

// One line of pixels, only the first three bytes of each.
void copyLine(const uint8_t* from, int32_t pixelSize, uint8_t* to, int32_t pixels) {
    if (pixelSize == 3) {
        std::memcpy(to, from, size_t(pixels) * 3);
        return;
    }
    for (int32_t i = 0; i < pixels; ++i) {
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
        from += 4;
        to += 3;
    }
}

}  // namespace

void ScreenshotScaler::Axis::build(int32_t sourceCount, int32_t targetCount) {
    if (sourceCount == n && targetCount == m) return;
    n = sourceCount;
    m = targetCount;
    reciprocal = (uint64_t(1) << kShift) / uint64_t(n) + 1;
    spans.resize(size_t(m));
    weights.clear();
    // Source pixel i spans [i*m, (i+1)*m) and target pixel j [j*n, (j+1)*n),
    // both in m-ths of a source pixel.
    const uint64_t un = uint64_t(n);
    const uint64_t um = uint64_t(m);
    for (uint64_t j = 0; j < um; ++j) {
        const uint64_t lo = j * un;
        const uint64_t hi = lo + un;
        const uint64_t first = lo / um;
        const uint64_t last = (hi - 1) / um;
        spans[j] = {uint32_t(first), uint32_t(last - first + 1), uint32_t(weights.size())};
        for (uint64_t i = first; i <= last; ++i)
            weights.push_back(uint32_t(std::min((i + 1) * um, hi) - std::max(i * um, lo)));
    }
}

bool ScreenshotScaler::scale(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, int32_t pixelSize,
                             uint8_t* out, int32_t width, int32_t height, bool flipRows) {
    const auto inRange = [](int32_t v) { return v >= 1 && v <= kMaxLine; };
    if (!source || !out || (pixelSize != 3 && pixelSize != 4) || !inRange(sourceWidth) || !inRange(sourceHeight) ||
        !inRange(width) || !inRange(height))
        return false;
    const size_t sourceStride = size_t(sourceWidth) * size_t(pixelSize);
    const size_t rowBytes = size_t(width) * 3;
    const auto targetRow = [&](int32_t j) { return out + size_t(flipRows ? height - 1 - j : j) * rowBytes; };

    if (sourceWidth == width && sourceHeight == height) {
        for (int32_t j = 0; j < height; ++j) copyLine(source + size_t(j) * sourceStride, pixelSize, targetRow(j), width);
        return true;
    }
    across_.build(sourceWidth, width);
    down_.build(sourceHeight, height);

    // Rows: every source row scaled to the target width.
    const size_t need = rowBytes * size_t(sourceHeight);
    if (rows_.size() < need) rows_.resize(need);
    for (int32_t r = 0; r < sourceHeight; ++r) {
        const uint8_t* from = source + size_t(r) * sourceStride;
        uint8_t* to = rows_.data() + size_t(r) * rowBytes;
        if (sourceWidth == width) {
            copyLine(from, pixelSize, to, width);
        } else {
            scaleRow(from, pixelSize, to);
        }
    }
    // Columns: each target row blends the scaled rows it covers.
    if (sums_.size() < rowBytes) sums_.resize(rowBytes);
    for (int32_t j = 0; j < height; ++j) {
        if (sourceHeight == height) {
            std::memcpy(targetRow(j), rows_.data() + size_t(j) * rowBytes, rowBytes);
        } else {
            blendRows(uint32_t(j), targetRow(j), rowBytes);
        }
    }
    return true;
}

void ScreenshotScaler::scaleRow(const uint8_t* from, int32_t pixelSize, uint8_t* to) const {
    const Span* span = across_.spans.data();
    const uint32_t* weights = across_.weights.data();
    const uint64_t reciprocal = across_.reciprocal;
    const size_t step = size_t(pixelSize);
    for (int32_t j = 0; j < across_.m; ++j, ++span, to += 3) {
        const uint8_t* s = from + size_t(span->first) * step;
        if (span->count == 1) {
            to[0] = s[0];
            to[1] = s[1];
            to[2] = s[2];
            continue;
        }
        const uint32_t* w = weights + span->weight;
        uint32_t r = 0, g = 0, b = 0;
        for (uint32_t k = 0; k < span->count; ++k, s += step) {
            r += s[0] * w[k];
            g += s[1] * w[k];
            b += s[2] * w[k];
        }
        to[0] = divide(r, reciprocal);
        to[1] = divide(g, reciprocal);
        to[2] = divide(b, reciprocal);
    }
}

void ScreenshotScaler::blendRows(uint32_t targetRow, uint8_t* to, size_t rowBytes) {
    const Span& span = down_.spans[targetRow];
    const uint8_t* row = rows_.data() + size_t(span.first) * rowBytes;
    if (span.count == 1) {
        std::memcpy(to, row, rowBytes);
        return;
    }
    const uint32_t* w = down_.weights.data() + span.weight;
    uint32_t* sums = sums_.data();
    const uint32_t w0 = w[0];
    for (size_t i = 0; i < rowBytes; ++i) sums[i] = row[i] * w0;
    for (uint32_t k = 1; k < span.count; ++k) {
        row += rowBytes;
        const uint32_t wk = w[k];
        for (size_t i = 0; i < rowBytes; ++i) sums[i] += row[i] * wk;
    }
    const uint64_t reciprocal = down_.reciprocal;
    for (size_t i = 0; i < rowBytes; ++i) to[i] = divide(sums[i], reciprocal);
}

}  // namespace keld
