#include "platform/linux/media/MusicPickerWindow.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/app/OSPlugin.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/ui/button/LabelButton.h"
#include "platform/linux/media/SongDecoder.h"

namespace keld::linux_platform {

namespace {

constexpr float kPickerWidth = 320.0f;
constexpr float kSongHeight = 24.0f;
constexpr float kSongGap = 4.0f;
constexpr float kPickerTop = 40.0f;
constexpr float kPickerBottom = 50.0f;

// XDG_MUSIC_DIR from the user's user-dirs.dirs, with $HOME expanded; empty
// when it says nothing.
std::string xdgMusicFolder(const std::string& home) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string base = config && *config == '/' ? std::string(config) : home + "/.config";
    std::ifstream in(base + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_MUSIC_DIR=\"";
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        // The file's own rule: the folder of the home means none.
        if (value.empty() || value == home || value == home + "/") return {};
        return value;
    }
    return {};
}

}  // namespace

MusicPickerWindow::MusicPickerWindow(std::vector<std::string> files) : files_(std::move(files)) {
    className_ = "MusicPickerWindow";
    chosen_.assign(files_.size(), false);
    // Tall enough for every song (setting it lays the window out).
    setChildColor(kBackgroundId, 0x333333, kPickerWidth,
                  kPickerTop + kPickerBottom + float(files_.size()) * (kSongHeight + kSongGap));
    setMessage(kPrompt);
    setButtonLabels("Play", "Cancel");
    for (size_t i = 0; i < files_.size(); ++i) {
        auto* button = new LabelButton();
        button->setChildColor(kBackgroundId, kSongColour, kPickerWidth - 20.0f, kSongHeight);
        button->setChildText(kLabelId, std::filesystem::path(files_[i]).filename().string(),
                             std::string(kDefaultLabelFont), 6, -1);
        button->addEventListenerForAll(SpecificFunctor<DisplayObject, Event*>(this, &DisplayObject::onEvent));
        addChildWithId(kFirstSongId + static_cast<int32_t>(i), button);
    }
    layout();
}

MusicPickerWindow::~MusicPickerWindow() = default;

Button* MusicPickerWindow::songButton(size_t index) const {
    if (index >= files_.size()) return nullptr;
    auto found = childrenById.find(kFirstSongId + static_cast<int32_t>(index));
    return found == childrenById.end() ? nullptr : dynamic_cast<Button*>(found->second.get());
}

void MusicPickerWindow::setChosen(size_t index, bool chosen) {
    if (index >= chosen_.size()) return;
    chosen_[index] = chosen;
    if (Button* button = songButton(index))
        button->setChildColor(kBackgroundId, chosen ? kChosenColour : kSongColour, kPickerWidth - 20.0f, kSongHeight);
}

std::vector<std::string> MusicPickerWindow::chosenFiles() const {
    std::vector<std::string> out;
    for (size_t i = 0; i < files_.size(); ++i) {
        if (chosen_[i]) out.push_back(files_[i]);
    }
    return out;
}

void MusicPickerWindow::onEvent(Event* event) {
    if (event && event->type == Button::CLICKED) {
        for (size_t i = 0; i < files_.size(); ++i) {
            if (event->target && event->target == songButton(i)) {
                setChosen(i, !chosen_[i]);
                return;
            }
        }
    }
    ConfirmWindow::onEvent(event);
}

void MusicPickerWindow::layout() {
    ConfirmWindow::layout();
    for (size_t i = 0; i < files_.size(); ++i) {
        if (Button* button = songButton(i)) {
            button->setPosition(10.0f, kPickerTop + float(i) * (kSongHeight + kSongGap), 0.0f);
        }
    }
}

std::string MusicPickerWindow::musicFolder() {
    if (OSPlugin* plugin = OSPlugin::current()) {
        const std::string set = plugin->config().getText(kMusicFolderSetting);
        if (!set.empty()) return set;
    }
    const char* home = std::getenv("HOME");
    const std::string homeText = home ? home : "";
    const std::string xdg = xdgMusicFolder(homeText);
    if (!xdg.empty()) return xdg;
    return homeText + "/Music";
}

std::vector<std::string> MusicPickerWindow::listSongs(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error) && SongDecoder::isSongFile(entry.path().string()))
            out.push_back(entry.path().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace keld::linux_platform
