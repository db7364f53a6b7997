#pragma once
// Kind codes: an integer beside the class-name string that tells the class
// of a display object at run time. Each class's constructor sets its own; a
// class that sets none keeps its base's (a drop-down reports a label
// toggle's). Classes outside this table keep 0.

#include <cstdint>

namespace keld::DisplayKind {

inline constexpr int32_t kNone = 0;
inline constexpr int32_t kSprite = 1;
inline constexpr int32_t kLabelButton = 2;
inline constexpr int32_t kTextField = 3;
inline constexpr int32_t kLabelToggle = 4;
inline constexpr int32_t kProgressBar = 5;
inline constexpr int32_t kList = 6;
inline constexpr int32_t kDynamicList = 7;
inline constexpr int32_t kEffect = 8;
inline constexpr int32_t kSlider = 9;
inline constexpr int32_t kUIComponent = 10;
inline constexpr int32_t kButton = 11;
inline constexpr int32_t kToggleButton = 12;
inline constexpr int32_t kModel = 13;
inline constexpr int32_t kLayout = 14;

}  // namespace keld::DisplayKind
