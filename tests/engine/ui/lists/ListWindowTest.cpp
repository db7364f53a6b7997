// Lists under the UI layer's window stack: a window that opens over the
// modal backdrop ends the list's drag (event 2); one without a backdrop
// leaves it running, and so does a list told not to care.
#include <gtest/gtest.h>

#include <vector>

#include "engine/display/sprite/Sprite.h"
#include "engine/ui/lists/List.h"
#include "engine/ui/windows/UILayer2DTestSupport.h"

namespace keld::testing {
namespace {

class ListWindowTest : public UiLayerTest {
protected:
    List* listWindowDragging(EventLog& log) {
        auto* list = addToLayer<List>(0, 200.0f, 200.0f);
        for (int i = 0; i < 10; ++i) {
            auto* item = new Sprite();
            item->setDimensions(200, 50);
            list->addItem(item, false);
        }
        list->layout();
        log.listen(*list);
        dispatch(*list, makePress(100, 100));
        EXPECT_TRUE(list->isDragging());
        return list;
    }
};

TEST_F(ListWindowTest, AWindowOverTheModalBackdropEndsTheDrag) {
    struct Row {
        const char* name;
        int32_t mode;
        bool endOnModal;
        bool ends;
    };
    const Row rows[] = {
        {"modal window", 3, true, true},
        {"no backdrop", 0, true, false},
        {"the list keeps its drag", 3, false, false},
    };
    for (const Row& row : rows) {
        EventLog log;
        List* list = listWindowDragging(log);
        list->endDragOnModalWindow = row.endOnModal;
        auto* window = addLayerWindow(300, 200);
        window->open(false, row.mode);
        EXPECT_EQ(list->isDragging(), !row.ends) << row.name;
        EXPECT_EQ(log.ids(), row.ends ? (std::vector<int>{1, 2}) : (std::vector<int>{1})) << row.name;
        window->close(false);
        frames().run(0.3);
    }
}

}  // namespace
}  // namespace keld::testing
