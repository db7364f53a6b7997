#pragma once
// How far the synchronised stream ran between marks: code under test calls
// mark(label) at points it passes (a test double's override), and the
// counter keeps each label with the values drawn since the mark before it.
// The stream's own count restarts at every seedRandom; a seed given while
// counting restarts the counter's base as well (notice()).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/math/Random.h"

namespace keld::test {

class CountingRandom {
public:
    // Counting starts at the stream's present position.
    CountingRandom() { restart(); }

    void restart() {
        steps_.clear();
        base_ = syncRandomDrawCount();
    }
    // The stream was seeded since the last mark: count from its fresh start.
    void notice() { base_ = 0; }
    // The values drawn since the last mark, kept under the label.
    int32_t mark(std::string label) {
        const int32_t now = syncRandomDrawCount();
        const int32_t drawn = now - base_;
        base_ = now;
        steps_.emplace_back(std::move(label), drawn);
        return drawn;
    }

    const std::vector<std::pair<std::string, int32_t>>& steps() const { return steps_; }
    // Draws over every step.
    int32_t total() const {
        int32_t sum = 0;
        for (const auto& [label, drawn] : steps_) sum += drawn;
        return sum;
    }
    // "label drawn, label drawn, ..." in order.
    std::string text() const {
        std::string out;
        for (const auto& [label, drawn] : steps_) {
            if (!out.empty()) out += ", ";
            out += label + " " + std::to_string(drawn);
        }
        return out;
    }

private:
    std::vector<std::pair<std::string, int32_t>> steps_;
    int32_t base_ = 0;
};

}  // namespace keld::test
