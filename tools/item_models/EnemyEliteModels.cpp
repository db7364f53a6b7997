#include "tools/item_models/EnemyEliteModels.h"

namespace keld::itemmodels {

const std::vector<std::string>& enemyEliteGear() {
    // The banner and the third goblin shield are theirs alone; the mohawk
    // and the sixth shoulder pad are worn in texture variant 2; the scythe
    // heads and the back spikes as the item tables make them.
    static const std::vector<std::string> files = {
        "equipment_warbannerman_banner.rkm2",      "goblin_equipment_shield3.rkm2",
        "human_equipment_helmet_addon_mohawk.rkm2", "human_equipment_shoulder6.rkm2",
        "scythes.rkm2",                             "skeleton_equipment_back_spikes.rkm2",
    };
    return files;
}

}  // namespace keld::itemmodels
