#pragma once
// The device's own music player: the game can open the platform's music
// library and drive its player instead of playing its own music. The default
// instance has no library and does nothing; a platform with a music library
// installs its own player.

#include "engine/core/object/EventDispatcher.h"

namespace keld {

class IMediaPlayer : public EventDispatcher {
public:
    // Dispatched on the current player by an implementation.
    static constexpr int MUSIC_PICKED = 1;     // the picker closed and the picked music plays
    static constexpr int PICKER_CANCELLED = 2; // the picker closed with nothing picked

    IMediaPlayer() = default;
    ~IMediaPlayer() override = default;

    // Asks the platform to show its music library; false when it has none.
    virtual bool openLibrary() { return false; }
    virtual void closeLibrary() {}
    virtual void play() {}
    virtual void pause() {}
    virtual void playPause() {}
    virtual void stop() {}
    virtual void next() {}
    virtual void previous() {}
    virtual void rewind() {}

    // The installed player, or the default when none is.
    static IMediaPlayer* current();
    // The do-nothing player; lives for the whole process.
    static IMediaPlayer* defaultPlayer();
};

// Deletes the current player unless it is the default, then makes `player`
// current (null or the default leave the default current). Installing the
// current player again changes nothing: it must not delete what it installs.
void setMediaPlayer(IMediaPlayer* player);
// Deletes the current player unless it is the default; the default is current.
void resetMediaPlayer();

}  // namespace keld
