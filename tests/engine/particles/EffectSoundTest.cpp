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

struct PlayRecorder {
    static inline int plays = 0;
    static inline std::vector<std::array<float, 3>> positions;
    static inline AlFunctions real;
    PlayRecorder() {
        plays = 0;
        positions.clear();
        real = al();
        al().alSourcePlay = [](ALuint source) {
            ++plays;
            real.alSourcePlay(source);
        };
        al().alSource3f = [](ALuint source, ALenum param, ALfloat x, ALfloat y, ALfloat z) {
            if (param == AL_POSITION) positions.push_back({x, y, z});
            real.alSource3f(source, param, x, y, z);
        };
    }
    ~PlayRecorder() { restoreAlFunctions(); }
};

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
    PlayRecorder recorder;
    ProbeEffect* e = effect(true);
    e->soundName = "tone_mono.wav";
    e->setPosition(3.0f, 4.0f, 5.0f);
    e->play(0.0f);
    e->play(0.0f);
    EXPECT_EQ(e->triggers, 1);
    EXPECT_EQ(PlayRecorder::plays, 1);
    ASSERT_FALSE(PlayRecorder::positions.empty());
    EXPECT_FLOAT_EQ(PlayRecorder::positions.back()[0], 3.0f);
    EXPECT_FLOAT_EQ(PlayRecorder::positions.back()[1], 4.0f);
    EXPECT_FLOAT_EQ(PlayRecorder::positions.back()[2], 5.0f);

    ProbeEffect* silent = effect(true);
    silent->play(0.0f);
    EXPECT_EQ(PlayRecorder::plays, 1);
}

}  // namespace
