#include "game/services/IPaneServices.h"

namespace keld {

namespace {
namespace paneseam {

IPaneServices*& installedPaneServices() {
    static IPaneServices* current = nullptr;
    return current;
}

}  // namespace paneseam
}  // namespace

IPaneServices& paneServices() {
    static IPaneServices fallback;
    IPaneServices* current = paneseam::installedPaneServices();
    return current ? *current : fallback;
}

void setPaneServices(IPaneServices* services) { paneseam::installedPaneServices() = services; }

}  // namespace keld
