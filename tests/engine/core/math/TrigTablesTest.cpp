#include "engine/core/math/TrigTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace keld {
namespace {

// Distance in representable floats between two finite floats.
int64_t floatUlps(float a, float b) {
    auto key = [](float f) {
        int32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        return bits < 0 ? int64_t{INT32_MIN} - bits : int64_t{bits};
    };
    const int64_t d = key(a) - key(b);
    return d < 0 ? -d : d;
}

uint64_t fnv1a(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i) {
        h ^= bytes[i];
        h *= 1099511628211ull;
    }
    return h;
}

// Lockstep peers must hold the same bits. These sums were taken from builds at
// -O0, -O2 and -O3 -mavx2 with g++ and with clang; a change means a build
// setting or an edit altered simulation results.
TEST(TrigTablesTest, TablesHaveFixedContents) {
    EXPECT_EQ(fnv1a(sinCosTable(), sizeof(SinCos) * kSinCosEntries), 0xd355173fa70d64caull);
    EXPECT_EQ(fnv1a(asinTable(), sizeof(float) * kArcEntries), 0x59f2f77fe63b79ddull);
    EXPECT_EQ(fnv1a(atanTable(), sizeof(float) * kArcEntries), 0xbbc4a39e5aeca859ull);
}

TEST(TrigTablesTest, AngleIndexing) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float degrees;
        int index;
    } cases[] = {
        {0.0f, 0},         {90.0f, 8192},      {-90.0f, 24576},   {180.0f, 16384},
        {-180.0f, 16384},  {270.0f, 24576},    {360.0f, 0},       {450.0f, 8192},
        {-0.0f, 32768},    {-360.0f, 32768},   {-720.0f, 32768},  {359.99f, 32767},
        {0.005f, 0},       {0.011f, 1},        {std::nanf(""), 0}, {inf, 0},
        {-inf, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sinCosIndex(c.degrees), c.index) << c.degrees;
    }
}

TEST(TrigTablesTest, SineTableMatchesReference) {
    const SinCos* table = sinCosTable();
    EXPECT_EQ(table[kSinCosSteps].cos, table[0].cos);
    EXPECT_EQ(table[kSinCosSteps].sin, table[0].sin);
    // Quarter turns are exact, without the tiny residue of a rounded pi.
    const struct {
        int index;
        float cos, sin;
    } exact[] = {{0, 1, 0}, {8192, 0, 1}, {16384, -1, 0}, {24576, 0, -1}};
    for (const auto& e : exact) {
        EXPECT_EQ(table[e.index].cos, e.cos) << e.index;
        EXPECT_EQ(table[e.index].sin, e.sin) << e.index;
        EXPECT_FALSE(std::signbit(table[e.index].cos) && table[e.index].cos == 0.0f);
    }
    int64_t worst = 0;
    for (int i = 0; i < kSinCosSteps; ++i) {
        const double angle = static_cast<double>(i) * (2.0 * kPi / kSinCosSteps);
        const float refCos = static_cast<float>(std::cos(angle));
        const float refSin = static_cast<float>(std::sin(angle));
        // Near zero crossings libm carries the error of a rounded pi; compare absolutely there.
        if (std::fabs(refCos) > 1e-6f) worst = std::max(worst, floatUlps(table[i].cos, refCos));
        else EXPECT_NEAR(table[i].cos, refCos, 1e-6f) << i;
        if (std::fabs(refSin) > 1e-6f) worst = std::max(worst, floatUlps(table[i].sin, refSin));
        else EXPECT_NEAR(table[i].sin, refSin, 1e-6f) << i;
    }
    EXPECT_LE(worst, 1);
}

TEST(TrigTablesTest, ArcTablesMatchReference) {
    const float* asinT = asinTable();
    const float* atanT = atanTable();
    int64_t worst = 0;
    for (int i = 0; i < kArcSteps; ++i) {
        const float ratio = static_cast<float>(i) / 4096.0f;
        worst = std::max(worst, floatUlps(asinT[i], static_cast<float>(std::asin(static_cast<double>(ratio)))));
        worst = std::max(worst, floatUlps(atanT[i], static_cast<float>(std::atan(static_cast<double>(ratio)))));
    }
    EXPECT_LE(worst, 1);
    EXPECT_EQ(asinT[0], 0.0f);
    EXPECT_EQ(atanT[0], 0.0f);
    EXPECT_EQ(asinT[kArcSteps], static_cast<float>(std::asin(1.0)));
    EXPECT_EQ(atanT[kArcSteps], static_cast<float>(std::atan(1.0)));
}

TEST(TrigTablesTest, PortableFunctionsAgreeWithLibm) {
    for (double x = -20.0; x <= 20.0; x += 0.0137) {
        EXPECT_NEAR(portableSin(x), std::sin(x), 1e-15) << x;
        EXPECT_NEAR(portableCos(x), std::cos(x), 1e-15) << x;
        EXPECT_NEAR(portableAtan(x), std::atan(x), 1e-15) << x;
    }
    for (double x = -1.0; x <= 1.0; x += 0.00093) {
        EXPECT_NEAR(portableAsin(x), std::asin(x), 2e-15) << x;
        EXPECT_NEAR(portableAcos(x), std::acos(x), 2e-15) << x;
    }
    const struct {
        double x, asin, acos;
    } edges[] = {{1.0, kPi / 2, 0.0}, {-1.0, -kPi / 2, kPi}, {0.0, 0.0, kPi / 2}, {2.0, kPi / 2, 0.0}, {-3.0, -kPi / 2, kPi}};
    for (const auto& e : edges) {
        EXPECT_DOUBLE_EQ(portableAsin(e.x), e.asin) << e.x;
        EXPECT_DOUBLE_EQ(portableAcos(e.x), e.acos) << e.x;
    }
    EXPECT_DOUBLE_EQ(portableAtan(std::numeric_limits<double>::infinity()), kPi / 2);
    EXPECT_TRUE(std::isnan(portableSin(std::nan(""))));
    EXPECT_TRUE(std::isnan(portableAsin(std::nan(""))));
}

}  // namespace
}  // namespace keld
