// The layers a manager lists and what it asks of the layer stack, against a
// stack double with the controller's placing rules.
#include "engine/display/InputActionLayerAcquisitionManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "DisplayTestSupport.h"
#include "engine/display/InputLayerCalls.h"

namespace keld::testing {
namespace {

using Entry = std::pair<int, const void*>;

struct StackDouble {
    std::vector<Entry> entries;
    std::vector<int> refused;
    int acquires = 0;
    int releases = 0;
};

StackDouble* stackDouble = nullptr;

bool acquireOnDouble(int layer, const void* owner, int position) {
    StackDouble& s = *stackDouble;
    ++s.acquires;
    if (std::find(s.refused.begin(), s.refused.end(), layer) != s.refused.end()) return false;
    std::erase(s.entries, Entry{layer, owner});
    int highest = static_cast<int>(s.entries.size());
    while (highest > 0 && s.entries[highest - 1].first == 7) --highest;
    if (position < 0 || position > highest) position = highest;
    s.entries.insert(s.entries.begin() + position, Entry{layer, owner});
    return true;
}

bool releaseOnDouble(int layer, const void* owner) {
    ++stackDouble->releases;
    return std::erase(stackDouble->entries, Entry{layer, owner}) > 0;
}

bool isTopOnDouble(int layer, const void* owner) {
    return !stackDouble->entries.empty() && stackDouble->entries.back() == Entry{layer, owner};
}

bool actionLayerOnDouble(std::string_view name, int& layer) {
    if (name != "Interact") return false;
    layer = 8;
    return true;
}

class LayerManagerTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        previous = inputLayerCalls();
        stackDouble = &stack;
        InputLayerCalls calls;
        calls.acquire = &acquireOnDouble;
        calls.release = &releaseOnDouble;
        calls.isTop = &isTopOnDouble;
        calls.actionLayer = &actionLayerOnDouble;
        setInputLayerCalls(calls);
        // The base layer and the mouse-mode layer of another owner.
        stack.entries = {{8, nullptr}, {7, &stack}};
    }
    void TearDown() override {
        DisplayTest::TearDown();
        setInputLayerCalls(previous);
        stackDouble = nullptr;
    }
    int entriesOf(int layer) const {
        return static_cast<int>(std::count_if(stack.entries.begin(), stack.entries.end(),
                                              [&](const Entry& e) { return e.first == layer; }));
    }
    std::vector<int> layers() const {
        std::vector<int> out;
        for (const Entry& e : stack.entries) out.push_back(e.first);
        return out;
    }

    StackDouble stack;
    InputLayerCalls previous;
};

TEST_F(LayerManagerTest, ListedLayerMovesOnlyWithForceAndWhenNotOnTop) {
    InputActionLayerAcquisitionManager a, other;
    a.acquire(3, false, -1);
    a.acquire(3, false, -1);
    EXPECT_EQ(a.count(), 1);
    other.acquire(2, false, -1);
    EXPECT_EQ(layers(), (std::vector<int>{8, 3, 2, 7}));

    a.acquire(3, false, -1);  // listed: nothing, though another owner is above
    EXPECT_EQ(layers(), (std::vector<int>{8, 3, 2, 7}));
    a.acquire(3, true, -1);  // forced: just below the mouse-mode layer
    EXPECT_EQ(layers(), (std::vector<int>{8, 2, 3, 7}));

    stack.entries.pop_back();  // 3 of `a` now on top
    const int before = stack.acquires;
    a.acquire(3, true, 0);
    EXPECT_EQ(stack.acquires, before);
    a.setAcquired(5, true, false);
    a.setAcquired(3, false, false);
    EXPECT_EQ(a.layers(), (std::vector<int32_t>{5}));
}

TEST_F(LayerManagerTest, ReleaseTouchesOnlyListedLayers) {
    InputActionLayerAcquisitionManager a, other;
    other.acquire(4, false, -1);
    a.release(4);
    EXPECT_EQ(stack.releases, 0);
    EXPECT_EQ(layers(), (std::vector<int>{8, 4, 7}));
    a.acquire(1, false, -1);
    a.acquire(0, false, -1);
    a.acquire(4, false, -1);
    a.release(0);
    EXPECT_EQ(a.layers(), (std::vector<int32_t>{1, 4}));
    EXPECT_EQ(layers(), (std::vector<int>{8, 4, 1, 4, 7}));
    a.releaseAll();
    EXPECT_EQ(a.count(), 0);
    EXPECT_EQ(layers(), (std::vector<int>{8, 4, 7}));
}

TEST_F(LayerManagerTest, DestroyedOwnerLeavesExactlyTheOthersEntries) {
    InputActionLayerAcquisitionManager other;
    other.acquire(1, false, -1);
    DisplayObject* window = make();
    window->acquireInputActionLayer(1, false);
    window->acquireInputActionLayer(0, false);
    other.acquire(0, false, -1);
    EXPECT_EQ(layers(), (std::vector<int>{8, 1, 1, 0, 0, 7}));
    delete window;
    EXPECT_EQ(stack.entries, (std::vector<Entry>{{8, nullptr}, {1, &other}, {0, &other}, {7, &stack}}));
}

TEST_F(LayerManagerTest, ActionLookupAndRefusedLayers) {
    InputActionLayerAcquisitionManager a;
    a.acquireForAction("nothing", true);
    EXPECT_EQ(a.count(), 0);
    EXPECT_EQ(stack.acquires, 0);
    a.acquireForAction("Interact", false);
    EXPECT_EQ(a.layers(), (std::vector<int32_t>{8}));

    stack.refused = {2};
    a.acquire(2, false, -1);
    EXPECT_EQ(a.layers(), (std::vector<int32_t>{8, 2}));  // listed though refused
    EXPECT_EQ(entriesOf(2), 0);
    stack.refused.clear();
    a.reacquireAll();
    EXPECT_EQ(entriesOf(2), 1);

    // The global layer counts as listed: only a forced acquire reaches the stack.
    const int before = stack.acquires;
    a.acquire(-1, false, -1);
    EXPECT_EQ(stack.acquires, before);
    a.acquire(-1, true, -1);
    EXPECT_EQ(stack.acquires, before + 1);
    EXPECT_FALSE(a.lists(-1));
}

TEST_F(LayerManagerTest, WithoutCallsTheManagerOnlyKeepsItsList) {
    setInputLayerCalls({});
    InputActionLayerAcquisitionManager a;
    a.acquire(3, false, -1);
    a.acquireForAction("Interact", false);
    EXPECT_EQ(a.layers(), (std::vector<int32_t>{3}));
    a.release(3);
    EXPECT_EQ(a.count(), 0);
    EXPECT_EQ(stack.acquires + stack.releases, 0);
}

}  // namespace
}  // namespace keld::testing
