#include "game/app/state/CampaignRules.h"

namespace keld {

namespace {
namespace campaign_rules {

CampaignRules*& installedRules() {
    static CampaignRules* rules = nullptr;
    return rules;
}

}  // namespace campaign_rules
}  // namespace

CampaignRules& campaignRules() {
    static CampaignRules none;
    CampaignRules* rules = campaign_rules::installedRules();
    return rules ? *rules : none;
}

void setCampaignRules(CampaignRules* rules) { campaign_rules::installedRules() = rules; }

bool restoreObelisks() { return campaignRules().restoreObelisks(); }

void advanceCampaignDay() { campaignRules().advanceCampaignDay(); }

void updateDataUnlocks(int32_t level, int32_t waveFrom, int32_t waveTo) {
    campaignRules().updateDataUnlocks(level, waveFrom, waveTo);
}

}  // namespace keld
