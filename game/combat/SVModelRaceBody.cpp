// The combatant's race body: loading a body counts its feet for the
// footsteps and dresses the worn armour part in the same body, with the
// cape matching a ranged or a plain body. The plain and ranged race bodies
// are one table, read both ways by equipping.
#include <string>
#include <string_view>

#include "engine/scene/model/Model.h"
#include "game/combat/SVModel.h"
#include "game/equipment/Equipment.h"

namespace keld {

namespace racebody {

constexpr const char* kArmourLocation = "armor";
constexpr std::string_view kCapePrefix = "human_equipment_addon_cape";
constexpr const char* kPlainCape = "human_equipment_addon_cape.rkm2";
constexpr const char* kRangedCape = "human_equipment_addon_cape_ranged.rkm2";
constexpr std::string_view kRangedMark = "_ranged";

bool isRangedFile(std::string_view file) { return file.find(kRangedMark) != std::string_view::npos; }

}  // namespace racebody

void SVModel::loadBody(const std::string& fileName, int32_t variant) {
    using namespace racebody;
    Game3DModel::loadBody(fileName, variant);
    stepsPerCycle = countFeet();

    Model* armour = getNamedAttachment(kArmourLocation);
    if (!armour) return;
    // A model's texture is its materials': the copy of the same file shows
    // the body's own, and follows the body's frame as it did.
    armour->loadModel(fileName);
    armour->setMaterialFrame(variant);

    const auto* worn = dynamic_cast<const Equipment*>(getEquippedItem(kArmourLocation));
    if (!worn || !worn->imbuedCape) return;
    const bool rangedBody = isRangedFile(modelName);
    for (int32_t i = 0; i < armour->getNumChildren(); ++i) {
        auto* cape = dynamic_cast<Model*>(armour->getChildAt(i));
        if (!cape || std::string_view(cape->modelName).substr(0, kCapePrefix.size()) != kCapePrefix) continue;
        const bool rangedCape = isRangedFile(cape->modelName);
        if (rangedBody && !rangedCape) cape->loadModel(kRangedCape);
        if (!rangedBody && rangedCape) cape->loadModel(kPlainCape);
    }
}

int32_t SVModel::countFeet() {
    int32_t feet = 0;
    while (hasAttachPoint("dirt" + std::to_string(feet + 1))) ++feet;
    return feet;
}

const char* SVModel::rangedBodyFor(const std::string& bodyFile, bool ranged) {
    struct RaceBody {
        const char* plain;
        const char* ranged;
    };
    static constexpr RaceBody kRaceBodies[] = {
        {"elf.rkm2", "elf_ranged.rkm2"},
        {"human.rkm2", "human_ranged.rkm2"},
        {"dwarf.rkm2", "dwarf_ranged.rkm2"},
        {"goblin.rkm2", "goblin_ranged.rkm2"},
    };
    for (const RaceBody& body : kRaceBodies) {
        if (bodyFile == (ranged ? body.plain : body.ranged)) return ranged ? body.ranged : body.plain;
    }
    return nullptr;
}

}  // namespace keld
