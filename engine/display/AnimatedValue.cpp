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

float readPlainValue(int32_t, std::string_view text, DisplayObject*, float*) { return toFloat(text); }

float readAnimatedValue(int32_t kind, std::string_view text, DisplayObject* object, float* property) {
    return installedReader ? installedReader(kind, text, object, property) : readPlainValue(kind, text, object, property);
}

}  // namespace keld
