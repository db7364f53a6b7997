// Light selection over a small candidate list: categories, the limit, the
// sorted order that picks the main light, range tests and the cascade.

#include <gtest/gtest.h>

#include <vector>

#include "RecordTestSupport.h"
#include "engine/display/LightSelection.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/providers/RenderLight.h"

namespace keld::testing {
namespace {

struct FakeLight : SelectableLight {
    struct Rendered : RenderLight {
        void countRecords(LightRecordCount&) const override {}
        void writeRecords(uint8_t*&, uint8_t*&) override {}
    } rendered;
    int32_t categoryBits = 1;
    bool markedMain = false;
    bool reaches = true;
    float priority = 0.0f, distance = 0.0f;

    FakeLight(uint16_t id, float priority = 0.0f, float distance = 0.0f) : priority(priority), distance(distance) {
        rendered.lightId = id;
    }
    RenderLight* renderLight() override { return &rendered; }
    int32_t categories() const override { return categoryBits; }
    bool isMarkedMain() const override { return markedMain; }
    bool inRange(const float*, float, float, float& p, float& d) override {
        p = priority;
        d = distance;
        return reaches;
    }
};

struct CascadeObject : DisplayObject {
    int getLightingBounds() override { return 3; }
};

class LightSelection : public DisplayGraphicsTest {
protected:
    void SetUp() override {
        DisplayGraphicsTest::SetUp();
        object = own(new CascadeObject());
        record = object->addRenderRecord();
        record->material.setLightingEnabled(true);
    }
    // The record's further lights, in slot order.
    std::vector<uint16_t> further() const {
        std::vector<uint16_t> ids;
        for (uint16_t id : record->material.secondaryLights) {
            if (id) ids.push_back(id);
        }
        return ids;
    }
    void select(std::vector<FakeLight*> lights, bool rangeMode, bool allowMarkedMain = false) {
        std::vector<SelectableLight*> candidates(lights.begin(), lights.end());
        object->selectLights(candidates, point, allowMarkedMain, rangeMode, record, 1.0f);
    }

    CascadeObject* object = nullptr;
    RenderRecord* record = nullptr;
    const float point[3] = {0.0f, 0.0f, 0.0f};
};

TEST_F(LightSelection, OnlyDefaultCategoriesUpToTheLimit) {
    FakeLight a(1), b(2), c(3), d(4), e(5);
    b.categoryBits = 2;  // excluded by default
    object->maxLights = 2;
    object->extraLights = 1;
    select({&a, &b, &c, &d, &e}, false);
    EXPECT_EQ(further(), (std::vector<uint16_t>{1, 3, 4}));
    EXPECT_EQ(record->material.mainLightId, 0);
}

TEST_F(LightSelection, TheMainLightIsTheFirstOfTheSortedList) {
    struct Row {
        const char* name;
        std::vector<int> order;  // indexes into the lights below
        uint16_t main;
    } rows[] = {
        // Priorities: 1 none, 2 and 3 prioritised (3 nearer), 4 below zero.
        {"nearer prioritised first", {1, 2}, 3},
        {"unprioritised before prioritised", {0, 1, 2}, 1},
        {"negative before everything", {0, 1, 2, 3}, 4},
    };
    for (const Row& row : rows) {
        FakeLight lights[] = {{1, 0.0f, 9.0f}, {2, 2.0f, 5.0f}, {3, 2.0f, 3.0f}, {4, -1.0f, 1.0f}};
        std::vector<FakeLight*> chosen;
        for (int i : row.order) chosen.push_back(&lights[i]);
        object->lightCategoryMask = 1;
        select(chosen, true);
        EXPECT_EQ(record->material.mainLightId, row.main) << row.name;
        EXPECT_EQ(further().size(), row.order.size() - 1) << row.name;
    }
}

TEST_F(LightSelection, RangeTestsAndMarkedMainLights) {
    FakeLight near(1), far(2), marked(3);
    far.reaches = false;
    marked.markedMain = true;
    select({&near, &far, &marked}, true);
    EXPECT_EQ(further(), (std::vector<uint16_t>{1, 3}));
    EXPECT_EQ(record->material.mainLightId, 0);
    select({&near, &far, &marked}, true, true);
    EXPECT_EQ(record->material.mainLightId, 3);
    EXPECT_EQ(further(), (std::vector<uint16_t>{1}));
    // Without range mode every light is taken.
    select({&near, &far}, false);
    EXPECT_EQ(further(), (std::vector<uint16_t>{1, 2}));
}

TEST_F(LightSelection, AShadowReceiverTakesTheCascadeUnderCascadedShadowMaps) {
    FakeLight caster(1);
    caster.rendered.castsShadows = true;
    record->material.setReceivesShadows(true);
    graphics().shadowsMode = 1;
    graphics().cascadedShadows = true;
    select({&caster}, false);
    EXPECT_EQ(record->material.shadowCascade, 0);
    graphics().shadowsMode = 2;
    select({&caster}, false);
    EXPECT_EQ(record->material.shadowCascade, 3);
}

}  // namespace
}  // namespace keld::testing
