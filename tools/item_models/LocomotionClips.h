#pragma once
// The race bodies' locomotion clips: idle, walking, running and strafing
// loops, the transitions between them, the shield's and the bow's stances,
// the stun sequence and the dash, laid out one after another on the bodies'
// timeline (one key held throughout: the clips are named frame ranges).

#include <vector>

namespace keld::itemmodels {

struct Clip {
    const char* name;
    int first;
    int last;
};

// The clips from the first frame on, in timeline order; none shares a frame.
std::vector<Clip> locomotionClips(int firstFrame);
// Frames the clips take from their first frame.
int locomotionFrameCount();

}  // namespace keld::itemmodels
