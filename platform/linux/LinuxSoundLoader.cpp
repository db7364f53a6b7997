#include "platform/linux/LinuxSoundLoader.h"

#include "engine/core/object/GlobalEvents.h"
#include "engine/core/string/PathNames.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/File.h"
#include "engine/files/FileLocations.h"
#include "platform/linux/MusicDecoder.h"
#include "platform/linux/media/Movie.h"

namespace keld::linux_platform {

struct LinuxSoundLoader::Stream {
    std::string fileName;
    MusicKind kind = MusicKind::Ogg;
    // Read at the first chunk; a file that cannot be read is not tried again.
    bool tried = false;
    MusicDecoder decoder;
};

namespace {

// The name with its extension replaced.
std::string withExtension(const std::string& name, const char* extension) {
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    const size_t stemEnd = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : name.size();
    return name.substr(0, stemEnd) + extension;
}


}  // namespace

LinuxSoundLoader::LinuxSoundLoader() {
    GlobalEvents::addEventListener(GlobalEvents::MAIN_THREAD_UPDATE,
                                   SpecificFunctor(this, &LinuxSoundLoader::onMainThreadTick));
}

LinuxSoundLoader::~LinuxSoundLoader() {
    GlobalEvents::removeEventListener(GlobalEvents::MAIN_THREAD_UPDATE,
                                      SpecificFunctor(this, &LinuxSoundLoader::onMainThreadTick));
}

void LinuxSoundLoader::onMainThreadTick() {
    // One watch for the process: the installed loader's.
    if (ISoundLoader::current() == this) deviceWatch_.tick();
}

bool LinuxSoundLoader::isMusicBlocked() { return isMoviePlaying() && wasOtherAudioPlaying(); }

std::string LinuxSoundLoader::musicFileFor(const std::string& fileName) {
    const std::string extension = fileExtensionLowerCase(fileName);
    if (extension == "ogg" || extension == "wav") return fileName;
    if (extension != "caf") return {};
    const std::string ogg = withExtension(fileName, ".ogg");
    if (File::isBundleResource(ogg)) return ogg;
    return withExtension(fileName, ".wav");
}

bool LinuxSoundLoader::openStream(const std::string& fileName) {
    std::string file = musicFileFor(fileName);
    if (file.empty()) return false;
    auto stream = std::make_unique<Stream>();
    stream->kind = fileExtensionLowerCase(file) == "ogg" ? MusicKind::Ogg : MusicKind::Wav;
    stream->fileName = std::move(file);
    std::lock_guard<std::mutex> hold(lock_);
    streams_[std::this_thread::get_id()] = std::move(stream);
    return true;
}

void LinuxSoundLoader::closeStream() {
    std::unique_ptr<Stream> closed;
    {
        std::lock_guard<std::mutex> hold(lock_);
        auto it = streams_.find(std::this_thread::get_id());
        if (it == streams_.end()) return;
        closed = std::move(it->second);
        streams_.erase(it);
    }
    // The decoder's memory is freed outside the lock.
}

LinuxSoundLoader::Stream* LinuxSoundLoader::streamOfThisThread() {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = streams_.find(std::this_thread::get_id());
    return it == streams_.end() ? nullptr : it->second.get();
}

void LinuxSoundLoader::readChunk(PcmChunk& chunk, int32_t& size, int32_t& format, int32_t& sampleRate,
                                 int32_t chunkIndex) {
    chunk.release();
    // Only this thread opens, reads or closes its stream, so it is used unlocked.
    Stream* stream = streamOfThisThread();
    if (!stream) return;
    if (!stream->tried) {
        stream->tried = true;
        FileBuffer bytes = File::readAll(stream->fileName, kLocationBundle);
        if (bytes.data() && bytes.size() > 0) {
            const auto* begin = reinterpret_cast<const uint8_t*>(bytes.data());
            stream->decoder.open(std::vector<uint8_t>(begin, begin + bytes.size()), stream->kind, stream->fileName);
        }
    }
    stream->decoder.readChunk(chunk, size, format, sampleRate, chunkIndex);
}

bool LinuxSoundLoader::hasMusicFile(const std::string& fileName) {
    const std::string stem = fileNameWithoutExtension(fileName);
    return File::isBundleResource(stem + ".ogg") || File::isBundleResource(stem + ".wav");
}

}  // namespace keld::linux_platform
