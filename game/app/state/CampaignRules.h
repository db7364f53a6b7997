#pragma once
// The campaign rules a profile load and New Game+ call. The defaults are the
// game's own (CampaignDays.cpp); tests install a double of their own.

#include <cstdint>

namespace keld {

class CampaignRules {
public:
    virtual ~CampaignRules() = default;
    // Puts the campaign's Obelisks back and clears "numDestroyedObelisks";
    // whether anything changed.
    virtual bool restoreObelisks();
    // One campaign day passes.
    virtual void advanceCampaignDay();
    // Unlocks (level -1: re-locks) what the campaign position allows.
    virtual void updateDataUnlocks(int32_t level, int32_t waveFrom, int32_t waveTo);
};

// The installed rules; the game's own when none is installed.
CampaignRules& campaignRules();
// Not owned; null restores the game's own rules.
void setCampaignRules(CampaignRules* rules);

bool restoreObelisks();
void advanceCampaignDay();
void updateDataUnlocks(int32_t level, int32_t waveFrom, int32_t waveTo);

}  // namespace keld
