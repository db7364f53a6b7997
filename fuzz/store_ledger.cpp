// Arbitrary bytes as this machine's purchase ledger, then the store's start
// and one update: no sanitizer report, every purchase it holds back has a
// quantity of at least 1, and no transaction is reported twice.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "engine/data/DataManager.h"
#include "engine/data/DataManagerIO.h"
#include "fuzz/FuzzTarget.h"
#include "platform/linux/store/LocalStore.h"

namespace {

// Keeps nothing and reports every save kept, so saves neither log nor wait.
class LedgerFuzzSaveIO : public keld::IDataManagerIO {
public:
    bool write(std::string_view) override { return true; }
};

const std::filesystem::path& ledgerFuzzFolder() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path made(keld::fuzz::scratchFolder("keld_fuzz_store_ledger"));
        keld::DataManager::setBackgroundSave(false);
        keld::DataManager::setIO(std::make_unique<LedgerFuzzSaveIO>());
        return made;
    }();
    return folder;
}

}  // namespace

KELD_FUZZ_TARGET(store_ledger)(const uint8_t* data, size_t size) {
    const std::filesystem::path& folder = ledgerFuzzFolder();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    if (FILE* file = std::fopen((folder / keld::linux_platform::StoreLedger::kFileName).c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    size_t purchased = 0;
    {
        auto store = std::make_unique<keld::linux_platform::LocalStore>(folder.string());
        store->setPaymentsMode(keld::linux_platform::LocalStore::kPaymentsOff);
        store->start();
        std::set<int64_t> numbers;
        for (const auto& record : store->ledgerRecords()) {
            if (record.quantity < 1 || !numbers.insert(record.number).second) std::abort();
            if (record.state == keld::linux_platform::LedgerState::Purchased && !record.finished) ++purchased;
        }
        store->update();
        const auto taken = store->takeUnhandledPurchases();
        if (taken.size() != purchased) std::abort();
        for (const auto& purchase : taken) {
            if (purchase.quantity < 1) std::abort();
        }
        if (!store->takeUnhandledPurchases().empty()) std::abort();
    }
    keld::DataManager::eraseAll();
    return 0;
}
