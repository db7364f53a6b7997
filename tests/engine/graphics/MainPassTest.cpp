// A new main pass moves the layers' queues: all leave their passes (3D, 2D,
// top), then all join the new pass in the same order, then the renderer
// says the main pass was replaced.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/KeldApplication.h"
#include "engine/core/object/Functor.h"
#include "support/GraphicsDoubles.h"

namespace keld::testing {
namespace {

std::vector<std::string>* eventJournal = nullptr;
void onMainPassReplaced(Event*) {
    if (eventJournal) eventJournal->push_back("replaced");
}

class MainPassTest : public RecordingGraphicsTest {
protected:
    void SetUp() override {
        RecordingGraphicsTest::SetUp();
        app = new KeldApplication();
        const char* names[] = {"3D", "2D", "top"};
        TestLayer* layers[] = {&layer3D, &layer2D, &top};
        for (int i = 0; i < 3; ++i) {
            layers[i]->name = names[i];
            layers[i]->journal = &journal;
        }
        app->set3DLayer(&layer3D);
        app->set2DLayer(&layer2D);
        app->setTopLayer(&top);
        eventJournal = &journal;
        graphics().addEventListener(IGraphics::EVENT_MAIN_PASS_REPLACED, FunctionFunctor<Event*>(&onMainPassReplaced));
        graphics().passChain().append(&first);
        graphics().passChain().append(&second);
    }
    void TearDown() override {
        graphics().removeEventListener(IGraphics::EVENT_MAIN_PASS_REPLACED,
                                       FunctionFunctor<Event*>(&onMainPassReplaced));
        eventJournal = nullptr;
        graphics().setMainPass(nullptr);
        graphics().passChain().remove(&first);
        graphics().passChain().remove(&second);
        delete app;
        RecordingGraphicsTest::TearDown();
    }
    KeldApplication* app = nullptr;
    TestLayer layer3D, layer2D, top;
    TestPass first{"first"}, second{"second"};
    std::vector<std::string> journal;
};

TEST_F(MainPassTest, LayersLeaveThenJoinInOrder) {
    const std::vector<std::string> detached = {"3D.detach", "2D.detach", "top.detach"};
    auto joined = [&](const char* pass) {
        std::vector<std::string> out = detached;
        for (const char* layer : {"3D", "2D", "top"}) out.push_back(std::string(layer) + ".attach " + pass);
        out.push_back("replaced");
        return out;
    };
    struct Row {
        const char* name;
        RenderPass* pass;
        std::vector<std::string> expected;
    } rows[] = {
        {"installed", &first, joined("first")},
        {"the same again", &first, {}},
        {"replaced", &second, joined("second")},
        {"removed", nullptr, {"3D.detach", "2D.detach", "top.detach", "replaced"}},
    };
    for (const Row& row : rows) {
        journal.clear();
        graphics().setMainPass(row.pass);
        EXPECT_EQ(graphics().mainPass(), row.pass) << row.name;
        EXPECT_EQ(journal, row.expected) << row.name;
    }
}

TEST_F(MainPassTest, EmptySlotsAreSkipped) {
    app->set2DLayer(nullptr);
    journal.clear();
    graphics().setMainPass(&first);
    const std::vector<std::string> expected = {"3D.detach", "top.detach", "3D.attach first", "top.attach first",
                                               "replaced"};
    EXPECT_EQ(journal, expected);
}

}  // namespace
}  // namespace keld::testing
