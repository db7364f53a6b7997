// A layer's packed thread: random moves, adds, removes, reparenting,
// reordering and visibility flips on a layer's tree and on a twin tree whose
// every world matrix is made again from the tree each frame; the layer's
// matrices equal the twin's bit for bit and its packed order its visible
// thread. Then the cases around it: hidden subtrees shown again, visits
// that change the thread, steady frames packing nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <unordered_map>
#include <vector>

#include "engine/display/Layer.h"
#include "engine/display/Layer2D.h"
#include "engine/display/sprite/Sprite.h"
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

    // Every fourth pair a plain sprite when `sprites` is on (drawn, so its
    // cull answer is checked).
    bool sprites = false;
    int culledSeen = 0, drawnSeen = 0;
    // How far a random move goes at most.
    float moveStep = 1.0f;
    size_t addPair(DisplayObject* parent, DisplayObject* twinParent) {
        const bool sprite = sprites && objects.size() % 4 == 0;
        DisplayObject* o = sprite ? own(makeSprite(parent)) : make(parent);
        DisplayObject* t = sprite ? own(makeSprite(twinParent)) : make(twinParent);
        indexOf[o] = objects.size();
        objects.push_back(o);
        twins.push_back(t);
        return objects.size() - 1;
    }

    static Sprite* makeSprite(DisplayObject* parent) {
        auto* s = new Sprite();
        s->setUntextured(true);
        s->setDimensions(12, 12);
        if (parent) parent->addChild(s);
        return s;
    }

    // Every drawable sprite the walk reached has the answer its cull test
    // gives now (a kept visit too), stamped this frame.
    void expectCullAnswers(const char* when) {
        int checked = 0;
        for (DisplayObject* n = layer->visibleNext; n && layer->visibleLast != layer; n = n->visibleNext) {
            if (n->isSprite() && (n->flags & kFlagDrawable) && n->cullFrame == renderFrameNumber()) {
                ASSERT_EQ(n->culledThisFrame != 0, static_cast<Sprite*>(n)->cullTest())
                    << when << ": object " << indexOf.at(n);
                ++checked;
                ++(n->culledThisFrame ? culledSeen : drawnSeen);
            }
            if (n == layer->visibleLast) break;
        }
        EXPECT_GT(checked, 0) << when;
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
        // The packed objects hold their blocks in the store (mismatch checks
        // each); every other object holds its own.
        const LayerFrameStore& store = layer->frameStore();
        int held = 0;
        for (DisplayObject* o : objects) held += o->worldBlockStore() != nullptr;
        EXPECT_EQ(held, store.size()) << when;
        EXPECT_EQ(store.worldBlocksInUse(), store.size()) << when;
    }

    // Random changes against the twin whose matrices are all made again
    // each frame.
    void randomChanges(int count, int frames) {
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
                        const float dx = value(random) * moveStep, dy = value(random) * moveStep;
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
                setRenderFrameNumber(renderFrameNumber() + 1);
                layer->renderVisibleRange();
                if (sprites) layer->clearRenderQueues();
            } else {
                layer->updateWorldMatrices();
            }
            remakeEveryMatrix(twinRoot);
            expectMatchesTwins(frame % 2 ? "after a render walk" : "after a world pass");
            if (sprites && frame % 2) expectCullAnswers("after a render walk");
            if (HasFatalFailure()) return;
        }
        // Some frames changed only ranges below objects: packed alone.
        const LayerFrameStore& store = layer->frameStore();
        EXPECT_GT(store.rebuildCount(), store.wholeRebuildCount());
    }
};

// Sizes: KELD_FRAME_STORE_OBJECTS, KELD_FRAME_STORE_FRAMES.
TEST_F(LayerFrameStoreTest, RandomChangesMatchATreeMadeAgainEachFrame) {
    randomChanges(sizeFromEnvironment("KELD_FRAME_STORE_OBJECTS", 2000),
                  sizeFromEnvironment("KELD_FRAME_STORE_FRAMES", 200));
}

// The same in a 2D layer whose camera culls, a quarter of the objects
// sprites: every cull answer, kept visits' too, is the test's own.
TEST_F(LayerFrameStoreTest, RandomChangesKeepEveryCullAnswerOfASpriteLayer) {
    auto* layer2d = own(new Layer2D());
    layer2d->useOwnViewport();
    layer2d->setFixedSize(100, 80);
    layer = layer2d;
    sprites = true;
    // Far enough for moves to cross the view's edges.
    moveStep = 30.0f;
    // The kept steps as builds that do not check them take them.
    struct Checks {
        Checks() { LayerFrameStore::setChecksKeptVisits(false); }
        ~Checks() { LayerFrameStore::setChecksKeptVisits(true); }
    } checks;
    randomChanges(sizeFromEnvironment("KELD_FRAME_STORE_OBJECTS", 2000) / 2,
                  sizeFromEnvironment("KELD_FRAME_STORE_FRAMES", 200));
    EXPECT_GT(culledSeen, 0);
    EXPECT_GT(drawnSeen, 0);
    EXPECT_GT(layer->frameStore().drawnVisitsRequeued(), 0u);
    EXPECT_GT(layer->frameStore().culledVisitsSkipped(), 0u);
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

// A change of a thread packs again only the range of the object it
// happened under (or all of it, under the layer itself or past the changes
// noted); the blocks of the objects packed before stay in their slots.
TEST_F(LayerFrameStoreTest, AChangePacksOnlyTheRangeItHappenedIn) {
    // layer: a (a1 (a1x), a2), b (b1, b2), c; h hidden below b.
    struct Tree {
        DisplayObject *a, *a1, *a1x, *a2, *b, *b1, *b2, *c, *h;
    };
    using Maker = std::function<DisplayObject*(DisplayObject*)>;
    struct Case {
        const char* name;
        // make(parent): a new object below the parent.
        void (*change)(const Maker& make, Layer* layer, const Tree&);
        int ranges;  // ranges packed again; 0: the whole thread
    };
    const Case cases[] = {
        {"a child added below a leaf", [](const Maker& make, Layer*, const Tree& x) { make(x.a1x); }, 1},
        {"a leaf hidden", [](const Maker&, Layer*, const Tree& x) { x.b1->setVisible(0); }, 1},
        {"a hidden leaf shown", [](const Maker&, Layer*, const Tree& x) { x.h->setVisible(1); }, 1},
        {"a subtree removed", [](const Maker&, Layer*, const Tree& x) { x.a1->removeFromParent(); }, 1},
        {"children reordered", [](const Maker&, Layer*, const Tree& x) { x.b->setChildIndex(x.b2, 0); }, 1},
        {"moved to another parent", [](const Maker&, Layer*, const Tree& x) { x.a1->addChild(x.b2); }, 2},
        {"moved into a range noted", [](const Maker&, Layer*, const Tree& x) {
             x.a1->addChild(x.b1);
             x.a->addChild(x.b2);
         }, 2},
        {"children cut", [](const Maker&, Layer*, const Tree& x) { x.b->removeAllChildren(); }, 1},
        {"a child of the layer hidden", [](const Maker&, Layer*, const Tree& x) { x.c->setVisible(0); }, 0},
        {"a child added to the layer", [](const Maker& make, Layer* layer, const Tree&) { make(layer); }, 0},
        {"more ranges than are noted", [](const Maker& make, Layer*, const Tree& x) {
             DisplayObject* leaves[20];
             for (DisplayObject*& leaf : leaves) leaf = make(x.a1x);
             for (DisplayObject* leaf : leaves) make(leaf);
         }, 0},
    };
    for (const Case& c : cases) {
        layer = own(new Layer());
        Tree x{};
        x.a = make(layer);
        x.a1 = make(x.a);
        x.a1x = make(x.a1);
        x.a2 = make(x.a);
        x.b = make(layer);
        x.b1 = make(x.b);
        x.h = make(x.b);
        x.b2 = make(x.b);
        x.c = make(layer);
        x.h->setVisible(0);
        x.c->setPosition(3, 0, 0);
        layer->updateWorldMatrices();
        LayerFrameStore& store = layer->frameStore();
        const uint64_t packed = store.rebuildCount(), whole = store.wholeRebuildCount();
        const float* blockOfA = x.a->worldMatrix();
        const float* blockOfC = x.c->worldMatrix();
        EXPECT_EQ(x.c->worldBlockStore(), &store) << c.name;

        c.change([this](DisplayObject* parent) { return make(parent); }, layer, x);
        EXPECT_FALSE(store.isCurrent(layer)) << c.name;
        x.c->setPosition(4, 0, 0);
        layer->updateWorldMatrices();
        EXPECT_EQ(store.mismatch(layer), "") << c.name;
        EXPECT_EQ(store.matrixMismatch(layer), "") << c.name;
        EXPECT_EQ(store.rebuildCount(), packed + 1) << c.name;
        EXPECT_EQ(store.wholeRebuildCount(), whole + (c.ranges == 0)) << c.name;
        EXPECT_EQ(store.worldBlocksInUse(), store.size()) << c.name;
        EXPECT_EQ(x.a->worldMatrix(), blockOfA) << c.name << ": a block stays in its slot";
        if (x.c->worldBlockStore()) {
            EXPECT_EQ(x.c->worldMatrix(), blockOfC) << c.name;
            EXPECT_EQ(x.c->worldMatrix()[12], 4.0f) << c.name;
        }
        layer->updateWorldMatrices();
        EXPECT_EQ(store.rebuildCount(), packed + 1) << c.name << ": the next pass packs nothing";
    }
}

// A block goes back into its object as the object leaves the thread, with
// the matrix it had; one shown again, or moved to another layer, is packed
// into that layer's store at its next pass.
TEST_F(LayerFrameStoreTest, WorldBlocksFollowTheirObjectsInAndOut) {
    DisplayObject* a = make(layer);
    DisplayObject* b = make(a);
    a->setPosition(1, 2, 3);
    b->setPosition(10, 0, 0);
    layer->updateWorldMatrices();
    const LayerFrameStore& store = layer->frameStore();
    ASSERT_EQ(b->worldBlockStore(), &store);
    EXPECT_EQ(b->worldMatrix(), store.worldBlock(b->worldBlockSlot()));
    EXPECT_EQ(b->worldMatrix()[12], 11.0f);

    struct Step {
        const char* name;
        void (*leave)(DisplayObject* a, Layer* layer);
        void (*back)(DisplayObject* a, Layer* layer);
    };
    const Step steps[] = {
        {"hidden", [](DisplayObject* o, Layer*) { o->setVisible(0); },
         [](DisplayObject* o, Layer*) { o->setVisible(1); }},
        {"removed", [](DisplayObject* o, Layer*) { o->removeFromParent(); },
         [](DisplayObject* o, Layer* l) { l->addChild(o); }},
        {"its parent's children cut", [](DisplayObject*, Layer* l) { l->removeAllChildren(); },
         [](DisplayObject* o, Layer* l) { l->addChild(o); }},
    };
    for (const Step& step : steps) {
        step.leave(a, layer);
        for (DisplayObject* o : {a, b}) {
            EXPECT_EQ(o->worldBlockStore(), nullptr) << step.name;
            EXPECT_EQ(o->worldBlockSlot(), -1) << step.name;
        }
        EXPECT_EQ(store.worldBlocksInUse(), 0) << step.name;
        EXPECT_EQ(a->worldMatrix()[12], 1.0f) << step.name;
        EXPECT_EQ(b->worldMatrix()[12], 11.0f) << step.name;
        EXPECT_EQ(b->worldMatrix()[13], 2.0f) << step.name;
        step.back(a, layer);
        layer->updateWorldMatrices();
        EXPECT_EQ(b->worldBlockStore(), &store) << step.name;
        EXPECT_EQ(store.worldBlocksInUse(), 2) << step.name;
        EXPECT_EQ(b->worldMatrix()[12], 11.0f) << step.name;
    }

    // To another layer: out of this store at once, into the other's at its pass.
    Layer* other = own(new Layer());
    other->addChild(a);
    EXPECT_EQ(store.worldBlocksInUse(), 0);
    EXPECT_EQ(b->worldBlockStore(), nullptr);
    other->updateWorldMatrices();
    EXPECT_EQ(b->worldBlockStore(), &other->frameStore());
    EXPECT_EQ(other->frameStore().mismatch(other), "");

    // A layer deleted before its children: they keep their matrices.
    other->destroyChildrenOnDestruction = 0;
    delete other;
    EXPECT_EQ(a->parent, nullptr);
    EXPECT_EQ(b->worldBlockStore(), nullptr);
    EXPECT_EQ(b->worldMatrix()[12], 11.0f);
}

// The check after a pass finds a block that is not what its inputs make.
TEST_F(LayerFrameStoreTest, TheMatrixCheckFindsABlockWrittenBehindThePass) {
    DisplayObject* a = make(layer);
    DisplayObject* b = make(a);
    b->setPosition(5, 0, 0);
    layer->updateWorldMatrices();
    const LayerFrameStore& store = layer->frameStore();
    EXPECT_EQ(store.matrixMismatch(layer), "");
    b->worldMatrix()[13] = 1.0f;
    EXPECT_NE(store.matrixMismatch(layer).find("entry 1"), std::string::npos);
    b->worldMatrix()[13] = 0.0f;
    b->childAnchor[0] = 7.0f;
    EXPECT_NE(store.matrixMismatch(layer).find("entry 1"), std::string::npos);
    b->childAnchor[0] = 5.0f;
    EXPECT_EQ(store.matrixMismatch(layer), "");
}

// An object noted changed and deleted since lies inside its parent's range,
// noted too: that range is packed again, the object never read.
TEST_F(LayerFrameStoreTest, ANotedObjectDeletedSinceIsNotRead) {
    DisplayObject* a = make(layer);
    DisplayObject* x = make(a);
    make(x);
    DisplayObject* after = make(a);
    layer->updateWorldMatrices();
    const uint64_t whole = layer->frameStore().wholeRebuildCount();
    make(x);
    delete x;
    layer->updateWorldMatrices();
    EXPECT_EQ(layer->frameStore().wholeRebuildCount(), whole);
    EXPECT_EQ(layer->frameStore().mismatch(layer), "");
    EXPECT_EQ(layer->frameStore().size(), 2);
    EXPECT_EQ(layer->frameStore().object(1), after);
}

}  // namespace
}  // namespace keld
