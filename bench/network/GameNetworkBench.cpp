// The game network's event drain: 1,000 prepared DataEvents queued and
// delivered by update() to one listener, against the same events handed to
// dispatch() one by one, the least any delivery can do. Both make and delete
// the events alike, so the ratio is the queue's own cost.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/network/GameNetwork.h"

namespace {

constexpr int kDrainEvents = 1000;

struct DrainCounter : keld::ReferenceObject {
    long seen = 0;
    void onEvent(keld::Event* event) { seen += static_cast<keld::DataEvent*>(event)->getInt("playerNumber"); }
};

void prepareDrainEvents(std::vector<std::unique_ptr<keld::DataEvent>>& events) {
    events.clear();
    for (int i = 0; i < kDrainEvents; ++i) {
        auto event = std::make_unique<keld::DataEvent>(keld::IGameNetwork::GAME_NETWORK_NAME_CHANGED);
        event->setInt("playerNumber", 1 + i % 4);
        events.push_back(std::move(event));
    }
}

void BM_GameNetworkEventDrain_Keld(benchmark::State& state) {
    keld::GameNetwork network;
    DrainCounter counter;
    network.addEventListener(keld::IGameNetwork::GAME_NETWORK_NAME_CHANGED,
                             keld::SpecificFunctor(&counter, &DrainCounter::onEvent));
    std::vector<std::unique_ptr<keld::DataEvent>> events;
    events.reserve(kDrainEvents);
    for (auto _ : state) {
        prepareDrainEvents(events);
        for (auto& event : events) network.queueEvent(std::move(event));
        network.update();
    }
    benchmark::DoNotOptimize(counter.seen);
    state.SetItemsProcessed(state.iterations() * kDrainEvents);
}
BENCHMARK(BM_GameNetworkEventDrain_Keld);

void BM_GameNetworkEventDrain_Direct(benchmark::State& state) {
    keld::GameNetwork network;
    DrainCounter counter;
    network.addEventListener(keld::IGameNetwork::GAME_NETWORK_NAME_CHANGED,
                             keld::SpecificFunctor(&counter, &DrainCounter::onEvent));
    std::vector<std::unique_ptr<keld::DataEvent>> events;
    events.reserve(kDrainEvents);
    for (auto _ : state) {
        prepareDrainEvents(events);
        for (auto& event : events) {
            network.dispatch(*event);
            event.reset();
        }
    }
    benchmark::DoNotOptimize(counter.seen);
    state.SetItemsProcessed(state.iterations() * kDrainEvents);
}
BENCHMARK(BM_GameNetworkEventDrain_Direct);

}  // namespace
