#pragma once
// The item generator's text view: one generated item written out whole, a
// stand-in campaign that makes perks from the local stream, and the
// arguments of keld_item_dump. Tests and the program share them.

#include <cstdint>
#include <string>
#include <vector>

#include "game/services/ICampaign.h"

namespace keld {
class Equipment;
}

namespace keld::itemtools {

// Perk ids 0..25 drawn from the local stream, never the excluded one; each
// perk's text is "perk <id> level <level>". Installs itself while it lives.
class StandInCampaign : public ICampaign {
public:
    StandInCampaign();
    ~StandInCampaign() override;
    StandInCampaign(const StandInCampaign&) = delete;
    StandInCampaign& operator=(const StandInCampaign&) = delete;

    IPerk* createPerk(int32_t id, int32_t level, float value) override;
    int32_t pickRandomPerkId(int32_t location, int32_t level, int32_t excluded) override;
};

// Every value of the item, one a line, in a fixed order; the draw count is
// the local draws its generation made.
std::string dumpEquipment(const Equipment& item);

struct DumpRequest {
    std::vector<int32_t> seeds;
    std::vector<int32_t> levels;
    int32_t location = 0;
    int32_t race = -1;
    bool evil = false;
    int32_t family = -1;
    int32_t starter = -1;
};

// False with a message in `error` on a missing, unknown or malformed argument.
bool parseDumpArguments(const std::vector<std::string>& arguments, DumpRequest& request, std::string& error);

// The dumps of every seed at every level (seeds outer), a blank line between.
std::string runDump(const DumpRequest& request);

}  // namespace keld::itemtools
