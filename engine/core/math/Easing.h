#pragma once
// Easing curves shared by the whole engine (Penner's equations) and their
// sampled table for particle tweens.
//
// Ids: 0 linear; 1-3 quadratic ("Regular") in, out, in-out; 4-6 quintic
// ("Strong") in, out, in-out; 7-9 quadratic; 10-12 quartic; 13-15 quintic;
// 16-18 bounce; 19-21 back (overshoot 1.70158, in-out 2.5949095). Any other id
// is linear.

namespace keld {

enum Easing : int {
    kEaseLinear = 0,
    kEaseRegularIn = 1,
    kEaseRegularOut = 2,
    kEaseRegularInOut = 3,
    kEaseStrongIn = 4,
    kEaseStrongOut = 5,
    kEaseStrongInOut = 6,
    kEaseQuadIn = 7,
    kEaseQuadOut = 8,
    kEaseQuadInOut = 9,
    kEaseQuartIn = 10,
    kEaseQuartOut = 11,
    kEaseQuartInOut = 12,
    kEaseQuintIn = 13,
    kEaseQuintOut = 14,
    kEaseQuintInOut = 15,
    kEaseBounceIn = 16,
    kEaseBounceOut = 17,
    kEaseBounceInOut = 18,
    kEaseBackIn = 19,
    kEaseBackOut = 20,
    kEaseBackInOut = 21,
};

inline constexpr int kEasingCount = 22;

// The value of curve `easing` after `time` of `duration`, going from start by
// change. A duration not above 0 gives the end value (start + change).
float ease(int easing, float time, float start, float change, float duration);

// The same curve as the ease from 0 to 1 at progress p (0 to 1).
inline float easeProgress(int easing, float p) { return ease(easing, p, 0.0f, 1.0f, 1.0f); }

// 32 curves of 4096 float samples; sample i of a curve is the curve at
// progress min(1, i / 4094). Curves 0-21 are the ids above, 22-31 linear.
inline constexpr int kEasingTableCurves = 32;
inline constexpr int kEasingTableSamples = 4096;
// Built on first use, read-only and never destroyed afterwards;
// curve c starts at easingTable()[c * kEasingTableSamples].
const float* easingTable();

}  // namespace keld
