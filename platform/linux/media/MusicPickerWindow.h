#pragma once
// The music picker: a window of ours listing the music files of the player's
// music folder, any number of them chosen with a click on each (chosen ones
// shown green); the confirm button picks the chosen songs, the cancel button
// (or "GenericCancel") closes it without a pick. The songs lie in a scroll
// pane of whole rows, its bar shown when there are more than it shows; the
// window fits the UI bounds however many songs the folder holds. The
// answers are the confirm window's CONFIRMED and CANCELLED on the window.

#include <string>
#include <vector>

#include "engine/core/object/Reference.h"
#include "engine/ui/windows/ConfirmWindow.h"

namespace keld {
class ScrollPane;
class UIComponent;
}  // namespace keld

namespace keld::linux_platform {

class MusicPickerWindow : public ConfirmWindow {
public:
    static constexpr const char* kPrompt = "Select songs to play";
    // The setting in config_app.json that names the music folder.
    static constexpr const char* kMusicFolderSetting = "musicFolder";
    // Ids of the song buttons: this one and on.
    static constexpr int32_t kFirstSongId = 2000;
    static constexpr int32_t kSongColour = 0x444444;
    static constexpr int32_t kChosenColour = 0x2f7f3f;
    static constexpr int32_t kScrollBarColour = 0xcccccc;
    static constexpr float kSongHeight = 24.0f;
    static constexpr float kSongGap = 4.0f;

    explicit MusicPickerWindow(std::vector<std::string> files);
    ~MusicPickerWindow() override;

    // A click on a song button flips its choice.
    void onEvent(Event* event) override;
    void layout() override;

    const std::vector<std::string>& files() const { return files_; }
    void setChosen(size_t index, bool chosen);
    bool isChosen(size_t index) const { return index < chosen_.size() && chosen_[index]; }
    // The chosen files, in the folder's order.
    std::vector<std::string> chosenFiles() const;
    Button* songButton(size_t index) const;
    // The pane the song buttons scroll in (its content holds them).
    ScrollPane* songPane() const { return pane_.get(); }

    // The music folder: "musicFolder" of the settings, else XDG's music
    // folder (XDG_MUSIC_DIR in user-dirs.dirs), else ~/Music.
    static std::string musicFolder();
    // The folder's song files (SongDecoder::isSongFile), sorted by name; not
    // the sub-folders'.
    static std::vector<std::string> listSongs(const std::string& folder);

private:
    std::vector<std::string> files_;
    std::vector<bool> chosen_;
    TypedReference<ScrollPane> pane_;
    TypedReference<UIComponent> songs_;
};

}  // namespace keld::linux_platform
