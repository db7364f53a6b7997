#pragma once
// The game's hooks into localisation: the built-in labels and the string
// tables are all it uses so far, so both hooks do nothing.

#include "engine/localisation/Languages.h"

namespace keld {

class GameText : public Text {
public:
    void labelsLoaded() override {}
    void registerLabels() override {}
};

}  // namespace keld
