#pragma once
// A recording double of the game's windows seam (game/services/IGameWindows):
// installed while it lives, it counts what the application asks of it.

#include "game/services/IGameWindows.h"

namespace keld::test {

class RecordingGameWindows : public IGameWindows {
public:
    int transitionsInstalled = 0;

    RecordingGameWindows() { setGameWindows(this); }
    ~RecordingGameWindows() override { setGameWindows(nullptr); }
    RecordingGameWindows(const RecordingGameWindows&) = delete;
    RecordingGameWindows& operator=(const RecordingGameWindows&) = delete;

    void installWindowTransitions() override { ++transitionsInstalled; }
};

}  // namespace keld::test
