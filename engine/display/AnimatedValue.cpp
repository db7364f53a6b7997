#include "engine/display/AnimatedValue.h"

#include "engine/core/string/TextParse.h"

namespace keld {

namespace {
ReadAnimatedValueHook installedReader = nullptr;
}

ReadAnimatedValueHook setReadAnimatedValueHook(ReadAnimatedValueHook hook) {
    const ReadAnimatedValueHook previous = installedReader;
    installedReader = hook;
    return previous;
}

int32_t objectTypeFromValue(float value) {
    // Every float in this range truncates into int32; outside it (and NaN)
    // the conversion would be undefined.
    if (!(value > -2147483904.0f && value < 2147483648.0f)) return 0;
    return int32_t(value);
}

float readPlainValue(int32_t, std::string_view text, DisplayObject*, float*) { return toFloat(text); }

float readAnimatedValue(int32_t kind, std::string_view text, DisplayObject* object, float* property) {
    return installedReader ? installedReader(kind, text, object, property) : readPlainValue(kind, text, object, property);
}

}  // namespace keld
