// Accelerometer events: one event per wanted kind and update, in the order
// acceleration, tilt, shake; unwanted kinds wait.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object/EventDispatcher.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/input/Accelerometer.h"

namespace keld {
namespace {

std::vector<DataEvent>& heard() {
    static std::vector<DataEvent> list;
    return list;
}
void onMotion(Event* event) { heard().push_back(*static_cast<DataEvent*>(event)); }

class AccelerometerTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetAccelerometer();
        heard().clear();
        accelerometerEvents().addEventListenerForAll(FunctionFunctor<Event*>(&onMotion));
    }
    void TearDown() override {
        accelerometerEvents().removeAllEventListeners();
        resetAccelerometer();
    }
    static void update() { GlobalEvents::dispatchEvent(GlobalEvents::UPDATE); }
    static std::vector<int> types() {
        std::vector<int> out;
        for (const DataEvent& e : heard()) out.push_back(e.type);
        return out;
    }
};

TEST_F(AccelerometerTest, TwoTiltReadingsInAFrameGiveOneEventWithTheLaterValues) {
    setTiltWanted(true);
    reportAccelerometerReading(1, 2, 3);
    reportAccelerometerReading(11, 12, 13);
    update();
    ASSERT_EQ(types(), std::vector<int>{kAccelerometerTilt});
    // 0.1 of the reading on 0.9 of the tilt so far: 0.1, then 1.1 + 0.09.
    EXPECT_FLOAT_EQ(heard()[0].getFloat("tiltX"), 1.19f);
    EXPECT_FLOAT_EQ(heard()[0].getFloat("tiltZ"), 1.57f);
    update();
    EXPECT_EQ(heard().size(), 1u) << "nothing new pending";
}

TEST_F(AccelerometerTest, AnUnwantedKindWaitsUntilWanted) {
    reportShakes(3);
    update();
    EXPECT_TRUE(heard().empty());
    setShakeWanted(true);
    EXPECT_TRUE(accelerometerWanted());
    update();
    ASSERT_EQ(types(), std::vector<int>{kAccelerometerShake});
    EXPECT_EQ(heard()[0].getInt("numShakes"), 3);
}

TEST_F(AccelerometerTest, PendingKindsArriveAccelerationTiltShake) {
    setTiltWanted(true);
    setAccelerationWanted(true);
    setShakeWanted(true);
    reportShakes(1);
    reportAccelerometerReading(0.5f, -0.25f, 1);
    update();
    EXPECT_EQ(types(), (std::vector<int>{kAccelerometerAcceleration, kAccelerometerTilt, kAccelerometerShake}));
    EXPECT_FLOAT_EQ(heard()[0].getFloat("accelerationY"), -0.25f);

    // A reading that repeats one axis moves the tilt but not the acceleration.
    heard().clear();
    reportAccelerometerReading(0.6f, -0.25f, 2);
    update();
    EXPECT_EQ(types(), std::vector<int>{kAccelerometerTilt});
}

}  // namespace
}  // namespace keld
