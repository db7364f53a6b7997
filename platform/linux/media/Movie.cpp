#include "platform/linux/media/Movie.h"

#include <cmath>
#include <memory>

#include "engine/core/object/Event.h"
#include "engine/core/object/EventDispatcher.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/Clock.h"
#include "engine/core/os/Log.h"
#include "engine/core/os/WorkQueues.h"
#include "engine/sound/ISoundEngine.h"
#include "platform/linux/media/MovieOverlay.h"
#include "platform/linux/media/MoviePlayback.h"
#include "platform/linux/media/MovieSound.h"

namespace keld::linux_platform {

std::string moviePath;
bool moviePathIsFile = false;
float movieStartDelay = kMovieStartDelay;
bool movieShouldPlay = false;
bool moviePlaying = false;
bool movieControlsShown = false;
bool otherAudioWasPlaying = false;
int movieBackgroundColor[3] = {0, 0, 0};

int movieScalingMode = 2;
int movieControlStyleMode = 1;
float movieFadeOutSeconds = 0.5f;
bool movieTouchOverlay = true;
bool movieTapToSkip = true;
bool moviePausesSound = true;

namespace {

// What stands in for the controller: the decoder, the movie's sound, the clocks of the
// pending calls (negative: none) and the picture the overlay takes.
struct MovieController {
    std::unique_ptr<MoviePlayback> playback;
    std::unique_ptr<MovieSound> sound;
    double playStartedAt = 0.0;
    double fadeStartedAt = -1.0;
    float alpha = 1.0f;
    MoviePicture picture;
    uint64_t pictureSerial = 0;
};

std::unique_ptr<MovieController>& controller() {
    static auto* held = new std::unique_ptr<MovieController>();
    return *held;
}

double showControlsAt = -1.0;
// Pictures are numbered across movies, so an overlay never mistakes a new
// movie's first picture for one it has.
uint64_t pictureSerials = 0;
double resumeSoundAt = -1.0;
// The movie suspended the sound engine and has not resumed it yet: a second
// movie must not suspend it twice, nor a failed one resume what it never
// suspended.
bool soundSuspendedByMovie = false;
float pressX = 0.0f;
float pressY = 0.0f;

double now() { return processClock().steadySeconds(); }

// Movie events reach their listeners on the game thread.
void dispatchMovieEvent(int type) {
    runOnThread(kWorkGameThread, [type] { movieEvents().dispatchEvent(type); });
}

// The end of playback: a movie that ran out, the fade's end, a failed start.
void moviePlayBackDidFinish(bool dispatch) {
    if (moviePlaying) movieFinish();
    if (dispatch) dispatchMovieEvent(kMovieEventFinished);
}

void startRequestedMovie() {
    const std::string path = moviePath;
    const bool isFile = moviePathIsFile;
    movieReset();
    // No such answer here; what the loader reads while the movie plays.
    otherAudioWasPlaying = false;
    auto made = std::make_unique<MovieController>();
    made->playback = std::make_unique<MoviePlayback>();
    std::string error;
    if (!made->playback->open(path, isFile, error)) {
        logMessage("movie: %s: %s", path.c_str(), error.c_str());
        // Ends at once; whatever an earlier movie suspended comes back.
        if (soundSuspendedByMovie) movieResumeSound();
        dispatchMovieEvent(kMovieEventFinished);
        return;
    }
    made->sound = std::make_unique<MovieSound>();
    if (!made->playback->hasSound() || !made->sound->open()) made->sound.reset();
    controller() = std::move(made);
    movieShouldPlay = true;
    moviePlaying = false;
    // Opened is playable: the overlay shows from now.
    movieOnEvent(kMovieEventPlayable);
}

void advancePlayingMovie(double time) {
    MovieController& c = *controller();
    const double seconds = time - c.playStartedAt;
    if (c.playback->takePicture(seconds, c.picture)) c.pictureSerial = ++pictureSerials;
    if (c.sound) c.sound->feed(*c.playback, seconds);
    if (c.fadeStartedAt >= 0.0) {
        const double faded = (time - c.fadeStartedAt) / movieFadeOutSeconds;
        c.alpha = faded >= 1.0 ? 0.0f : static_cast<float>(1.0 - faded);
        if (c.alpha <= 0.0f) {
            c.fadeStartedAt = -1.0;
            moviePlayBackDidFinish(true);
        }
        return;
    }
    // The last picture stays up for one picture's time at most.
    if (c.playback->ended() && seconds >= c.picture.time + 0.1) moviePlayBackDidFinish(false);
}

}  // namespace

std::recursive_mutex& movieLock() {
    static auto* lock = new std::recursive_mutex();
    return *lock;
}

EventDispatcher& movieEvents() {
    static auto* events = new EventDispatcher();
    return *events;
}

void requestMovie(const std::string& path, bool isFile, float delay) {
    std::lock_guard<std::recursive_mutex> hold(movieLock());
    moviePath = path;
    moviePathIsFile = isFile;
    movieStartDelay = delay;
}

void movieTick() {
    std::lock_guard<std::recursive_mutex> hold(movieLock());
    movieStartDelay -= kMovieTickSeconds;
    const double time = now();
    if (moviePath.empty() && controller()) {
        if (movieShouldPlay && !moviePlaying) {
            controller()->playback->start();
            controller()->playStartedAt = time;
            moviePlaying = true;
            if (moviePausesSound && !soundSuspendedByMovie) {
                ISoundEngine::current()->suspendContext();
                soundSuspendedByMovie = true;
            }
            resumeSoundAt = -1.0;
        } else if (!movieShouldPlay && moviePlaying) {
            controller()->playback->stop();
            moviePlaying = false;
        }
    }
    if (!moviePath.empty() && movieStartDelay <= 0.0f) startRequestedMovie();
    if (showControlsAt >= 0.0 && time >= showControlsAt) movieShowControls();
    if (resumeSoundAt >= 0.0 && time >= resumeSoundAt) movieResumeSound();
    if (moviePlaying && controller()) advancePlayingMovie(time);
}

void movieShutdown() {
    std::lock_guard<std::recursive_mutex> hold(movieLock());
    movieReset();
    // What the movie suspended comes back with it: the suspension count
    // outlives the engine, and an engine started later would stay silent.
    movieResumeSound();
    movieEvents().removeAllEventListeners();
}

void movieOnEvent(int type) {
    std::lock_guard<std::recursive_mutex> hold(movieLock());
    switch (type) {
    case kMovieEventPlayable:
        showControlsAt = now() + kMovieShowControlsSeconds;
        dispatchMovieEvent(type);
        return;
    case kMovieEventFinished:
        moviePlayBackDidFinish(true);
        return;
    default:
        break;
    }
    if (type == kMovieEventTouchBegan && movieTapToSkip) {
        if (moviePlaying) movieFinish();
        return;
    }
    if (type >= kMovieEventTouchBegan && type <= kMovieEventTap && !movieControlsShown) return;
    dispatchMovieEvent(type);
}

void movieShowControls() {
    std::lock_guard<std::recursive_mutex> hold(movieLock());
    showControlsAt = -1.0;
    movieControlsShown = true;
}

void movieFinish() {
    std::lock_guard<std::recursive_mutex> hold(movieLock());
    MovieController* c = controller().get();
    if (movieFadeOutSeconds > 0.0f && c && c->alpha > 0.0f) {
        if (c->fadeStartedAt < 0.0) c->fadeStartedAt = now();
        return;
    }
    movieReset();
    resumeSoundAt = now() + kMovieResumeSoundSeconds;
}

void movieResumeSound() {
    std::lock_guard<std::recursive_mutex> hold(movieLock());
    resumeSoundAt = -1.0;
    if (!soundSuspendedByMovie) return;
    soundSuspendedByMovie = false;
    ISoundEngine::current()->resumeContext();
}

void movieReset() {
    std::lock_guard<std::recursive_mutex> hold(movieLock());
    // The worker stops before its queue goes.
    controller().reset();
    moviePath.clear();
    moviePlaying = false;
    movieShouldPlay = false;
    movieControlsShown = false;
    otherAudioWasPlaying = false;
    movieStartDelay = kMovieStartDelay;
    showControlsAt = -1.0;
}

bool isMoviePlaying() {
    std::lock_guard<std::recursive_mutex> hold(movieLock());
    return moviePlaying;
}

bool wasOtherAudioPlaying() {
    std::lock_guard<std::recursive_mutex> hold(movieLock());
    return otherAudioWasPlaying;
}

void movieTouchBegan(float x, float y) {
    std::lock_guard<std::recursive_mutex> hold(movieLock());
    pressX = x;
    pressY = y;
    movieOnEvent(kMovieEventTouchBegan);
}

void movieTouchMoved(float, float) { movieOnEvent(kMovieEventTouchMoved); }

void movieTouchEnded(float x, float y) {
    std::lock_guard<std::recursive_mutex> hold(movieLock());
    const bool tap = std::abs(x - pressX) < kMovieTapDistance && std::abs(y - pressY) < kMovieTapDistance;
    movieOnEvent(tap ? kMovieEventTap : kMovieEventTouchEnded);
}

void movieSkip() {
    std::lock_guard<std::recursive_mutex> hold(movieLock());
    if (moviePlaying) movieFinish();
}

MovieFrame movieFrame() {
    std::lock_guard<std::recursive_mutex> hold(movieLock());
    MovieFrame frame;
    frame.shown = controller() != nullptr;
    frame.alpha = controller() ? controller()->alpha : 0.0f;
    for (int i = 0; i < 3; ++i) frame.backgroundColor[i] = movieBackgroundColor[i];
    frame.scalingMode = movieScalingMode;
    return frame;
}

bool takeMoviePicture(uint64_t& serial, MoviePicture& out) {
    std::lock_guard<std::recursive_mutex> hold(movieLock());
    MovieController* c = controller().get();
    if (!c || c->pictureSerial == serial || c->picture.rgba.empty()) return false;
    serial = c->pictureSerial;
    out = c->picture;
    return true;
}

namespace {
bool moduleInstalled = false;
}  // namespace

void installMovieModule() {
    if (moduleInstalled) return;
    moduleInstalled = true;
    GlobalEvents::addEventListener(GlobalEvents::MAIN_THREAD_UPDATE, FunctionFunctor<>(&movieTick));
    GlobalEvents::addEventListener(GlobalEvents::UPDATE, FunctionFunctor<>(&updateMovieOverlay));
}

void removeMovieModule() {
    if (!moduleInstalled) return;
    moduleInstalled = false;
    GlobalEvents::removeEventListener(GlobalEvents::MAIN_THREAD_UPDATE, FunctionFunctor<>(&movieTick));
    GlobalEvents::removeEventListener(GlobalEvents::UPDATE, FunctionFunctor<>(&updateMovieOverlay));
    movieShutdown();
    // The overlay goes with the movie (the game thread removes the row).
    updateMovieOverlay();
}

bool movieModuleInstalled() { return moduleInstalled; }

bool movieDecoderIdle() {
    std::lock_guard<std::recursive_mutex> hold(movieLock());
    return !moviePlaying || !controller() || controller()->playback->decoderIdle();
}

MovieSoundProbe movieSoundProbe() {
    std::lock_guard<std::recursive_mutex> hold(movieLock());
    MovieSoundProbe probe;
    if (controller() && controller()->sound) probe.device = controller()->sound->device();
    return probe;
}

}  // namespace keld::linux_platform
