#pragma once
// The movie player: one full-screen movie over the game, started on a
// main-thread tick once its start delay has run out, with a fade at the end,
// a press to skip it and the game's sound engine suspended while it plays.
// A module of process-wide values and free functions: every value is read
// and written under movieLock(); the movie's events go to movieEvents on the
// game thread. The pictures and sound come from MoviePlayback; the top
// layer's MovieOverlay draws the latest picture and feeds the pointer back.
//
// Installed through the registration table: movieTick on MAIN_THREAD_UPDATE,
// movieShutdown on APPLICATION_DESTROYING.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace keld {
class EventDispatcher;
}

namespace keld::linux_platform {

struct MoviePicture;

// Movie events, dispatched on movieEvents() with the id as type.
inline constexpr int kMovieEventPlayable = 0;
inline constexpr int kMovieEventFinished = 1;
inline constexpr int kMovieEventScalingChanged = 2;
inline constexpr int kMovieEventTouchBegan = 4;
inline constexpr int kMovieEventTouchMoved = 5;
inline constexpr int kMovieEventTouchEnded = 6;
inline constexpr int kMovieEventTap = 7;

inline constexpr float kMovieStartDelay = 0.8f;
inline constexpr float kMovieTickSeconds = 0.0333f;
inline constexpr float kMovieShowControlsSeconds = 0.7f;
inline constexpr float kMovieResumeSoundSeconds = 0.7f;
// A touch that ends nearer than this to where it began, on both axes, is a tap.
inline constexpr float kMovieTapDistance = 10.0f;

// Guards every value below (recursive: a listener may request a movie).
std::recursive_mutex& movieLock();

// --- The request and the movie's state -------------------------------------------------------
extern std::string moviePath;
extern bool moviePathIsFile;
extern float movieStartDelay;
extern bool movieShouldPlay;
extern bool moviePlaying;
extern bool movieControlsShown;
// Nothing on this machine says whether other applications play sound: false.
extern bool otherAudioWasPlaying;
extern int movieBackgroundColor[3];

// --- Configuration -------------------------------------------------------------------------------
// 0 none, 1 aspect fit, 2 aspect fill, 3 fill.
extern int movieScalingMode;
// No control bar is drawn on this machine; kept as the setting it is.
extern int movieControlStyleMode;
extern float movieFadeOutSeconds;
extern bool movieTouchOverlay;
extern bool movieTapToSkip;
extern bool moviePausesSound;

EventDispatcher& movieEvents();

// Stores the request: the movie starts on the first tick after `delay`
// seconds of ticks. A path that is no file is an http or https address.
void requestMovie(const std::string& path, bool isFile, float delay = kMovieStartDelay);

void movieTick();
void movieShutdown();
void movieOnEvent(int type);
void movieShowControls();
void movieFinish();
void movieResumeSound();
void movieReset();
bool isMoviePlaying();
bool wasOtherAudioPlaying();

// The pointer on the overlay, in stage points (any thread).
void movieTouchBegan(float x, float y);
void movieTouchMoved(float x, float y);
void movieTouchEnded(float x, float y);
// Escape or a pad's A: ends a playing movie as a press does.
void movieSkip();

// What the overlay draws: whether a movie shows, its alpha (the fade), and
// the latest picture when it is newer than `serial` (copied, serial updated).
struct MovieFrame {
    bool shown = false;
    float alpha = 1.0f;
    int backgroundColor[3] = {0, 0, 0};
    int scalingMode = 2;
};
MovieFrame movieFrame();
bool takeMoviePicture(uint64_t& serial, MoviePicture& out);

// The registration table's row: movieTick on MAIN_THREAD_UPDATE; the
// removal runs movieShutdown and takes the tick off.
void installMovieModule();
void removeMovieModule();
bool movieModuleInstalled();

// True without a playing movie or when its decoder waits for room (tests
// wait for it so the pictures due are decoded whatever the machine's speed).
bool movieDecoderIdle();

// The movie's own sound device, for tests that render it; null without one.
struct MovieSoundProbe {
    void* device = nullptr;
};
MovieSoundProbe movieSoundProbe();

}  // namespace keld::linux_platform
