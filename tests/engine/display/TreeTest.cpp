// The display tree: child operations, the two threads against a naive
// recursive model under random changes, child generations and destruction.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "DisplayTestSupport.h"
#include "TreeModel.h"
#include "engine/display/Layer.h"

namespace keld {
namespace {

using testing::checkThreads;
using TreeTest = testing::DisplayTest;

// The naive model: parent, ordered children and a visibility counter.
struct ModelNode {
    int parent = -1;
    std::vector<int> children;
    int counter = 1;
};

struct Model {
    std::vector<ModelNode> nodes;

    bool isAncestor(int a, int of) const {
        for (int n = of; n >= 0; n = nodes[size_t(n)].parent)
            if (n == a) return true;
        return false;
    }
    void detach(int c) {
        int p = nodes[size_t(c)].parent;
        if (p < 0) return;
        auto& list = nodes[size_t(p)].children;
        list.erase(std::find(list.begin(), list.end(), c));
        nodes[size_t(c)].parent = -1;
    }
    void addChild(int p, int c) {
        if (c == p || nodes[size_t(c)].parent == p || isAncestor(c, p)) return;
        detach(c);
        nodes[size_t(c)].parent = p;
        nodes[size_t(p)].children.push_back(c);
    }
    void setChildIndex(int p, int c, int index) {
        auto& list = nodes[size_t(p)].children;
        if (list.size() <= 1 || nodes[size_t(c)].parent != p) return;
        list.erase(std::find(list.begin(), list.end(), c));
        const int count = int(list.size());
        const int at = index < 1 ? 0 : index < count ? index : count;
        list.insert(list.begin() + at, c);
    }
    void addChildAt(int p, int c, int index) {
        if (c == p) return;
        if (index < 0) return addChild(p, c);
        if (nodes[size_t(c)].parent == p) return setChildIndex(p, c, index);
        if (isAncestor(c, p)) return;
        if (index >= int(nodes[size_t(p)].children.size())) return addChild(p, c);
        detach(c);
        nodes[size_t(c)].parent = p;
        auto& list = nodes[size_t(p)].children;
        list.insert(list.begin() + index, c);
    }
    bool removeChild(int p, int c) {
        if (nodes[size_t(c)].parent != p) return false;
        detach(c);
        return true;
    }
    void removeAll(int p) {
        for (int c : nodes[size_t(p)].children) nodes[size_t(c)].parent = -1;
        nodes[size_t(p)].children.clear();
    }
};

TEST_F(TreeTest, RandomChangesKeepBothThreadsInDepthFirstOrder) {
    constexpr int kNodes = 24;
    for (int seed = 1; seed <= 20; ++seed) {
        std::mt19937 random{uint32_t(seed)};
        Model model;
        model.nodes.resize(kNodes);
        std::vector<DisplayObject*> objects;
        for (int i = 0; i < kNodes; ++i) {
            objects.push_back(make());
            objects.back()->destroyChildrenOnDestruction = 0;
        }
        auto pick = [&] { return int(random() % kNodes); };
        for (int step = 0; step < 400; ++step) {
            const int a = pick(), b = pick();
            const int index = int(random() % 7) - 1;
            std::string op;
            switch (random() % 9) {
                case 0:
                case 1:
                    op = "addChild";
                    objects[size_t(a)]->addChild(objects[size_t(b)]);
                    model.addChild(a, b);
                    break;
                case 2:
                case 3:
                    op = "addChildAt " + std::to_string(index);
                    objects[size_t(a)]->addChildAt(objects[size_t(b)], index);
                    model.addChildAt(a, b, index);
                    break;
                case 4: {
                    op = "removeChild";
                    const bool removed = objects[size_t(a)]->removeChild(objects[size_t(b)]) != nullptr;
                    ASSERT_EQ(removed, model.removeChild(a, b)) << "seed " << seed << " step " << step;
                    break;
                }
                case 5:
                    op = "setChildIndex " + std::to_string(index);
                    objects[size_t(a)]->setChildIndex(objects[size_t(b)], index);
                    model.setChildIndex(a, b, index);
                    break;
                case 6:
                    if (random() % 4 != 0) continue;
                    op = "removeAllChildren";
                    objects[size_t(a)]->removeAllChildren();
                    model.removeAll(a);
                    break;
                case 7:
                    op = "show";
                    objects[size_t(a)]->show();
                    ++model.nodes[size_t(a)].counter;
                    break;
                case 8:
                    op = "hide";
                    objects[size_t(a)]->hide();
                    --model.nodes[size_t(a)].counter;
                    break;
            }
            if (random() % 16 == 0) DisplayObject::flushInvalidations();
            for (int i = 0; i < kNodes; ++i) {
                DisplayObject* o = objects[size_t(i)];
                std::vector<DisplayObject*> expected;
                for (int c : model.nodes[size_t(i)].children) expected.push_back(objects[size_t(c)]);
                ASSERT_EQ(o->children(), expected) << "seed " << seed << " step " << step << " " << op;
                ASSERT_EQ((o->flags & kFlagVisibleThread) != 0, model.nodes[size_t(i)].counter >= 1);
                if (!o->parent) {
                    const std::string fault = checkThreads(o);
                    ASSERT_EQ(fault, "") << "seed " << seed << " step " << step << " " << op;
                }
            }
        }
    }
}

TEST_F(TreeTest, ChildAtCountsFromEitherEnd) {
    DisplayObject* root = make();
    DisplayObject* a = make(root);
    DisplayObject* b = make(root);
    DisplayObject* c = make(root);
    struct Row {
        int index;
        DisplayObject* expected;
    } rows[] = {{0, a}, {2, c}, {3, nullptr}, {-1, c}, {-3, a}, {-4, nullptr}};
    for (const Row& row : rows) EXPECT_EQ(root->getChildAt(row.index), row.expected) << row.index;
    EXPECT_EQ(root->getTopChild(), c);
    EXPECT_EQ(root->getBottomChild(), a);
    EXPECT_EQ(root->getChildIndex(b), 1);
    EXPECT_EQ(root->removeChildAt(3), nullptr);
    EXPECT_EQ(root->removeChildAt(-1), c);
    EXPECT_EQ(root->getNumChildren(), 2);
    EXPECT_EQ(checkThreads(root), "");
}

TEST_F(TreeTest, RemovingANonChildChangesNothing) {
    DisplayObject* root = make();
    DisplayObject* a = make(root);
    DisplayObject* inner = make(a);
    make(inner);
    DisplayObject* other = make(root);
    EXPECT_EQ(root->removeChild(inner), nullptr);  // a grandchild
    EXPECT_EQ(other->removeChild(a), nullptr);     // a sibling's child
    EXPECT_EQ(root->removeChild(nullptr), nullptr);
    EXPECT_EQ(inner->parent, a);
    EXPECT_EQ(checkThreads(root), "");
    other->destroyChild(inner);  // not its child: nothing queued
    EXPECT_FALSE(inner->isReleased());
}

TEST_F(TreeTest, AddingAnAncestorOrItselfChangesNothing) {
    DisplayObject* root = make();
    DisplayObject* a = make(root);
    DisplayObject* b = make(a);
    b->addChild(root);
    b->addChildAt(a, 0);
    a->addChild(a);
    EXPECT_EQ(root->parent, nullptr);
    EXPECT_EQ(a->parent, root);
    EXPECT_EQ(checkThreads(root), "");
    // An existing child is not moved to the top.
    DisplayObject* c = make(root);
    root->addChild(a);
    EXPECT_EQ(root->getChildAt(0), a);
    EXPECT_EQ(root->getChildAt(1), c);
}

TEST_F(TreeTest, IndexesFromTheTopAndInParent) {
    DisplayObject* root = make();
    DisplayObject* kids[4];
    for (auto& k : kids) k = make(root);
    struct Row {
        const char* name;
        void (*move)(DisplayObject*);
        int position;
    } rows[] = {
        {"from top 0", [](DisplayObject* o) { o->setIndexFromTop(0); }, 3},
        {"from top 1", [](DisplayObject* o) { o->setIndexFromTop(1); }, 2},
        {"from top 3", [](DisplayObject* o) { o->setIndexFromTop(3); }, 0},
        {"from top 9", [](DisplayObject* o) { o->setIndexFromTop(9); }, 0},
        {"in parent 99", [](DisplayObject* o) { o->setIndexInParent(99); }, 3},
        {"in parent 1", [](DisplayObject* o) { o->setIndexInParent(1); }, 1},
    };
    for (const Row& row : rows) {
        kids[1]->setIndexInParent(1);
        row.move(kids[1]);
        EXPECT_EQ(root->getChildIndex(kids[1]), row.position) << row.name;
        EXPECT_EQ(checkThreads(root), "") << row.name;
    }
}

TEST_F(TreeTest, AddBeforeAfterAndChildOrder) {
    DisplayObject* root = make();
    DisplayObject* a = make(root);
    DisplayObject* b = make(root);
    DisplayObject* c = own(new DisplayObject());
    root->addChildBefore(c, b);
    EXPECT_EQ(root->children(), (std::vector<DisplayObject*>{a, c, b}));
    root->addChildAfter(c, b);  // b is last: addChild, which leaves a child where it is
    EXPECT_EQ(root->children(), (std::vector<DisplayObject*>{a, c, b}));
    root->addChildAfter(b, a);
    EXPECT_EQ(root->children(), (std::vector<DisplayObject*>{a, b, c}));
    // Keys 2 and 5: b to 2, then (5 - 2 - 1) later a to 5, which is the top.
    root->applyChildOrder({{2, {b}}, {5, {a}}});
    EXPECT_EQ(root->children(), (std::vector<DisplayObject*>{c, b, a}));
    root->applyChildOrder({{-3, {a, nullptr, b}}});
    EXPECT_EQ(root->children(), (std::vector<DisplayObject*>{a, b, c}));
    EXPECT_EQ(checkThreads(root), "");
}

TEST_F(TreeTest, RemovedChildKeepsItsSubtreeAndLeavesTheLists) {
    DisplayObject* root = make();
    DisplayObject* a = make(root);
    DisplayObject* inner = make(a);
    ASSERT_TRUE(Object3D::cumulativeInvalidatedList.contains(a));
    root->removeChild(a);
    own(a);
    EXPECT_EQ(a->parent, nullptr);
    EXPECT_EQ(a->preorderPrevious, nullptr);
    EXPECT_EQ(a->subtreeLast->preorderNext, nullptr);
    EXPECT_EQ(a->preorderNext, inner);
    EXPECT_FALSE(Object3D::cumulativeInvalidatedList.contains(a));
    EXPECT_EQ(root->flags & kFlagHasChildren, 0u);
    EXPECT_EQ(checkThreads(root), "");
    EXPECT_EQ(checkThreads(a), "");
}

TEST_F(TreeTest, RemoveByNameTakesEveryMatchAndEmptiesNames) {
    DisplayObject* root = make();
    std::vector<DisplayObject*> named;
    for (int i = 0; i < 4; ++i) {
        DisplayObject* o = make(root);
        o->setName(i % 2 ? "x" : "y");
        if (i % 2) named.push_back(o);
    }
    root->removeChildByName("x", true);
    EXPECT_EQ(root->getNumChildren(), 2);
    for (DisplayObject* o : named) {
        EXPECT_TRUE(o->isReleased());
        EXPECT_EQ(o->getName(), "");
    }
    root->removeChildById(root->getChildAt(0)->getId(), false);
    EXPECT_EQ(root->getNumChildren(), 1);
}

TEST_F(TreeTest, AttachSetsLayerDepthAndTheLayerKind) {
    Layer* layer = own(new Layer());
    layer->flags |= kFlagIn3DLayer;
    DisplayObject* branch = make();
    DisplayObject* leaf = make(branch);
    layer->addChild(branch);
    EXPECT_EQ(branch->layer, layer);
    EXPECT_EQ(leaf->layer, layer);
    EXPECT_EQ(branch->depth, 1);
    EXPECT_EQ(leaf->depth, 2);
    EXPECT_NE(leaf->flags & kFlagIn3DLayer, 0u);
    layer->removeChild(branch);
    own(branch);
    EXPECT_EQ(leaf->layer, nullptr);
    EXPECT_EQ(branch->depth, 0);
    EXPECT_EQ(leaf->depth, 1);
}

TEST_F(TreeTest, ChildAddedWhilePinnedIsSeenOnlyAfterTheUnpin) {
    DisplayObject* root = make();
    DisplayObject* a = make(root);
    DisplayObject* b = make(root);
    DisplayObject* added = own(new DisplayObject());
    std::vector<DisplayObject*> seen;
    {
        PinnedChildren pinned(root->childGenerations());
        for (DisplayObject* child : pinned) {
            seen.push_back(child);
            if (child == a) root->addChildAt(added, 1);
        }
        EXPECT_EQ(root->childGenerations().generationCount(), 2);
        EXPECT_EQ(root->getChildAt(1), added);  // the tree reads the newest
    }
    EXPECT_EQ(seen, (std::vector<DisplayObject*>{a, b}));
    EXPECT_EQ(root->childGenerations().generationCount(), 1);
    EXPECT_EQ(root->children(), (std::vector<DisplayObject*>{a, added, b}));
    EXPECT_EQ(checkThreads(root), "");
}

TEST_F(TreeTest, NestedPinsFoldLastInFirstOut) {
    DisplayObject* root = make();
    DisplayObject* a = make(root);
    DisplayObject* b = own(new DisplayObject());
    DisplayObject* c = own(new DisplayObject());
    ChildGenerations& g = root->childGenerations();
    const ChildGeneration& outer = g.pin();
    root->addChild(b);
    const ChildGeneration& inner = g.pin();
    root->addChild(c);
    EXPECT_EQ(g.generationCount(), 3);
    EXPECT_EQ(outer.children, (std::vector<DisplayObject*>{a}));
    EXPECT_EQ(inner.children, (std::vector<DisplayObject*>{a, b}));
    g.unpin();
    EXPECT_EQ(g.generationCount(), 2);
    EXPECT_EQ(outer.children, (std::vector<DisplayObject*>{a}));  // still walked
    EXPECT_EQ(root->children(), (std::vector<DisplayObject*>{a, b, c}));
    g.unpin();
    EXPECT_EQ(g.generationCount(), 1);
    EXPECT_EQ(root->children(), (std::vector<DisplayObject*>{a, b, c}));
    // Two pins of one generation: the inner release leaves the outer list alone.
    const ChildGeneration& first = g.pin();
    g.pin();
    root->removeChild(a);
    own(a);
    g.unpin();
    EXPECT_EQ(first.children.size(), 3u);
    g.unpin();
    EXPECT_EQ(root->children(), (std::vector<DisplayObject*>{b, c}));
    EXPECT_EQ(g.generationCount(), 1);
}

TEST_F(TreeTest, DestructionKeepsOrDestroysTheChildren) {
    for (int destroyChildren = 0; destroyChildren < 2; ++destroyChildren) {
        auto* parent = new DisplayObject();
        parent->destroyChildrenOnDestruction = uint8_t(destroyChildren);
        DisplayObject* child = make(parent);
        DisplayObject* grandchild = make(child);
        delete parent;
        EXPECT_EQ(child->parent, nullptr);
        EXPECT_EQ(child->isReleased(), destroyChildren == 1);
        EXPECT_EQ(grandchild->parent, child);
        EXPECT_EQ(checkThreads(child), "");
        if (!destroyChildren) own(child);
        deleteDeferredObjects();
    }
}

TEST_F(TreeTest, DestroyedObjectLeavesItsParentAndTheLists) {
    DisplayObject* root = make();
    DisplayObject* a = make(root);
    const int before = DisplayObject::allDisplayObjects.count();
    a->setRotation(1, 2, 3);
    a->destroy(true);
    EXPECT_EQ(root->getNumChildren(), 0);
    EXPECT_EQ(checkThreads(root), "");
    deleteDeferredObjects();
    EXPECT_EQ(DisplayObject::allDisplayObjects.count(), before - 1);
    EXPECT_EQ(Object3D::rotationInvalidatedObjects.count(), 0);
    // Deleted directly while in a tree: taken out first.
    DisplayObject* b = make(root);
    delete b;
    EXPECT_EQ(root->getNumChildren(), 0);
    EXPECT_EQ(checkThreads(root), "");
}

}  // namespace
}  // namespace keld
