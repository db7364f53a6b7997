#pragma once
// A record's levels as a row of marks (gained ones lit, the rest dark), the
// newest one popping in with a turning glow right after an upgrade, and the
// next level's values as green rows beside the description lines they
// change. Shared by the build card and the building pane. Game thread only.
#include <cstdint>
#include <string>

namespace keld {

class DisplayObject;
class Layout;
class SVData;

class LevelMarks {
public:
    static constexpr float kMarkSize = 18.0f;
    static constexpr float kRowHeight = 26.0f;
    static constexpr float kDarkScale = 0.8f;
    static constexpr int32_t kDarkTint = 0x111111;
    static constexpr int32_t kNextLevelColor = 0x7FA67C;
    static constexpr const char* kGainedFrame = "diamond_accent_gem";
    static constexpr const char* kDarkFrame = "crystal";
    static constexpr const char* kGlowFrame = "hero_glow2";
    static constexpr const char* kArrowFrame = "arrow";
    static constexpr const char* kPopSound = "cinematic-impact2.wav";
    static constexpr float kPopSeconds = 0.25f;
    static constexpr float kGlowFadeSeconds = 0.5f;
    // Degrees per 1/30 s.
    static constexpr float kGlowTurn = 3.0f;
    // Hero levels show one mark per this many.
    static constexpr int32_t kHeroLevelsPerMark = 20;
    // The record whose marks are always all gained.
    static constexpr int32_t kAlwaysFullId = 1109;

    struct Counts {
        int32_t total = 0;
        int32_t gained = 0;
    };

    // The marks of a record: its level cap and level, per 20 for a hero.
    // Without levels (not unlocked, a building not yet built) none is
    // gained; a saved level beyond the cap gains every mark, never more.
    static Counts countsOf(const SVData& record, bool hasLevels);

    // Replaces the row's children by the marks; with popNewest the last
    // gained one pops in with the sound and the glow.
    static void show(Layout* row, Counts counts, bool popNewest);
    // Empties the row (its children destroyed).
    static void clear(Layout* row);

    // Appends to the holder a row at (x, y): a green arrow and the value.
    static Layout* addNextLevelRow(DisplayObject* holder, float x, float y, const std::string& value);
};

}  // namespace keld
