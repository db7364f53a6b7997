#include "engine/sound/IMediaPlayer.h"

#include <atomic>

#include "engine/core/object/GlobalEvents.h"

namespace keld {

namespace {

// Null while the default is current.
std::atomic<IMediaPlayer*> installedPlayer{nullptr};

void onTestInterfaces(Event*) { IMediaPlayer::defaultPlayer(); }

void addIMediaPlayerListeners() {
    IMediaPlayer::defaultPlayer();
    GlobalEvents::addEventListener(GlobalEvents::TEST_INTERFACES, FunctionFunctor<Event*>(&onTestInterfaces));
}

void removeIMediaPlayerListeners() {
    GlobalEvents::removeEventListener(GlobalEvents::TEST_INTERFACES, FunctionFunctor<Event*>(&onTestInterfaces));
}

INITIALIZER(addIMediaPlayerListeners, removeIMediaPlayerListeners);

}  // namespace

IMediaPlayer* IMediaPlayer::defaultPlayer() {
    // Never destroyed: listeners may still hold it at exit.
    static IMediaPlayer* const player = new IMediaPlayer();
    return player;
}

IMediaPlayer* IMediaPlayer::current() {
    IMediaPlayer* player = installedPlayer.load(std::memory_order_acquire);
    return player ? player : defaultPlayer();
}

void resetMediaPlayer() {
    IMediaPlayer::defaultPlayer();
    IMediaPlayer* previous = installedPlayer.exchange(nullptr, std::memory_order_acq_rel);
    delete previous;
}

void setMediaPlayer(IMediaPlayer* player) {
    if (player == installedPlayer.load(std::memory_order_acquire)) return;
    resetMediaPlayer();
    if (player != IMediaPlayer::defaultPlayer()) installedPlayer.store(player, std::memory_order_release);
}

}  // namespace keld
