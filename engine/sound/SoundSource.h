#pragma once
// One entry of the process-wide pool of OpenAL sources. Entry numbers never
// change while the process runs; the first two take only music streams.

#include <cstdint>
#include <vector>

namespace keld {

class SoundOpenAL;

struct SoundSource {
    uint32_t source = 0;       // OpenAL source name; 0 until generated
    uint32_t boundBuffer = 0;  // buffer attached with AL_BUFFER (plain sounds)
    int32_t queueHead = 0;     // ring position of the oldest queued stream buffer
    int32_t queuedCount = 0;
    uint32_t queuedBuffers[4] = {};
    float gain = 1.0f;   // last gain sent
    float pitch = 1.0f;  // last pitch sent
    float position[3] = {};
    bool inUse = false;
    bool looping = false;  // AL_LOOPING is set on the source
    bool playing = false;  // cached from the last state query
    bool paused = false;
    bool streamMode = false;
    bool reservedForStreams = false;
    SoundOpenAL* owner = nullptr;

    // Records a buffer just queued on the source at the ring's tail.
    void recordQueued(uint32_t buffer) {
        queuedBuffers[(queueHead + queuedCount) % 4] = buffer;
        ++queuedCount;
    }
    // Forgets the `count` oldest queued buffers.
    void dropQueued(int32_t count) {
        if (count <= 0) return;
        queueHead = (queueHead + count) % 4;
        queuedCount = count < queuedCount ? queuedCount - count : 0;
    }
};

inline constexpr int kSoundSourceCount = 29;
inline constexpr int kStreamSourceCount = 2;

// The pool; built on first use, never destroyed. Empty until the engine's
// first start-up grows it.
std::vector<SoundSource>& soundSources();

}  // namespace keld
