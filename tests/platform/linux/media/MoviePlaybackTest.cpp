// Movie decoding with FFmpeg: the test movie's pictures and tone, files it
// refuses, and the worker's bounded queue.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/PlatformTestSupport.h"
#include "platform/linux/media/MoviePlayback.h"
#include "support/TestMovie.h"

namespace keld::linux_platform {
namespace {

// The centre pixel's colour.
std::array<int, 3> centreColour(const MoviePicture& p) {
    const size_t at = (size_t(p.height / 2) * p.width + p.width / 2) * 4;
    return {p.rgba[at], p.rgba[at + 1], p.rgba[at + 2]};
}

void expectColour(const std::array<int, 3>& got, int r, int g, int b) {
    EXPECT_NEAR(got[0], r, 8);
    EXPECT_NEAR(got[1], g, 8);
    EXPECT_NEAR(got[2], b, 8);
}

// Frequency from the rising zero crossings of the left channel.
double toneHz(const std::vector<int16_t>& stereo, int rate) {
    int first = -1, last = -1, crossings = 0;
    for (size_t i = 1; i < stereo.size() / 2; ++i) {
        if (stereo[(i - 1) * 2] < 0 && stereo[i * 2] >= 0) {
            if (first < 0) first = int(i);
            last = int(i);
            ++crossings;
        }
    }
    if (crossings < 2) return 0.0;
    return double(crossings - 1) * rate / double(last - first);
}

class MoviePlaybackTest : public ::testing::Test {
protected:
    std::string movie(const testing::TestMovieShape& shape = {}, const char* name = "movie.mkv") {
        std::filesystem::create_directories(folder.path);
        const std::string path = folder.text() + name;
        EXPECT_TRUE(testing::writeTestMovie(path, shape));
        return path;
    }
    // Every picture and all the sound, decoded on this thread.
    void decodeAll(MoviePlayback& playback, std::vector<MoviePicture>& pictures, std::vector<int16_t>& sound) {
        for (int steps = 0; steps < 10000; ++steps) {
            const bool more = playback.decodeStep();
            MoviePicture p;
            while (playback.takePicture(1e9, p)) pictures.push_back(std::move(p));
            int16_t block[2048];
            while (size_t n = playback.takeSound(block, 1024)) sound.insert(sound.end(), block, block + n * 2);
            if (!more) break;
        }
    }
    testing::TemporaryFolder folder;
};

TEST_F(MoviePlaybackTest, DecodesRedThenBlueAndTheTone) {
    MoviePlayback playback;
    std::string error;
    ASSERT_TRUE(playback.open(movie(), true, error)) << error;
    EXPECT_EQ(playback.movieWidth(), 64);
    EXPECT_EQ(playback.movieHeight(), 48);
    EXPECT_TRUE(playback.hasSound());
    std::vector<MoviePicture> pictures;
    std::vector<int16_t> sound;
    decodeAll(playback, pictures, sound);
    EXPECT_TRUE(playback.ended());
    ASSERT_EQ(pictures.size(), 10u);
    for (size_t i = 0; i < pictures.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(pictures[i].time, 0.1 * double(i), 1e-6);
        ASSERT_EQ(pictures[i].rgba.size(), 64u * 48 * 4);
    }
    // 0.2 s into the movie is picture 2, 0.7 s picture 7.
    expectColour(centreColour(pictures[2]), 255, 0, 0);
    expectColour(centreColour(pictures[7]), 0, 0, 255);
    EXPECT_NEAR(double(sound.size() / 2), 44100.0, 1100.0);
    EXPECT_NEAR(toneHz(sound, MoviePlayback::kSoundRate), 440.0, 440.0 * 0.02);
}

TEST_F(MoviePlaybackTest, ScalesPicturesToTheSizeAsked) {
    MoviePlayback playback;
    std::string error;
    ASSERT_TRUE(playback.open(movie(), true, error)) << error;
    playback.setPictureSize(640, 360);
    ASSERT_TRUE(playback.decodeStep());
    while (playback.queuedPictures() == 0 && playback.decodeStep()) {
    }
    MoviePicture p;
    ASSERT_TRUE(playback.takePicture(0.0, p));
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 360);
    EXPECT_EQ(p.rgba.size(), 640u * 360 * 4);
    expectColour(centreColour(p), 255, 0, 0);
    // A picture is not due before its time.
    EXPECT_FALSE(playback.takePicture(0.05, p));
}

TEST_F(MoviePlaybackTest, RefusesWhatIsNoPlayableMovie) {
    std::filesystem::create_directories(folder.path);
    std::ofstream(folder.text() + "notes.txt") << "This is not a movie at all.\n";
    testing::TestMovieShape soundOnly;
    soundOnly.withPictures = false;
    testing::TestMovieShape huge;
    huge.width = 4112;
    huge.height = 16;
    huge.seconds = 0.2;
    huge.withSound = false;
    struct Row {
        std::string path;
        bool isFile;
    };
    const Row rows[] = {
        {folder.text() + "notes.txt", true},
        {folder.text() + "missing.mkv", true},
        {movie(soundOnly, "sound.mkv"), true},
        {movie(huge, "huge.mkv"), true},
        // Only http and https addresses are followed.
        {"file://" + movie(), false},
        {"ftp://localhost/movie.mkv", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        MoviePlayback playback;
        std::string error;
        EXPECT_FALSE(playback.open(row.path, row.isFile, error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(playback.isOpen());
        EXPECT_FALSE(playback.decodeStep());
    }
}

TEST_F(MoviePlaybackTest, WorkerStopsAtTheQueueBoundsAndGoesOnWhenTaken) {
    testing::TestMovieShape longer;
    longer.seconds = 3.0;
    MoviePlayback playback;
    std::string error;
    ASSERT_TRUE(playback.open(movie(longer), true, error)) << error;
    playback.start();
    // The worker fills the queue and waits there.
    for (int i = 0; i < 5000 && !playback.decoderIdle(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(playback.decoderIdle());
    EXPECT_FALSE(playback.ended());
    EXPECT_LE(playback.queuedPictures(), MoviePlayback::kMaxQueuedPictures);
    EXPECT_LE(playback.queuedSoundFrames(), MoviePlayback::kMaxQueuedSoundFrames);
    EXPECT_TRUE(playback.queuedPictures() == MoviePlayback::kMaxQueuedPictures ||
                playback.queuedSoundFrames() >= MoviePlayback::kMaxQueuedSoundFrames - 2048);
    // Taking by time lets it decode to the end, every picture in turn.
    int taken = 0;
    std::vector<int16_t> block(4096 * 2);
    for (int i = 0; i < 5000 && !playback.ended(); ++i) {
        MoviePicture p;
        if (playback.takePicture(0.1 * taken + 0.05, p)) {
            EXPECT_NEAR(p.time, 0.1 * taken, 1e-6) << "a picture was lost";
            ++taken;
        }
        playback.takeSound(block.data(), 4096);
        if (!playback.decoderIdle()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(playback.ended());
    EXPECT_EQ(taken, 30);
    playback.stop();
}

}  // namespace
}  // namespace keld::linux_platform
