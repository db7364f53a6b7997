#pragma once
// What the store window's tests share: this machine's store with a
// catalogue of three products in a fresh folder, loaded as a game thread
// and a main thread would.

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/app/Store.h"
#include "platform/linux/store/LocalStore.h"
#include "support/TestFolder.h"

namespace keld::testing {

inline constexpr const char* kStoreWindowPrefix = "com.keld.shop";

// ".a" and ".b" consumables, ".c" bought once and kept; ".gone" has no entry.
inline constexpr const char* kStoreWindowCatalogue = R"({"products": {
  ".a": {"title": "Handful", "description": "30 gems", "price": 0.99, "currencyCode": "USD", "currencySymbol": "$"},
  ".b": {"title": "Pouch", "description": "75 gems", "price": 1.99, "currencyCode": "USD", "currencySymbol": "$"},
  ".c": {"title": "No ads", "description": "For good", "price": 2.99, "currencyCode": "USD", "currencySymbol": "$"}
}})";

inline std::string storeWindowId(const char* suffix) { return std::string(kStoreWindowPrefix) + suffix; }

// A LocalStore installed as the current store, its products registered.
inline linux_platform::LocalStore* installStoreWindowStore(const std::filesystem::path& folder, bool withGone) {
    std::ofstream(folder / "catalogue.json", std::ios::binary) << kStoreWindowCatalogue;
    linux_platform::LocalStore::resetProcessValues();
    auto* store = new linux_platform::LocalStore(folder.string() + "/");
    IStore::setInstance(store);
    store->productIdPrefix = kStoreWindowPrefix;
    store->setCatalogueFile((folder / "catalogue.json").string(), 2);
    store->setPaymentsMode(linux_platform::LocalStore::kPaymentsApprove);
    store->addProduct(storeWindowId(".a"), true, 30);
    store->addProduct(storeWindowId(".b"), true, 75);
    if (withGone) store->addProduct(storeWindowId(".gone"), true, 1);
    store->addProduct(storeWindowId(".c"), false, 1);
    return store;
}

// The products answer taken: the main thread's tick, the game thread's delivery.
inline void loadStoreWindowProducts(linux_platform::LocalStore& store) {
    store.requestProducts();
    store.mainThreadUpdate();
    store.update();
}

}  // namespace keld::testing
