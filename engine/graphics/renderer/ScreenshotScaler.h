#pragma once
// Scales a read-back image to a screenshot's size: RGB out, rows top-down,
// rows first and then columns through one kept intermediate image. Along each
// axis a target pixel averages the source pixels its interval covers, each
// weighted by the part it covers (a box filter when shrinking, a repeat with a
// blended seam when enlarging), truncated to a byte. The average is computed
// in integers, so a flat colour stays exactly that colour at every scale.
// The tables and buffers are kept: the same sizes again allocate nothing.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace keld {

class ScreenshotScaler {
public:
    // Longest line either side of a scale: above it the integer averages
    // could overflow their exact range.
    static constexpr int32_t kMaxLine = 65535;

    // Scales sourceWidth x sourceHeight pixels of pixelSize bytes (3 or 4,
    // only the first three used; rows sourceWidth x pixelSize bytes apart)
    // into width x height x 3 bytes at `out`. With flipRows the source rows
    // run bottom-up. False (nothing written) for a size outside 1..kMaxLine
    // or another pixel size.
    bool scale(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, int32_t pixelSize, uint8_t* out,
               int32_t width, int32_t height, bool flipRows);

private:
    // What one target pixel of an axis reads: `count` source pixels from
    // `first`, their weights from `weight` in the weight table.
    struct Span {
        uint32_t first;
        uint32_t count;
        uint32_t weight;
    };
    // The spans of an axis of n source pixels scaled to m; every span's
    // weights add up to n, and (sum * reciprocal) >> kShift divides by it.
    struct Axis {
        int32_t n = 0;
        int32_t m = 0;
        uint64_t reciprocal = 0;
        std::vector<Span> spans;
        std::vector<uint32_t> weights;
        void build(int32_t sourceCount, int32_t targetCount);
    };

    void scaleRow(const uint8_t* from, int32_t pixelSize, uint8_t* to) const;
    void blendRows(uint32_t targetRow, uint8_t* to, size_t rowBytes);

    Axis across_;
    Axis down_;
    std::vector<uint8_t> rows_;   // width x 3 x sourceHeight
    std::vector<uint32_t> sums_;  // width x 3
};

}  // namespace keld
