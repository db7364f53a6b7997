// The emitter's sounds through the real OpenAL engine on the loopback
// device: the creation sound of a burst, and pending sounds that stop cancels.
#include <array>
#include <vector>

#include "SpawnTestSupport.h"
#include "engine/files/BundleIndex.h"
#include "engine/sound/SoundManager.h"
#include "tests/engine/sound/SoundTestSupport.h"

namespace keld::testing {
namespace {

class EmitterSoundTest : public SpawnTest {
protected:
    void SetUp() override {
        SpawnTest::SetUp();
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        setSoundLoader(new ISoundLoader());
    }
    void TearDown() override {
        resetSoundLoader();
        File::setResourceRoot("");
        SpawnTest::TearDown();
    }
    keld::test::InstalledEngine sound;
};

TEST_F(EmitterSoundTest, CreationSoundPlaysOncePerBurstFromItsOwnStream) {
    keld::test::SourcePlayRecorder counter;
    ParticleEmitter* e = emitter();
    e->addKeyframe(0, 0, 0, 0.0f, 0.0f, 3.0f, 3.0f, 1.0f, 1.0f, 0.0f, 0.0f);
    e->addKeyframe(0, 23, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    Keyframe& sound = e->typeRecord(0)->tracks[23].back();
    words(sound.startTerms, {"tone_mono.wav", "tone_stereo.wav", "tone_mono.wav"});
    key(e, 0, 1, 4.0f, 4.0f, 10.0f);
    e->activeTypes.push_back({0, &sound});
    const RandomState before = e->randomStates[0][23][0];
    e->emissionProgress[0][0] = {3.0f, 0.0f, 3.0f};
    e->spawnScheduled();
    EXPECT_EQ(e->getParticleCount(), 3);
    EXPECT_EQ(keld::test::SourcePlayRecorder::plays, 1);
    ASSERT_FALSE(keld::test::SourcePlayRecorder::positions.empty());
    EXPECT_FLOAT_EQ(keld::test::SourcePlayRecorder::positions.back()[0], 4.0f) << "at the first particle";
    EXPECT_EQ(e->randomStates[0][23][0].counter, before.counter + 1) << "one draw from the keyframe's own state";
}

TEST_F(EmitterSoundTest, StopCancelsPendingSounds) {
    ParticleEmitter* e = emitter();
    e->play(0.0f);
    const int32_t id = SoundManager::playAtAfter("tone_mono.wav", 5.0f, 0.0f, 0.0f, 0.0f);
    ASSERT_GE(id, 0);
    e->activeSounds.push_back(id);
    e->stop();
    EXPECT_TRUE(e->activeSounds.empty());
    EXPECT_FALSE(SoundManager::cancelDelayedSound(id)) << "already cancelled";
}

}  // namespace
}  // namespace keld::testing
