#pragma once
// A score of the game: two numbers and two texts with an equality test. The
// process-wide instance lives from first use to exit.

#include <cstdint>
#include <string>

#include "engine/core/object/Object.h"

namespace keld {

class GameScore : public Object {
public:
    GameScore();

    int32_t firstValue = 0;
    int32_t secondValue = 0;
    std::string firstText;
    std::string secondText;

    // The first text, the first value, the second text, then the second value.
    virtual bool equals(const GameScore& other) const;

    static GameScore& instance();
};

}  // namespace keld
