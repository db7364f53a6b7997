// Any bytes as an item's saved text: loaded, its stats refreshed, saved, and
// the saved text loaded again. The first byte picks how the rest becomes the
// text: even as it is, odd as key and value lines packed as a map (so the
// saved keys, nested forged data among them, are reached). Checks: a bounded
// number of pieces and a reload that rebuilds the same item.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "engine/core/os/Log.h"
#include "engine/core/string/StringMap.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/KeyValueLines.h"
#include "game/equipment/Equipment.h"
#include "game/services/IPerk.h"

namespace {

int64_t equipmentFuzzClock() { return 0; }
void equipmentFuzzQuietLog(const std::string&) {}

std::string equipmentFuzzSummary(const keld::Equipment& e) {
    std::string out = e.getName() + "|" + e.baseName + "|" + e.iconName + "|" + e.slotName + "|" +
                      std::to_string(e.level) + "|" + std::to_string(e.generatedLevel) + "|" +
                      std::to_string(e.baseType) + "|" + std::to_string(e.randSeed) + "|" + e.extraText3 + "|" +
                      std::to_string(e.pieces.size()) + "|" + std::to_string(e.perks.size());
    for (const keld::IPerk* perk : e.perks) out += "|" + std::to_string(perk->perkId());
    return out;
}

}  // namespace

KELD_FUZZ_TARGET(equipment_load)(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string text = data[0] % 2 ? keld::packStringMap(fuzzKeyValueLines(rest)) : std::string(rest);
    keld::setEquipmentClock(&equipmentFuzzClock);
    keld::setLogSink(&equipmentFuzzQuietLog);
    keld::seedLocalRandom(1);
    auto* item = new keld::Equipment(text);
    item->refreshStats();
    if (item->pieces.size() >= 64) std::abort();
    const std::string saved = item->serializeProperties();
    auto* again = new keld::Equipment(saved);
    if (equipmentFuzzSummary(*again) != equipmentFuzzSummary(*item)) std::abort();
    item->destroy();
    again->destroy();
    keld::deleteDeferredObjects();
    keld::setLogSink(nullptr);
    keld::setEquipmentClock(nullptr);
    return 0;
}
