// The lobby window's roster: refreshRoster in the lobby with 3 other players
// in the room and 3 invitations (7 rows, the local one and the invited ones
// with their action buttons), against a List emptied and filled with 7 plain
// label buttons holding the same texts in the same run.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/ui/UiBenchLayer.h"
#include "engine/files/BundleIndex.h"
#include "engine/ui/button/LabelButton.h"
#include "engine/ui/lists/List.h"
#include "framework/screens/lobby/GameMultiplayerWindow.h"
#include "tests/support/ScriptedGameNetwork.h"

namespace {

using namespace keld;

constexpr int kLobbyBenchRows = 7;

struct LobbyBench {
    LobbyBench() {
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        network = new testing::ScriptedGameNetwork();
        network->addKnownPlayer("p1", "Ann");
        network->addKnownPlayer("p2", "Bea");
        network->addKnownPlayer("p3", "Cid");
        network->friendList = {{"f1", "Dan"}, {"f2", "Eve"}, {"f3", "Fay"}};
        IGameNetwork::setInstance(network);
    }
    ~LobbyBench() {
        bench.layer->destroyAllChildren();
        deleteDeferredObjects();
        IGameNetwork::resetInstance();
        File::setResourceRoot("");
    }
    UiBenchLayer bench;
    testing::ScriptedGameNetwork* network = nullptr;
};

void BM_LobbyRefreshRoster(benchmark::State& state) {
    LobbyBench setUp;
    auto* window = new GameMultiplayerWindow();
    window->playerCount = 4;
    window->serverCode = "us";
    window->invitedPlayerIds = {"f1", "f2", "f3"};
    window->Window::setTag(GameMultiplayerWindow::kStateLobby);
    setUp.bench.layer->addChild(window);
    setUp.network->enterRoom({"p1", "p2", "p3"});
    for (auto _ : state) {
        window->refreshRoster();
        deleteDeferredObjects();
    }
    benchmark::DoNotOptimize(window->rowList->items.size());
    state.SetItemsProcessed(state.iterations() * kLobbyBenchRows);
}
BENCHMARK(BM_LobbyRefreshRoster);

void BM_PlainLabelButtonList7(benchmark::State& state) {
    LobbyBench setUp;
    auto* list = new List(List::kVertical, 300.0f, 160.0f);
    list->margin = 5.0f;
    setUp.bench.layer->addChild(list);
    const std::vector<std::string> texts = {"Me (Server: USA, East)", "Ann", "Bea", "Cid",
                                            "Inviting: Dan", "Inviting: Eve", "Inviting: Fay"};
    for (auto _ : state) {
        list->clear();
        for (const std::string& text : texts) {
            auto* row = new LabelButton();
            row->setChildColorAlpha(UIComponent::kBackgroundId, 0x0000FF, 1.0f, 290.0f, 40.0f);
            row->setChildText(UIComponent::kLabelId, text, "Arial.ttf", 8, 0xFFFFFF);
            row->setLabelAlignment(6);
            list->addItem(row, true);
        }
        deleteDeferredObjects();
    }
    benchmark::DoNotOptimize(list->items.size());
    state.SetItemsProcessed(state.iterations() * kLobbyBenchRows);
}
BENCHMARK(BM_PlainLabelButtonList7);

}  // namespace
