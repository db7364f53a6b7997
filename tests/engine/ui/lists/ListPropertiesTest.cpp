// The list's property map on the UI rig: the size through the background
// layer, which alone shows the texture; the two alphas; the direction and
// the content layout's alignment; icon items; the stored shares and the
// keeping-layout fit, a zero size included.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/Data.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/graphics/providers/UIBounds.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/lists/List.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

class ListPropertiesTest : public UiTest {
protected:
    static Data listPropsEntry(const std::vector<std::pair<const char*, const char*>>& keys) {
        Data entry;
        for (const auto& [key, text] : keys) entry.child(key).setText(text);
        return entry;
    }
    List* listPropsList(float w = 300.0f, float h = 200.0f) { return addToLayer<List>(0, w, h); }
};

TEST_F(ListPropertiesTest, SizeGoesThroughTheBackgroundWhichAloneShowsTheTexture) {
    FixedUIBounds bounds;
    bounds.w = 800;
    bounds.h = 320;
    bounds.screenW = 800;
    bounds.screenH = 320;
    setUIBounds(&bounds);
    addTexture("listPropsBack", 8, 8);
    List* list = listPropsList();
    list->setProperties(listPropsEntry({{"w", "0.5"}, {"h", "100"}, {"texture", "listPropsBack"}}));
    setUIBounds(&safeAreaBounds());
    Sprite* back = list->backgroundLayer.get();
    EXPECT_FLOAT_EQ(back->width, 400);
    EXPECT_FLOAT_EQ(back->height, 100);
    EXPECT_FLOAT_EQ(list->width, 400);
    EXPECT_FLOAT_EQ(list->height, 100);
    EXPECT_EQ(back->getTextureName(), "listPropsBack");
    EXPECT_TRUE(list->getTextureName().empty());
}

TEST_F(ListPropertiesTest, KeysTable) {
    struct Row {
        const char* name;
        std::vector<std::pair<const char*, const char*>> keys;
        float listAlpha, backAlpha;
        int direction, alignment;
    };
    const int left = Layout::kAlignLeft;
    const std::vector<Row> rows = {
        {"two alphas", {{"a", "0.5,1"}}, 0.5f, 1.0f, 0, left},
        {"one alpha leaves the background", {{"a", "0.7"}}, 0.7f, 0.3f, 0, left},
        {"list_dirV 1: vertical", {{"list_dirV", "1"}}, 1, 0.3f, 0, left},
        {"list_dirV 0: horizontal", {{"list_dirV", "0"}}, 1, 0.3f, 1, left},
        {"align center", {{"align", "center"}}, 1, 0.3f, 0, 6},
        {"align Bottom", {{"align", "Bottom"}}, 1, 0.3f, 0, 1},
        {"align xyz keeps it", {{"align", "xyz"}}, 1, 0.3f, 0, left},
    };
    for (const Row& row : rows) {
        List* list = listPropsList();
        list->direction = 1;
        list->backgroundLayer.get()->alpha = 0.3f;
        list->setProperties(listPropsEntry(row.keys));
        EXPECT_FLOAT_EQ(list->alpha, row.listAlpha) << row.name;
        EXPECT_FLOAT_EQ(list->backgroundLayer.get()->alpha, row.backAlpha) << row.name;
        EXPECT_EQ(list->direction, row.direction) << row.name;
        EXPECT_EQ(list->getLayout()->alignment, row.alignment) << row.name;
    }
}

TEST_F(ListPropertiesTest, IconItemsExceptOnTheDynamicList) {
    addTexture("star", 16, 12);
    List* list = listPropsList();
    list->setProperties(listPropsEntry({{"icon", "star"}, {"iconNum", "3"}}));
    ASSERT_EQ(list->getItemCount(), 3);
    for (DisplayObject* item : list->items) {
        EXPECT_EQ(item->getTextureName(), "star");
        EXPECT_FLOAT_EQ(item->width, 16);
    }
    // Arranged after each: a column downwards.
    EXPECT_GT(list->getItemAt(0)->y, list->getItemAt(2)->y);

    List* dynamic = listPropsList();
    dynamic->kindCode = 7;
    dynamic->setProperties(listPropsEntry({{"icon", "star"}, {"iconNum", "3"}}));
    EXPECT_EQ(dynamic->getItemCount(), 0);
}

TEST_F(ListPropertiesTest, StoredSharesDriveTheKeepingLayoutFit) {
    List* list = listPropsList();
    list->setProperties(listPropsEntry({{"w", "300"}, {"h", "200"}, {"rx", "0.5"}}));
    EXPECT_FLOAT_EQ(list->getFloatProperty("sdkRx"), 0.5f);
    EXPECT_FLOAT_EQ(list->getFloatProperty("sdkW"), 300);
    auto* item = new Sprite();
    item->setDimensions(200, 40);
    list->addItem(item, true);
    ASSERT_TRUE(list->fitToContentKeepingLayout(true, false));
    EXPECT_FLOAT_EQ(list->width, 200);
    EXPECT_FLOAT_EQ(list->pivotX, 100);
    EXPECT_FLOAT_EQ(list->backgroundLayer.get()->width, 200);
    EXPECT_TRUE(list->restoreLayoutSize());
    EXPECT_FLOAT_EQ(list->width, 300);

    List* plain = listPropsList();
    EXPECT_FALSE(plain->fitToContentKeepingLayout(true, true));
    EXPECT_FALSE(plain->restoreLayoutSize());
}

TEST_F(ListPropertiesTest, ZeroSizeStoresFiniteShares) {
    List* list = listPropsList(0, 0);
    list->setProperties(listPropsEntry({{"w", "0"}, {"h", "0"}, {"rx", "5"}, {"ry", "5"}}));
    for (const char* key : {"sdkRx", "sdkRy", "sdkBgW", "sdkBgH"}) {
        EXPECT_FLOAT_EQ(list->getFloatProperty(key), 0.0f) << key;
    }
    auto* item = new Sprite();
    item->setDimensions(50, 40);
    list->addItem(item, true);
    list->fitToContentKeepingLayout(true, true);
    EXPECT_TRUE(std::isfinite(list->pivotX));
    EXPECT_TRUE(std::isfinite(list->pivotY));
    EXPECT_TRUE(std::isfinite(list->backgroundLayer.get()->width));
}

}  // namespace
}  // namespace keld::testing
