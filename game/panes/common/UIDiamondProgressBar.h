#pragma once
// The game's small stat gauge: a square turned into a diamond on a darker,
// larger one, filled from the bottom by the ratio of two float properties
// of a bound object (or, bound to a team, by that team's walls' health),
// with an icon or a text in the middle and a short swell when the ratio
// drops. It is a progress bar so the battle HUD can hand it out as a
// fighter's overhead bar; the values pushed into it are only stored, the
// bar reads its own object every frame.
#include <cstdint>
#include <string>

#include "engine/core/object/Reference.h"
#include "engine/ui/progress/ProgressBar.h"

namespace keld {

class Event;
class Object;
class Property;
class Sprite;
class TextField;

class UIDiamondProgressBar : public ProgressBar {
public:
    static constexpr float kSwellScale = 1.1f;
    static constexpr float kSwellSeconds = 0.5f;
    static constexpr int kSwellEasing = 2;
    static constexpr float kSliver = 0.01f;

    UIDiamondProgressBar(Object* target, const std::string& valueProperty, const std::string& maxProperty,
                         int32_t fillColor, const std::string& iconName, bool showPercent, float size, float border,
                         float iconScale);
    ~UIDiamondProgressBar() override;

    // Drops the target; the bar then follows the team's walls (-1 none).
    virtual void setWallTeam(int32_t team);
    // Nothing for the current target; otherwise binds the object (weakly)
    // and updates at once. Null unbinds.
    virtual void setTarget(Object* object);
    // Reads the value and shows it; every frame and after a new target.
    virtual void update(Event* event);

    // The base bar stays empty: values handed in are kept, never drawn.
    void setRange(double minimumValue, double maximumValue) override { Progress::setRange(minimumValue, maximumValue); }
    void setMinimum(double minimumValue) override { Progress::setMinimum(minimumValue); }
    void setMaximum(double maximumValue) override { Progress::setMaximum(maximumValue); }
    void setValue(bool force, double newValue) override { Progress::setValue(force, newValue); }
    void setBarColor(int32_t color) override { barColor = color; }
    void layout() override {}

    Object* target() const { return target_.get(); }
    int32_t wallTeam() const { return wallTeam_; }
    float lastRatio() const { return lastRatio_; }
    float diagonal() const { return diagonal_; }
    Sprite* back() const { return back_; }
    Sprite* fill() const { return fill_; }
    // Null without stencil masks.
    Sprite* mask() const { return mask_; }
    Sprite* icon() const { return icon_; }
    TextField* text() const { return text_; }

private:
    // The shown ratio: a maximum not above 0 or anything non-finite is 0.
    static float safeRatio(float value, float maximum);
    void showText(const char* format, float number);

    TypedReference<Object> target_;
    std::string valueProperty_, maxProperty_;
    Property* valuePtr_ = nullptr;
    Property* maxPtr_ = nullptr;
    int32_t wallTeam_ = -1;
    bool showPercent_ = false;
    int32_t fillColor_ = 0;
    float size_ = 0.0f;
    float diagonal_ = 0.0f;
    float lastRatio_ = -1.0f;
    Sprite* back_ = nullptr;
    Sprite* fill_ = nullptr;
    Sprite* mask_ = nullptr;
    Sprite* icon_ = nullptr;
    TextField* text_ = nullptr;
    // The text shown, so an unchanged number writes nothing.
    char shown_[24] = {};
};

}  // namespace keld
