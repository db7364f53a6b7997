#include "platform/linux/media/LinuxMediaPlayer.h"

#include "engine/app/KeldApplication.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/Log.h"
#include "engine/core/os/WorkQueues.h"
#include "engine/ui/windows/UILayer2D.h"
#include "platform/linux/media/MusicPickerWindow.h"
#include "platform/linux/media/SongPlayer.h"

namespace keld::linux_platform {

LinuxMediaPlayer::LinuxMediaPlayer()
    : songs_(std::make_shared<SongPlayer>()), alive_(std::make_shared<std::atomic<bool>>(true)) {
    GlobalEvents::addEventListener(GlobalEvents::MAIN_THREAD_UPDATE,
                                   SpecificFunctor(this, &LinuxMediaPlayer::mediaPlayerTick));
}

LinuxMediaPlayer::~LinuxMediaPlayer() {
    GlobalEvents::removeEventListener(GlobalEvents::MAIN_THREAD_UPDATE,
                                      SpecificFunctor(this, &LinuxMediaPlayer::mediaPlayerTick));
    alive_->store(false);
    if (musicChosen) songs_->stop();
    if (MusicPickerWindow* window = pickerWindow()) {
        window->removeEventListenersOf(this);
        if (window->isOpen()) window->close(false);
    }
}

MusicPickerWindow* LinuxMediaPlayer::pickerWindow() const { return window_.get(); }

bool LinuxMediaPlayer::openLibrary() {
    openRequested = true;
    return true;
}

void LinuxMediaPlayer::closeLibrary() {
    if (!pickerShown) return;
    pickerShown = false;
    MusicPickerWindow* window = pickerWindow();
    if (window && window->isOpen()) window->close(true);
}

void LinuxMediaPlayer::play() { songs_->play(); }
void LinuxMediaPlayer::pause() { songs_->pause(); }
void LinuxMediaPlayer::playPause() { songs_->playPause(); }
void LinuxMediaPlayer::stop() { songs_->stop(); }
void LinuxMediaPlayer::next() { songs_->next(); }
void LinuxMediaPlayer::previous() { songs_->previous(); }
void LinuxMediaPlayer::rewind() { songs_->rewind(); }

void LinuxMediaPlayer::mediaPlayerTick() {
    createPickerPending = false;
    // While the picker shows, a further request waits for it to close.
    if (openRequested && !pickerShown) {
        pickerShown = true;
        openRequested = false;
        std::shared_ptr<std::atomic<bool>> alive = alive_;
        runOnThread(kWorkGameThread, [this, alive] {
            if (alive->load()) openPicker();
        });
    }
    songs_->tick();
}

void LinuxMediaPlayer::openPicker() {
    const std::string folder = MusicPickerWindow::musicFolder();
    auto* window = new MusicPickerWindow(MusicPickerWindow::listSongs(folder));
    window_ = window;
    window->destroyOnClose = 1;
    // closeLibrary closes it, as the picker's answers ask.
    window->closeOnConfirm = false;
    window->closeOnCancel = false;
    window->addEventListener(ConfirmWindow::CONFIRMED, SpecificFunctor(this, &LinuxMediaPlayer::onPickerEvent));
    window->addEventListener(ConfirmWindow::CANCELLED, SpecificFunctor(this, &LinuxMediaPlayer::onPickerEvent));
    KeldApplication* application = KeldApplication::current();
    auto* layer = application ? dynamic_cast<UILayer2D*>(application->topLayer()) : nullptr;
    if (layer) {
        // A window the layer opens must be one of its windows.
        layer->addWindow(window);
        layer->openWindow(window, -1, true);
    } else {
        window->open(false, -1);
    }
}

void LinuxMediaPlayer::onPickerEvent(Event* event) {
    MusicPickerWindow* window = pickerWindow();
    if (!window) return;
    if (event->type == ConfirmWindow::CONFIRMED) {
        pick(window->chosenFiles());
    } else {
        cancelPicker();
    }
}

void LinuxMediaPlayer::pick(const std::vector<std::string>& files) {
    if (files.empty()) {
        cancelPicker();
        return;
    }
    songs_->pause();
    songs_->setQueue(files);
    songs_->play();
    musicChosen = true;
    closeLibrary();
    dispatchEvent(MUSIC_PICKED);
}

void LinuxMediaPlayer::cancelPicker() {
    closeLibrary();
    dispatchEvent(PICKER_CANCELLED);
}

}  // namespace keld::linux_platform
