// The movie player's module on a stepped clock: the start delay, the sound
// engine suspended and resumed, the pictures by time, the movie's own sound,
// the fade, skipping, the touch events and their rule, replacing a movie and
// files that do not play. Events reach their listeners on the game thread.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/object/Event.h"
#include "engine/core/object/EventDispatcher.h"
#include "engine/core/os/Clock.h"
#include "engine/core/os/WorkQueues.h"
#include "engine/sound/ISoundEngine.h"
#include "engine/sound/SoundDevice.h"
#include "engine/sound/SoundEngineOpenAL.h"
#include "engine/sound/SoundManager.h"
#include "platform/linux/LinuxSoundLoader.h"
#include "platform/linux/PlatformTestSupport.h"
#include "platform/linux/media/Movie.h"
#include "platform/linux/media/MoviePlayback.h"
#include "support/TestMovie.h"

namespace keld::linux_platform {
namespace {

struct MovieEventLog : ReferenceObject {
    std::vector<std::pair<int, double>> events;  // type, clock when heard
    void onEvent(Event* event) { events.emplace_back(event->type, processClock().steadySeconds()); }
    std::vector<int> types() const {
        std::vector<int> out;
        for (const auto& e : events) out.push_back(e.first);
        return out;
    }
};

std::array<int, 3> centre(const MoviePicture& p) {
    const size_t at = (size_t(p.height / 2) * p.width + p.width / 2) * 4;
    return {p.rgba[at], p.rgba[at + 1], p.rgba[at + 2]};
}

// From the first loud sample on: the mixer's start hovers round zero.
double zeroCrossingHz(const std::vector<int16_t>& stereo, int rate) {
    int first = -1, last = -1, crossings = 0;
    size_t from = 1;
    while (from < stereo.size() / 2 && std::abs(int(stereo[from * 2])) < 1000) ++from;
    for (size_t i = from + 1; i < stereo.size() / 2; ++i) {
        if (stereo[(i - 1) * 2] < 0 && stereo[i * 2] >= 0) {
            if (first < 0) first = int(i);
            last = int(i);
            ++crossings;
        }
    }
    return crossings < 2 ? 0.0 : double(crossings - 1) * rate / double(last - first);
}

class MovieModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Another suite's suspension must not count here.
        SoundManager::suspendCount = 0;
        resetWorkQueues();
        setProcessClock(&clock);
        setSoundDeviceOpener([] { return openLoopbackDevice(LoopbackFormat{44100, ALC_STEREO_SOFT, ALC_SHORT_SOFT}); });
        engine = new SoundEngineOpenAL();
        ASSERT_TRUE(engine->start());
        setSoundEngine(engine);
        movieEvents().addEventListenerForAll(SpecificFunctor(log, &MovieEventLog::onEvent));
        std::filesystem::create_directories(folder.path);
        moviePathText = folder.text() + "movie.mkv";
        ASSERT_TRUE(testing::writeTestMovie(moviePathText));
    }
    void TearDown() override {
        movieShutdown();
        movieTapToSkip = true;
        movieFadeOutSeconds = 0.5f;
        resetSoundEngine();
        setSoundDeviceOpener(nullptr);
        SoundManager::suspendCount = 0;
        setProcessClock(nullptr);
        resetWorkQueues();
    }
    // One main-thread tick a 30th of a second on, once the decoder has
    // caught up; then the game thread's work.
    void tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            for (int wait = 0; wait < 2000 && !movieDecoderIdle(); ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            clock.advance(1.0 / 30.0);
            movieTick();
            drainThreadQueue(kWorkGameThread);
        }
    }
    // Ticks until the movie plays (the request's 25th tick starts it, the
    // 26th plays it); the clock then.
    double startAndPlay() {
        requestMovie(moviePathText, true, 0.8f);
        tick(26);
        EXPECT_TRUE(isMoviePlaying());
        return clock.steadySeconds();
    }
    void tickUntil(double time) {
        while (clock.steadySeconds() + 1e-9 < time) tick();
    }
    bool soundSuspended() const { return SoundManager::suspendCount.load() > 0 && !alcGetCurrentContext(); }
    int count(int type) const {
        int n = 0;
        for (int t : log->types()) n += t == type;
        return n;
    }

    FakeClock clock;
    SoundEngineOpenAL* engine = nullptr;
    MovieEventLog eventLog;
    MovieEventLog* log = &eventLog;
    testing::TemporaryFolder folder;
    std::string moviePathText;
};

TEST_F(MovieModuleTest, StartsAfterItsDelayPlaysRedThenBlueAndEndsWithAFade) {
    requestMovie(moviePathText, true, 0.8f);
    tick(24);
    EXPECT_TRUE(log->events.empty());
    EXPECT_FALSE(movieFrame().shown);
    clock.advance(1.0 / 30.0);
    movieTick();
    EXPECT_TRUE(log->events.empty()) << "events wait for the game thread";
    drainThreadQueue(kWorkGameThread);
    EXPECT_EQ(log->types(), std::vector<int>{kMovieEventPlayable});
    EXPECT_TRUE(movieFrame().shown);
    EXPECT_FALSE(soundSuspended());
    tick();
    ASSERT_TRUE(isMoviePlaying());
    EXPECT_TRUE(soundSuspended());
    const double start = clock.steadySeconds();

    uint64_t serial = 0;
    MoviePicture picture;
    struct Due {
        double at;
        std::array<int, 3> colour;
    };
    for (const Due& due : {Due{0.2, {255, 0, 0}}, Due{0.7, {0, 0, 255}}}) {
        SCOPED_TRACE(due.at);
        tickUntil(start + due.at);
        ASSERT_TRUE(takeMoviePicture(serial, picture));
        EXPECT_NEAR(picture.time, due.at, 0.05);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(centre(picture)[c], due.colour[c], 8);
        EXPECT_FALSE(takeMoviePicture(serial, picture)) << "the same picture twice";
    }

    // The movie runs out, fades for half a second, then ends.
    while (count(kMovieEventFinished) == 0 && clock.steadySeconds() < start + 5.0) {
        tick();
        if (movieFrame().alpha < 1.0f && movieFrame().shown) EXPECT_TRUE(isMoviePlaying());
    }
    const double ended = clock.steadySeconds();
    EXPECT_NEAR(ended - start, 1.5, 0.1);
    EXPECT_FALSE(isMoviePlaying());
    EXPECT_FALSE(movieFrame().shown);
    EXPECT_TRUE(soundSuspended());
    tickUntil(ended + 0.65);
    EXPECT_TRUE(soundSuspended()) << "the sound comes back 0.7 s after the end";
    tickUntil(ended + 0.75);
    EXPECT_FALSE(soundSuspended());
    EXPECT_EQ(alcGetCurrentContext(), engine->context());
    tick(60);
    EXPECT_EQ(log->types(), (std::vector<int>{kMovieEventPlayable, kMovieEventFinished}));
}

TEST_F(MovieModuleTest, ItsSoundPlaysOnItsOwnContextWhileTheGamesIsSuspended) {
    const double start = startAndPlay();
    tickUntil(start + 0.1);
    const MovieSoundProbe probe = movieSoundProbe();
    ASSERT_NE(probe.device, nullptr);
    EXPECT_TRUE(soundSuspended());
    std::vector<int16_t> mix(size_t(8192) * 2);
    al().alcRenderSamplesSOFT(static_cast<ALCdevice*>(probe.device), mix.data(), 8192);
    EXPECT_NEAR(zeroCrossingHz(mix, 44100), 440.0, 440.0 * 0.02);
    // Loud enough to be the tone, not noise.
    int peak = 0;
    for (int16_t s : mix) peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 4000);
}

TEST_F(MovieModuleTest, APressSkipsWithTheFadeAndNoTouchEvent) {
    const double start = startAndPlay();
    tickUntil(start + 0.3);
    movieTouchBegan(100.0f, 100.0f);
    movieTouchEnded(100.0f, 100.0f);
    tick();
    EXPECT_TRUE(isMoviePlaying()) << "fading";
    EXPECT_LT(movieFrame().alpha, 1.0f);
    tickUntil(start + 0.3 + 0.55);
    EXPECT_FALSE(isMoviePlaying());
    EXPECT_EQ(log->types(), (std::vector<int>{kMovieEventPlayable, kMovieEventFinished}));

    // The keys' skip does the same.
    log->events.clear();
    const double again = startAndPlay();
    movieSkip();
    tickUntil(again + 0.55);
    EXPECT_EQ(log->types(), (std::vector<int>{kMovieEventPlayable, kMovieEventFinished}));
}

TEST_F(MovieModuleTest, TouchEventsOnlyOnceTheControlsShowAndTapsWithinTenPoints) {
    movieTapToSkip = false;
    requestMovie(moviePathText, true, 0.8f);
    tick(25);
    const double playable = clock.steadySeconds();
    tick();
    movieTouchBegan(0.0f, 0.0f);
    movieTouchMoved(5.0f, 5.0f);
    movieTouchEnded(50.0f, 0.0f);
    tickUntil(playable + 0.65);
    EXPECT_EQ(log->types(), std::vector<int>{kMovieEventPlayable}) << "nothing before 0.7 s";
    tickUntil(playable + 0.7);
    struct Touch {
        float endX, endY;
        int endEvent;
    };
    const Touch touches[] = {
        {109.9f, 109.9f, kMovieEventTap},
        {110.0f, 100.0f, kMovieEventTouchEnded},
        {100.0f, 90.0f, kMovieEventTouchEnded},
        {91.0f, 95.0f, kMovieEventTap},
    };
    for (const Touch& touch : touches) {
        SCOPED_TRACE(touch.endX);
        log->events.clear();
        movieTouchBegan(100.0f, 100.0f);
        movieTouchMoved(touch.endX, touch.endY);
        movieTouchEnded(touch.endX, touch.endY);
        drainThreadQueue(kWorkGameThread);
        EXPECT_EQ(log->types(), (std::vector<int>{kMovieEventTouchBegan, kMovieEventTouchMoved, touch.endEvent}));
    }
    EXPECT_TRUE(isMoviePlaying()) << "without tap-to-skip a touch does not end it";
}

TEST_F(MovieModuleTest, ANewRequestReplacesThePlayingMovieAfterItsDelay) {
    startAndPlay();
    requestMovie(moviePathText, true, 0.2f);
    tick(6);
    EXPECT_EQ(count(kMovieEventPlayable), 1);
    EXPECT_TRUE(isMoviePlaying()) << "the old movie plays on meanwhile";
    tick();
    EXPECT_EQ(count(kMovieEventPlayable), 2);
    tick();
    EXPECT_TRUE(isMoviePlaying());
    EXPECT_EQ(SoundManager::suspendCount.load(), 1) << "suspended once, so one resume brings it back";
    movieSkip();
    tick(15 + 22);
    EXPECT_FALSE(soundSuspended());
    EXPECT_EQ(SoundManager::suspendCount.load(), 0);
}

TEST_F(MovieModuleTest, WhatDoesNotPlayEndsAtOnceWithTheSoundRestored) {
    std::ofstream(folder.text() + "notes.txt") << "not a movie\n";
    struct Row {
        const char* name;
        bool whilePlaying;
    };
    for (const Row& row : {Row{"notes.txt", false}, Row{"missing.mkv", false}, Row{"notes.txt", true}}) {
        SCOPED_TRACE(std::string(row.name) + (row.whilePlaying ? " while a movie plays" : ""));
        log->events.clear();
        if (row.whilePlaying) {
            startAndPlay();
            ASSERT_TRUE(soundSuspended());
            log->events.clear();
        }
        requestMovie(folder.text() + row.name, true, 0.1f);
        tick(4);
        EXPECT_EQ(log->types(), std::vector<int>{kMovieEventFinished});
        EXPECT_FALSE(movieFrame().shown);
        EXPECT_FALSE(isMoviePlaying());
        EXPECT_FALSE(soundSuspended());
        EXPECT_EQ(SoundManager::suspendCount.load(), 0);
        EXPECT_TRUE(moviePath.empty());
    }
}

// The module shut down while its movie plays (the program quits, a test
// ends): the game's sound it suspended is resumed, so the next engine does
// not start silenced.
TEST_F(MovieModuleTest, AShutdownWhileItPlaysGivesTheSoundBack) {
    startAndPlay();
    ASSERT_TRUE(soundSuspended());
    movieShutdown();
    EXPECT_FALSE(isMoviePlaying());
    EXPECT_EQ(SoundManager::suspendCount.load(), 0);
    EXPECT_EQ(alcGetCurrentContext(), engine->context());
    movieShutdown();
    EXPECT_EQ(SoundManager::suspendCount.load(), 0) << "given back once";
}

TEST_F(MovieModuleTest, TheLoaderAnswersTheMoviesRecordWhileItPlays) {
    LinuxSoundLoader loader;
    EXPECT_FALSE(loader.isMusicBlocked());
    startAndPlay();
    {
        std::lock_guard<std::recursive_mutex> hold(movieLock());
        otherAudioWasPlaying = true;
    }
    EXPECT_TRUE(loader.isMusicBlocked());
    movieReset();
    EXPECT_FALSE(loader.isMusicBlocked());
}

}  // namespace
}  // namespace keld::linux_platform
