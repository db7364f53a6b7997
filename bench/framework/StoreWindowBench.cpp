// The store window's rows: clearProductRows + buildProductRows over 50
// products, against a List emptied and filled with 50 plain Buttons holding
// the same texts in the same run.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/ui/UiBenchLayer.h"
#include "engine/app/AppStoreProduct.h"
#include "engine/app/Store.h"
#include "engine/display/text/TextField.h"
#include "engine/files/BundleIndex.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/lists/List.h"
#include "framework/screens/store/GameIAPWindow.h"

namespace {

using namespace keld;

constexpr int kStoreBenchProducts = 50;

// A store holding 50 loaded products.
struct StoreWindowBenchStore : IStore {
    StoreWindowBenchStore() {
        for (int i = 0; i < kStoreBenchProducts; ++i) {
            auto* product = new AppStoreProduct();
            product->productId = "com.keld.bench." + std::to_string(i);
            product->title = "Pack " + std::to_string(i);
            product->description = "A handful of gems for the castle";
            product->fallbackPrice = "0.99 USD";
            product->localizedPrice = "$0.99";
            productIds.push_back(product->productId);
            products.push_back(product);
        }
    }
    ~StoreWindowBenchStore() override {
        for (AppStoreProduct* product : products) delete product;
        products.clear();
    }
};

struct StoreBench {
    StoreBench() {
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        IStore::setInstance(new StoreWindowBenchStore());
    }
    ~StoreBench() {
        bench.layer->destroyAllChildren();
        deleteDeferredObjects();
        IStore::resetInstance();
        File::setResourceRoot("");
    }
    UiBenchLayer bench;
};

void BM_StoreWindowBuildRows(benchmark::State& state) {
    StoreBench setUp;
    auto* window = new GameIAPWindow();
    setUp.bench.layer->addChild(window);
    for (auto _ : state) {
        window->clearProductRows();
        window->buildProductRows();
        deleteDeferredObjects();
    }
    benchmark::DoNotOptimize(window->productList->items.size());
    state.SetItemsProcessed(state.iterations() * kStoreBenchProducts);
}
BENCHMARK(BM_StoreWindowBuildRows);

void BM_PlainButtonList50(benchmark::State& state) {
    StoreBench setUp;
    auto* list = new List(List::kVertical, 462.0f, 218.0f);
    setUp.bench.layer->addChild(list);
    std::vector<std::string> texts;
    IStore* store = IStore::getInstance();
    for (AppStoreProduct* product : store->products) {
        texts.push_back(product->title + ": " + product->description + "\n" + product->localizedPrice);
    }
    for (auto _ : state) {
        list->clear();
        for (const std::string& text : texts) {
            auto* button = new Button();
            button->setSize(452.0f, 80.0f);
            auto* field = new TextField("Arial.ttf", 6);
            field->setText(text);
            button->addChild(field);
            list->addItem(button, true);
        }
        deleteDeferredObjects();
    }
    benchmark::DoNotOptimize(list->items.size());
    state.SetItemsProcessed(state.iterations() * kStoreBenchProducts);
}
BENCHMARK(BM_PlainButtonList50);

}  // namespace
