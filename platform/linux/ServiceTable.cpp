#include "platform/linux/ServiceTable.h"

#include <algorithm>

#include "engine/app/Cloud.h"
#include "engine/app/Networking.h"
#include "engine/app/NotificationServices.h"
#include "engine/app/Reachability.h"
#include "engine/app/Store.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/input/GamePad.h"
#include "engine/sound/IMediaPlayer.h"
#include "engine/sound/ISoundLoader.h"
#include "platform/linux/LinuxPlugin.h"
#include "platform/linux/LinuxSoundLoader.h"
#include "platform/linux/SdlGamePads.h"
#include "platform/linux/cloud/LocalCloud.h"
#include "platform/linux/gameservice/LocalGameServiceInstall.h"
#include "platform/linux/media/LinuxMediaPlayer.h"
#include "platform/linux/media/Movie.h"
#include "platform/linux/notifications/LocalNotificationServices.h"
#include "platform/linux/online/LinuxNetworking.h"
#include "platform/linux/online/LinuxReachability.h"
#include "platform/linux/store/LocalStore.h"

namespace keld::linux_platform {

namespace {

template <class Mine, class Interface>
void resetIfMine() {
    if (dynamic_cast<Mine*>(Interface::getInstance())) Interface::resetInstance();
}

void installNetworking(LinuxPlugin&) { INetworking::setInstance(new LinuxNetworking()); }
void installReachability(LinuxPlugin&) { IReachability::setInstance(new LinuxReachability()); }
void installStore(LinuxPlugin& plugin) { IStore::setInstance(new LocalStore(plugin.accountPath())); }
void installCloud(LinuxPlugin& plugin) { ICloud::setInstance(new LocalCloud(plugin.accountPath())); }
void installNotifications(LinuxPlugin&) { INotificationServices::setInstance(new LocalNotificationServices()); }
void installSoundLoader(LinuxPlugin&) { setSoundLoader(new LinuxSoundLoader()); }
void removeSoundLoader() {
    if (dynamic_cast<LinuxSoundLoader*>(ISoundLoader::current())) resetSoundLoader();
}
void installMovie(LinuxPlugin&) { installMovieModule(); }
void installMediaPlayer(LinuxPlugin&) { setMediaPlayer(new LinuxMediaPlayer()); }
void removeMediaPlayer() {
    if (dynamic_cast<LinuxMediaPlayer*>(IMediaPlayer::current())) resetMediaPlayer();
}
void installGameService(LinuxPlugin& plugin) {
    installLocalGameService(plugin.config(), plugin.accountPath(), plugin.bundlePath());
}
void installGamePads(LinuxPlugin&) { IGamePad::setCurrent(new SdlGamePads()); }
void removeGamePads() {
    if (SdlGamePads::current()) IGamePad::resetCurrent();
}

}  // namespace

const std::vector<ServiceRow>& serviceTable() {
    static const std::vector<ServiceRow> rows = {
        {"networking", GlobalEvents::INITIALIZE_INTERFACES, &installNetworking, GlobalEvents::QUIT,
         &resetIfMine<LinuxNetworking, INetworking>, false},
        {"reachability", GlobalEvents::INITIALIZE_INTERFACES, &installReachability, GlobalEvents::QUIT,
         &resetIfMine<LinuxReachability, IReachability>, false},
        {"store", GlobalEvents::INITIALIZE_INTERFACES, &installStore, GlobalEvents::APPLICATION_DESTROYED,
         &resetIfMine<LocalStore, IStore>, false},
        {"cloud", GlobalEvents::INITIALIZE_INTERFACES, &installCloud, GlobalEvents::APPLICATION_DESTROYED,
         &resetIfMine<LocalCloud, ICloud>, false},
        {"notifications", GlobalEvents::INITIALIZE_INTERFACES, &installNotifications,
         GlobalEvents::APPLICATION_DESTROYING, &resetIfMine<LocalNotificationServices, INotificationServices>, false},
        {"sound loader", GlobalEvents::INITIALIZE_INTERFACES, &installSoundLoader, GlobalEvents::QUIT,
         &removeSoundLoader, false},
        {"movie", GlobalEvents::INITIALIZE_INTERFACES, &installMovie, GlobalEvents::APPLICATION_DESTROYING,
         &removeMovieModule, false},
        {"media player", GlobalEvents::INITIALIZE_INTERFACES, &installMediaPlayer, GlobalEvents::APPLICATION_DESTROYED,
         &removeMediaPlayer, false},
        {"game service", GlobalEvents::INITIALIZE_INTERFACES, &installGameService, GlobalEvents::QUIT,
         &removeLocalGameService, false},
        {"game pads", GlobalEvents::INITIALIZE_INTERFACES, &installGamePads, GlobalEvents::APPLICATION_DESTROYING,
         &removeGamePads, true},
    };
    return rows;
}

const ServiceRow* findServiceRow(const std::string& name) {
    for (const ServiceRow& row : serviceTable()) {
        if (name == row.name) return &row;
    }
    return nullptr;
}

ServiceRegistration::ServiceRegistration(LinuxPlugin& plugin) : plugin_(plugin) {}

ServiceRegistration::~ServiceRegistration() { stop(); }

void ServiceRegistration::listenAll(bool hasWindow) {
    std::vector<std::string> names;
    for (const ServiceRow& row : serviceTable()) {
        if (hasWindow || !row.needsWindow) names.emplace_back(row.name);
    }
    listen(names);
}

void ServiceRegistration::listen(const std::vector<std::string>& names) {
    removeListeners();
    rows_.clear();
    for (const ServiceRow& row : serviceTable()) {
        if (std::find(names.begin(), names.end(), row.name) != names.end()) rows_.push_back(&row);
    }
    addListeners();
}

void ServiceRegistration::stop() {
    removeListeners();
    // Torn down in the reverse order of installation.
    for (auto it = installed_.rbegin(); it != installed_.rend(); ++it) (*it)->remove();
    installed_.clear();
}

void ServiceRegistration::onEvent(Event* event) {
    for (const ServiceRow* row : rows_) {
        if (row->removeOn == event->type) {
            row->remove();
            installed_.erase(std::remove(installed_.begin(), installed_.end(), row), installed_.end());
        }
        if (row->installOn == event->type) {
            row->install(plugin_);
            if (std::find(installed_.begin(), installed_.end(), row) == installed_.end()) installed_.push_back(row);
        }
    }
}

void ServiceRegistration::addListeners() {
    for (const ServiceRow* row : rows_) {
        for (int id : {row->installOn, row->removeOn}) {
            if (std::find(events_.begin(), events_.end(), id) != events_.end()) continue;
            events_.push_back(id);
            GlobalEvents::addEventListener(id, SpecificFunctor(this, &ServiceRegistration::onEvent));
        }
    }
}

void ServiceRegistration::removeListeners() {
    for (int id : events_) GlobalEvents::removeEventListener(id, SpecificFunctor(this, &ServiceRegistration::onEvent));
    events_.clear();
}

}  // namespace keld::linux_platform
