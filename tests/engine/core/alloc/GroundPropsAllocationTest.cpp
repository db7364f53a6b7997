// Ground decoration: a standing frame does no work and allocates nothing;
// under a circling camera pooled props swap their objects without making
// new ones or touching the heap.
#include <gtest/gtest.h>

#include <cmath>

#include "AllocationCounter.h"

#include "engine/display/DisplayObject.h"
#include "engine/scene/Camera.h"
#include "framework/battle/Game3DEnvironment.h"
#include "support/FighterHarness.h"

namespace {

using namespace keld;

class PropAllocWorld : public Game3DEnvironment {
public:
    DisplayObject* createGroundPropObject(int32_t) override {
        ++made;
        auto* o = new DisplayObject();
        o->height = 8.0f;
        return o;
    }
    DisplayObject* createGroundProp(float x, float y, float z, GroundPropData& kind) override {
        ++shown;
        return Game3DEnvironment::createGroundProp(x, y, z, kind);
    }
    // The camera 40 from the character, looking at it from the angle.
    void circle(float angle) {
        const float radians = angle * 3.14159265f / 180.0f;
        Camera* cam = Layer3D::camera;
        cam->setPosition(500.0f + 40.0f * std::sin(radians), 10.0f, 500.0f + 40.0f * std::cos(radians));
        cam->setRotation(0.0f, -angle, 0.0f);
        cam->updateMatrices();
        const Vector3 p = cam->getPosition();
        lastCameraPosition[0] = p.x;
        lastCameraPosition[1] = p.y;
        lastCameraPosition[2] = p.z;
    }
    int made = 0;
    int shown = 0;
};

TEST(GroundPropsAllocation, StandingFramesAndPooledSwapsDoNotAllocate) {
    test::FighterHarness h(4);
    auto* w = new PropAllocWorld();
    w->addGroundPropKind(1, 6.0f, 100.0f, 30.0f);
    w->addGroundPropKind(2, 6.0f, 100.0f, 30.0f);
    // A small bounding sphere: the view test decides for most props.
    for (GroundPropData& k : w->groundPropKinds) k.cullRadius = 2.0f;
    w->lastCharacterPosition[0] = 500.0f;
    w->lastCharacterPosition[2] = 500.0f;
    float angle = 0.0f;
    w->circle(angle);
    w->updateGroundProps();
    ASSERT_GT(w->groundPropKinds[0].props.size(), 200u);

    EXPECT_EQ(countAllocations([&] { w->updateGroundProps(); }), 0);

    // A full turn makes every object there will be; the next turns reuse them.
    auto turn = [&] {
        angle = std::fmod(angle + 5.0f, 360.0f);
        w->circle(angle);
        w->updateGroundProps();
    };
    for (int i = 0; i < 72; ++i) turn();
    const int made = w->made;
    int hidden = 0;
    for (const GroundPropObject& p : w->groundPropKinds[0].props) hidden += p.object && p.object->cullMode == 2;
    EXPECT_GT(hidden, 0);
    const int shown = w->shown;
    EXPECT_EQ(countAllocations(turn, 144), 0);
    EXPECT_EQ(w->made, made);
    // Props came into view without an object of their own and took one.
    EXPECT_GT(w->shown, shown);
    w->destroy();
}

}  // namespace
