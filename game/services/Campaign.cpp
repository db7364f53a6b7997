#include "game/services/ICampaign.h"

namespace keld {

namespace {

ICampaign*& installedCampaign() {
    static ICampaign* current = nullptr;
    return current;
}

}  // namespace

ICampaign& campaign() {
    static ICampaign fallback;
    ICampaign* current = installedCampaign();
    return current ? *current : fallback;
}

void setCampaign(ICampaign* current) { installedCampaign() = current; }

}  // namespace keld
