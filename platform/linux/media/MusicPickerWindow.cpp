#include "platform/linux/media/MusicPickerWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/app/OSPlugin.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/sprite/Fill.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/button/LabelButton.h"
#include "engine/ui/lists/ScrollPane.h"
#include "platform/linux/media/SongDecoder.h"

namespace keld::linux_platform {

namespace {

constexpr float kPickerWidth = 320.0f;
constexpr float kSongStep = MusicPickerWindow::kSongHeight + MusicPickerWindow::kSongGap;
// Room under the songs for the two buttons, and above them for the prompt.
constexpr float kButtonsRoom = 40.0f;
constexpr float kPromptRoom = 50.0f;
// Kept clear round the window inside the UI bounds.
constexpr float kPickerScreenMargin = 10.0f;

// The pane's height: every song, or as many whole rows as fit the UI
// bounds (one at least).
float songPaneHeight(size_t songs) {
    const float all = float(songs) * kSongStep;
    const float room = safeAreaBounds().getHeight() - kButtonsRoom - kPromptRoom - 2.0f * kPickerScreenMargin;
    const float rows = std::max(1.0f, std::floor(room / kSongStep));
    return std::min(all, rows * kSongStep);
}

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
    const float paneWidth = kPickerWidth - 20.0f;
    const float paneHeight = songPaneHeight(files_.size());
    auto* pane = new ScrollPane(paneWidth, paneHeight);
    pane->scrollHorizontal = false;
    pane->showScrollBars = true;
    pane->keepScrollBars = true;
    for (Fill* bar : {pane->verticalScrollBar.get(), pane->horizontalScrollBar.get()}) {
        if (bar) bar->setColorHex(kScrollBarColour);
    }
    pane_.reset(pane);
    addChild(pane);
    // The first song at the top (the stage's y points up).
    auto* songs = new UIComponent();
    const float songsHeight = float(files_.size()) * kSongStep;
    songs->setSize(paneWidth, songsHeight);
    for (size_t i = 0; i < files_.size(); ++i) {
        auto* button = new LabelButton();
        button->setChildColor(kBackgroundId, kSongColour, paneWidth - ScrollPane::kBarThickness * 3.0f, kSongHeight);
        button->setChildText(kLabelId, std::filesystem::path(files_[i]).filename().string(),
                             std::string(kDefaultLabelFont), 6, -1);
        button->addEventListenerForAll(SpecificFunctor<DisplayObject, Event*>(this, &DisplayObject::onEvent));
        button->setPosition(0.0f, songsHeight - float(i + 1) * kSongStep + kSongGap, 0.0f);
        songs->addChildWithId(kFirstSongId + static_cast<int32_t>(i), button);
    }
    songs_.reset(songs);
    pane->setContent(songs);
    // Sized for the pane (setting it lays the window out).
    setChildColor(kBackgroundId, 0x333333, kPickerWidth, kButtonsRoom + kPromptRoom + paneHeight);
    setMessage(kPrompt);
    setButtonLabels("Play", "Cancel");
    layout();
}

MusicPickerWindow::~MusicPickerWindow() = default;

Button* MusicPickerWindow::songButton(size_t index) const {
    const UIComponent* songs = songs_.get();
    if (index >= files_.size() || !songs) return nullptr;
    auto found = songs->childrenById.find(kFirstSongId + static_cast<int32_t>(index));
    return found == songs->childrenById.end() ? nullptr : dynamic_cast<Button*>(found->second.get());
}

void MusicPickerWindow::setChosen(size_t index, bool chosen) {
    if (index >= chosen_.size()) return;
    chosen_[index] = chosen;
    if (Button* button = songButton(index)) {
        button->setChildColor(kBackgroundId, chosen ? kChosenColour : kSongColour, button->width, button->height);
    }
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
    ScrollPane* pane = pane_.get();
    if (!pane) return;
    pane->setPosition(10.0f, kButtonsRoom, 0.0f);
    // The prompt in its room above the songs.
    if (TextField* message = messageField.get()) {
        const float textHeight = message->getTextHeight(false);
        message->setPosition(message->x, kButtonsRoom + pane->height + (kPromptRoom - textHeight) * 0.5f, message->z);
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
