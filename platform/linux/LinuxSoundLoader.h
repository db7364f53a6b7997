#pragma once
// The sound loader of this machine. Short sounds load through the base's WAV
// reader; music streams from Ogg Vorbis or WAV files of the bundle. A name
// ending in ".caf" (the device's music format) plays the file of the same stem
// ending in ".ogg", or else ".wav". Installed on INITIALIZE_INTERFACES,
// removed on QUIT (the registration table, ServiceTable.h). While installed
// it watches the sound device on the main-thread tick (AudioDeviceWatch).

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/sound/ISoundLoader.h"
#include "platform/linux/AudioDeviceWatch.h"

namespace keld::linux_platform {

class MusicDecoder;

class LinuxSoundLoader : public ISoundLoader {
public:
    LinuxSoundLoader();
    ~LinuxSoundLoader() override;

    // Remembers the file for the calling thread: the stream thread and a
    // music start on the game thread each read their own stream, so neither
    // waits for the other. True for ".ogg", ".wav" and a ".caf" name mapped
    // to one of them; an unreadable file then gives empty chunks.
    bool openStream(const std::string& fileName) override;
    void closeStream() override;
    // Decodes chunk `chunkIndex` of the calling thread's stream (see
    // MusicDecoder); empty without an open stream.
    void readChunk(PcmChunk& chunk, int32_t& size, int32_t& format, int32_t& sampleRate,
                   int32_t chunkIndex) override;
    // While a movie plays, what it recorded of other applications' audio
    // (nothing on this machine silences the game's music otherwise).
    bool isMusicBlocked() override;
    // Whether the bundle holds the stem's ".ogg" or ".wav" (the name
    // without folder and extension).
    bool hasMusicFile(const std::string& fileName) override;

    // The bundle file a stream name reads: itself for ".ogg" and ".wav", the
    // stem's ".ogg" or else ".wav" for ".caf" (any case); empty when the name
    // cannot stream.
    static std::string musicFileFor(const std::string& fileName);

private:
    struct Stream;
    // The calling thread's stream, or null.
    Stream* streamOfThisThread();

    void onMainThreadTick();

    AudioDeviceWatch deviceWatch_;
    std::mutex lock_;
    std::map<std::thread::id, std::unique_ptr<Stream>> streams_;
};

}  // namespace keld::linux_platform
