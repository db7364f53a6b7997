#include "engine/core/math/TrigTables.h"

#include <cmath>

namespace keld {
namespace {

// sin and cos of |x| <= pi/4 by their Taylor series, summed term by term in a
// fixed order. 14 terms leave a truncation error far below one double ulp.
double sinSeries(double x) {
    const double x2 = x * x;
    double term = x;
    double sum = x;
    for (int k = 1; k <= 14; ++k) {
        term = -term * x2 / static_cast<double>((2 * k) * (2 * k + 1));
        sum += term;
    }
    return sum;
}

double cosSeries(double x) {
    const double x2 = x * x;
    double term = 1.0;
    double sum = 1.0;
    for (int k = 1; k <= 14; ++k) {
        term = -term * x2 / static_cast<double>((2 * k - 1) * (2 * k));
        sum += term;
    }
    return sum;
}

// atan of |x| <= 0.2 by its series; 20 terms reach far below one double ulp.
double atanSeries(double x) {
    const double x2 = x * x;
    double power = x;
    double sum = x;
    for (int k = 1; k <= 20; ++k) {
        power = -power * x2;
        sum += power / static_cast<double>(2 * k + 1);
    }
    return sum;
}

// Sine and cosine of `step` steps of a quarter turn split into `quarter` steps,
// with 0 <= step <= quarter: exact reduction, no rounding of the angle.
void quarterSinCos(int step, int quarter, double& s, double& c) {
    const double stepAngle = (kPi / 2.0) / static_cast<double>(quarter);
    if (2 * step <= quarter) {
        const double x = static_cast<double>(step) * stepAngle;
        s = sinSeries(x);
        c = cosSeries(x);
    } else {
        const double x = static_cast<double>(quarter - step) * stepAngle;
        s = cosSeries(x);
        c = sinSeries(x);
    }
}

float toFloatNoNegativeZero(double v) {
    const float f = static_cast<float>(v);
    return f == 0.0f ? 0.0f : f;
}

struct Tables {
    SinCos sinCos[kSinCosEntries];
    float asin[kArcEntries];
    float atan[kArcEntries];

    Tables() {
        constexpr int quarter = kSinCosSteps / 4;
        for (int i = 0; i < kSinCosSteps; ++i) {
            double s = 0.0;
            double c = 0.0;
            quarterSinCos(i % quarter, quarter, s, c);
            double cosValue = c;
            double sinValue = s;
            switch (i / quarter) {
                case 1: cosValue = -s; sinValue = c; break;
                case 2: cosValue = -c; sinValue = -s; break;
                case 3: cosValue = s; sinValue = -c; break;
                default: break;
            }
            sinCos[i] = {toFloatNoNegativeZero(cosValue), toFloatNoNegativeZero(sinValue)};
        }
        sinCos[kSinCosSteps] = sinCos[0];

        for (int i = 0; i < kArcSteps; ++i) {
            const float ratio = static_cast<float>(i) / static_cast<float>(kArcSteps);
            asin[i] = static_cast<float>(portableAsin(ratio));
            atan[i] = static_cast<float>(portableAtan(ratio));
        }
        asin[kArcSteps] = static_cast<float>(portableAsin(1.0));
        atan[kArcSteps] = static_cast<float>(portableAtan(1.0));
    }
};

const Tables& tables() {
    static const Tables* instance = new Tables();
    return *instance;
}

}  // namespace

const SinCos* sinCosTable() { return tables().sinCos; }
const float* asinTable() { return tables().asin; }
const float* atanTable() { return tables().atan; }
void initTrigTables() { (void)tables(); }

namespace {

// pi/2 split so that n * kHalfPiHigh is exact for |n| < 2^20.
constexpr double kHalfPiHigh = 1.57079632673412561417e+00;
constexpr double kHalfPiLow = 6.07710050650619224932e-11;

// Reduces x to r in about [-pi/4, pi/4] and the quarter-turn count mod 4.
// Accurate for |x| up to about 1e6 radians.
double reduceQuarter(double x, int& quadrant) {
    const double n = std::nearbyint(x * (2.0 / kPi));
    const double r = (x - n * kHalfPiHigh) - n * kHalfPiLow;
    const long long whole = static_cast<long long>(std::fmod(n, 4.0));
    quadrant = static_cast<int>((whole + 4) % 4);
    return r;
}

}  // namespace

double portableSin(double radians) {
    if (!std::isfinite(radians) || std::fabs(radians) > 1.0e15) return std::nan("");
    int quadrant = 0;
    const double r = reduceQuarter(radians, quadrant);
    switch (quadrant) {
        case 0: return sinSeries(r);
        case 1: return cosSeries(r);
        case 2: return -sinSeries(r);
        default: return -cosSeries(r);
    }
}

double portableCos(double radians) {
    if (!std::isfinite(radians) || std::fabs(radians) > 1.0e15) return std::nan("");
    int quadrant = 0;
    const double r = reduceQuarter(radians, quadrant);
    switch (quadrant) {
        case 0: return cosSeries(r);
        case 1: return -sinSeries(r);
        case 2: return -cosSeries(r);
        default: return sinSeries(r);
    }
}

double portableAtan(double x) {
    if (std::isnan(x)) return x;
    const bool negative = x < 0.0;
    double a = std::fabs(x);
    double offset = 0.0;
    double sign = 1.0;
    if (a > 1.0) {  // atan(a) = pi/2 - atan(1/a)
        offset = kPi / 2.0;
        sign = -1.0;
        a = 1.0 / a;  // infinity gives 0
    }
    // Two half-angle steps: atan(a) = 2 atan(a / (1 + sqrt(1 + a^2))).
    a = a / (1.0 + std::sqrt(1.0 + a * a));
    a = a / (1.0 + std::sqrt(1.0 + a * a));
    const double result = offset + sign * 4.0 * atanSeries(a);
    return negative ? -result : result;
}

namespace {

// asin of 0 <= a <= 0.5.
double smallAsin(double a) { return portableAtan(a / std::sqrt(1.0 - a * a)); }

}  // namespace

double portableAsin(double x) {
    if (std::isnan(x)) return x;
    const double clamped = x < -1.0 ? -1.0 : (x > 1.0 ? 1.0 : x);
    const double a = std::fabs(clamped);
    double result;
    if (a <= 0.5) {
        result = smallAsin(a);
    } else {
        result = kPi / 2.0 - 2.0 * smallAsin(std::sqrt((1.0 - a) / 2.0));
    }
    return clamped < 0.0 ? -result : result;
}

double portableAcos(double x) {
    if (std::isnan(x)) return x;
    const double c = x < -1.0 ? -1.0 : (x > 1.0 ? 1.0 : x);
    if (c > 0.5) return 2.0 * smallAsin(std::sqrt((1.0 - c) / 2.0));
    if (c < -0.5) return kPi - 2.0 * smallAsin(std::sqrt((1.0 + c) / 2.0));
    return kPi / 2.0 - portableAsin(c);
}

}  // namespace keld
