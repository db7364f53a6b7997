// A layer's packed thread: random moves, adds, removes, reparenting,
// reordering and visibility flips on a layer's tree and on a twin tree whose
// every world matrix is made again from the tree each frame; the layer's
// matrices equal the twin's bit for bit and its packed order its visible
// thread. Then the cases around it: hidden subtrees shown again, visits
// that change the thread, steady frames packing nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <unordered_map>
#include <vector>

#include "engine/display/Layer.h"
#include "tests/engine/display/DisplayTestSupport.h"

namespace keld {
namespace {

using testing::DisplayTest;

int sizeFromEnvironment(const char* name, int fallback) {
    const char* text = std::getenv(name);
    const int value = text ? std::atoi(text) : 0;
    return value > 0 ? value : fallback;
}

// Makes every world matrix below the root again from the tree, parents first.
void remakeEveryMatrix(DisplayObject* root) {
    for (DisplayObject* n = root->preorderNext; n; n = n->preorderNext) {
        n->invalidateWorldMatrix();
        n->updateWorldMatrix();
        if (n == root->subtreeLast) break;
    }
    // Their marks were for the pass this replaces.
    for (DisplayObject* n = root; n; n = n->preorderNext) {
        n->worldMarks = 0;
        if (n == root->subtreeLast) break;
    }
}

bool sameMatrix(const float* a, const float* b) { return std::memcmp(a, b, 16 * sizeof(float)) == 0; }

class LayerFrameStoreTest : public DisplayTest {
protected:
    // The layer's tree and its twin: objects[i] and twins[i] take the same
    // changes.
    Layer* layer = nullptr;
    DisplayObject* twinRoot = nullptr;
    std::vector<DisplayObject*> objects;
    std::vector<DisplayObject*> twins;
    std::unordered_map<const DisplayObject*, size_t> indexOf;

    void SetUp() override {
        DisplayTest::SetUp();
        layer = own(new Layer());
        twinRoot = make();
    }

    size_t addPair(DisplayObject* parent, DisplayObject* twinParent) {
        DisplayObject* o = make(parent);
        DisplayObject* t = make(twinParent);
        indexOf[o] = objects.size();
        objects.push_back(o);
        twins.push_back(t);
        return objects.size() - 1;
    }

    // The twin of an object of the layer's tree (the layer's is the root).
    DisplayObject* twinOf(DisplayObject* o) { return o == layer ? twinRoot : twins[indexOf.at(o)]; }

    // Every object of the layer's visible thread has its twin's matrix and
    // the packed order is the thread.
    void expectMatchesTwins(const char* when) {
        EXPECT_EQ(layer->frameStore().mismatch(layer), "") << when;
        if (layer->visibleLast == layer) return;
        int checked = 0;
        for (DisplayObject* n = layer->visibleNext; n; n = n->visibleNext) {
            DisplayObject* t = twinOf(n);
            ASSERT_TRUE(sameMatrix(n->worldMatrix(), t->worldMatrix()))
                << when << ": object " << indexOf.at(n) << " world x " << n->worldMatrix()[12] << " vs "
                << t->worldMatrix()[12];
            ++checked;
            if (n == layer->visibleLast) break;
        }
        EXPECT_GT(checked, 0);
    }
};

// Random changes against the twin whose matrices are all made again each
// frame. Sizes: KELD_FRAME_STORE_OBJECTS, KELD_FRAME_STORE_FRAMES.
TEST_F(LayerFrameStoreTest, RandomChangesMatchATreeMadeAgainEachFrame) {
    const int count = sizeFromEnvironment("KELD_FRAME_STORE_OBJECTS", 2000);
    const int frames = sizeFromEnvironment("KELD_FRAME_STORE_FRAMES", 200);
    std::mt19937 random(1190);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int i = 0; i < count; ++i) {
        if (objects.empty() || random() % 8 == 0) {
            addPair(layer, twinRoot);
        } else {
            const size_t p = random() % objects.size();
            addPair(objects[p], twins[p]);
        }
        const size_t k = objects.size() - 1;
        const float px = value(random) * 50, py = value(random) * 50, pz = value(random) * 50;
        objects[k]->setPosition(px, py, pz);
        twins[k]->setPosition(px, py, pz);
        if (random() % 3 == 0) {
            const float r = value(random) * 180;
            objects[k]->setRotation(r, r * 0.5f, -r);
            twins[k]->setRotation(r, r * 0.5f, -r);
        }
    }
    const auto pick = [&] { return size_t(random() % objects.size()); };
    for (int frame = 0; frame < frames; ++frame) {
        const int changes = 1 + int(random() % 40);
        for (int c = 0; c < changes; ++c) {
            const size_t k = pick();
            DisplayObject* o = objects[k];
            DisplayObject* t = twins[k];
            switch (random() % 10) {
                case 0:
                case 1:
                case 2: {
                    const float dx = value(random), dy = value(random);
                    o->setPosition(o->x + dx, o->y + dy, o->z);
                    t->setPosition(t->x + dx, t->y + dy, t->z);
                    break;
                }
                case 3: {
                    const float s = 1.0f + value(random) * 0.5f, r = value(random) * 90;
                    o->setScale(s, s, 1.0f);
                    t->setScale(s, s, 1.0f);
                    o->setRotationZ(r);
                    t->setRotationZ(r);
                    break;
                }
                case 4: {
                    // A new object below any object or the layer.
                    if (random() % 4 == 0) {
                        addPair(layer, twinRoot);
                    } else {
                        addPair(o, t);
                    }
                    const float px = value(random) * 10;
                    objects.back()->setPosition(px, 0, 0);
                    twins.back()->setPosition(px, 0, 0);
                    break;
                }
                case 5: {
                    // Out of the tree, and back into it somewhere else later.
                    o->removeFromParent();
                    t->removeFromParent();
                    const float px = value(random);
                    o->setPosition(px, 1, 2);
                    t->setPosition(px, 1, 2);
                    break;
                }
                case 6: {
                    // To another parent (refused below itself, for both).
                    const size_t q = pick();
                    DisplayObject* to = random() % 5 == 0 ? layer : objects[q];
                    to->addChild(o);
                    twinOf(to)->addChild(t);
                    break;
                }
                case 7: {
                    const int32_t index = int32_t(random() % 3);
                    if (o->parent) o->parent->setChildIndex(o, index);
                    if (t->parent) t->parent->setChildIndex(t, index);
                    break;
                }
                case 8: {
                    const int32_t visible = o->visibilityCounter > 0 ? 0 : 1;
                    o->setVisible(visible);
                    t->setVisible(visible);
                    break;
                }
                case 9: {
                    // Moved while it may be hidden.
                    const float dz = value(random);
                    o->translate(0, 0, dz);
                    t->translate(0, 0, dz);
                    break;
                }
            }
        }
        // Objects out of the tree go back below a random object now and then.
        for (size_t k = 0; k < objects.size(); ++k) {
            if (objects[k]->parent || random() % 3 != 0) continue;
            const size_t q = pick();
            DisplayObject* to = objects[q]->parent ? objects[q] : layer;
            to->addChild(objects[k]);
            twinOf(to)->addChild(twins[k]);
        }
        DisplayObject::flushInvalidations();
        if (frame % 2) {
            layer->renderVisibleRange();
        } else {
            layer->updateWorldMatrices();
        }
        remakeEveryMatrix(twinRoot);
        expectMatchesTwins(frame % 2 ? "after a render walk" : "after a world pass");
        if (HasFatalFailure()) return;
    }
}

// A hidden subtree keeps the matrices it had; one moved while hidden (or
// below a parent that moved) is right on the first frame it is shown.
TEST_F(LayerFrameStoreTest, AHiddenSubtreeIsRightOnTheFirstFrameShown) {
    const size_t group = addPair(layer, twinRoot);
    const size_t child = addPair(objects[group], twins[group]);
    const size_t grandchild = addPair(objects[child], twins[child]);
    for (bool walk : {false, true}) {
        for (size_t k : {group, child, grandchild}) {
            objects[k]->setPosition(1, 2, 3);
            twins[k]->setPosition(1, 2, 3);
        }
        walk ? layer->renderVisibleRange() : layer->updateWorldMatrices();
        remakeEveryMatrix(twinRoot);
        expectMatchesTwins("before hiding");

        objects[child]->setVisible(0);
        twins[child]->setVisible(0);
        objects[grandchild]->setPosition(7, 0, 0);
        twins[grandchild]->setPosition(7, 0, 0);
        objects[group]->setPosition(-4, 1, 0);
        twins[group]->setPosition(-4, 1, 0);
        walk ? layer->renderVisibleRange() : layer->updateWorldMatrices();
        EXPECT_EQ(objects[group]->worldMatrix()[12], -4.0f);
        EXPECT_EQ(objects[grandchild]->worldMatrix()[12], 3.0f) << "hidden: left as it was";

        objects[child]->setVisible(1);
        twins[child]->setVisible(1);
        walk ? layer->renderVisibleRange() : layer->updateWorldMatrices();
        remakeEveryMatrix(twinRoot);
        expectMatchesTwins("on the first frame shown");
        EXPECT_EQ(objects[grandchild]->worldMatrix()[12], 4.0f);
    }
}

// Adds a child to, or hides, another object when visited, as drawing code may.
struct ChangesTheThreadWhenVisited : DisplayObject {
    DisplayObject* addTo = nullptr;
    DisplayObject* added = nullptr;
    DisplayObject* hide = nullptr;
    int visits = 0;
    bool renderVisit() override {
        ++visits;
        if (addTo && added) addTo->addChild(added), added = nullptr;
        if (hide) hide->setVisible(0), hide = nullptr;
        return DisplayObject::renderVisit();
    }
};

struct CountsVisits : DisplayObject {
    int visits = 0;
    bool renderVisit() override {
        ++visits;
        return DisplayObject::renderVisit();
    }
};

// A visit that changes the thread sends the rest of the walk along the live
// links: what it added later in the thread is visited and made, what it hid
// is not visited; the next walk packs again.
TEST_F(LayerFrameStoreTest, AVisitThatChangesTheThreadGoesOnAlongTheLinks) {
    auto* changer = own(new ChangesTheThreadWhenVisited());
    auto* later = own(new CountsVisits());
    auto* hidden = own(new CountsVisits());
    auto* added = own(new CountsVisits());
    layer->addChild(changer);
    layer->addChild(later);
    layer->addChild(hidden);
    later->setPosition(5, 0, 0);
    added->setPosition(1, 0, 0);
    layer->renderVisibleRange();
    const uint64_t packed = layer->frameStore().rebuildCount();
    EXPECT_EQ(later->visits, 1);
    EXPECT_EQ(hidden->visits, 1);

    changer->addTo = later;
    changer->added = added;
    changer->hide = hidden;
    layer->renderVisibleRange();
    EXPECT_EQ(later->visits, 2);
    EXPECT_EQ(added->visits, 1) << "added by an earlier visit of the walk";
    EXPECT_EQ(added->worldMatrix()[12], 6.0f);
    EXPECT_EQ(hidden->visits, 1) << "hidden by an earlier visit of the walk";
    EXPECT_EQ(layer->frameStore().rebuildCount(), packed) << "packed again only at the next walk";

    layer->renderVisibleRange();
    EXPECT_EQ(layer->frameStore().rebuildCount(), packed + 1);
    EXPECT_EQ(layer->frameStore().size(), 3);
    EXPECT_EQ(layer->frameStore().mismatch(layer), "");
}

// Steady frames, moves included, pack nothing again; the packed order has
// every object's parent and range.
TEST_F(LayerFrameStoreTest, SteadyFramesKeepThePackedOrder) {
    DisplayObject* a = make(layer);
    DisplayObject* b = make(a);
    DisplayObject* c = make(b);
    DisplayObject* d = make(layer);
    layer->renderVisibleRange();
    const LayerFrameStore& store = layer->frameStore();
    const uint64_t packed = store.rebuildCount();
    ASSERT_EQ(store.size(), 4);
    const DisplayObject* order[] = {a, b, c, d};
    const int32_t parents[] = {-1, 0, 1, -1};
    const int32_t ends[] = {3, 3, 3, 4};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(store.object(i), order[i]);
        EXPECT_EQ(store.parentIndex(i), parents[i]) << i;
        EXPECT_EQ(store.rangeEnd(i), ends[i]) << i;
    }
    for (int frame = 0; frame < 5; ++frame) {
        b->setPosition(float(frame), 0, 0);
        layer->renderVisibleRange();
        layer->updateWorldMatrices();
        EXPECT_EQ(c->worldMatrix()[12], float(frame));
    }
    EXPECT_EQ(store.rebuildCount(), packed);
    // Hiding takes the range out of the packed order.
    b->setVisible(0);
    layer->updateWorldMatrices();
    EXPECT_EQ(store.size(), 2);
    EXPECT_EQ(store.rangeEnd(0), 1);
    EXPECT_EQ(store.mismatch(layer), "");
}

}  // namespace
}  // namespace keld
