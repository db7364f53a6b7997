#pragma once
// The hero experience bar: a thin bar with "L.n" at its left end, the next
// level (or "MAX") at its right, a diamond on the fill's tip that fades near
// both ends, and optionally a pop of the level with a glow when it changes.

#include <cstdint>

#include "engine/core/object/Reference.h"
#include "engine/ui/progress/ProgressBar.h"

namespace keld {

class TextField;

class SVXpBar : public ProgressBar {
public:
    static constexpr int32_t kFillColor = 0xA8B2C4;

    SVXpBar(float barWidth, float barHeight);

    void layout() override;
    // Labels "L.level" and "L.nextLevel" ("MAX" once level reaches a
    // maxLevel of 0 or more); a changed level pops when popOnLevelChange.
    virtual void setLevel(int32_t level, int32_t nextLevel, int32_t maxLevel);

    // The accent's alpha at a fill fraction.
    static float accentAlpha(double fraction);

    int32_t shownLevel = -1;
    int32_t shownNextLevel = 0;
    bool popOnLevelChange = false;
    float endInset = 0.0f;
    TypedReference<TextField> currentLevelText;
    TypedReference<TextField> nextLevelText;
};

}  // namespace keld
