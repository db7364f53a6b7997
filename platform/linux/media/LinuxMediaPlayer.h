#pragma once
// The media player of this machine: the player's own songs, picked in
// MusicPickerWindow from the music folder, played by a SongPlayer in place of
// the game's music. openLibrary only asks; the main-thread tick
// (mediaPlayerTick) makes the song player at its first run and hands the
// picker's opening to the game thread, where the window opens, answers and
// dispatches MUSIC_PICKED or PICKER_CANCELLED. Installed on
// INITIALIZE_INTERFACES, reset on APPLICATION_DESTROYED (ServiceTable.h).

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object/Reference.h"
#include "engine/sound/IMediaPlayer.h"

namespace keld::linux_platform {

class MusicPickerWindow;
class SongPlayer;

class LinuxMediaPlayer : public IMediaPlayer {
public:
    LinuxMediaPlayer();
    // Stops the music when songs were picked; the picker closes.
    ~LinuxMediaPlayer() override;

    // Asks for the picker at the next tick; true.
    bool openLibrary() override;
    // Closes a shown picker (game thread).
    void closeLibrary() override;
    void play() override;
    void pause() override;
    void playPause() override;
    void stop() override;
    void next() override;
    void previous() override;
    void rewind() override;

    // Main thread, every tick.
    void mediaPlayerTick();

    // The picker's answers (game thread): the chosen files queued and played,
    // or nothing. An empty pick is a cancel.
    void pick(const std::vector<std::string>& files);
    void cancelPicker();

    SongPlayer* songPlayer() const { return songs_.get(); }
    MusicPickerWindow* pickerWindow() const;

    std::atomic<bool> createPickerPending{true};
    std::atomic<bool> openRequested{false};
    std::atomic<bool> musicChosen{false};
    std::atomic<bool> pickerShown{false};

private:
    // Game thread.
    void openPicker();
    void onPickerEvent(Event* event);

    std::shared_ptr<SongPlayer> songs_;
    TypedReference<MusicPickerWindow> window_;
    // The work handed to the game thread checks this before it runs.
    std::shared_ptr<std::atomic<bool>> alive_;
};

}  // namespace keld::linux_platform
