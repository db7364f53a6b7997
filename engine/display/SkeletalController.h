#pragma once
// What frame playback drives of an object's skeletal animation. Models
// implement it over their bone controllers; the display list only advances it
// and asks about the track that plays.

namespace keld {

// The current track of the innermost controller of the chain.
struct SkeletalTrack {
    // False when no track plays.
    bool present = false;
    bool looping = false;
    // Seconds.
    float length = 0.0f;
    float elapsed = 0.0f;
};

class SkeletalController {
public:
    virtual ~SkeletalController() = default;
    // Moves the animation on by a time in seconds (negative plays backwards).
    virtual void advance(float seconds) = 0;
    virtual SkeletalTrack currentTrack() const = 0;
};

}  // namespace keld
