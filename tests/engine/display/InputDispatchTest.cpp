// Input dispatch through a display tree: children topmost first, then the
// input handlers newest first; capture mode for objects on top; trees and
// handler lists changed by the handlers while the event travels.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "DisplayTestSupport.h"
#include "InputTestSupport.h"
#include "TreeModel.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/FrameClock.h"

namespace keld::testing {
namespace {

// root
// |- a  (bottom)
// |  `- a1
// `- b  (top)
//    `- b1
// with the handlers h1 and then h2 on root (h2 is the newer).
struct Scene {
    InputLog log;
    InputProbe* root;
    InputProbe *a, *a1, *b, *b1;
    RecordingManager *h1, *h2;
};

class InputDispatchTest : public DisplayTest {
protected:
    InputProbe* probe(const std::string& label, InputLog& log, DisplayObject* parent = nullptr) {
        auto* p = own(new InputProbe(label, &log));
        if (parent) parent->addChild(p);
        return p;
    }
    RecordingManager* manager(const std::string& label, InputLog& log, DisplayObject* owner) {
        return managers.own(new RecordingManager(label, &log, owner));
    }
    void build(Scene& s) {
        s.root = probe("root", s.log);
        s.a = probe("a", s.log, s.root);
        s.a1 = probe("a1", s.log, s.a);
        s.b = probe("b", s.log, s.root);
        s.b1 = probe("b1", s.log, s.b);
        s.h1 = manager("h1", s.log, s.root);
        s.h2 = manager("h2", s.log, s.root);
    }
    ManagerPool managers;
    InputEvent event;
};

TEST_F(InputDispatchTest, ChildrenTopmostFirstThenHandlersNewestFirst) {
    struct Row {
        const char* name;
        std::function<void(Scene&)> setup;
        bool expected;
        InputLog log;
    };
    const std::vector<Row> rows = {
        {"nothing consumes", [](Scene&) {}, true, {"root", "b", "b1", "a", "a1", "h2", "h1"}},
        {"parent with input off stops before any child", [](Scene& s) { s.root->setInputEnabled(false); }, true,
         {"root"}},
        {"child with alpha 0 is skipped with its subtree", [](Scene& s) { s.b->alpha = 0.0f; }, true,
         {"root", "a", "a1", "h2", "h1"}},
        {"child with input off is skipped", [](Scene& s) { s.a->setInputEnabled(false); }, true,
         {"root", "b", "b1", "h2", "h1"}},
        {"a grandchild consumes", [](Scene& s) { s.b1->consume = true; }, false, {"root", "b", "b1"}},
        {"a handler consumes", [](Scene& s) { s.h2->consume = true; }, false,
         {"root", "b", "b1", "a", "a1", "h2"}},
        {"a blocking handler ends the walk unconsumed", [](Scene& s) { s.h2->blocking = 1; }, true,
         {"root", "b", "b1", "a", "a1", "h2"}},
        {"a nested manager is left to its parent", [](Scene& s) { s.h2->setParentManager(s.h1); }, true,
         {"root", "b", "b1", "a", "a1", "h1"}},
        {"a dead handler is skipped", [](Scene& s) { delete s.h2; }, true, {"root", "b", "b1", "a", "a1", "h1"}},
        {"a handler removing itself leaves the others alone",
         [](Scene& s) { s.h2->action = [&s](InputEvent&) { s.root->removeInputHandler(s.h2); }; }, true,
         {"root", "b", "b1", "a", "a1", "h2", "h1"}},
        {"a handler destroying another one", [](Scene& s) { s.h2->action = [&s](InputEvent&) { s.h1->destroy(); }; },
         true, {"root", "b", "b1", "a", "a1", "h2"}},
        {"a handler destroying itself", [](Scene& s) { s.h2->action = [&s](InputEvent&) { s.h2->destroy(); }; },
         true, {"root", "b", "b1", "a", "a1", "h2", "h1"}},
        {"the handlers of a childless object are not asked",
         [](Scene& s) { s.root->destroyAllChildren(); }, true, {"root"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Scene s;
        build(s);
        row.setup(s);
        EXPECT_EQ(s.root->dispatchInput(event), row.expected);
        EXPECT_EQ(s.log, row.log);
        delete s.root;
        deleteDeferredObjects();
    }
}

TEST_F(InputDispatchTest, HandlerThatRemovedItselfIsGoneFromTheNextEvent) {
    Scene s;
    build(s);
    s.h2->action = [&s](InputEvent&) { s.root->removeInputHandler(s.h2); };
    s.root->dispatchInput(event);
    s.log.clear();
    s.root->dispatchInput(event);
    EXPECT_EQ(s.log, (InputLog{"root", "b", "b1", "a", "a1", "h1"}));
}

TEST_F(InputDispatchTest, AddingAHandlerKeepsItOnceAndNewestFirst) {
    Scene s;
    build(s);
    s.root->addInputHandler(s.h1);  // already there: stays behind h2
    s.h1->setOwner(s.root);
    s.a1->addInputHandler(s.h1);
    ASSERT_EQ(s.root->inputHandlers.size(), 2u);
    EXPECT_EQ(s.root->inputHandlers[0].get(), s.h2);
    EXPECT_EQ(s.root->inputHandlers[1].get(), s.h1);
    s.h2->setOwner(s.b);  // leaves root's handlers for b's
    ASSERT_EQ(s.root->inputHandlers.size(), 1u);
    ASSERT_EQ(s.b->inputHandlers.size(), 1u);
    EXPECT_EQ(s.b->inputHandlers[0].get(), s.h2);
}

TEST_F(InputDispatchTest, ChildAddedDuringDispatchSeesOnlyTheNextEvent) {
    Scene s;
    build(s);
    InputProbe* late = probe("late", s.log);
    s.b1->action = [&](InputEvent&) { s.root->addChildAt(late, 1); };
    s.root->dispatchInput(event);
    EXPECT_EQ(s.log, (InputLog{"root", "b", "b1", "a", "a1", "h2", "h1"}));
    EXPECT_EQ(s.root->getChildAt(1), late);
    EXPECT_EQ(checkThreads(s.root), "");
    s.b1->action = nullptr;
    s.log.clear();
    s.root->dispatchInput(event);
    EXPECT_EQ(s.log, (InputLog{"root", "b", "b1", "late", "a", "a1", "h2", "h1"}));
}

TEST_F(InputDispatchTest, ObjectOnTopInADeepBranchTakesTheEventFirstInCapture) {
    InputLog log;
    InputProbe* root = probe("root", log);
    InputProbe* low = probe("low", log, root);
    InputProbe* deep = probe("deep", log, low);
    InputProbe* onTop = probe("onTop", log, deep);
    InputProbe* inside = probe("inside", log, onTop);
    probe("high", log, root);
    manager("h", log, root);

    EXPECT_TRUE(root->dispatchInputCapture(event));  // nothing on top: nobody asked
    EXPECT_TRUE(log.empty());

    onTop->setOnTop(true);
    // The root's own version runs (the layer calls it); below it only the
    // branch on top hears the event as itself. Handlers hear it first,
    // knowing the mode.
    EXPECT_TRUE(root->dispatchInputCapture(event));
    EXPECT_EQ(log, (InputLog{"root^", "h^", "onTop^", "inside^"}));
    EXPECT_FALSE(DisplayObject::isInputCaptureMode());
    log.clear();
    EXPECT_TRUE(root->dispatchInput(event));
    EXPECT_EQ(log, (InputLog{"root", "high", "low", "deep", "onTop", "inside", "h"}));

    log.clear();
    inside->consume = true;
    EXPECT_FALSE(root->dispatchInputCapture(event));
    EXPECT_EQ(log, (InputLog{"root^", "h^", "onTop^", "inside^"}));
    onTop->setOnTop(false);
    (void)deep;
}

TEST_F(InputDispatchTest, ToChildrenSkipsHiddenAndDisabledAndAsksNoHandlers) {
    struct Walker : DisplayObject {
        Walker(std::string label, InputLog* log) : label(std::move(label)), log(log) {}
        bool dispatchInputToChildren(InputEvent& event) override {
            log->push_back(label);
            return !consume && DisplayObject::dispatchInputToChildren(event);
        }
        std::string label;
        InputLog* log;
        bool consume = false;
    };
    InputLog log;
    auto* root = own(new Walker("root", &log));
    auto* a = own(new Walker("a", &log));
    auto* b = own(new Walker("b", &log));
    auto* c = own(new Walker("c", &log));
    auto* d = own(new Walker("d", &log));
    root->addChild(a);
    root->addChild(b);
    root->addChild(c);
    b->addChild(d);
    a->alpha = 0.0f;
    c->inputEnabled = 0;
    managers.own(new RecordingManager("h", &log, root));
    EXPECT_TRUE(root->dispatchInputToChildren(event));
    EXPECT_EQ(log, (InputLog{"root", "b", "d"}));
    log.clear();
    d->consume = true;
    EXPECT_FALSE(root->dispatchInputToChildren(event));
    EXPECT_EQ(log, (InputLog{"root", "b", "d"}));
}

// --- Input switches -------------------------------------------------------------------

class InputSwitchTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        resetFrameClock();
        setFrameRate(4.0f);  // 0.25 s a frame, exact in binary
        globalDelayObject().cancelAll();
    }
    void TearDown() override {
        globalDelayObject().cancelAll();
        DisplayTest::TearDown();
        resetFrameClock();
    }
    static void frame() { GlobalEvents::dispatchEvent(GlobalEvents::UPDATE); }
};

TEST_F(InputSwitchTest, DelayedSwitchFlipsBackAndASecondCallReplacesIt) {
    DisplayObject* o = make();
    o->setInputEnabled(false, 0.5f);
    EXPECT_FALSE(o->isInputEnabled());
    frame();
    EXPECT_FALSE(o->isInputEnabled());
    frame();
    EXPECT_TRUE(o->isInputEnabled());  // after 0.5 s

    o->setInputEnabled(false, 0.5f);
    frame();
    o->setInputEnabled(false, 0.5f);  // 0.25 s in: starts over
    frame();
    EXPECT_FALSE(o->isInputEnabled());
    frame();
    EXPECT_TRUE(o->isInputEnabled());
    frame();
    frame();
    EXPECT_TRUE(o->isInputEnabled());  // flipped once only

    o->setInputEnabled(false, 0.5f);
    o->setInputEnabled(false);  // no delay: the pending flip is gone
    frame();
    frame();
    frame();
    EXPECT_FALSE(o->isInputEnabled());
    EXPECT_EQ(globalDelayObject().pendingCount(), 0);
}

TEST_F(InputSwitchTest, PendingFlipOfADeadObjectIsDropped) {
    DisplayObject* o = make();
    o->setInputEnabled(true, 0.25f);
    delete o;
    frame();
    EXPECT_EQ(globalDelayObject().pendingCount(), 0);
}

TEST_F(InputSwitchTest, TargetAndReachability) {
    DisplayObject* root = make();
    DisplayObject* mid = make(root);
    DisplayObject* leaf = make(mid);
    root->alpha = 0.5f;
    mid->alpha = 0.5f;
    float alpha = 0.0f;
    bool enabled = false;
    leaf->getCumulativeAlphaAndInput(alpha, enabled);
    EXPECT_FLOAT_EQ(alpha, 0.25f);
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(leaf->isInputReachable());
    root->inputEnabled = 0;
    EXPECT_FALSE(leaf->isInputReachable());
    root->inputEnabled = 1;
    mid->alpha = 0.0f;
    EXPECT_FALSE(leaf->isInputReachable());

    struct Row {
        const char* name;
        std::function<void(DisplayObject*)> change;
        bool target;
    };
    const std::vector<Row> rows = {
        {"defaults", [](DisplayObject*) {}, true},
        {"target switch off", [](DisplayObject* o) { o->setInputTargetEnabled(false); }, false},
        {"input off", [](DisplayObject* o) { o->inputEnabled = 0; }, false},
        {"alpha 0", [](DisplayObject* o) { o->alpha = 0.0f; }, false},
        {"hidden", [](DisplayObject* o) { o->hide(); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DisplayObject* o = make();
        row.change(o);
        EXPECT_EQ(o->isInputTarget(), row.target);
    }
}

// --- Changes from inside handlers --------------------------------------------------------

// Deletes what is left of a random tree: roots first, their children
// deferred, until nothing made is alive.
void deleteAll(std::vector<TypedReference<DisplayObject>>& nodes) {
    for (bool any = true; any;) {
        any = false;
        deleteDeferredObjects();
        for (auto& n : nodes) {
            DisplayObject* o = n.get();
            if (!o || o->parent || o->isReleased()) continue;
            delete o;
            any = true;
        }
    }
    deleteDeferredObjects();
}

// Handlers and objects that, while an event travels, add, move, remove and
// destroy children and handlers anywhere in the tree. Whatever they do, the
// tree stays sound, nothing freed is touched (AddressSanitizer), and no
// object hears an event after it was destroyed.
TEST_F(InputDispatchTest, TreeAndHandlersChangedFromInsideDispatchStaySound) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        std::vector<TypedReference<DisplayObject>> nodes;
        std::vector<TypedReference<FocusManagerBase>> handlers;
        std::vector<const DisplayObject*> heard;
        // By serial, not address: a probe made after one was freed may get its address.
        std::vector<int> destroyed;
        std::map<const DisplayObject*, int> serialOf;
        int nextSerial = 0;
        std::function<void(InputEvent&)> mischief;

        auto pickNode = [&]() -> DisplayObject* {
            DisplayObject* n = nodes[random() % nodes.size()].get();
            return n && !n->isReleased() ? n : nullptr;
        };
        auto newProbe = [&]() {
            auto* p = new InputProbe("n", nullptr);
            const int serial = nextSerial++;
            serialOf[p] = serial;
            p->action = [&heard, &destroyed, &mischief, p, serial](InputEvent& e) {
                EXPECT_EQ(std::count(destroyed.begin(), destroyed.end(), serial), 0);
                heard.push_back(p);
                mischief(e);
            };
            nodes.emplace_back(p);
            return p;
        };
        auto newHandler = [&](DisplayObject* owner) {
            auto* h = managers.own(new RecordingManager("h", nullptr, owner));
            h->action = [&mischief](InputEvent& e) { mischief(e); };
            h->blocking = uint8_t(random() % 8 == 0);
            handlers.emplace_back(h);
        };
        mischief = [&](InputEvent&) {
            switch (random() % 10) {
                case 0:
                    if (DisplayObject* p = pickNode()) p->addChild(newProbe());
                    break;
                case 1:
                    if (DisplayObject* p = pickNode(); p && p != nodes[0].get()) p->removeFromParent();
                    break;
                case 2:
                    if (DisplayObject* p = pickNode(); p && p != nodes[0].get()) {
                        destroyed.push_back(serialOf[p]);
                        p->destroy();
                    }
                    break;
                case 3:
                    if (DisplayObject* p = pickNode(); p && p->parent) {
                        destroyed.push_back(serialOf[p]);
                        p->parent->destroyChild(p);
                    }
                    break;
                case 4:
                    if (DisplayObject *p = pickNode(), *q = pickNode(); p && q && q != nodes[0].get()) p->addChild(q);
                    break;
                case 5:
                    if (DisplayObject* p = pickNode()) newHandler(p);
                    break;
                case 6:
                    if (FocusManagerBase* h = handlers[random() % handlers.size()].get()) h->destroy();
                    break;
                case 7: {
                    FocusManagerBase* h = handlers[random() % handlers.size()].get();
                    if (DisplayObject* p = pickNode(); h && p) p->removeInputHandler(h);
                    break;
                }
                case 8:
                    if (DisplayObject* p = pickNode()) p->setInputEnabled(random() % 4 != 0);
                    break;
                default:
                    if (DisplayObject* p = pickNode()) p->setOnTop(!p->onTop);
                    break;
            }
        };
        DisplayObject* root = newProbe();
        for (int i = 0; i < 30; ++i) {
            if (DisplayObject* p = pickNode()) p->addChild(newProbe());
        }
        for (int i = 0; i < 10; ++i) newHandler(nodes[random() % nodes.size()].get());

        for (int round = 0; round < 20; ++round) {
            root->dispatchInputCapture(event);
            root->dispatchInput(event);
            EXPECT_FALSE(heard.empty());
            heard.clear();
            ASSERT_EQ(checkThreads(root), "");
            deleteDeferredObjects();
            destroyed.clear();
        }
        deleteAll(nodes);
        EXPECT_EQ(DisplayObject::onTopCount, 0);
    }
}

}  // namespace
}  // namespace keld::testing
