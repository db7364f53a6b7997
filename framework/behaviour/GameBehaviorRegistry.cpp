#include "framework/behaviour/GameBehaviorRegistry.h"

#include <algorithm>
#include <map>

#include "engine/app/GameNetwork.h"
#include "engine/data/DataCollection.h"
#include "framework/behaviour/IGameBehavior.h"

namespace keld {

namespace {

struct RegistryState {
    DataCollection eventDispatchers;
    DataCollection models;
    DataCollection displays;
    // Lists stay allocated once made, so steady frames allocate nothing.
    std::map<int32_t, std::vector<IGameBehavior*>> groups;
    std::vector<IGameBehavior*> pending;
    bool globalPaused = false;
    float globalTimeScale = 1.0f;
    int32_t updateCount = 0;
    // Set while the groups are walked: leaving nulls the entry.
    bool walking = false;
    bool groupsHaveHoles = false;
    // Set while the queue is applied: leaving it nulls the entry.
    bool applying = false;
};

RegistryState& state() {
    static auto* s = new RegistryState;  // never destroyed
    return *s;
}

void removeEntries(std::vector<IGameBehavior*>& list, IGameBehavior* behavior, bool leaveHoles) {
    if (leaveHoles) {
        std::replace(list.begin(), list.end(), behavior, static_cast<IGameBehavior*>(nullptr));
    } else {
        std::erase(list, behavior);
    }
}

template <class Visit>
void forEachMember(Visit&& visit) {
    RegistryState& s = state();
    for (DataCollection* c : {&s.eventDispatchers, &s.models, &s.displays}) {
        for (Object* member : *c) {
            if (auto* b = dynamic_cast<IGameBehavior*>(member)) visit(*b);
        }
    }
}

}  // namespace

DataCollection& GameBehaviorRegistry::eventDispatcherBehaviors() { return state().eventDispatchers; }
DataCollection& GameBehaviorRegistry::modelBehaviors() { return state().models; }
DataCollection& GameBehaviorRegistry::displayBehaviors() { return state().displays; }

void GameBehaviorRegistry::registerEventDispatcherBehavior(Object* behavior) { state().eventDispatchers.add(behavior); }
void GameBehaviorRegistry::registerModelBehavior(Object* behavior) { state().models.add(behavior); }
void GameBehaviorRegistry::registerDisplayBehavior(Object* behavior) { state().displays.add(behavior); }

void GameBehaviorRegistry::forget(Object* behavior) {
    RegistryState& s = state();
    s.eventDispatchers.remove(behavior);
    s.models.remove(behavior);
    s.displays.remove(behavior);
}

void GameBehaviorRegistry::updateAll() {
    RegistryState& s = state();
    if (s.walking || s.applying) return;  // an update asking for another pass gets none
    if (!s.globalPaused) {
        s.walking = true;
        for (auto& [group, list] : s.groups) {
            // Only the queue appends to lists, so the size holds during the walk.
            for (size_t i = 0; i < list.size();) {
                IGameBehavior* b = list[i];
                if (!b) {
                    ++i;
                    continue;
                }
                const IGameBehavior::BatchUpdate walk = b->batchUpdate;
                if (!walk) {
                    b->update();
                    ++i;
                    continue;
                }
                size_t end = i + 1;
                while (end < list.size() && list[end] && list[end]->batchUpdate == walk) ++end;
                walk(list.data() + i, end - i);
                i = end;
            }
        }
        s.walking = false;
        if (s.groupsHaveHoles) {
            for (auto& [group, list] : s.groups) std::erase(list, nullptr);
            s.groupsHaveHoles = false;
        }
        ++s.updateCount;
    }
    applyPendingGroupMoves();
}

void GameBehaviorRegistry::applyPendingGroupMoves() {
    RegistryState& s = state();
    // During a walk the moves wait for its end, where updateAll applies them.
    if (s.walking || s.applying || s.pending.empty()) return;
    s.applying = true;
    for (size_t i = 0; i < s.pending.size(); ++i) {
        if (IGameBehavior* b = s.pending[i]) b->applyUpdateGroup();
    }
    s.pending.clear();
    s.applying = false;
}

void GameBehaviorRegistry::setGlobalTimeScale(float scale) {
    RegistryState& s = state();
    if (scale == s.globalTimeScale) return;
    s.globalTimeScale = scale;
    forEachMember([scale](IGameBehavior& b) {
        if (b.followsGlobalTimeScale) b.setTimeScale(scale);
    });
}

float GameBehaviorRegistry::globalTimeScale() { return state().globalTimeScale; }

void GameBehaviorRegistry::pauseAll() {
    RegistryState& s = state();
    if (s.globalPaused) return;
    // The other players' simulations run on: a local pause would split the
    // battle (and updateCount) between the devices of a match.
    if (IGameNetwork::instance()->isInMatch()) return;
    s.globalPaused = true;
    forEachMember([](IGameBehavior& b) {
        if (b.pausable) b.pause();
    });
}

void GameBehaviorRegistry::resumeAll() {
    RegistryState& s = state();
    if (!s.globalPaused) return;
    s.globalPaused = false;
    forEachMember([](IGameBehavior& b) {
        if (b.pausable) b.resume();
    });
}

bool GameBehaviorRegistry::isGlobalPaused() { return state().globalPaused; }
int32_t GameBehaviorRegistry::updateCount() { return state().updateCount; }
void GameBehaviorRegistry::setUpdateCount(int32_t count) { state().updateCount = count; }

void GameBehaviorRegistry::appendToGroup(int32_t group, IGameBehavior* behavior) {
    state().groups[group].push_back(behavior);
}

void GameBehaviorRegistry::removeFromGroup(int32_t group, IGameBehavior* behavior) {
    RegistryState& s = state();
    removeEntries(s.groups[group], behavior, s.walking);
    if (s.walking) s.groupsHaveHoles = true;
}

void GameBehaviorRegistry::queueMove(IGameBehavior* behavior) { state().pending.push_back(behavior); }

void GameBehaviorRegistry::removeQueuedMoves(IGameBehavior* behavior) {
    RegistryState& s = state();
    removeEntries(s.pending, behavior, s.applying);
}

const std::vector<IGameBehavior*>* GameBehaviorRegistry::groupList(int32_t group) {
    const auto& groups = state().groups;
    auto it = groups.find(group);
    return it == groups.end() ? nullptr : &it->second;
}

const std::vector<IGameBehavior*>& GameBehaviorRegistry::pendingMoves() { return state().pending; }

}  // namespace keld
