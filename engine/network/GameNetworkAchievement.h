#pragma once
// One achievement as the game service describes it, with the local player's
// progress on it.

#include <string>

namespace keld {

struct GameNetworkAchievement {
    // Progress at or above this counts as complete.
    static constexpr float kCompletePercent = 99.999f;

    std::string identifier;
    std::string title;
    std::string unachievedDescription;
    std::string achievedDescription;
    // 0 to 100.
    float percent = 0.0f;
    bool completed = false;
    // The description is hidden until completed.
    bool hidden = false;
};

}  // namespace keld
