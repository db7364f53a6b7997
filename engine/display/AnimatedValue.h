#pragma once
// Reading a value of a display object from a layout text that may also
// describe an entrance animation ("final{start", "final{parameters{start").
// The UI installs the reader that understands animations; until then the
// text is read as a plain number.
#include <cstdint>
#include <string_view>

namespace keld {

class DisplayObject;

// Value kinds: 0 x, 1 y, 2 alpha, 3 rotation, 4 scale x, 5 scale y,
// 6 width, 7 height, 8 object type.
namespace LayoutValueKind {
inline constexpr int32_t kX = 0;
inline constexpr int32_t kY = 1;
inline constexpr int32_t kAlpha = 2;
inline constexpr int32_t kRotation = 3;
inline constexpr int32_t kScaleX = 4;
inline constexpr int32_t kScaleY = 5;
inline constexpr int32_t kWidth = 6;
inline constexpr int32_t kHeight = 7;
inline constexpr int32_t kObjectType = 8;
}  // namespace LayoutValueKind

// An object-type value as the integer it stands for: truncated toward 0;
// a value outside the int32 range (or not a number) is 0.
int32_t objectTypeFromValue(float value);

using ReadAnimatedValueHook = float (*)(int32_t kind, std::string_view text, DisplayObject* object, float* property);

// Installs the reader and returns the one it replaces; null restores the
// plain reading.
ReadAnimatedValueHook setReadAnimatedValueHook(ReadAnimatedValueHook hook);

// The value the caller stores in the property (the final value; the reader
// may start an animation of the property).
float readAnimatedValue(int32_t kind, std::string_view text, DisplayObject* object, float* property);

// The plain reading: the number the text starts with, 0 when none.
float readPlainValue(int32_t kind, std::string_view text, DisplayObject* object, float* property);

}  // namespace keld
