// The pre-draw hook runs after DRAW_BEGIN and before anything is drawn: the
// renderer's draw hook, or without one the layers' fill.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApplicationTestSupport.h"
#include "engine/app/RendererHooks.h"

namespace keld {
namespace {

std::vector<std::string>& stepsPreDrawHook() {
    static std::vector<std::string> list;
    return list;
}

void onDrawBegin(Event*) { stepsPreDrawHook().push_back("begin"); }
void onDrawEnd(Event*) { stepsPreDrawHook().push_back("end"); }
void preDraw(KeldApplication&) { stepsPreDrawHook().push_back("pre-draw"); }
void rendererDraw(KeldApplication& app) {
    stepsPreDrawHook().push_back("renderer");
    app.fillLayerQueues();
}

struct RecordingLayer : testing::FakeLayer {
    void fillQueues() override { stepsPreDrawHook().push_back("fill"); }
};

class PreDrawHookTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::resetApplicationFrame();
        savedPreDraw_ = preDrawHook();
        savedDraw_ = rendererDrawHook();
        savedShutdown_ = rendererShutdownHook();
        GlobalEvents::addEventListener(GlobalEvents::DRAW_BEGIN, FunctionFunctor<Event*>(&onDrawBegin));
        GlobalEvents::addEventListener(GlobalEvents::DRAW_END, FunctionFunctor<Event*>(&onDrawEnd));
        app = new KeldApplication();
        app->setTopLayer(&layer);
        stepsPreDrawHook().clear();
    }
    void TearDown() override {
        app->setTopLayer(nullptr);
        GlobalEvents::removeEventListener(GlobalEvents::DRAW_BEGIN, FunctionFunctor<Event*>(&onDrawBegin));
        GlobalEvents::removeEventListener(GlobalEvents::DRAW_END, FunctionFunctor<Event*>(&onDrawEnd));
        setPreDrawHook(savedPreDraw_);
        setRendererHooks(savedDraw_, savedShutdown_);
        testing::resetApplicationFrame();
    }
    KeldApplication* app = nullptr;
    RecordingLayer layer;

private:
    PreDrawHook savedPreDraw_ = nullptr;
    DrawHook savedDraw_ = nullptr;
    ShutdownHook savedShutdown_ = nullptr;
};

TEST_F(PreDrawHookTest, RunsBetweenDrawBeginAndTheFirstDraw) {
    struct Row {
        const char* name;
        PreDrawHook preDrawHook;
        DrawHook drawHook;
        std::vector<std::string> expected;
    } rows[] = {
        {"without a renderer", &preDraw, nullptr, {"begin", "pre-draw", "fill", "end"}},
        {"with a renderer", &preDraw, &rendererDraw, {"begin", "pre-draw", "renderer", "fill"}},
        {"no hook", nullptr, nullptr, {"begin", "fill", "end"}},
    };
    for (const Row& row : rows) {
        setPreDrawHook(row.preDrawHook);
        setRendererHooks(row.drawHook, nullptr);
        stepsPreDrawHook().clear();
        app->draw();
        EXPECT_EQ(stepsPreDrawHook(), row.expected) << row.name;
    }
}

}  // namespace
}  // namespace keld
