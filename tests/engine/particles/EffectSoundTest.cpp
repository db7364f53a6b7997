// The trigger sound through the real OpenAL engine on the loopback device,
// with one of the bundle's generated tones: plays are counted through al().
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "EffectTestSupport.h"
#include "engine/files/BundleIndex.h"
#include "tests/engine/sound/SoundTestSupport.h"

namespace {

using namespace keld;
using keld::testing::ProbeEffect;

class EffectSoundTest : public keld::testing::EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        setSoundLoader(new ISoundLoader());
    }
    void TearDown() override {
        resetSoundLoader();
        File::setResourceRoot("");
        EffectTest::TearDown();
    }
    keld::test::InstalledEngine sound;
};

TEST_F(EffectSoundTest, TriggerPlaysTheSoundOnceAtTheEffect) {
    keld::test::SourcePlayRecorder recorder;
    ProbeEffect* e = effect(true);
    e->soundName = "tone_mono.wav";
    e->setPosition(3.0f, 4.0f, 5.0f);
    e->play(0.0f);
    e->play(0.0f);
    EXPECT_EQ(e->triggers, 1);
    EXPECT_EQ(keld::test::SourcePlayRecorder::plays, 1);
    ASSERT_FALSE(keld::test::SourcePlayRecorder::positions.empty());
    EXPECT_FLOAT_EQ(keld::test::SourcePlayRecorder::positions.back()[0], 3.0f);
    EXPECT_FLOAT_EQ(keld::test::SourcePlayRecorder::positions.back()[1], 4.0f);
    EXPECT_FLOAT_EQ(keld::test::SourcePlayRecorder::positions.back()[2], 5.0f);

    ProbeEffect* silent = effect(true);
    silent->play(0.0f);
    EXPECT_EQ(keld::test::SourcePlayRecorder::plays, 1);
}

}  // namespace
