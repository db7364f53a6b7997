#pragma once
// The game's square icon toggle: a translucent square (black off at scale
// 0.9, white on at full scale) with an icon on it, beneath a short label.

#include <string>

#include "engine/ui/button/LabelToggle.h"

namespace keld {

class SVSquareButton : public LabelToggle {
public:
    static constexpr const char* kClickSound = "icon_select_alt.wav";
    // The icon at (size / icon width) x iconScale; -1 stands for 0.9.
    SVSquareButton(const std::string& iconName, float size, float iconScale);

    // With label alignment 3 both labels sit at the on-label's y offset.
    void layoutLabels() override;
    // The icon beneath both labels, scaled to the button; one without width
    // keeps its scale.
    virtual void setIcon(const std::string& iconName, float iconScale);
    using Button::setIcon;
};

}  // namespace keld
