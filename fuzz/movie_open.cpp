// Bytes as a movie file: opened by MoviePlayback from memory and its first
// pictures and sound decoded. A picture never exceeds the size limit, the
// queue never its bounds, and every picture holds exactly its pixels.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "fuzz/FuzzTarget.h"
#include "platform/linux/media/MoviePlayback.h"

using keld::linux_platform::MoviePicture;
using keld::linux_platform::MoviePlayback;

KELD_FUZZ_TARGET(movie_open)(const uint8_t* data, size_t size) {
    static const bool quiet = (av_log_set_level(AV_LOG_QUIET), true);
    (void)quiet;
    MoviePlayback playback;
    std::string error;
    if (!playback.openBytes(data, size, error)) {
        if (error.empty() || playback.isOpen()) std::abort();
        return 0;
    }
    if (playback.movieWidth() > MoviePlayback::kMaxPictureSide || playback.movieHeight() > MoviePlayback::kMaxPictureSide)
        std::abort();
    // Small pictures keep each run quick whatever size the file claims.
    playback.setPictureSize(32, 24);
    std::vector<int16_t> sound(4096 * 2);
    for (int step = 0; step < 24 && playback.decodeStep(); ++step) {
        if (playback.queuedPictures() > MoviePlayback::kMaxQueuedPictures ||
            playback.queuedSoundFrames() > MoviePlayback::kMaxQueuedSoundFrames)
            std::abort();
        MoviePicture picture;
        if (playback.takePicture(1e9, picture) &&
            (picture.width != 32 || picture.height != 24 || picture.rgba.size() != 32u * 24 * 4))
            std::abort();
        playback.takeSound(sound.data(), 4096);
    }
    return 0;
}
