#include "tools/item_models/LocomotionClips.h"

#include <iterator>

namespace keld::itemmodels {

namespace {

// Loops last 12 frames (0.4 s), transitions 6 (0.2 s).
constexpr int kLoopFrames = 12;
constexpr int kTransitionFrames = 6;

struct ClipLength {
    const char* name;
    int frames;
};

constexpr ClipLength kLocomotionClips[] = {
    {"idle", kLoopFrames},
    {"walk", kLoopFrames},
    {"run", kLoopFrames},
    {"strafe", kLoopFrames},
    {"run_left", kLoopFrames},
    {"run_right", kLoopFrames},
    {"idle_to_walk", kTransitionFrames},
    {"walk_to_idle", kTransitionFrames},
    {"idle_to_run", kTransitionFrames},
    {"run_to_idle", kTransitionFrames},
    {"run_to_walk", kTransitionFrames},
    {"run_left_to_run", kTransitionFrames},
    {"run_right_to_run_left", kTransitionFrames},
    {"walk_left_to_run_left", kTransitionFrames},
    {"walk_right_to_run_right", kTransitionFrames},
    {"run_left_to_walk_left", kTransitionFrames},
    {"run_right_to_walk_right", kTransitionFrames},
    {"block", kTransitionFrames},
    {"block_idle", kLoopFrames},
    {"block_walk", kLoopFrames},
    {"block_strafe", kLoopFrames},
    {"block_impact", kTransitionFrames},
    {"idle_to_stun", kTransitionFrames},
    {"stun", kLoopFrames},
    {"stun_to_idle", kTransitionFrames},
    {"bow_idle", kLoopFrames},
    {"idle_to_bow", kTransitionFrames},
    {"bow_to_idle", kTransitionFrames},
    {"dash", kTransitionFrames},
};

}  // namespace

std::vector<Clip> locomotionClips(int firstFrame) {
    std::vector<Clip> clips;
    clips.reserve(std::size(kLocomotionClips));
    int frame = firstFrame;
    for (const ClipLength& c : kLocomotionClips) {
        // A clip's last frame is its own: the next starts one frame on.
        clips.push_back({c.name, frame, frame + c.frames - 1});
        frame += c.frames;
    }
    return clips;
}

int locomotionFrameCount() {
    int frames = 0;
    for (const ClipLength& c : kLocomotionClips) frames += c.frames;
    return frames;
}

}  // namespace keld::itemmodels
