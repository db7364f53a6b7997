// Save keys and values from the bytes in the purchase section, some of them
// held back in memory too, then takeUnhandledPurchases: no sanitizer report,
// every quantity at least 1, nothing taken twice, no "uhIap." key left.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/app/Store.h"
#include "engine/data/DataManager.h"
#include "engine/data/DataManagerIO.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/KeyValueLines.h"

namespace {

class UnhandledFuzzSaveIO : public keld::IDataManagerIO {
public:
    bool write(std::string_view) override { return true; }
};

void unhandledFuzzSetUp() {
    static const bool done = [] {
        keld::DataManager::setBackgroundSave(false);
        keld::DataManager::setIO(std::make_unique<UnhandledFuzzSaveIO>());
        return true;
    }();
    (void)done;
}

}  // namespace

KELD_FUZZ_TARGET(unhandled_purchases)(const uint8_t* data, size_t size) {
    unhandledFuzzSetUp();
    const char* section = keld::IStore::kPurchaseSection;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t candidates = 0;
    keld::IStore store;
    keld::DataManager::beginBatch();
    for (const auto& [key, value] : fuzzKeyValueLines(text)) {
        // A key starting with "!" is held back in memory as well.
        if (!key.empty() && key[0] == '!') {
            store.dispatchPurchaseSuccess(value, static_cast<int>(value.size()) - 2, false, key.substr(1), 0);
            ++candidates;
            continue;
        }
        if (keld::DataManager::setValue(key, value, section) && key.rfind(keld::IStore::kUnhandledPrefix, 0) == 0)
            ++candidates;
    }
    keld::DataManager::endBatch();
    if (size % 2) store.saveUnhandledPurchases();
    const auto taken = store.takeUnhandledPurchases();
    if (taken.size() > candidates) std::abort();
    for (const auto& purchase : taken) {
        if (purchase.quantity < 1) std::abort();
    }
    if (!keld::DataManager::getKeys(section, keld::IStore::kUnhandledPrefix).empty()) std::abort();
    if (!store.takeUnhandledPurchases().empty() || store.hasUnhandledPurchases()) std::abort();
    keld::DataManager::eraseAll();
    return 0;
}
