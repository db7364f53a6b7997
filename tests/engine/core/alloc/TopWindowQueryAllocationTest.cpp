// The pointer asks for the topmost window's pointer mode every frame: over a
// UI layer holding twenty windows (ten open) the query must not touch the heap.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "engine/input/PointerUiRegistration.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/windows/UILayer2D.h"
#include "engine/ui/windows/Window.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

class TopWindowQueryAllocation : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        savedNavigation_ = FocusManager::globalNavigation();
        FocusManager::setGlobalNavigation(false);
        topQueryLayer = new UILayer2D();
        application->set2DLayer(topQueryLayer);
        layer = topQueryLayer;
    }
    void TearDown() override {
        UiTest::TearDown();
        FocusManager::setGlobalNavigation(savedNavigation_);
    }
    UILayer2D* topQueryLayer = nullptr;
    bool savedNavigation_ = true;
};

TEST_F(TopWindowQueryAllocation, TheTopmostWindowsPointerModeOverTwentyWindowsDoesNotAllocate) {
    std::vector<Window*> windows;
    for (int i = 0; i < 20; ++i) {
        auto* window = make<Window>();
        window->setSize(100, 80);
        topQueryLayer->addWindow(window);
        windows.push_back(window);
        if (i % 2 == 0) window->open(false, i % 4 == 0 ? 3 : 0);
    }
    bool (*query)() = pointerUiRegistration().topmostWindowPointerMode;
    ASSERT_NE(query, nullptr);
    int answers = 0;
    const auto ask = [&] {
        answers += query() ? 1 : 0;
        answers += topQueryLayer->getTopWindow() == windows[18] ? 1 : 0;
    };
    ask();
    EXPECT_EQ(countAllocations(ask), 0);
    // The warm-up and the counted runs all found the newest open window.
    EXPECT_EQ(answers, 2 * 102);
    for (Window* window : windows) window->close(false);
}

}  // namespace
}  // namespace keld::testing
