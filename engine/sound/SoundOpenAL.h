#pragma once
// One playing instance bound to one entry of the source pool. It turns the
// Sound operations into OpenAL source calls, sends a gain only when it
// changed, applies the data's volume, and carries the per-update step that
// advances fades and feeds streams.

#include <cstdint>

#include "engine/sound/Sound.h"

namespace keld {

class SoundDataOpenAL;
struct SoundSource;

class SoundOpenAL : public Sound {
public:
    // Gain changes smaller than this are not sent.
    static constexpr float kGainEpsilon = 0.001f;

    SoundOpenAL(SoundDataOpenAL* data, SoundSource* entry);
    // Frees the entry: stops the source and lets go of its buffers.
    ~SoundOpenAL() override;

    void prefillStream() override;
    void uploadDecodedChunks() override;
    bool isPlaying() override;
    void play() override;
    void pause() override;
    void stop() override;
    void setPosition(bool markPositional, float x, float y, float z) override;
    void fadeIn(float seconds) override;
    void fadeOut(float seconds) override;
    void setReferenceDistance(float distance) override;
    void setMaxDistance(float distance) override;
    void setGain(float gain) override;
    float getGain() override { return gain_; }
    void setPitch(float pitch) override;
    float getPitch() override { return pitch_; }
    void setLooping(bool loop) override;
    void requestStreamRefill() override;

    // The per-update step: play time, stream uploads and the end of a stream,
    // fades, and the cached state.
    void update();
    // Decodes `count` chunks now and queues them; returns how many queued.
    int fillStreamNow(int count);
    // Binds the instance to a data and an entry as createInstance does,
    // without adding it to the data's instances.
    void attach(SoundDataOpenAL* data, SoundSource* entry);

    SoundSource* entry() const { return entry_; }
    // Sends an effective gain unless it is within kGainEpsilon of the last.
    void sendGain(float effective);

private:
    SoundDataOpenAL* openAlData() const;
    // Unqueues every queued stream buffer (the source is stopped).
    void unqueueAll();
    // Unqueues the processed buffers; returns how many.
    int unqueueProcessed();
    void queueBuffer(uint32_t buffer);
    int32_t queuedOnSource() const;

    SoundSource* entry_ = nullptr;
    float gain_ = 1.0f;
    float pitch_ = 1.0f;
};

}  // namespace keld
